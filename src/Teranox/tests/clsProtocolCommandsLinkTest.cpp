// Commands, discovery and firmware transfer end to end against the amplifier
// emulator, on the real clock: several amplifiers on one pseudo-terminal, and
// several amplifiers at their own loopback addresses over UDP.
#include "ProtocolFixture.h"
#include "SerialBus.h"
#include "Tools.h"
#include "UdpBus.h"

#include <QRandomGenerator>
#include <set>

using namespace ProtocolConst;

namespace {

// Every amplifier bound to any channel, and the channel of each.
std::map<qint16, QString> boundAmplifiers(clsProtocol &p)
{
    std::map<qint16, QString> out;
    // Starts at 1 because GetDevicesForChannel lists an id 0 on the channels beside their
    // amplifiers, and that entry is not one of the emulated amplifiers.
    for (qint16 id = 1; id <= NUM_MAX_DEVICE; ++id) {
        const QString channel = p.GetChannelForDevice(id);
        if (!channel.isEmpty())
            out[id] = channel;
    }
    return out;
}

QByteArray image(int size)
{
    QByteArray out(size, '\0');
    // The fixed seed gives the same bytes on every run, so a failed transfer can be repeated. The
    // values span the whole byte range, the framing bytes included.
    QRandomGenerator gen(7);
    for (char &c : out)
        c = static_cast<char>(gen.bounded(256));
    return out;
}

// The firmware window's way: 64-byte blocks, then the commit with length and CRC-16.
qint16 transfer(clsProtocol &p, qint16 id, const QByteArray &img, const QByteArray &target)
{
    // The last block may be short, and its real size is what gets sent: 700 bytes make ten blocks
    // of 64 and one of 60 at offset 640. The first failure returns at once, so an image with a gap
    // is never committed.
    for (qsizetype at = 0; at < img.size(); at += 64) {
        const QByteArray block = img.mid(at, 64);
        const qint16 r = p.CopyFwBlock(id, static_cast<qint32>(at), static_cast<qint32>(block.size()), block, target);
        if (r != OK)
            return r;
    }
    // Length and CRC cover the whole image, not the last block.
    return p.WriteFw(id, static_cast<qint32>(img.size()), Tools().CalculateCrc16(img), target);
}

// Three amplifiers of different families share one line, so a command that reaches the wrong one
// shows up in that one's state.
class SerialCommandsTest : public SerialLineTest
{
protected:
    void SetUp() override
    {
        // A failed ASSERT inside openLine leaves only openLine. This wrapper ends SetUp too,
        // before the next statement would use a protocol object that was never created.
        ASSERT_NO_FATAL_FAILURE(openLine({{3, ampsim::Family::RSeries}, {7, ampsim::Family::VW},
                                          {42, ampsim::Family::TAVO}}));
        events.attach(*proto);
    }
    // Asks each id until it is bound, three rounds at most, as the periodic
    // discovery does: a reply that comes late on a busy machine is not lost.
    void discover()
    {
        for (int round = 0; round < 3; ++round) {
            // Ids 3, 7 and 42 exist; the others are mostly their neighbours, there to show that a
            // silent id is not bound. Bound ids are skipped in later rounds, while the silent ones
            // are asked again each time.
            for (qint16 id : {1, 2, 3, 4, 6, 7, 8, 41, 42, 43}) {
                if (proto->GetChannelForDevice(id).isEmpty())
                    proto->FindCOMAmplifier(id);
            }
        }
    }

    // The connected lambdas point into this object. TearDown destroys the protocol object first,
    // while the record still exists.
    RaisedEvents events;
};

} // namespace

TEST_F(SerialCommandsTest, DiscoveryFindsExactlyTheAmplifiersOnTheLine)
{
    discover();
    const std::map<qint16, QString> expected{{3, "COM:"}, {7, "COM:"}, {42, "COM:"}};
    EXPECT_EQ(boundAmplifiers(*proto), expected);
    // The id 0 entry stands in the channel's list although no such amplifier is on the line.
    EXPECT_EQ(proto->GetDevicesForChannel(QStringLiteral("COM:")), (QList<qint16>{0, 3, 7, 42}));
    for (qint16 id : {3, 7, 42})
        EXPECT_TRUE(proto->ChannelForDeviceIsCom(id));
    EXPECT_EQ(bus->badFrames(), 0);
}

