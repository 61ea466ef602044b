#pragma once
// A plant of every family with settings of their own, run through a noisy
// link while the operator gives one mute and one volume and nothing else; and
// what must hold at the end: nothing set that nobody asked for, the
// amplifiers as they were plus what was asked, the records as the amplifiers,
// the event list as the first statuses showed it, no mismatch or alarm.
#include "ControlFixture.h"

#include <QHash>
#include <QSet>

#include <vector>

namespace noisy {

using Family = ampsim::Family;
using Model = Real_Device_Model;

struct PlantAmp
{
    qint16 id;
    Family family;
    Model model;
    bool dsp;
};

// Every family, twice: the R series with and without its processor.
constexpr PlantAmp kPlant[] = {
    {1, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, false},
    {2, Family::VW, Model::REAL_MODEL_V_Amplifier, false},
    {3, Family::TAVO, Model::REAL_MODEL_TAVO, false},
    {4, Family::RSeries, Model::REAL_MODEL_R5_DSP_Amplifier, true},
    {5, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, false},
    {6, Family::VW, Model::REAL_MODEL_V_Amplifier, false},
    {7, Family::TAVO, Model::REAL_MODEL_TAVO, false},
    {8, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, false},
};

// A plant of n amplifiers (ids 1 to n), the families in kPlant's turn.
inline std::vector<PlantAmp> plantOf(int n)
{
    std::vector<PlantAmp> out;
    for (qint16 id = 1; id <= n; ++id) {
        PlantAmp p = kPlant[static_cast<std::size_t>(id - 1) % std::size(kPlant)];
        p.id = id;
        out.push_back(p);
    }
    return out;
}

// What the operator asks during the run: a mute on one amplifier, a volume on
// another.
constexpr qint16 kMutedId = 1;
constexpr qint16 kMutedChannel = 2;
constexpr qint16 kVolumeId = 2;
constexpr qint16 kVolumeChannel = 2; // not muted: a muted V/W channel keeps its recorded level
constexpr qint16 kVolume = 10; // the V/W series holds even steps: 30 - 2 x its wire value
constexpr int kVolumeOnWire = (30 - kVolume) / 2;

// A volume as the record holds it, from the amplifier's own value.
inline qint16 recordVolume(Family family, int held)
{
    return static_cast<qint16>(family == Family::VW ? 30 - 2 * held : held);
}

// Letters of the requests that only ask; any other sets something.
inline const QSet<char> kQueries = {'S', 'L', 'T', '?', 'Y', 'I', 'N', 'A', 'P', 'B', 'U', 'E', 'd', 'D', 'G', 'g'};


// Gives the amplifier settings of its own, none of them a record's default.
inline void giveOwnSettings(ampsim::Amplifier &a, const PlantAmp &p)
{
    a.live().enabled = true;
    a.state().power = true;
    a.state().hasDsp = p.dsp;
    if (p.dsp || p.family == Family::TAVO)
        a.loadFactorySettings();
    if (p.dsp)
        a.live().prefix = QByteArrayLiteral("R2");
    if (p.family == Family::VW)
        a.state().channels = 4;
    for (int c = 0; c < a.state().channels; ++c)
        a.state().volume[static_cast<std::size_t>(c)] = static_cast<quint8>((3 + p.id + c) % 16); // a V/W byte
    a.state().mute[0] = p.id % 2 == 0;
    a.state().r.inputGain = {20, 22};
    a.state().r.maxOutVoltage = {30, 35};
    a.state().r.maxMainsCurrent = 9;
    a.state().r.gate = {true, false};
    a.state().r.idleTime = 12;
    a.live().changeCounter = static_cast<quint16>(p.id % 3 == 0 ? 0 : 40 + p.id);
}

// What the control raised, counted as it comes: a long run raises far too
// many status events to keep them.
struct Raised
{
    QSet<qint16> lost;
    QStringList alarms;                // mismatches, protections, temperatures
    QHash<qint16, QStringList> listed; // event-list entries by amplifier

    void attach(ocxTeranox &c)
    {
        QObject::connect(&c, &ocxTeranox::DeviceNotConnected, [this](qint16 id) { lost.insert(id); });
        QObject::connect(&c, &ocxTeranox::MismatchFound,
                         [this](qint16 id) { alarms << QStringLiteral("mismatch %1").arg(id); });
        QObject::connect(&c, &ocxTeranox::Protection,
                         [this](qint16 id, qint16 ch) { alarms << QStringLiteral("protection %1/%2").arg(id).arg(ch); });
        QObject::connect(&c, &ocxTeranox::TemperatureTreshold,
                         [this](qint16 id, qint16 ch) { alarms << QStringLiteral("temperature %1/%2").arg(id).arg(ch); });
        QObject::connect(&c, &ocxTeranox::NewEvent, [this](qint16 id, const Amplifiers &a) {
            const typeEvent &e = a.arrEvents.last();
            listed[id] << QStringLiteral("%1 on %2").arg(static_cast<int>(e.intEvent)).arg(static_cast<int>(e.intChannel));
        });
    }
};

// The plant as it was before the run, to compare with at the end.
struct Before
{
    QHash<qint16, ampsim::AmpState> states;
    QHash<qint16, int> dspWrites;

