// The poll of a whole plant over a noisy serial line, as a rack's line is:
// bits flipped, bytes lost, garbage between frames, all on the way to the PC.
// Thousands of statuses cross it (the wire's XOR checksum lets two flips of
// one bit through, and two lost '0's too), while the operator gives one mute
// and one volume and nothing else. Nothing may reach an amplifier that nobody
// asked for, nothing be taken over, listed or raised on the word of a bad
// status, no working amplifier be reported lost; once the line is clean,
// every record is what its amplifier holds.
#include "ControlFixture.h"
#include "LineNoise.h"

#include <QSet>

using Family = ampsim::Family;
using Model = Real_Device_Model;

namespace {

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

// What the operator asks during the run: a mute on one amplifier, a volume on
// another.
constexpr qint16 kMutedId = 1;
constexpr qint16 kMutedChannel = 2;
constexpr qint16 kVolumeId = 2;
constexpr qint16 kVolumeChannel = 1;
constexpr qint16 kVolume = 10; // the V/W series holds even steps: 30 - 2 x its wire value
constexpr int kVolumeOnWire = (30 - kVolume) / 2;

// A volume as the record holds it, from the amplifier's own value.
qint16 recordVolume(Family family, int held)
{
    return static_cast<qint16>(family == Family::VW ? 30 - 2 * held : held);
}

// Letters of the requests that only ask; any other sets something.
const QSet<char> kQueries = {'S', 'L', 'T', '?', 'Y', 'I', 'N', 'A', 'P', 'B', 'U', 'E', 'd', 'D', 'G', 'g'};

struct NoiseCase
{
    const char *name;
    ampsim::LineNoise noise;
    int statuses; // at least this many status requests cross the line
};

void PrintTo(const NoiseCase &c, std::ostream *os)
{
    *os << c.name;
}

ampsim::LineNoise noiseOf(double flips, double drops, double garbage, quint32 seed)
{
    ampsim::LineNoise n;
    n.flips = flips;
    n.drops = drops;
    n.garbage = garbage;
    n.towards = ampsim::Towards::Pc;
    n.seed = seed;
    return n;
}

// Together the runs carry well over 20,000 statuses.
const NoiseCase kNoise[] = {
    {"clean", noiseOf(0, 0, 0, 10), 2000},
    {"flips1in100", noiseOf(0.01, 0, 0, 11), 8000},
    {"drops1in100", noiseOf(0, 0.01, 0, 12), 8000},
    {"garbage1frameIn10", noiseOf(0, 0, 0.1, 13), 4000},
    {"allAtOnce", noiseOf(0.01, 0.01, 0.1, 14), 4000},
};

class NoisyLineTest : public ControlTest, public ::testing::WithParamInterface<NoiseCase>
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        for (const PlantAmp &p : kPlant) {
            ampsim::Amplifier &a = serial->addAmplifier(p.id, p.family);
            a.live().enabled = true;
            a.state().power = true;
            a.state().hasDsp = p.dsp;
            if (p.dsp)
                a.live().prefix = QByteArrayLiteral("R2");
            if (p.family == Family::VW)
                a.state().channels = 4;
            // Settings of its own, none of them a record's default.
            for (int c = 0; c < a.state().channels; ++c)
                a.state().volume[static_cast<std::size_t>(c)] = static_cast<quint8>(3 + p.id + c);
            a.state().mute[0] = p.id % 2 == 0;
            a.state().r.inputGain = {20, 22};
            a.state().r.maxOutVoltage = {30, 35};
            a.state().r.maxMainsCurrent = 9;
            a.state().r.gate = {true, false};
            a.state().r.idleTime = 12;
            a.live().changeCounter = static_cast<quint16>(p.id % 3 == 0 ? 0 : 40 + p.id);
            control->AddDevice(p.id, p.model);
            control->OpenDevice(p.id);
        }
        for (auto &a : serial->amps) {
            before.append(a->state());
            dspWrites.append(a->dsp().writes());
        }
        toPc = ampsim::LineNoiseFilter(GetParam().noise, 1);
        serial->towardsPc = [this](const QByteArray &bytes) { return noisy ? toPc.apply(bytes) : bytes; };
        QObject::connect(control.get(), &ocxTeranox::DeviceNotConnected, [this](qint16 id) { lost.insert(id); });
        // Counted as they come: the run raises far too many status events to keep.
        QObject::connect(control.get(), &ocxTeranox::MismatchFound, [this](qint16 id) { raised << QStringLiteral("mismatch %1").arg(id); });
        QObject::connect(control.get(), &ocxTeranox::NewEvent, [this](qint16 id, const Amplifiers &a) {
            const typeEvent &e = a.arrEvents.last();
            listed[id] << QStringLiteral("%1 on %2").arg(static_cast<int>(e.intEvent)).arg(static_cast<int>(e.intChannel));
        });
        QObject::connect(control.get(), &ocxTeranox::Protection,
                         [this](qint16 id, qint16 c) { raised << QStringLiteral("protection %1/%2").arg(id).arg(c); });
        QObject::connect(control.get(), &ocxTeranox::TemperatureTreshold,
                         [this](qint16 id, qint16 c) { raised << QStringLiteral("temperature %1/%2").arg(id).arg(c); });
        control->SetOnLine(true, true);
        probe().timer().setEnabled(true);
    }

    ampsim::Amplifier &amp(qint16 id)
    {
        for (auto &a : serial->amps)
            if (a->id() == id)
                return *a;
        throw std::out_of_range("no such amplifier");
    }
    int statusRequests() const
    {
        int n = 0;
        for (const auto &a : serial->amps)
            n += a->received('S');
        return n;
    }
    // Runs the poll until that many status requests crossed the line.
    void runUntil(int statuses)
    {
        for (int guard = 0; statusRequests() < statuses && guard < 100000; ++guard) {
            clock->advance(500);
            events.list.clear();
        }
    }

    ampsim::LineNoiseFilter toPc;
    bool noisy = true;
    QList<ampsim::AmpState> before;
    QList<int> dspWrites;
    QSet<qint16> lost;
    QStringList raised;
    QHash<qint16, QStringList> listed; // event-list entries by amplifier
};

