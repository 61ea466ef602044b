// The poll of a whole plant over a noisy serial line, as a rack's line is:
// bits flipped, bytes lost, garbage between frames, on the way to the PC and,
// as interference on a cable does, on the way to the amplifiers too.
// Thousands of statuses cross it (the wire's XOR checksum lets two flips of
// one bit through, and two lost '0's too) while the operator gives one mute
// and one volume. Nothing may reach an amplifier that nobody asked for,
// nothing be taken over, listed or raised on the word of a bad status, no
// working amplifier be reported lost; once the line is clean, every record is
// what its amplifier holds, and what was asked is held.
#include "LineNoise.h"
#include "NoisyPlant.h"

using namespace noisy;

namespace {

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

using ampsim::Towards;

ampsim::LineNoise noiseOf(double flips, double drops, double garbage, quint32 seed, Towards towards = Towards::Pc)
{
    ampsim::LineNoise n;
    n.flips = flips;
    n.drops = drops;
    n.garbage = garbage;
    n.towards = towards;
    n.seed = seed;
    return n;
}

// Together the noisy runs carry well over 20,000 statuses.
const NoiseCase kNoise[] = {
    {"clean", noiseOf(0, 0, 0, 10), 2000},
    {"flips1in100", noiseOf(0.01, 0, 0, 11), 8000},
    {"drops1in100", noiseOf(0, 0.01, 0, 12), 8000},
    {"drops1in50", noiseOf(0, 0.02, 0, 15), 4000},
    {"garbage1frameIn10", noiseOf(0, 0, 0.1, 13), 4000},
    {"allAtOnceAtHalfTheRates", noiseOf(0.005, 0.005, 0.05, 14), 4000},
    // A request hit on its way is never heard: its amplifier stays silent.
    {"flips1in100BothWays", noiseOf(0.01, 0, 0, 31, Towards::Both), 8000},
    {"flips1in100BothWaysAnotherSeed", noiseOf(0.01, 0, 0, 36, Towards::Both), 8000},
    {"drops1in100BothWays", noiseOf(0, 0.01, 0, 32, Towards::Both), 8000},
    {"garbage1frameIn10BothWays", noiseOf(0, 0, 0.1, 33, Towards::Both), 4000},
    {"allAtOnceAtHalfTheRatesBothWays", noiseOf(0.005, 0.005, 0.05, 34, Towards::Both), 8000},
};

// The plant on a line with the noise of its case, the poll running.
template <typename Case>
class NoisyLine : public ControlTest, public ::testing::WithParamInterface<Case>
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        const ampsim::LineNoise &noise = this->GetParam().noise;
        putPlantOnLine(*serial, *control, &before);
        const auto way = [&](Towards to) { return ampsim::noiseGoes(noise.towards, to) ? noise : ampsim::LineNoise{}; };
        toPc = ampsim::LineNoiseFilter(way(Towards::Pc), 1);
        toAmplifiers = ampsim::LineNoiseFilter(way(Towards::Amplifiers), 2);
        serial->towardsPc = [this](const QByteArray &bytes) { return noisy ? toPc.apply(bytes) : bytes; };
        serial->towardsAmplifiers = [this](const QByteArray &bytes) {
            return noisy ? toAmplifiers.apply(bytes) : bytes;
        };
        raised.attach(*control);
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
    ampsim::LineNoiseFilter toAmplifiers;
    bool noisy = true;
    Before before;
    Raised raised;
};

using NoisyLineTest = NoisyLine<NoiseCase>;

TEST_P(NoisyLineTest, NothingUnaskedAndRecordsAsTheAmplifiers)
{
    runUntil(GetParam().statuses / 2);
    askMuteAndVolume(*control);
    runUntil(GetParam().statuses);
    const ampsim::LineNoise &noise = GetParam().noise;
    if (noise.any()) {
        EXPECT_GT(toPc.counts().total(), GetParam().statuses / 100) << "the line was noisy";
    }
    if (noise.any() && noise.towards == Towards::Both) {
        EXPECT_GT(toAmplifiers.counts().total(), GetParam().statuses / 100) << "the requests were hit";
    }

    // The line clears: a few seconds of clean polls.
    noisy = false;
    clock->advance(8000);
    events.list.clear();

    EXPECT_EQ(settingsAmong(sent()).toStdString(), askedSettings().toStdString())
        << "only the operator's mute and volume";
    for (const PlantAmp &p : kPlant)
        expectAsAsked(p, before, amp(p.id), *control, record(p.id));
    expectNothingRaised(raised);
}

INSTANTIATE_TEST_SUITE_P(Line, NoisyLineTest, ::testing::ValuesIn(kNoise),
                         [](const ::testing::TestParamInfo<NoiseCase> &i) { return std::string(i.param.name); });

// One amplifier of the line falls silent: it is reported lost within twice
// the time it took when the countdown counted failures alone, whatever the
// noise does to the others' share of the line; nothing else is.
struct SilenceCase
{
    const char *name;
    ampsim::LineNoise noise;
    qint64 reportedBeforeMs; // when failures alone were counted
};

void PrintTo(const SilenceCase &c, std::ostream *os)
{
    *os << c.name;
}

const SilenceCase kSilences[] = {
    {"clean", noiseOf(0, 0, 0, 40), 4000},
    {"flips1in100BothWays", noiseOf(0.01, 0, 0, 41, Towards::Both), 5280},
};

using SilentAmplifierTest = NoisyLine<SilenceCase>;

TEST_P(SilentAmplifierTest, IsReportedLostSoonAndAloneOnTheLine)
{
    runUntil(300); // every amplifier read, a few times
    ASSERT_TRUE(raised.lost.isEmpty());
    constexpr qint16 kSilent = 5;
    qint64 lostAt = -1;
    QObject::connect(control.get(), &ocxTeranox::DeviceNotConnected, [&](qint16 id) {
        if (id == kSilent && lostAt < 0)
            lostAt = clock->monotonicMs();
    });
    ampsim::Fault silent;
    silent.silent = true;
    amp(kSilent).setFault(silent);
    const qint64 from = clock->monotonicMs();
    while (lostAt < 0 && clock->monotonicMs() - from < 120000) {
        clock->advance(10);
        events.list.clear();
    }
    ASSERT_GE(lostAt, 0) << "reported lost";
    RecordProperty("silentReportedAfterMs", static_cast<int>(lostAt - from));
    EXPECT_LE(lostAt - from, 2 * GetParam().reportedBeforeMs);
    EXPECT_EQ(raised.lost, QSet<qint16>{kSilent});
}

INSTANTIATE_TEST_SUITE_P(Line, SilentAmplifierTest, ::testing::ValuesIn(kSilences),
                         [](const ::testing::TestParamInfo<SilenceCase> &i) { return std::string(i.param.name); });

} // namespace
