// The control against the amplifier emulator on the real clock: amplifiers on
// a pseudo-terminal as its serial line, and amplifiers at their own loopback
// addresses over UDP.
#include "ControlFixture.h"
#include "SerialBus.h"
#include "UdpBus.h"

#include <QHostAddress>

using namespace ProtocolConst;

namespace {

using Family = ampsim::Family;
using Model = Real_Device_Model;

// Runs the control over a pseudo-terminal with an R amplifier at id 3 and a V/W amplifier at id 7.
// Both are configured and connected before a test starts, and the periodic poll is off, so the
// events a test counts come from its own commands.
class ControlSerialLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bus = std::make_unique<ampsim::SerialBus>();
        ASSERT_TRUE(bus->isOpen());
        bus->addAmplifier(3, Family::RSeries);
        bus->addAmplifier(7, Family::VW);
        qputenv("CORVANTA_COM1", bus->devicePath().toLocal8Bit());
        control = std::make_unique<ocxTeranox>(); // opens port 1 at once
        qint16 port = 0;
        bool open = false;
        control->ComStatus(port, open);
        ASSERT_TRUE(open);
        control->setOnLine(true);
        ocxTeranoxProbe(*control).timer().setEnabled(false); // no periodic poll here
        // Attached before the devices are added. Adding and connecting raise no event, so a test
        // can still expect an empty list after its first commands.
        events.attach(*control);
        control->AddDevice(3, Model::REAL_MODEL_R3_Amplifier);
        control->AddDevice(7, Model::REAL_MODEL_V_Amplifier);
        control->Connect(3, true);
        control->Connect(7, true);
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order, so events would go before the control that
        // signals into it. Resetting the control here prevents that and closes the line while the
        // bus still exists.
        control.reset();
        qunsetenv("CORVANTA_COM1");
    }

    std::unique_ptr<ampsim::SerialBus> bus;
    std::unique_ptr<ocxTeranox> control;
    ControlEvents events;
};

// Three amplifiers share one UDP port and differ by address, whose last number is the id. The
// control starts without their addresses, so a device has to be found before commands reach it
// over the network.
class ControlUdpLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        port = testenv::freeUdpPort();
        for (auto [id, family] : {std::pair{21, Family::RSeries}, std::pair{22, Family::RSeries},
                                  std::pair{23, Family::VW}}) {
            const QHostAddress address(QStringLiteral("127.0.0.%1").arg(id));
            ASSERT_NE(bus.addAmplifier(static_cast<qint16>(id), address, port, family), nullptr) << id;
        }
        ASSERT_TRUE(bus.listenForBroadcasts(QHostAddress(QStringLiteral("127.0.0.250")), port));
        control = std::make_unique<ocxTeranox>();
        useUdpLoopback(*control, net, port);
        ocxTeranoxProbe(*control).timer().setEnabled(false); // no periodic poll here
    }
    void TearDown() override { control.reset(); }

    // FindEthAmplifier doesn't wait for the answer, which arrives while waitUntil runs. A device
    // counts as found once it has a channel; until then its commands would not go to its own
    // address.
    void discover(std::initializer_list<qint16> ids)
    {
        for (qint16 id : ids)
            control->ProtocollClass()->FindEthAmplifier(id);
        ASSERT_TRUE(platform::waitUntil(
            [&] {
                for (qint16 id : ids) {
                    if (control->ProtocollClass()->GetChannelForDevice(id).isEmpty())
                        return false;
                }
                return true;
            },
            2000));
    }

    quint16 port = 0;
    ampsim::UdpBus bus;
    QHash<qint16, ampsim::Amplifier *> amps;
    FakeNetworkAlive net;
    std::unique_ptr<ocxTeranox> control;
};

} // namespace

