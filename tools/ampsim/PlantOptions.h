#pragma once
// The plant the emulator program builds from its command line: which ids,
// which model each one is, and how every amplifier starts. The program and the
// tests that must see the same plant as a hand run (the demo) read the same
// options through here.
#include "Amplifier.h"
#include "LineNoise.h"
#include "LinkFaults.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class QCommandLineParser;
class QObject;

namespace ampsim {

struct PlantModel
{
    Family family = Family::RSeries;
    bool dsp = false;
};

struct PlantOptions
{
    QList<qint16> ids;
    QMap<qint16, PlantModel> models; // every id of `ids`
    bool live = false;
    bool on = false;
    bool factory = false;
    // Temperatures, meters and loads wander as a working amplifier's do
    // (see wander()).
    bool moving = false;
    int delayMs = 0;
    LinkFaults faults;
    // Noise on the link, for the bus the plant is on (SerialBus::setNoise,
    // UdpBus::setNoise); the same direction and seed for both.
    LineNoise lineNoise;
    DatagramNoise datagramNoise;
    // Amplifiers that join late: id to milliseconds after they are set up.
    QMap<qint16, int> joinLateMs;
    // A reading of an amplifier that moves on every status read (ReadingMotion.h).
    QMap<qint16, ReadingMotion> readingMotions;
    // Change counters that start where a working amplifier's may stand.
    QMap<qint16, quint16> startCounters;
    // Events in time, milliseconds after the plant starts (startPlantEvents):
    // the amplifier's own factory reset, and a spare unit put in at the id.
    QMap<qint16, int> factoryResetAfterMs;
    struct Swap
    {
        int afterMs = 0;
        PlantModel model;
    };
    QMap<qint16, Swap> swapsAfter;

    PlantModel modelOf(qint16 id) const { return models.value(id); }
    // Gives a freshly added amplifier its model and starting state.
    void setUp(Amplifier &amp) const;
    // Sets up a spare unit put in at an id: as the plant's other units, of
    // the given model, with the id's moving reading, but fresh (counter 0) and
    // on the line at once.
    void setUpSpare(Amplifier &amp, const PlantModel &model) const;
};

// The bus the plant is on, as its events need it.
struct PlantBus
{
    std::function<Amplifier *(qint16 id)> amplifier;
    std::function<Amplifier &(qint16 id, Family family)> swap;
};
// Starts the plant's events in time (factory resets, swapped units) on the
// platform clock; their timers belong to `owner`. `swapped` (if any) hears of
// each unit put in, already set up.
void startPlantEvents(const PlantOptions &plant, QObject *owner, const PlantBus &bus,
                      const std::function<void(Amplifier &)> &swapped = {});

// The options of the plant, for a parser that also takes the program's own.
void addPlantOptions(QCommandLineParser &parser);
// False, with the reason, when an option cannot be read or no id is left.
bool readPlantOptions(const QCommandLineParser &parser, PlantOptions &plant, QString *why);
// The same from a plain argument list (without the program name), as a file
// of options holds it.
bool readPlantOptions(const QStringList &arguments, PlantOptions &plant, QString *why);

// One step of the readings of a working amplifier: temperatures, meters and
// load impedances move a little around where they started, slowly and
// without randomness (the same step gives the same readings). An amplifier
// that is off reads cool and silent.
void wander(Amplifier &amp, int step);

} // namespace ampsim
