// The control polling whole plants of emulated amplifiers: on a serial line on
// the fake clock, and at their own loopback addresses over UDP on the real
// one. Tests change an amplifier and watch the events the host would see.
#include "ControlFixture.h"
#include "UdpBus.h"

#include <QHostAddress>

using Family = ampsim::Family;
using Model = Real_Device_Model;

namespace {

// Two plants of emulated amplifiers are set up here, and the events and records the control
// derives from them are checked. On the serial line the fake clock drives the poll ticks, so a
// test changes an emulator, advances the time and then reads the event list, the record and the
// emulator's counts of received requests. Over UDP the same polling runs in real time, so the
// tests wait for a condition with a time limit instead. In both fixtures the amplifiers and
// devices are in place before SetOnLine starts the polling.
class SerialPlantTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        QObject::connect(control.get(), &ocxTeranox::LevmonArrival,
                         [this](qint16 id, qint16, qint16, qint16, qint16, qint16, qint16, qint16, qint16, qint16,
                                qint16, qint16, qint16) { ++meters[id]; });
        QObject::connect(control.get(), &ocxTeranox::TAVOGainReductionArrival,
                         [this](qint16 id, qint16, qint16, qint16, qint16, qint16, qint16, qint16, qint16, qint16) {
                             ++reductions[id];
                         });
        // The order here fixes the indexes 0, 1 and 2 in serial->amps, on which amp() and the
        // lines below rely.
        for (auto [id, family] : {std::pair{3, Family::RSeries}, std::pair{7, Family::VW}, std::pair{9, Family::TAVO}}) {
            ampsim::Amplifier &amp = serial->addAmplifier(static_cast<qint16>(id), family);
            amp.live().enabled = true;
            amp.state().power = true;
        }
        // Index 1 is id 7. Its raw volume 5 is expected in the record as intV0 = 20, so the record
        // does not keep the amplifier's own number.
        serial->amps[1]->state().volume = {5, 5, 5, 5, 0, 0};
        serial->amps[0]->live().temperature[0] = 44;
        control->AddDevice(3, Model::REAL_MODEL_R3_Amplifier);
        control->AddDevice(7, Model::REAL_MODEL_V_Amplifier);
        control->AddDevice(9, Model::REAL_MODEL_TAVO);
        for (qint16 id : {3, 7, 9})
            control->OpenDevice(id);
        control->SetOnLine(true, true);
        probe().timer().setEnabled(true);
    }
    // Ids 3 and 7 give index 0 and 1 and every other id gives index 2, so pass only ids of this
    // plant.
    ampsim::Amplifier &amp(qint16 id) { return *serial->amps[id == 3 ? 0 : id == 7 ? 1 : 2]; }
    QList<EventConst> entries(qint16 id, ChannelConst channel)
    {
        QList<EventConst> out;
        // The element at index 0 is skipped, so the result holds the entries from index 1 on, in
        // list order.
        for (const typeEvent &e : record(id).arrEvents.mid(1)) {
            if (e.intChannel == channel)
                out.append(e.intEvent);
        }
        return out;
    }

    // Counted by device id. Reading with value() gives 0 for an id that never reported, so a
    // missing event fails the comparison without adding a key.
    QHash<qint16, int> meters;
    QHash<qint16, int> reductions;
};

TEST_F(SerialPlantTest, ThePlantIsFoundPolledAndTakenOver)
{
    clock->advance(3000);
    for (qint16 id : {3, 7, 9}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(control->ProtocollClass()->GetChannelForDevice(id), QStringLiteral("COM:"));
        EXPECT_TRUE(record(id).blnInitialized);
        EXPECT_TRUE(control->IsConnected(id));
        EXPECT_GT(meters.value(id), 5) << "level meters on most poll ticks";
        // Either event may announce a status, so only their sum has to be above zero.
        EXPECT_GT(events.count(QStringLiteral("StatusManuallyChanged"), id) + events.count(QStringLiteral("StatusChanged"), id), 0);
    }
    EXPECT_EQ(record(7).intV0, 20) << "the V/W amplifier's volumes taken over";
    EXPECT_EQ(record(7).intNChannel, 4);
    EXPECT_EQ(record(3).intTemp0, 44);
    EXPECT_GT(reductions.value(9), 5);
    EXPECT_EQ(amp(3).received('T') > 0, true) << "the R amplifier is asked for technical information";
    EXPECT_EQ(amp(9).received('T'), 0) << "the TAVO one never";
}

