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

class QCommandLineParser;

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

    PlantModel modelOf(qint16 id) const { return models.value(id); }
    // Gives a freshly added amplifier its model and starting state.
    void setUp(Amplifier &amp) const;
};

// The options of the plant, for a parser that also takes the program's own.
void addPlantOptions(QCommandLineParser &parser);
// False, with the reason, when an option cannot be read or no id is left.
bool readPlantOptions(const QCommandLineParser &parser, PlantOptions &plant, QString *why);
// The same from a plain argument list (without the program name), as a file
// of options holds it.
bool readPlantOptions(const QStringList &arguments, PlantOptions &plant, QString *why);
// False, naming the option, when one was given that the mode ("serial" or
// "udp") has no use for: it would do nothing there, and a run that seems to
// have noise but has none misleads whoever reads its results.
bool optionsApplyTo(const QCommandLineParser &parser, const QString &mode, QString *why);

// One step of the readings of a working amplifier: temperatures, meters and
// load impedances move a little around where they started, slowly and
// without randomness (the same step gives the same readings). An amplifier
// that is off reads cool and silent.
void wander(Amplifier &amp, int step);

} // namespace ampsim