TEST_P(NoisyLineTest, NothingIsSetOrTakenThatNobodyAskedAndTheRecordsEndAsTheAmplifiers)
{
    const int half = GetParam().statuses / 2;
    runUntil(half);
    EXPECT_TRUE(control->SetMute(kMutedId, kMutedChannel, true));
    EXPECT_TRUE(control->SetVolume(kVolumeId, kVolumeChannel, kVolume));
    runUntil(GetParam().statuses);
    if (GetParam().noise.any())
        EXPECT_GT(toPc.counts().total(), GetParam().statuses / 100) << "the line was noisy";

    // The line clears: a few seconds of clean polls.
    noisy = false;
    clock->advance(8000);
    events.list.clear();

    // What the line carried to the amplifiers: queries, and the operator's two commands.
    QStringList settings;
    for (const ampsim::Request &r : sent()) {
        if (kQueries.contains(r.command) || r.command == 'x')
            continue;
        const QString text = QStringLiteral("%1%2:%3").arg(r.id).arg(QLatin1Char(r.command)).arg(QString::fromLatin1(r.params));
        if (!settings.contains(text))
            settings.append(text);
    }
    const QStringList asked{QStringLiteral("%1m:%2%3").arg(kMutedId).arg(kMutedChannel).arg(1),
                            QStringLiteral("%1v:%2%3").arg(kVolumeId).arg(kVolumeChannel).arg(QString::number(kVolumeOnWire, 16).rightJustified(2, QLatin1Char('0')).toUpper())};
    EXPECT_EQ(settings.join(QStringLiteral(" ")).toStdString(), asked.join(QStringLiteral(" ")).toStdString())
        << "only the operator's mute and volume";

    for (std::size_t i = 0; i < std::size(kPlant); ++i) {
        const PlantAmp &p = kPlant[i];
        SCOPED_TRACE(p.id);
        ampsim::AmpState expected = before.at(static_cast<qsizetype>(i));
        if (p.id == kMutedId)
            expected.mute[kMutedChannel - 1] = true;
        if (p.id == kVolumeId)
            expected.volume[kVolumeChannel - 1] = kVolumeOnWire;
        const ampsim::AmpState &now = amp(p.id).state();
        EXPECT_TRUE(now.power) << "still on";
        EXPECT_EQ(now.mute, expected.mute);
        EXPECT_EQ(now.volume, expected.volume);
        EXPECT_EQ(now.r, expected.r) << "the R settings block untouched";
        EXPECT_EQ(now.inputSelect, expected.inputSelect);
        EXPECT_EQ(amp(p.id).dsp().writes(), dspWrites.at(static_cast<qsizetype>(i))) << "no processor setting written";

        const Amplifiers &rec = record(p.id);
        EXPECT_TRUE(rec.blnInitialized);
        EXPECT_TRUE(rec.blnOn);
        const qint16 channels = rec.intNChannel;
        for (qint16 c = 1; c <= channels && p.family != Family::TAVO; ++c) {
            EXPECT_EQ(rec.Mute(c), now.mute[static_cast<std::size_t>(c - 1)]) << "channel " << c;
            EXPECT_EQ(rec.Volume(c), recordVolume(p.family, now.volume[static_cast<std::size_t>(c - 1)])) << "channel " << c;
        }
        if (p.family == Family::RSeries) {
            EXPECT_EQ(rec.intInputGain[0], now.r.inputGain[0]);
            EXPECT_EQ(rec.intMaxOutputVoltage[1], now.r.maxOutVoltage[1]);
            EXPECT_EQ(rec.intMaxMainsCurrent, now.r.maxMainsCurrent);
            EXPECT_EQ(rec.blnGate[0], now.r.gate[0]);
            EXPECT_EQ(rec.lngIdleTime, now.r.idleTime);
        }
        EXPECT_TRUE(control->IsConnected(p.id));
    }
    EXPECT_TRUE(lost.isEmpty()) << "no working amplifier reported lost";
    // The list has what the first status showed (temperatures normal, mains
    // on) and nothing after: the amplifiers raised nothing.
    for (const PlantAmp &p : kPlant) {
        QStringList firstSight{QStringLiteral("2 on 12")};
        if (p.family == Family::VW)
            firstSight << QStringLiteral("2 on 34") << QStringLiteral("2 on 56");
        firstSight << QStringLiteral("4 on 0");
        EXPECT_EQ(listed.value(p.id).join(QStringLiteral(", ")).toStdString(),
                  firstSight.join(QStringLiteral(", ")).toStdString())
            << "the event list of amplifier " << p.id;
    }
    EXPECT_TRUE(raised.isEmpty()) << "no mismatch or alarm the amplifiers did not raise: "
                                  << raised.join(QStringLiteral(", ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Line, NoisyLineTest, ::testing::ValuesIn(kNoise),
                         [](const ::testing::TestParamInfo<NoiseCase> &i) { return std::string(i.param.name); });

} // namespace
