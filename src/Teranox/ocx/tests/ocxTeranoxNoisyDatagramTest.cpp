// The poll of a whole plant over UDP through a relay that delays, doubles,
// reorders or misroutes datagrams (a slow gateway, a wireless bridge, an
// amplifier moved to another address), on loopback and the real clock, while
// the operator gives one mute and one volume. Nothing may reach an amplifier
// that nobody asked for, nothing be taken from a reply that is not the answer
// of its own request; an amplifier whose replies all come too late is
// reported lost, the others never; once the relay is clean, every record is
// what its amplifier holds.
// And a large network behind a gateway to a noisy serial segment, on loopback
// and the fake clock for minutes of its time: no amplifier that answers is
// reported lost, one that falls silent is.
#include "Clock.h"
#include "LineNoise.h"
#include "NoisyPlant.h"
#include "UdpBus.h"

#include <QHostAddress>

using namespace noisy;

namespace {

struct RelayCase
{
    const char *name;
    ampsim::DatagramNoise noise;
};

void PrintTo(const RelayCase &c, std::ostream *os)
{
    *os << c.name;
}

ampsim::DatagramNoise relay(double late, int lateMin, int lateMax, double doubled, double reordered, double stray,
                            double crossed, quint32 seed)
{
    ampsim::DatagramNoise n;
    n.late = late;
    n.lateMinMs = lateMin;
    n.lateMaxMs = lateMax;
    n.doubled = doubled;
    n.reordered = reordered;
    n.stray = stray;
    n.crossed = crossed;
    n.towards = ampsim::Towards::Pc;
    n.seed = seed;
    return n;
}

const RelayCase kRelays[] = {
    {"fivePercentLate", relay(0.05, 600, 2000, 0, 0, 0, 0, 21)},
    {"doubled", relay(0, 700, 700, 0.1, 0, 0, 0, 22)},
    {"reordered", relay(0, 700, 700, 0, 0.1, 0, 0, 23)},
    {"strayAndCrossed", relay(0, 700, 700, 0, 0, 0.03, 0.03, 24)},
};

constexpr quint16 kFirstHost = 10;

// A network of 99 amplifiers, the three families in turn, as the largest
// plants have them.
constexpr qint16 kLargeNetwork = 99;

PlantAmp largeNetworkMember(qint16 id)
{
    switch (id % 3) {
    case 0: return {id, Family::TAVO, Model::REAL_MODEL_TAVO, false};
    case 1: return {id, Family::RSeries, Model::REAL_MODEL_R3_Amplifier, false};
    default: return {id, Family::VW, Model::REAL_MODEL_V_Amplifier, false};
    }
}

class DatagramPlant : public ::testing::Test
{
protected:
    // The plant of that many amplifiers (kPlant's eight by default) on line
    // as slave through the relay.
    void start(const ampsim::DatagramNoise &noise, int amplifiers = static_cast<int>(std::size(kPlant)))
    {
        startPlant(noise, plantOf(amplifiers));
    }
    // These amplifiers on line as slave through the relay.
    void startPlant(const ampsim::DatagramNoise &noise, std::vector<PlantAmp> members)
    {
        plant = std::move(members);
        const quint16 port = testenv::freeUdpPort();
        for (const PlantAmp &p : plant) {
            ampsim::Amplifier *a =
                bus.addAmplifier(p.id, QHostAddress(QStringLiteral("127.0.0.%1").arg(kFirstHost + p.id)), port, p.family);
            ASSERT_NE(a, nullptr);
            giveOwnSettings(*a, p);
            before.take(*a);
        }
        ASSERT_TRUE(bus.listenForBroadcasts(QHostAddress(QStringLiteral("127.0.0.250")), port));
        QObject::connect(&bus, &ampsim::UdpBus::requestSeen, [this](const ampsim::Request &r) {
            if (keepRequests)
                requests.append(r);
        });
        bus.setNoise(noise);
        control = std::make_unique<ocxTeranox>(); // its serial port does not open here
        useUdpLoopback(*control, net, port);
        raised.attach(*control);
        QObject::connect(control.get(), &ocxTeranox::DeviceNotConnected, [this](qint16 id) {
            if (!lostAt.contains(id))
                lostAt.insert(id, platform::monotonicMs());
        });
        for (const PlantAmp &p : plant) {
            control->AddDevice(p.id, p.model);
            control->OpenDevice(p.id);
        }
        control->SetOnLine(true, true);
    }
    void TearDown() override { control.reset(); }