TEST_F(SerialCommandsTest, CommandsReachTheirAmplifierAndRepliesComeBack)
{
    discover();
    for (qint16 id : {3, 7, 42}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(proto->SetOnOff(id, true), OK);
        EXPECT_EQ(proto->SetMute(id, 0, true), OK);
        // The level depends on the id (hex 23, 27 and 4A), so a volume that went to another
        // amplifier would not match.
        EXPECT_EQ(proto->SetVolume(id, 1, 0x20 + id), OK);
        EXPECT_EQ(proto->SetTime(id, "08/03/2024 14:05"), OK);
        const ampsim::AmpState &s = bus->amplifier(id)->state();
        EXPECT_TRUE(s.power);
        for (int ch = 0; ch < s.channels; ++ch)
            EXPECT_TRUE(s.mute[static_cast<size_t>(ch)]) << "channel 0 mutes every channel";
        EXPECT_EQ(s.volume[0], 0x20 + id);
        EXPECT_EQ(s.clock, "08/03/2024 14:05");

        QByteArray info;
        EXPECT_EQ(proto->GetInformationsSync(id, info), OK);
        EXPECT_EQ(info, bus->amplifier(id)->modelPrefix() + s.information);
        QByteArray status;
        // Discovery may already have raised status events, so the count is compared with its value
        // just before the call, not with zero.
        const int raised = events.count(QStringLiteral("StatusArrival"));
        EXPECT_EQ(proto->GetAmpSyncStatus(id, status), OK);
        EXPECT_EQ(status, bus->amplifier(id)->statusText());
        EXPECT_EQ(events.count(QStringLiteral("StatusArrival")), raised) << "the synchronous status raises nothing";
    }

    // The R-series settings reach amplifier 3 only.
    EXPECT_EQ(proto->SetRSettings(3, 10, 12, 100, 200, true, false, false, true, 16, 300), OK);
    EXPECT_EQ(bus->amplifier(3)->state().r.idleTime, 300);
    EXPECT_EQ(proto->SetInputSelect(3, InputType::AES3Out), OK);
    // AES3Out travels as code 2, and the emulator keeps the code it was sent.
    EXPECT_EQ(bus->amplifier(3)->state().inputSelect, 2);
    EXPECT_EQ(bus->amplifier(7)->received('R'), 0);
    EXPECT_EQ(proto->SetInputSelect(7, InputType::AES3Out), TIME_OUT) << "a V/W amplifier does not know it";

    // A flash byte written and read back.
    EXPECT_EQ(proto->FlashWriteChar(42, 513, 0x7E), OK);
    EXPECT_EQ(proto->FlashReadChar(42, 513), OK);
    ASSERT_EQ(events.count(QStringLiteral("FlashReadCharArrival"), 42), 1);
    // The reply repeats the address before the value: 513 is hex 0201, followed by 7E.
    EXPECT_EQ(std::get<2>(events.replies.last()), "02017E");
    EXPECT_EQ(bus->badFrames(), 0);
}

TEST_F(SerialCommandsTest, FirmwareGoesOverTheLine)
{
    discover();
    const QByteArray img = image(700);
    EXPECT_EQ(transfer(*proto, 3, img, ""), OK);
    EXPECT_EQ(bus->amplifier(3)->firmware().image(), img);
    // Ten blocks of 64 bytes and a last one of 60 make up the 700.
    EXPECT_EQ(bus->amplifier(3)->firmware().blocksReceived(), 11);
    EXPECT_EQ(bus->badFrames(), 0);
}

namespace {

class UdpCommandsTest : public UdpLineTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openLine({{21, 21, ampsim::Family::RSeries}, {22, 22, ampsim::Family::TAVO},
                                          {23, 23, ampsim::Family::VW}}));
        events.attach(*proto);
    }

    void discoverAll()
    {
        proto->FindAmplifiers();
        // The broadcast's replies come in later, as events, so the bindings are waited for.
        // Comparing with >= lets an unexpected extra amplifier through to the exact check in the
        // test instead of ending in a time-out here.
        ASSERT_TRUE(platform::waitUntil([&] { return boundAmplifiers(*proto).size() >= 3; }, 2000));
    }

    RaisedEvents events;
};

} // namespace

