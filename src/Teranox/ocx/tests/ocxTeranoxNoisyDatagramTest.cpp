// The poll of a whole plant over UDP through a relay that delays, doubles,
// reorders or misroutes datagrams (a slow gateway, a wireless bridge, an
// amplifier moved to another address), on loopback and the real clock, while
// the operator gives one mute and one volume. Nothing may reach an amplifier
// that nobody asked for, nothing be taken from a reply that is not the answer
// of its own request; an amplifier whose replies all come too late is
// reported lost, the others never; once the relay is clean, every record is
// what its amplifier holds.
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

class DatagramPlant : public ::testing::Test
{
protected:
    void start(const ampsim::DatagramNoise &noise)
    {
        const quint16 port = testenv::freeUdpPort();
        for (const PlantAmp &p : kPlant) {
            ampsim::Amplifier *a =
                bus.addAmplifier(p.id, QHostAddress(QStringLiteral("127.0.0.%1").arg(kFirstHost + p.id)), port, p.family);
            ASSERT_NE(a, nullptr);
            giveOwnSettings(*a, p);
            before.take(*a);
        }
        ASSERT_TRUE(bus.listenForBroadcasts(QHostAddress(QStringLiteral("127.0.0.250")), port));
        QObject::connect(&bus, &ampsim::UdpBus::requestSeen, [this](const ampsim::Request &r) { requests.append(r); });
        bus.setNoise(noise);
        control = std::make_unique<ocxTeranox>(); // its serial port does not open here
        useUdpLoopback(*control, net, port);
        raised.attach(*control);
        for (const PlantAmp &p : kPlant) {
            control->AddDevice(p.id, p.model);
            control->OpenDevice(p.id);
        }
        control->SetOnLine(true, true);
    }
    void TearDown() override { control.reset(); }

    int statusRequests()
    {
        int n = 0;
        for (const PlantAmp &p : kPlant)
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

    ampsim::UdpBus bus;
    FakeNetworkAlive net;
    std::unique_ptr<ocxTeranox> control;
    QList<ampsim::Request> requests;
    Before before;
    Raised raised;
};

class NoisyDatagramTest : public DatagramPlant, public ::testing::WithParamInterface<RelayCase>
{
};

TEST_P(NoisyDatagramTest, NothingIsSetOrTakenThatNobodyAskedAndTheRecordsEndAsTheAmplifiers)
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
    EXPECT_TRUE(platform::waitUntil([&] { return raised.lost == all; }, 60000))
        << "reported lost: " << QStringList([&] { QStringList l; for (qint16 id : raised.lost) l << QString::number(id); return l; }()).join(QStringLiteral(",")).toStdString();
    EXPECT_EQ(settingsAmong(requests).toStdString(), std::string()) << "nothing set";
    EXPECT_TRUE(raised.alarms.isEmpty()) << raised.alarms.join(QStringLiteral(", ")).toStdString();
}

} // namespace