TEST_F(SerialPlantTest, AnAmplifiersProtectionAndSilenceReachTheHost)
{
    clock->advance(2000);
    amp(3).live().protection[1] = true;
    // Cleared after the change but before the clock moves, so that the count covers just the next
    // two seconds.
    events.list.clear();
    clock->advance(2000);
    EXPECT_GT(events.count(QStringLiteral("Protection 1"), 3), 1) << "at every status while it lasts";
    // The record's own list is not cleared above, so this also shows that channel 2 had no entry
    // before the protection set in.
    EXPECT_EQ(entries(3, ChannelConst::C_CH2), QList<EventConst>{EventConst::C_PROTECTION_ON}) << "listed once";

    ampsim::Fault silent;
    silent.silent = true;
    amp(7).setFault(silent);
    events.list.clear();
    clock->advance(10000);
    // Exactly one event for the whole silence: the loss is announced when it is noticed and not
    // again while it lasts.
    EXPECT_EQ(events.count(QStringLiteral("DeviceNotConnected"), 7), 1);
    EXPECT_FALSE(control->IsConnected(7));
    EXPECT_TRUE(control->IsConnected(3)) << "the others go on";
    amp(7).clearFault();
    // The host makes no call to bring the device back; the control's own ticks have to find it
    // again.
    clock->advance(10000);
    EXPECT_TRUE(control->IsConnected(7)) << "back with its first answer";
}

// ---- over UDP, on the real clock ---------------------------------------------------------

class UdpPlantTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const quint16 port = testenv::freeUdpPort();
        for (qint16 id : {31, 32, 33}) {
            // All three share one port and differ by address only: id 32 listens at 127.0.0.32.
            ampsim::Amplifier *amp = bus.addAmplifier(id, QHostAddress(QStringLiteral("127.0.0.%1").arg(id)), port);
            ASSERT_NE(amp, nullptr);
            amp->live().enabled = true;
            amp->state().power = true;
        }
        // Broadcasts and requests to devices without a channel reach every amplifier.
        ASSERT_TRUE(bus.listenForBroadcasts(QHostAddress(QStringLiteral("127.0.0.250")), port));
        control = std::make_unique<ocxTeranox>(); // its serial port does not open here
        // Done before the devices are added and SetOnLine is called, so that the first poll
        // already uses the loopback network and this port.
        useUdpLoopback(*control, net, port);
        for (qint16 id : {31, 32, 33}) {
            control->AddDevice(id, Model::REAL_MODEL_R3_Amplifier);
            control->OpenDevice(id);
        }
        control->SetOnLine(true, true);
    }
    // Also runs when an ASSERT has ended SetUp early; control is then null and reset() does
    // nothing. The control goes before bus and net, which it works with.
    void TearDown() override { control.reset(); }

    ampsim::UdpBus bus;
    FakeNetworkAlive net;
    std::unique_ptr<ocxTeranox> control;
};

TEST_F(UdpPlantTest, NetworkAmplifiersArePolledAlsoWithTheSerialPortClosed)
{
    // Both values come back by reference. The flag starts as true, so the assertion below fails if
    // the call leaves it unchanged.
    qint16 port = 0;
    bool open = true;
    control->ComStatus(port, open);
    ASSERT_FALSE(open);
    // Found by the tick's first look, each on its own channel; a closed
    // serial port does not keep them from their technical information.
    EXPECT_TRUE(platform::waitUntil(
        [&] {
            // One amplifier without a T or an L keeps the wait going, so success means that all
            // three got both kinds of request.
            for (qint16 id : {31, 32, 33}) {
                if (bus.amplifier(id)->received('T') == 0 || bus.amplifier(id)->received('L') == 0)
                    return false;
            }
            return true;
        },
        5000));
    for (qint16 id : {31, 32, 33}) {
        EXPECT_EQ(control->ProtocollClass()->GetChannelForDevice(id), bus.endpointOf(id));
        EXPECT_TRUE(control->IsConnected(id));
    }
}

TEST_F(UdpPlantTest, ARequestThatWaitsForItsReplyInsideTheTickIsAnsweredAtOnce)
{
    // The tick sends its polls together when it ends; a queued request that
    // waits for its reply within the tick must go out before that.
    ASSERT_TRUE(platform::waitUntil([&] { return bus.amplifier(32)->received('L') > 0; }, 5000));
    QList<QByteArray> lifeTimes;
    // Connected before the request is queued, so that its reply cannot arrive unnoticed.
    QObject::connect(control.get(), &ocxTeranox::LifeTimeArrival,
                     [&](qint16 id, const QByteArray &value) {
                         if (id == 32)
                             lifeTimes.append(value);
                     });
    ASSERT_TRUE(control->AsyncCmd(32, ProtocolCmd::ProtocolCmd_GetLifeTime, 0));
    ASSERT_TRUE(platform::waitUntil([&] { return !lifeTimes.isEmpty(); }, 5000));
    EXPECT_EQ(bus.amplifier(32)->received('N'), 1) << "asked again: the first request waited unsent";
    // Counted only after the life time has arrived, so a higher number later proves a poll sent
    // after that reply.
    const int polled = bus.amplifier(32)->received('L');
    EXPECT_TRUE(platform::waitUntil([&] { return bus.amplifier(32)->received('L') > polled; }, 5000))
        << "the poll goes on";
}

} // namespace