TEST_F(ControlSerialLinkTest, PowerMuteVolumeAndSettingsReachTheAmplifiers)
{
    EXPECT_TRUE(control->SetOnOff(3, true));
    // Channel 0 stands for both channels here. Otherwise channels count from 1, while the
    // emulator's arrays start at 0.
    EXPECT_TRUE(control->SetMute(3, 0, true));
    EXPECT_TRUE(control->SetVolume(3, 2, 0x20));
    EXPECT_TRUE(control->SetRSettings(3, 26, 26, 0, 0, true, false, false, true, 15, 300));
    EXPECT_TRUE(control->SetInputSelect(3, InputType::AES3Out));
    EXPECT_TRUE(control->SetVolume(7, 1, 3));
    // V/W volumes are converted on the way. The results fit (30 - v) / 2 with the fraction
    // dropped: 0 gives 15, 30 gives 0, 3 gives 13, 1 gives 14. Channel 1 was set to 3 above and
    // ends at 15 because this call overwrites it.
    EXPECT_TRUE(control->SetVolumes(7, 0, 30, 3, 1, 0, 0));
    EXPECT_TRUE(control->SetMute(7, 4, true));

    const ampsim::AmpState &r = bus->amplifier(3)->state();
    EXPECT_TRUE(r.power);
    EXPECT_TRUE(r.mute[0] && r.mute[1]);
    EXPECT_EQ(r.volume[1], 0x20);
    EXPECT_EQ(r.r.idleTime, 300);
    EXPECT_EQ(r.r.maxMainsCurrent, 15);
    EXPECT_EQ(r.inputSelect, 2);
    const ampsim::AmpState &v = bus->amplifier(7)->state();
    EXPECT_EQ(v.volume[0], 15);
    EXPECT_EQ(v.volume[1], 0);
    EXPECT_EQ(v.volume[2], 13);
    EXPECT_EQ(v.volume[3], 14);
    EXPECT_TRUE(v.mute[3]);
    EXPECT_EQ(bus->badFrames(), 0);
    EXPECT_EQ(events.count(QStringLiteral("StatusChanged"), 3), 1);
    EXPECT_EQ(events.count(QStringLiteral("StatusChanged"), 7), 1);
}

TEST_F(ControlSerialLinkTest, ASilentAmplifierIsReportedLostAndComesBack)
{
    // Each time-out takes one from a countdown that starts at 5, and SetOnOff tries three times.
    // The first call leaves 5 - 3 = 2 and reports nothing; the second uses up the rest, and the
    // record then shows -5.
    ampsim::Fault silent;
    silent.silent = true;
    bus->amplifier(3)->setFault(silent);
    EXPECT_FALSE(control->SetOnOff(3, true)); // three time-outs
    EXPECT_TRUE(events.list.isEmpty());
    EXPECT_FALSE(control->SetOnOff(3, true)); // the fifth of these reports it
    EXPECT_EQ(events.names(), (QStringList{"DeviceNotConnected", "StatusChanged"}));
    EXPECT_EQ(events.list[1].record.intConnected, -5);
    EXPECT_FALSE(control->IsConnected(3));
    EXPECT_TRUE(control->SetOnOff(7, true)) << "the other amplifier on the line goes on working";

    bus->amplifier(3)->clearFault();
    bus->amplifier(3)->live().enabled = true; // a whole status
    Real_Device_Model model{};
    // An answered request is enough to bring a lost device back; Connect isn't called again.
    EXPECT_TRUE(control->RequestDeviceModel(3, model));
    EXPECT_TRUE(control->IsConnected(3));
    EXPECT_TRUE(control->SetOnOff(3, true));
    EXPECT_TRUE(bus->amplifier(3)->state().power);
}

TEST_F(ControlUdpLinkTest, PowerMuteAndVolumeReachTheirAddresses)
{
    discover({21, 23});
    control->AddDevice(21, Model::REAL_MODEL_R3_Amplifier);
    control->AddDevice(23, Model::REAL_MODEL_V_Amplifier);
    EXPECT_TRUE(control->SetOnOff(21, true));
    EXPECT_TRUE(control->SetMute(21, 2, true));
    EXPECT_TRUE(control->SetVolume(23, 2, 5));
    EXPECT_TRUE(control->SetRSettings(21, 26, 26, 0, 0, true, false, false, true, 15, 300));
    EXPECT_TRUE(bus.amplifier(21)->state().power);
    EXPECT_TRUE(bus.amplifier(21)->state().mute[1]);
    EXPECT_EQ(bus.amplifier(21)->state().r.idleTime, 300);
    EXPECT_EQ(bus.amplifier(23)->state().volume[1], 12);
    // Amplifier 22 listens on the same port at another address, so 0 shows that the commands went
    // to single addresses and not to the whole network.
    EXPECT_EQ(bus.amplifier(22)->receivedTotal(), 0);
    EXPECT_FALSE(control->ChannelHeld(bus.endpointOf(21)));
}