    void take(const ampsim::Amplifier &a)
    {
        states.insert(a.id(), a.state());
        dspWrites.insert(a.id(), a.dsp().writes());
    }
};

// Puts the whole plant on the line, each amplifier with settings of its
// own, known to the control and open; `before` (when given) keeps how each
// one started.
inline void putPlantOnLine(FakeSerialControl &line, ocxTeranox &control, Before *before = nullptr)
{
    for (const PlantAmp &p : kPlant) {
        ampsim::Amplifier &a = line.addAmplifier(p.id, p.family);
        giveOwnSettings(a, p);
        if (before)
            before->take(a);
        control.AddDevice(p.id, p.model);
        control.OpenDevice(p.id);
    }
}

// The settings among the requests the amplifiers received, once each, as
// "<id><letter>:<parameters>".
inline QString settingsAmong(const QList<ampsim::Request> &requests)
{
    QStringList settings;
    for (const ampsim::Request &r : requests) {
        if (kQueries.contains(r.command) || r.command == 'x')
            continue;
        const QString text =
            QStringLiteral("%1%2:%3").arg(r.id).arg(QLatin1Char(r.command)).arg(QString::fromLatin1(r.params));
        if (!settings.contains(text))
            settings.append(text);
    }
    return settings.join(QStringLiteral(" "));
}

inline QString askedSettings()
{
    return QStringLiteral("%1m:%2%3 %4v:%5%6")
        .arg(kMutedId)
        .arg(kMutedChannel)
        .arg(1)
        .arg(kVolumeId)
        .arg(kVolumeChannel)
        .arg(QString::number(kVolumeOnWire, 16).rightJustified(2, QLatin1Char('0')).toUpper());
}

// What the operator asks. On a noisy link a command's tries may all end
// without an answer while the amplifier took it, or on a slow machine after
// their time-out: what counts is what the amplifier ends holding
// (expectAsAsked), not what the call returned.
inline void askMuteAndVolume(ocxTeranox &c)
{
    c.SetMute(kMutedId, kMutedChannel, true);
    c.SetVolume(kVolumeId, kVolumeChannel, kVolume);
}

// Each amplifier as it was plus what was asked, on, its record the same.
inline void expectAsAsked(const PlantAmp &p, const Before &before, const ampsim::Amplifier &a, ocxTeranox &c,
                          const Amplifiers &rec)
{
    SCOPED_TRACE(p.id);
    ampsim::AmpState expected = before.states.value(p.id);
    if (p.id == kMutedId)
        expected.mute[kMutedChannel - 1] = true;
    if (p.id == kVolumeId)
        expected.volume[kVolumeChannel - 1] = kVolumeOnWire;
    const ampsim::AmpState &now = a.state();
    EXPECT_TRUE(now.power) << "still on";
    EXPECT_EQ(now.mute, expected.mute);
    EXPECT_EQ(now.volume, expected.volume);
    EXPECT_EQ(now.r, expected.r) << "the R settings block untouched";
    EXPECT_EQ(now.inputSelect, expected.inputSelect);
    EXPECT_EQ(a.dsp().writes(), before.dspWrites.value(p.id)) << "no processor setting written";

    EXPECT_TRUE(rec.blnInitialized);
    EXPECT_TRUE(rec.blnOn);
    for (qint16 ch = 1; ch <= rec.intNChannel && p.family != Family::TAVO; ++ch) {
        const auto i = static_cast<std::size_t>(ch - 1);
        EXPECT_EQ(rec.Mute(ch), now.mute[i]) << "channel " << ch;
        if (!(p.family == Family::VW && now.mute[i])) {
            EXPECT_EQ(rec.Volume(ch), recordVolume(p.family, now.volume[i])) << "channel " << ch;
        }
    }
    if (p.family == Family::RSeries) {
        EXPECT_EQ(rec.intInputGain[0], now.r.inputGain[0]);
        EXPECT_EQ(rec.intMaxOutputVoltage[1], now.r.maxOutVoltage[1]);
        EXPECT_EQ(rec.intMaxMainsCurrent, now.r.maxMainsCurrent);
        EXPECT_EQ(rec.blnGate[0], now.r.gate[0]);
        EXPECT_EQ(rec.lngIdleTime, now.r.idleTime);
    }
    EXPECT_TRUE(c.IsConnected(p.id));
}

// The list has what the first status showed (temperatures normal, mains on)
// and nothing after: the amplifiers raised nothing.
inline void expectNothingRaised(const Raised &raised)
{
    for (const PlantAmp &p : kPlant) {
        QStringList firstSight{QStringLiteral("2 on 12")};
        if (p.family == Family::VW)
            firstSight << QStringLiteral("2 on 34") << QStringLiteral("2 on 56");
        firstSight << QStringLiteral("4 on 0");
        EXPECT_EQ(raised.listed.value(p.id).join(QStringLiteral(", ")).toStdString(),
                  firstSight.join(QStringLiteral(", ")).toStdString())
            << "the event list of amplifier " << p.id;
    }
    EXPECT_TRUE(raised.lost.isEmpty()) << "no working amplifier reported lost";
    EXPECT_TRUE(raised.alarms.isEmpty()) << "no mismatch or alarm the amplifiers did not raise: "
                                         << raised.alarms.join(QStringLiteral(", ")).toStdString();
}

} // namespace noisy
