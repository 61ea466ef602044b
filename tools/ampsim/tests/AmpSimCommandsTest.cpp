// The emulator's command handlers: what each request does to the amplifier's
// state, what it answers, and what it refuses; its firmware flash.
#include "Amplifier.h"
#include "AskAmplifier.h"
#include "CommandRegistry.h"
#include "FirmwareStore.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

using namespace ampsim;
using testenv::bytes;

namespace {

using ampsim::testsupport::ask;

// A set command is answered with this single byte when it was taken, or with NAK when it was
// refused. The tests compare the whole parameter field, so an extra byte in an answer fails them.
const QByteArray ACK(1, '\x06');
const QByteArray NAK(1, '\x15');

} // namespace

// Each row sends one command to a new amplifier and checks both the answer and the state left
// behind. The rows for refused requests look at the field the request would have changed, which
// must still hold its starting value.
TEST(AmpCommands, SetCommandsChangeTheStateOrAreRefused)
{
    struct Case
    {
        const char *name;
        Family family;
        char command;
        QByteArray params;
        bool taken;
        std::function<bool(const AmpState &)> check;
    };
    // Channels count from 1 in a request and from 0 in the state: "21" sets mute[1]. Channel 0
    // means every channel the family has, so "01" on a V/W reaches mute[3] but not mute[4]. Values
    // are hex pairs: "2A0" gives channel 2 the volume 0xA0. 'w' takes exactly six pairs, and 'y'
    // takes a four-digit address before its value, so "000AFF" stores 255 at address 10.
    const Case cases[] = {
        {"power on", Family::RSeries, 'p', "1", true, [](const AmpState &s) { return s.power && s.turnOns == 1; }},
        {"power 2", Family::RSeries, 'p', "2", false, [](const AmpState &s) { return !s.power; }},
        {"mute channel 2", Family::RSeries, 'm', "21", true, [](const AmpState &s) { return !s.mute[0] && s.mute[1]; }},
        {"mute every channel", Family::VW, 'm', "01", true,
         [](const AmpState &s) { return s.mute[0] && s.mute[3] && !s.mute[4]; }},
        {"mute channel 3 of two", Family::RSeries, 'm', "31", false, [](const AmpState &s) { return !s.mute[2]; }},
        {"mute flag 2", Family::RSeries, 'm', "12", false, [](const AmpState &s) { return !s.mute[0]; }},
        {"channel off", Family::TAVO, 'c', "10", true, [](const AmpState &s) { return !s.channelOn[0]; }},
        {"volume", Family::RSeries, 'v', "2A0", true, [](const AmpState &s) { return s.volume[1] == 0xA0; }},
        {"volume lower case", Family::RSeries, 'v', "1ff", true, [](const AmpState &s) { return s.volume[0] == 255; }},
        {"volume without channel", Family::RSeries, 'v', "A0", false, [](const AmpState &s) { return s.volume[0] == 0; }},
        {"volume not hex", Family::RSeries, 'v', "1G0", false, [](const AmpState &s) { return s.volume[0] == 0; }},
        {"volumes", Family::VW, 'w', "00FF10010000", true,
         [](const AmpState &s) { return s.volume == std::array<quint8, 6>{0, 255, 16, 1, 0, 0}; }},
        {"volumes short", Family::VW, 'w', "00FF1001", false, [](const AmpState &s) { return s.volume[1] == 0; }},
        {"temperature status", Family::RSeries, 't', "205", true, [](const AmpState &s) { return s.temperatureStatus[1] == 5; }},
        {"temperature LED", Family::RSeries, 'l', "11", true, [](const AmpState &s) { return s.temperatureLed[0]; }},
        {"reset every channel", Family::RSeries, 'r', "0", true, [](const AmpState &s) { return s.resets[0] == 1 && s.resets[1] == 1; }},
        {"clock", Family::RSeries, 'o', "14:05", true, [](const AmpState &s) { return s.clock == "14:05"; }},
        {"clock empty", Family::RSeries, 'o', "", false, [](const AmpState &s) { return s.clock.isEmpty(); }},
        {"information", Family::RSeries, 'i', "2.0,NEW,SN00000001", true,
         [](const AmpState &s) { return s.information == "2.0,NEW,SN00000001"; }},
        {"defaults", Family::RSeries, 'e', "01020304050601FF", true, [](const AmpState &s) { return s.defaults[7] == 255; }},
        {"flash byte", Family::RSeries, 'y', "000AFF", true, [](const AmpState &s) { return s.flash.value(10) == 255; }},
        {"flash byte short", Family::RSeries, 'y', "0AFF", false, [](const AmpState &s) { return s.flash.isEmpty(); }},
        {"identify", Family::TAVO, '?', "", true, [](const AmpState &s) { return s.identifyRequests == 1; }},
        {"R settings", Family::RSeries, 'R', "0A0C64C81009012C", true,
         [](const AmpState &s) {
             // The text is read as hex fields: 0A 0C are the gains, 64 C8 the voltages (100 and
             // 200), 10 the mains current (16), 09 the switches and 012C the idle time (300). The
             // two bits set in 09 show up as clipLimiter[0] and gate[1]. The next row sends 19
             // instead, with one more bit set, and the whole request is refused, so even its valid
             // fields change nothing.
             return s.r.inputGain[1] == 12 && s.r.maxOutVoltage[1] == 200 && s.r.maxMainsCurrent == 16 && s.r.clipLimiter[0]
                    && !s.r.clipLimiter[1] && !s.r.gate[0] && s.r.gate[1] && s.r.idleTime == 300;
         }},
        {"R settings, unknown switch", Family::RSeries, 'R', "0A0C64C81019012C", false,
         [](const AmpState &s) { return s.r == RSettings{}; }},
        {"input select", Family::RSeries, 'Z', "02", true, [](const AmpState &s) { return s.inputSelect == 2; }},
        {"input select 6", Family::RSeries, 'Z', "06", false, [](const AmpState &s) { return s.inputSelect == 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Counters such as turnOns and resets are compared with exactly 1, which holds only when
        // no earlier row has touched the same amplifier.
        Amplifier amp(5, c.family);
        const auto reply = ask(amp, c.command, c.params);
        // A refusal is still an answer. An empty result would mean silence, and the lines below
        // dereference the reply.
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->command, c.command);
        EXPECT_EQ(reply->params, c.taken ? ACK : NAK);
        EXPECT_TRUE(c.check(amp.state()));
    }
}

TEST(AmpCommands, FamiliesAndTheirCommands)
{
    Amplifier vw(5, Family::VW);
    Amplifier tavo(6, Family::TAVO);
    EXPECT_EQ(vw.state().channels, 4);
    EXPECT_EQ(tavo.state().channels, 1);
    // A command the family does not know gets no answer at all, unlike a bad parameter to a known
    // one, which gets NAK.
    EXPECT_FALSE(ask(vw, 'R', "0A0C64C81009012C")) << "only the R series takes its settings";
    EXPECT_FALSE(ask(tavo, 'Z', "02"));
    EXPECT_EQ(ask(tavo, 'I', "")->params, "T0" + tavo.state().information);
    // A refused request answers NAK even when the amplifier is told to answer ENQ.
    tavo.setAckByte(5);
    // "2FF" names channel 2 of a one-channel amplifier and is refused; "1FF" names the channel it
    // has and is answered with the byte set above.
    EXPECT_EQ(ask(tavo, 'v', "2FF")->params, NAK);
    EXPECT_EQ(ask(tavo, 'v', "1FF")->params, QByteArray(1, '\x05'));
}

// The state is first moved away from its factory values, so that what the reset puts back can be
// told from what it leaves alone.
TEST(AmpCommands, EepromResetRestoresTheFactorySettingsOnly)
{
    Amplifier amp(5, Family::RSeries);
    ask(amp, 'p', "1");
    // Channel 0 with 0x20 sets both volumes to 32, so the 0 expected in volume[1] afterwards can
    // only come from the reset.
    ask(amp, 'v', "020");
    ask(amp, 'R', "0A0C64C81009012C");
    ask(amp, 'i', "MINE");
    EXPECT_EQ(ask(amp, 'f', "")->params, ACK);
    EXPECT_FALSE(amp.state().power);
    EXPECT_EQ(amp.state().volume[1], 0);
    EXPECT_EQ(amp.state().r, RSettings{});
    EXPECT_EQ(amp.state().information, "MINE");
    // The counters outlive the reset: the one turn-on is still counted although the power is off
    // again.
    EXPECT_EQ(amp.state().turnOns, 1);
    EXPECT_EQ(amp.state().eepromResets, 1);
}

TEST(AmpCommands, QueriesReportTheState)
{
    Amplifier amp(5, Family::RSeries);
    // The state is written directly, so the expected replies depend on the query handlers alone.
    // 0x102 comes back as "R0" and four hex digits, and the lifetime as "R0" and eight.
    amp.state().turnOns = 0x102;
    amp.state().protections = 7;
    amp.state().lifeTimeMinutes = 0x12345;
    amp.state().temperature[1] = 45;
    // An event reply is "R0", the event's ten characters and a four-digit number. 'U' gives the
    // last event and its own number, 0002. 'E' gives the event asked for and the number of the one
    // before it: 0001 after event 2, FFFF after event 1, which has none before it. Event 9 does
    // not exist and reads as ten zeros and FFFF.
    amp.state().events = {"0000C80101", "0001000202"};
    amp.state().flash[0x1234] = 0xAB;
    struct Case { char command; QByteArray params; std::optional<QByteArray> reply; };
    // An empty expected reply means the amplifier stays silent, as it does for parameters it
    // cannot read. "1E2D" holds both temperatures, 0x2D being the 45 set above. A flash address
    // never written reads as FF.
    const Case cases[] = {
        {'A', "", "R00102"},
        {'P', "", "R00007"},
        {'N', "", "R000012345"},
        {'B', "00", "1E2D"},
        {'B', "01", std::nullopt},
        {'U', "", "R000010002020002"},
        {'E', "0002", "R000010002020001"},
        {'E', "0001", "R00000C80101FFFF"},
        {'E', "0009", "R0" + QByteArray(10, '0') + "FFFF"},
        {'E', "XYZW", std::nullopt},
        {'Y', "1234", "1234AB"},
        {'Y', "0000", "0000FF"},
        {'Y', "12", std::nullopt},
        {'L', "", "R000000000"},
        {'d', "320", std::nullopt},
        {'D', "03E80801", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(1, c.command) + " " + c.params.toStdString());
        const auto reply = ask(amp, c.command, c.params);
        // Once both sides are known to agree on whether there is a reply, the expected one can be
        // dereferenced inside the branch.
        ASSERT_EQ(reply.has_value(), c.reply.has_value());
        if (reply) {
            EXPECT_EQ(reply->command, c.command);
            EXPECT_EQ(reply->params, *c.reply);
        }
    }
    // These replies repeat the request before their data, and only that repeated part is compared.
    EXPECT_TRUE(ask(amp, 'd', "120")->params.startsWith("120"));
    EXPECT_TRUE(ask(amp, 'D', "03E8080101")->params.startsWith("03E8080101"));
    EXPECT_TRUE(ask(amp, 'T', "")->params.startsWith("R0"));
    ask(amp, 'p', "1");
    EXPECT_EQ(ask(amp, 'L', "")->params, "R008080808") << "levels while on";
}

TEST(FirmwareStore, Crc16IsCcittFalse)
{
    // This nine-digit text is the customary check input for CRC variants, and 0x29B1 is the result
    // that tells CCITT-FALSE from its relatives.
    EXPECT_EQ(FirmwareStore::crc16("123456789"), 0x29B1);
    // With no input the register keeps its starting value.
    EXPECT_EQ(FirmwareStore::crc16(""), 0xFFFF);
}

TEST(FirmwareStore, BlocksAndCommit)
{
    FirmwareStore store;
    // The 130 bytes are sent as a block of 64 at offset 0 and one of 66 at offset 64.
    const QByteArray image = QByteArray(100, 'a') + QByteArray(30, '\x02');
    EXPECT_FALSE(store.receiveBlock(0, 65, image.left(64))) << "size field and length differ";
    EXPECT_FALSE(store.receiveBlock(-64, 64, image.left(64)));
    // An image may reach MaxImageSize but not pass it: one byte at that offset would end one
    // beyond.
    EXPECT_FALSE(store.receiveBlock(FirmwareStore::MaxImageSize, 1, "a"));
    // Blocks may arrive out of order; a gap is noticed only at the commit.
    EXPECT_TRUE(store.receiveBlock(64, 66, image.mid(64)));
    EXPECT_FALSE(store.commit(130, FirmwareStore::crc16(image))) << "the first block is missing";
    EXPECT_TRUE(store.receiveBlock(0, 64, image.left(64))) << "a block at 0 starts again";
    EXPECT_FALSE(store.commit(130, FirmwareStore::crc16(image))) << "...so the second one is gone";
    EXPECT_TRUE(store.receiveBlock(64, 66, image.mid(64)));
    EXPECT_FALSE(store.commit(129, FirmwareStore::crc16(image)));
    // The sum is computed as an int, so its low 16 bits still match the image and only the wider
    // comparison can refuse it.
    EXPECT_FALSE(store.commit(130, FirmwareStore::crc16(image) + 0x10000)) << "the checksum's upper bytes count";
    EXPECT_TRUE(store.image().isEmpty());
    // The refused commits left the received blocks in place, so the right length and checksum
    // succeed without sending anything again.
    EXPECT_TRUE(store.commit(130, FirmwareStore::crc16(image)));
    EXPECT_EQ(store.image(), image);
    EXPECT_EQ(store.commits(), 1);
    // Two commits had a missing block, one a wrong length and one a wrong checksum. The refused
    // blocks above are not counted.
    EXPECT_EQ(store.refusedCommits(), 4);
}

TEST(AmpCommands, FirmwareOverFAndOverTheSubProtocol)
{
    Amplifier amp(5, Family::RSeries);
    const QByteArray block = "DATA";
    // A block is '0', a four-byte offset, a four-byte size and the data; the numbers go low byte
    // first, so 4, 0, 0, 0 is 4.
    const QByteArray blockText = bytes({'0', 0, 0, 0, 0, 4, 0, 0, 0}) + block;
    const quint16 crc = FirmwareStore::crc16(block);
    // A commit is '1', the image's size and its checksum, again four bytes each with the low byte
    // first; the 16-bit sum leaves the upper two at 0.
    const QByteArray commit = bytes({'1', 4, 0, 0, 0, crc & 0xFF, crc >> 8, 0, 0});

    EXPECT_EQ(ask(amp, 'F', blockText)->params, ACK);
    EXPECT_EQ(ask(amp, 'F', commit)->params, ACK);
    EXPECT_EQ(amp.firmware().image(), block);
    EXPECT_EQ(ask(amp, 'F', "1")->params, NAK) << "a commit without its fields";

    // The same block and commit texts travel inside 'x' behind "02F", and the answer repeats that
    // head after the model prefix.
    const auto x = ask(amp, 'x', "02F" + blockText);
    ASSERT_TRUE(x);
    EXPECT_EQ(x->command, 'x');
    EXPECT_EQ(x->params, QByteArray("R002F\x06", 6)) << "the acknowledgement is the sixth byte";
    EXPECT_EQ(ask(amp, 'x', "02F" + commit)->params, QByteArray("R002F\x06", 6));
    EXPECT_EQ(amp.firmware("02").image(), block);
    // Size 5 does not fit the four bytes received, so the sixth byte of the answer turns to 0x15.
    EXPECT_EQ(ask(amp, 'x', "02F" + bytes({'1', 5, 0, 0, 0, 0, 0, 0, 0}))->params, QByteArray("R002F\x15", 6));
}

TEST(CommandRegistry, ASubCommandHandlerGoesBeforeTheGeneralOne)
{
    // Both orders of registration must give the same choice, so a handler's place in the list
    // cannot decide it.
    for (bool generalFirst : {true, false}) {
        CommandRegistry registry;
        const Handler general = [](Amplifier &, const Request &) -> std::optional<Reply> { return Reply{'x', "general"}; };
        const Handler firmware = [](Amplifier &, const Request &) -> std::optional<Reply> { return Reply{'x', "firmware"}; };
        // "02F0" passes this test and goes to the firmware handler; "03G01" does not and falls to
        // the general one.
        const auto accepts = [](const Request &r) { return r.params.startsWith("02F"); };
        if (generalFirst)
            registry.add('x', {Family::RSeries}, general);
        registry.add('x', {Family::RSeries}, firmware, accepts);
        if (!generalFirst)
            registry.add('x', {Family::RSeries}, general);
        Amplifier amp(1, Family::RSeries);
        const Request fw = wire::decode(wire::encode(1, 'x', "02F0"));
        const Request dsp = wire::decode(wire::encode(1, 'x', "03G01"));
        EXPECT_EQ((*registry.find(fw, Family::RSeries))(amp, fw)->params, "firmware");
        EXPECT_EQ((*registry.find(dsp, Family::RSeries))(amp, dsp)->params, "general");
        // Nothing was registered for this family, so find returns a null pointer, which a caller
        // has to check before calling through it.
        EXPECT_EQ(registry.find(fw, Family::VW), nullptr);
    }
}