TEST_F(ControlUdpLinkTest, AHoldEndsOnTheChannelItWasTakenOnWhenTheDeviceMovesMeanwhile)
{
    // A serial line without amplifiers beside the network.
    FakeSerialControl serial;
    control->ProtocollClass()->setNewCom(&serial);
    ASSERT_TRUE(control->CommPort(1));
    const QString com = QStringLiteral("COM:");

    // Amplifier 22 has no channel yet: its command holds the serial line and
    // its first try goes there. Meanwhile it is found on the network.
    bus.amplifier(22)->live().enabled = true; // a whole status: the device is in the table by then
    // Has to fire while SetOnOff is still waiting on its first try, which works because that wait
    // goes on handling events. If the device were found before the command, the serial line would
    // never be held.
    platform::Timer finder;
    finder.setSingleShot(true);
    QObject::connect(&finder, &platform::Timer::timeout,
                     [&] { control->ProtocollClass()->FindEthAmplifier(22); });
    finder.start(30);
    EXPECT_TRUE(control->SetOnOff(22, true));
    EXPECT_TRUE(bus.amplifier(22)->state().power) << "a later try went over the network";
    EXPECT_EQ(control->ProtocollClass()->GetChannelForDevice(22), bus.endpointOf(22));
    // If the release looked up the device's channel at the end, it would find the network address
    // and leave COM: held. The hold has to remember the channel it was taken on.
    EXPECT_FALSE(control->ChannelHeld(com)) << "the serial line is polled again";
    EXPECT_FALSE(control->ChannelHeld(bus.endpointOf(22)));
    control.reset(); // before its serial line goes
}

namespace {

// A scan over the network, amplifiers at their own loopback addresses, five
// of them behind a slow gateway: whoever answers within the link's time-out
// is found and connected, whatever the size of the plant or the temperature
// it reads. Hot ones stand at the alarm's threshold (71 degrees, V/W sensor
// code 119; or 70 and 71 in turn, or at random) with channel 1 in
// protection: once on line, each shows it at its second status at the latest.
struct ScanCase
{
    const char *name;
    qint16 amplifiers;
    bool hot = false;
    // No value means that the temperature stands still. It has an effect only together with hot,
    // because the set-up applies it inside that branch.
    std::optional<ampsim::MotionKind> moving;
};

// GoogleTest finds this function through the namespace of ScanCase, so the two have to stay
// together; otherwise a failure prints the raw bytes of the struct.
void PrintTo(const ScanCase &c, std::ostream *os)
{
    *os << c.name;
}

// Builds a plant of the size the parameter asks for, odd ids as R amplifiers and even ids as V/W.
// The control gets its missing serial line and the loopback network before it goes on line, so the
// scan can find devices over UDP alone.
class ControlUdpScanTest : public ::testing::TestWithParam<ScanCase>
{
protected:
    void SetUp() override
    {
        port = testenv::freeUdpPort();
        for (qint16 id = 1; id <= GetParam().amplifiers; ++id) {
            ampsim::Amplifier *amp = bus.addAmplifier(id, QHostAddress(QStringLiteral("127.0.0.%1").arg(id)), port,
                                                      id % 2 == 0 ? Family::VW : Family::RSeries);
            ASSERT_NE(amp, nullptr) << id;
            amp->live().enabled = true;
            amp->setReplyDelayMs(lateBy(id));
            if (GetParam().hot) {
                const bool vw = id % 2 == 0;
                const bool moving = GetParam().moving.has_value();
                // A moving reading starts one below the threshold and moves by 1, between 70 and
                // 71 or, for V/W, between codes 118 and 119. A steady one stands on the threshold.
                amp->live().temperature.fill(vw ? (moving ? 118 : 119) : (moving ? 70 : 71));
                amp->live().protection[0] = true;
                if (moving)
                    amp->setReadingMotion(
                        ampsim::ReadingMotion{ampsim::MovingReading::Temperature, *GetParam().moving, 1, quint32(id)});
            }
            amps.insert(id, amp);
        }
        ASSERT_TRUE(bus.listenForBroadcasts(QHostAddress(QStringLiteral("127.0.0.250")), port));
        control = std::make_unique<ocxTeranox>();
        // No serial line: its scan half ends at once.
        noLine.missing = true;
        control->ProtocollClass()->setNewCom(&noLine);
        useUdpLoopback(*control, net, port);
        control->SetOnLine(true, true);
    }
    void TearDown() override { control.reset(); }