TEST_F(UdpCommandsTest, DiscoveryBindsEachAmplifierToItsOwnAddress)
{
    discoverAll();
    // Without this pause a wrong further reply could arrive after the comparison and go unnoticed.
    platform::waitMs(50); // nobody else answers
    std::map<qint16, QString> expected;
    for (qint16 id : {21, 22, 23})
        expected[id] = bus.endpointOf(id);
    EXPECT_EQ(boundAmplifiers(*proto), expected);
    for (qint16 id : {21, 22, 23}) {
        EXPECT_FALSE(proto->ChannelForDeviceIsCom(id));
        // Unlike the shared serial line, a network channel carries one amplifier, plus the id 0
        // entry.
        EXPECT_EQ(proto->GetDevicesForChannel(bus.endpointOf(id)), (QList<qint16>{0, id}));
    }
    // Three amplifiers were found with a single broadcast. This is checked before the searches for
    // single ids below add traffic.
    EXPECT_EQ(bus.broadcastsReceived(), 1);

    // Removed and found again, one at a time.
    proto->RemoveDeviceFromChannel(22);
    EXPECT_EQ(proto->GetChannelForDevice(22), QString());
    // Three channels become two, since amplifier 22 was the only one on its endpoint.
    EXPECT_EQ(proto->GetAvailableCommChannels()->Count(), 2) << "its channel went with it";
    proto->FindEthAmplifier(22);
    ASSERT_TRUE(platform::waitUntil([&] { return !proto->GetChannelForDevice(22).isEmpty(); }, 2000));
    EXPECT_EQ(proto->GetChannelForDevice(22), bus.endpointOf(22));
    // The one status request 21 has seen is that of the first broadcast; the search for 22 must
    // not add a second.
    EXPECT_EQ(bus.amplifier(21)->received('S'), 1) << "a request to 22 is answered by 22 only";

    // The information request of DiscoveryAmpCommChannel binds too; it waits its 200 ms.
    proto->RemoveDeviceFromChannel(23);
    proto->DiscoveryAmpCommChannel(23);
    ASSERT_TRUE(platform::waitUntil([&] { return !proto->GetChannelForDevice(23).isEmpty(); }, 2000));
    EXPECT_EQ(proto->GetChannelForDevice(23), bus.endpointOf(23));
    // Discovery and search go by status requests ('S'), so a single 'I' can only come from
    // DiscoveryAmpCommChannel.
    EXPECT_EQ(bus.amplifier(23)->received('I'), 1);
}

TEST_F(UdpCommandsTest, CommandsAndFirmwareOverTheNetwork)
{
    discoverAll();
    EXPECT_EQ(proto->SetVolumes(23, 1, 2, 3, 4, 5, 6), OK);
    EXPECT_EQ(bus.amplifier(23)->state().volume, (std::array<quint8, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(proto->SetChOnOff(22, 1, false), OK);
    // Channels count from 1 in the commands and from 0 in the emulator's state, so channel 1 is
    // entry 0.
    EXPECT_FALSE(bus.amplifier(22)->state().channelOn[0]);
    EXPECT_EQ(proto->SetRSettings(21, 1, 2, 3, 4, false, true, true, false, 9, 1000), OK);
    EXPECT_EQ(bus.amplifier(21)->state().r.idleTime, 1000);
    EXPECT_EQ(proto->SetInputSelect(21, InputType::CobranetOut), OK);
    EXPECT_EQ(bus.amplifier(21)->state().inputSelect, 4);

    QByteArray status;
    EXPECT_EQ(proto->GetAmpSyncStatus(22, status), OK);
    EXPECT_EQ(status, "T0STATUS");
    EXPECT_EQ(proto->GetTemperature(23), OK);
    ASSERT_EQ(events.count(QStringLiteral("TemperatureArrival"), 23), 1);
    // Each channel contributes two hex digits, so the length of the text gives the number of
    // channels.
    EXPECT_EQ(std::get<2>(events.replies.last()), "1E1E1E1E") << "four channels of the V/W amplifier";

    const QByteArray img = image(300);
    // The target "02" has an image store of its own. The unnamed one, which the serial test fills
    // with an empty target, must stay empty.
    EXPECT_EQ(transfer(*proto, 21, img, "02"), OK);
    EXPECT_EQ(bus.amplifier(21)->firmware("02").image(), img);
    EXPECT_TRUE(bus.amplifier(21)->firmware().image().isEmpty());
    // 'x' is the letter of the firmware requests. None may reach the other two amplifiers, as the
    // transfer goes to 21's own address.
    for (qint16 id : {22, 23})
        EXPECT_EQ(bus.amplifier(id)->received('x'), 0);
}