    int statusRequests()
    {
        int n = 0;
        for (const PlantAmp &p : plant)
            n += bus.amplifier(p.id)->received('S');
        return n;
    }
    // Polls until that many more status requests went out: so much traffic,
    // however slow the machine (at most a minute).
    void run(int statuses)
    {
        const int until = statusRequests() + statuses;
        EXPECT_TRUE(platform::waitUntil([&] { return statusRequests() >= until; }, 60000))
            << "the poll went on";
    }

    std::vector<PlantAmp> plant;
    // Set before start(), the run goes on the fake clock.
    std::unique_ptr<platform::FakeClock> clock;
    ampsim::UdpBus bus;
    FakeNetworkAlive net;
    std::unique_ptr<ocxTeranox> control;
    bool keepRequests = true; // a long run only counts them
    QList<ampsim::Request> requests;
    Before before;
    Raised raised;
    QHash<qint16, qint64> lostAt; // when each was first reported lost, on the platform clock
};

class NoisyDatagramTest : public DatagramPlant, public ::testing::WithParamInterface<RelayCase>
{
};

TEST_P(NoisyDatagramTest, NothingUnaskedAndRecordsAsTheAmplifiers)
{
    start(GetParam().noise);
    run(200);
    askMuteAndVolume(*control);
    run(300);
    EXPECT_GT(bus.noiseCounts(ampsim::Towards::Pc).total(), 10) << "the relay was noisy";

    bus.setNoise({});
    run(200);

    EXPECT_EQ(settingsAmong(requests).toStdString(), askedSettings().toStdString())
        << "only the operator's mute and volume";
    for (const PlantAmp &p : kPlant)
        expectAsAsked(p, before, *bus.amplifier(p.id), *control, ocxTeranoxProbe(*control).record(p.id));
    expectNothingRaised(raised);
}

INSTANTIATE_TEST_SUITE_P(Relay, NoisyDatagramTest, ::testing::ValuesIn(kRelays),
                         [](const ::testing::TestParamInfo<RelayCase> &i) { return std::string(i.param.name); });

// Every reply later than the time-out: each request must end by its time-out,
// so that the fault countdown reports every amplifier lost, although a late
// reply of the same letter may land on the request after (nothing tells the
// two apart on the wire); nothing is set.
TEST_F(DatagramPlant, RepliesThatAllComeTooLateReportEveryAmplifierLostAndSetNothing)
{
    start(relay(1.0, 700, 700, 0, 0, 0, 0, 25));
    QSet<qint16> all;
    for (const PlantAmp &p : kPlant)
        all.insert(p.id);
    EXPECT_TRUE(platform::waitUntil([&] { return raised.lost == all; }, 150000))
        << "reported lost: " << QStringList([&] { QStringList l; for (qint16 id : raised.lost) l << QString::number(id); return l; }()).join(QStringLiteral(",")).toStdString();
    EXPECT_EQ(settingsAmong(requests).toStdString(), std::string()) << "nothing set";
    EXPECT_TRUE(raised.alarms.isEmpty()) << raised.alarms.join(QStringLiteral(", ")).toStdString();
}

// ---- the operator's first seconds, replies late from the first poll on ----------

// What the operator gives every amplifier as the program goes on line, before
// most of them answered: channel 1 muted, then its level set (a V/W
// amplifier's channel turned while muted). Replies come late from the first
// poll on, so a status or an acknowledgement may land on the request after
// its own. Whatever the relay does, each amplifier is to end as it ends on a
// clean link: its own settings with what was asked, each asked setting sent
// and nothing else; its record the same, nothing left to give.
struct EarlyCase
{
    const char *name;
    ampsim::DatagramNoise noise;
};

void PrintTo(const EarlyCase &c, std::ostream *os)
{
    *os << c.name;
}

constexpr int kEarlyPlant = 32;

const EarlyCase kEarly[] = {
    {"clean", relay(0, 620, 2000, 0, 0, 0, 0, 40)},
    {"fivePercentLate", relay(0.05, 620, 2000, 0, 0, 0, 0, 41)},
    {"fivePercentLateAnotherSeed", relay(0.05, 620, 2000, 0, 0, 0, 0, 42)},
    {"fivePercentLateAThirdSeed", relay(0.05, 620, 2000, 0, 0, 0, 0, 43)},
    {"fivePercentLateAFourthSeed", relay(0.05, 620, 2000, 0, 0, 0, 0, 44)},
};

// The level the operator gives channel 1, as the record holds it, and its
// byte on the wire.
qint16 earlyLevel(Family family)
{
    return family == Family::VW ? 10 : family == Family::TAVO ? 6 : 40;
}
quint8 earlyWire(Family family)
{
    return static_cast<quint8>(family == Family::VW ? (30 - earlyLevel(family)) / 2 : earlyLevel(family));
}

class EarlyCommandsTest : public DatagramPlant, public ::testing::WithParamInterface<EarlyCase>
{
};

TEST_P(EarlyCommandsTest, WhatTheOperatorGaveIsHeldOnceAndNothingElseIsSent)
{
    start(GetParam().noise, kEarlyPlant);
    for (const PlantAmp &p : plant) {
        control->SetMute(p.id, 1, true);
        control->SetVolume(p.id, 1, earlyLevel(p.family));
    }
    run(kEarlyPlant * 12);
    if (GetParam().noise.any()) {
        EXPECT_GT(bus.noiseCounts(ampsim::Towards::Pc).total(), 10) << "the relay was noisy";
    }
    bus.setNoise({});
    run(kEarlyPlant * 8);

    // Each level differs from what its amplifier held, so it went; a mute
    // goes only to an amplifier not muted already, when it answered before.
    QSet<QString> asked;
    QStringList levels;
    for (const PlantAmp &p : plant) {
        asked << QStringLiteral("%1m:11").arg(p.id);
        levels << QStringLiteral("%1v:1%2").arg(p.id).arg(QString::number(earlyWire(p.family), 16).rightJustified(2, QLatin1Char('0')).toUpper());
    }
    asked += QSet<QString>(levels.begin(), levels.end());
    const QStringList sent = settingsAmong(requests).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &s : sent)
        EXPECT_TRUE(asked.contains(s)) << s.toStdString() << ": nobody asked for it";
    for (const QString &s : levels)
        EXPECT_TRUE(sent.contains(s)) << s.toStdString() << " never went";
    for (const PlantAmp &p : plant) {
        SCOPED_TRACE(p.id);
        const ampsim::Amplifier &a = *bus.amplifier(p.id);
        ampsim::AmpState expected = before.states.value(p.id);
        expected.mute[0] = true;
        expected.volume[0] = earlyWire(p.family);
        EXPECT_EQ(a.state().power, expected.power);
        EXPECT_EQ(a.state().mute, expected.mute);
        EXPECT_EQ(a.state().volume, expected.volume);
        EXPECT_EQ(a.state().r, expected.r);
        EXPECT_EQ(a.dsp().writes(), before.dspWrites.value(p.id)) << "no processor setting written";

        const Amplifiers rec = ocxTeranoxProbe(*control).record(p.id);
        EXPECT_TRUE(rec.blnInitialized);
        EXPECT_FALSE(rec.udtGiven.any()) << "nothing left to give";
        EXPECT_TRUE(rec.Mute(1));
        // A TAVO's status tells no level: its record shows the one it took.
        if (p.family == Family::TAVO) {
            EXPECT_EQ(rec.Volume(1), earlyLevel(p.family));
        }
        for (qint16 ch = 1; ch <= rec.intNChannel && p.family != Family::TAVO; ++ch) {
            const auto i = static_cast<std::size_t>(ch - 1);
            EXPECT_EQ(rec.Mute(ch), a.state().mute[i]) << "channel " << ch;
            // A muted V/W channel's record keeps the level it is to get back.
            if (!(p.family == Family::VW && a.state().mute[i])) {
                EXPECT_EQ(rec.Volume(ch), recordVolume(p.family, a.state().volume[i])) << "channel " << ch;
            }
        }
        if (p.family != Family::TAVO) {
            EXPECT_EQ(rec.blnOn, a.state().power);
        }
        if (p.family == Family::RSeries) {
            EXPECT_EQ(rec.intInputGain[0], a.state().r.inputGain[0]);
            EXPECT_EQ(rec.intMaxMainsCurrent, a.state().r.maxMainsCurrent);
            EXPECT_EQ(rec.lngIdleTime, a.state().r.idleTime);
        }
        EXPECT_TRUE(control->IsConnected(p.id));
    }
    EXPECT_TRUE(raised.lost.isEmpty()) << "no working amplifier reported lost";
    EXPECT_TRUE(raised.alarms.isEmpty()) << raised.alarms.join(QStringLiteral(", ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Relay, EarlyCommandsTest, ::testing::ValuesIn(kEarly),
                         [](const ::testing::TestParamInfo<EarlyCase> &i) { return std::string(i.param.name); });

// A gateway to a noisy serial segment in front of a large network: bits
// flipped in requests and replies alike. Each amplifier is asked some twenty
// times a second, so runs of five unanswered requests come by chance every
// few minutes somewhere on the network; no amplifier that answers may be
// reported lost for them. One that falls silent is reported all the same,
// within twice the time it took when the countdown counted failures alone.
struct GatewayCase
{
    const char *name;
    double flips; // per byte, both ways
    quint32 seed;
    int minutes; // of the fake clock, before one amplifier falls silent
};

void PrintTo(const GatewayCase &c, std::ostream *os)
{
    *os << c.name;
}

const GatewayCase kGateways[] = {
    {"clean", 0, 51, 1},
    {"flips1in100BothWays", 0.01, 52, 10},
};

// An amplifier that fell silent was reported lost this long after, when only
// its failures were counted (R series, on a network address of its own).
constexpr qint64 kSilentReportedBeforeMs = 3200;

class NoisyGatewayTest : public DatagramPlant, public ::testing::WithParamInterface<GatewayCase>
{
};

TEST_P(NoisyGatewayTest, OnlyTheSilentOneIsReportedLost)
{
    clock = std::make_unique<platform::FakeClock>();
    // Loopback carries a datagram at once: the event loop turns often enough
    // for a reply to be in before the next tick, as on the real clock.
    platform::Timer turn;
    turn.start(5);
    ampsim::DatagramNoise noise;
    noise.flips = GetParam().flips;
    noise.towards = ampsim::Towards::Both;
    noise.seed = GetParam().seed;
    keepRequests = false;
    std::vector<PlantAmp> network;
    for (qint16 id = 1; id <= kLargeNetwork; ++id)
        network.push_back(largeNetworkMember(id));
    startPlant(noise, std::move(network));
    const auto statuses = [&] {
        int n = 0;
        for (qint16 id = 1; id <= kLargeNetwork; ++id)
            n += bus.amplifier(id)->received('S');
        return n;
    };
    const auto lostIds = [&] {
        QStringList ids;
        for (auto it = lostAt.cbegin(); it != lostAt.cend(); ++it)
            ids << QStringLiteral("%1 at %2 s").arg(it.key()).arg(double(it.value()) / 1000.0);
        return ids.join(QStringLiteral(", ")).toStdString();
    };
    const qint64 soakMs = GetParam().minutes * 60000LL;
    while (clock->monotonicMs() < soakMs)
        clock->advance(1000);
    EXPECT_TRUE(lostAt.isEmpty()) << "reported lost: " << lostIds();
    for (qint16 id = 1; id <= kLargeNetwork; ++id)
        EXPECT_TRUE(control->IsConnected(id)) << id;
    EXPECT_GT(statuses(), GetParam().minutes * 60 * kLargeNetwork) << "each asked its status every second at least";
    if (GetParam().flips > 0) {
        EXPECT_GT(bus.noiseCounts(ampsim::Towards::Amplifiers).flips, statuses() / 10) << "requests were hit";
        EXPECT_GT(bus.noiseCounts(ampsim::Towards::Pc).flips, statuses() / 10) << "replies were hit";
    }

    constexpr qint16 kSilent = 49;
    ampsim::Fault silent;
    silent.silent = true;
    bus.amplifier(kSilent)->setFault(silent);
    const qint64 from = clock->monotonicMs();
    while (!lostAt.contains(kSilent) && clock->monotonicMs() - from < 60000)
        clock->advance(10);
    ASSERT_TRUE(lostAt.contains(kSilent)) << "the silent amplifier reported lost";
    const qint64 took = lostAt.value(kSilent) - from;
    RecordProperty("silentReportedAfterMs", static_cast<int>(took));
    EXPECT_LE(took, 2 * kSilentReportedBeforeMs);
    EXPECT_EQ(lostAt.size(), 1) << "reported lost: " << lostIds();
}

INSTANTIATE_TEST_SUITE_P(Gateway, NoisyGatewayTest, ::testing::ValuesIn(kGateways),
                         [](const ::testing::TestParamInfo<GatewayCase> &i) { return std::string(i.param.name); });

} // namespace