    // Ids 6 to 10 answer through the gateway, 150 or 300 ms late.
    static int lateBy(qint16 id)
    {
        // Ids 6 to 8 are 150 ms late, 9 and 10 are 300 ms late. The smallest plant has ten
        // amplifiers, so the slow ones take part in each case.
        if (id < 6 || id > 10)
            return 0;
        return id <= 8 ? 150 : 300;
    }

    quint16 port = 0;
    ampsim::UdpBus bus;
    QHash<qint16, ampsim::Amplifier *> amps;
    FakeNetworkAlive net;
    FakeSerialControl noLine;
    std::unique_ptr<ocxTeranox> control;
};

TEST_P(ControlUdpScanTest, EveryAmplifierThatAnswersWithinTheLinkTimeOutIsFound)
{
    EXPECT_TRUE(control->ScanNetwork(nullptr));
    QStringList missing;
    for (qint16 id = 1; id <= GetParam().amplifiers; ++id) {
        // Being in the table isn't enough, the device must also be connected. The record is read
        // only after the id was found. Missing ids are collected so that one message names them
        // all.
        if (control->intFindDevice(id) < 0 || ocxTeranoxProbe(*control).record(id).intConnected < 1)
            missing << QString::number(id);
        else
            EXPECT_EQ(control->ProtocollClass()->GetChannelForDevice(id), bus.endpointOf(id));
    }
    EXPECT_TRUE(missing.isEmpty()) << "not found: " << missing.join(QStringLiteral(",")).toStdString();
    if (!GetParam().hot)
        return;

    // On line, nothing confirmed of any of them.
    QHash<qint16, int> asked;
    // Status requests received so far, the scan's included. Taken off later, they leave those
    // since going on line: 5 here and 7 when the protection shows make 2.
    for (auto it = amps.cbegin(); it != amps.cend(); ++it)
        asked.insert(it.key(), it.value()->received('S'));
    control->SetOnLine(true, true);
    QHash<qint16, int> statusesToShow;
    // Records while it checks, because waitUntil calls it repeatedly: the count is stored when a
    // protection is first seen, and contains() keeps later calls from replacing it with a higher
    // one.
    const auto allShown = [&] {
        for (auto it = amps.cbegin(); it != amps.cend(); ++it) {
            const qint16 id = it.key();
            if (!statusesToShow.contains(id) && control->intFindDevice(id) >= 0
                && ocxTeranoxProbe(*control).record(id).blnProtection0)
                statusesToShow.insert(id, it.value()->received('S') - asked.value(id));
        }
        return statusesToShow.size() == amps.size();
    };
    EXPECT_TRUE(platform::waitUntil(allShown, 30000)) << statusesToShow.size() << " shown";
    for (auto it = statusesToShow.cbegin(); it != statusesToShow.cend(); ++it)
        EXPECT_LE(it.value(), 2) << "amplifier " << it.key() << " shows its protection at its second status";
}

// The name from each case becomes part of the test's name, where GoogleTest wants letters and
// digits and no duplicates.
INSTANTIATE_TEST_SUITE_P(Network, ControlUdpScanTest,
                         ::testing::Values(ScanCase{"ten", 10, false, {}}, ScanCase{"ninetyNine", 99, false, {}},
                                           ScanCase{"tenHotSteady", 10, true, {}},
                                           ScanCase{"tenHotAlternating", 10, true, ampsim::MotionKind::Alternate},
                                           ScanCase{"tenHotAtRandom", 10, true, ampsim::MotionKind::Random}),
                         [](const ::testing::TestParamInfo<ScanCase> &i) { return std::string(i.param.name); });

} // namespace
