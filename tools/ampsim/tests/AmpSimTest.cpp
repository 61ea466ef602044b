/*
 * Checks the amplifier emulator from the inside out: first the frame codec, then single amplifiers
 * fed decoded requests, then whole serial and UDP buses driven through client controls. A request
 * is encoded, decoded and passed to handle(), which returns a list of timed chunks of reply bytes.
 * Most expected replies are built with the same encoder, so the literal frames in the first test
 * anchor the rest. Within a test, amplifiers and buses carry counters, stored values and faults
 * from step to step, so the order of the expectations matters.
 */
#include "AmpWire.h"
#include "PcSocket.h"
#include "Amplifier.h"
#include "SerialBus.h"
#include "SerialControl.h"
#include "TestEnv.h"
#include "UdpBus.h"
#include "UdpSocketControl.h"
#include "Wait.h"

#include <gtest/gtest.h>

using namespace ampsim;
using testenv::fromHex;
using testenv::hex;

// A frame is 02, two id characters, the command, the parameters, a sum and 03. The sum is the XOR
// of the bytes before it, 02 included: 02^30^31^53 = 50. Three results go out in another form: 03
// as 0D, 00 as 0A and 1B as 1B 5B. With command S and parameter S the two 53s cancel, which leaves
// 03 and so 0D. Id 12 travels as decimal digits, 255 as "FF".
TEST(AmpWire, GoldenFrames)
{
    struct Case { qint16 id; char cmd; QByteArray params; const char *wire; };
    const Case cases[] = {
        {1, 'S', "", "02 30 31 53 50 03"},
        {1, 'S', "S", "02 30 31 53 53 0D 03"},
        {1, 'm', "n", "02 30 31 6D 6E 0A 03"},
        {1, 'm', "u", "02 30 31 6D 75 1B 5B 03"},
        {255, 'S', "", "02 46 46 53 51 03"},
        {12, 'v', "10A", "02 31 32 76 31 30 41 37 03"},
        {7, 'x', QByteArray("\x02\x03\x1B{}", 5), nullptr},
    };
    for (const Case &c : cases) {
        const QByteArray frame = wire::encode(c.id, c.cmd, c.params);
        // The row without a literal frame carries framing bytes inside its parameters and is
        // judged by the round trip alone.
        if (c.wire) {
            // Passing the literal through fromHex and hex gives both sides the same spelling, and
            // a mismatch prints as readable bytes.
            EXPECT_EQ(hex(frame), hex(fromHex(c.wire)));
        }
        const Request r = wire::decode(frame);
        EXPECT_TRUE(r.checksumOk) << hex(frame).toStdString();
        EXPECT_EQ(r.id, c.id);
        EXPECT_EQ(r.command, c.cmd);
        EXPECT_EQ(r.params, c.params);
    }
    // The fourth argument makes encode spoil the sum.
    EXPECT_FALSE(wire::decode(wire::encode(1, 'S', "", true)).checksumOk);
    EXPECT_EQ(wire::decode(fromHex("02 41 42 53 50 03")).id, -1) << "a non-numeric id addresses nobody";
}

TEST(AmpWire, CutterDropsPaddingAndKeepsPartialFrames)
{
    wire::FrameCutter cutter;
    const QByteArray a = wire::encode(1, 'S', "");
    const QByteArray b = wire::encode(2, 'v', "10A");
    // The three bytes of b are its 02 and both id digits, so the cutter must hold an unfinished
    // frame until the next feed.
    auto frames = cutter.feed("xxx" + a + "xx" + "xxx" + b.left(3));
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0], a);
    frames = cutter.feed(b.mid(3) + "xx");
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0], b);
    // An end byte with no start byte before it yields no frame.
    EXPECT_TRUE(cutter.feed("noise\x03").isEmpty());
}

TEST(Amplifier, AnswersWhatIsAddressedToIt)
{
    Amplifier amp(5, Family::TAVO);
    EXPECT_TRUE(amp.handle(wire::decode(wire::encode(6, 'S', ""))).isEmpty());
    EXPECT_TRUE(amp.handle(wire::decode(wire::encode(5, 'S', "", true))).isEmpty()) << "bad checksum ignored";
    EXPECT_TRUE(amp.handle(wire::decode(wire::encode(5, 'q', ""))).isEmpty()) << "unknown command: silence";
    auto out = amp.handle(wire::decode(wire::encode(5, 'S', "")));
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].bytes, wire::encode(5, 'S', "T0STATUS"));
    // Id 255 reaches every amplifier, but the reply carries the amplifier's own id, 5.
    out = amp.handle(wire::decode(wire::encode(255, 'v', "10A")));
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].bytes, wire::encode(5, 'v', QByteArray(1, '\x06')));
    EXPECT_EQ(amp.received('S'), 1);
    EXPECT_EQ(amp.received('v'), 1);
    EXPECT_EQ(amp.received('q'), 1);
    // The unknown command counts although it got no answer; the request for id 6 and the one with
    // the bad sum do not.
    EXPECT_EQ(amp.receivedTotal(), 3);
}

TEST(Amplifier, KeepsABoundedRecentHistory)
{
    Amplifier amp(5, Family::RSeries);
    // Going 40 past the limit pushes out requests 0 to 39, so the oldest one kept is number 40,
    // while the counters still cover the full total.
    const int total = static_cast<int>(Amplifier::RequestHistory) + 40;
    for (int i = 0; i < total; ++i)
        amp.handle(wire::decode(wire::encode(5, 'v', QByteArray::number(i))));
    EXPECT_EQ(amp.receivedTotal(), total);
    EXPECT_EQ(amp.received('v'), total);
    const QList<Request> kept = amp.requests();
    ASSERT_EQ(kept.size(), Amplifier::RequestHistory);
    EXPECT_EQ(kept.back().params, QByteArray::number(total - 1));
    EXPECT_EQ(amp.lastRequest()->params, QByteArray::number(total - 1));
    EXPECT_EQ(kept.front().params, QByteArray::number(total - Amplifier::RequestHistory));
    amp.clearReceived();
    EXPECT_EQ(amp.receivedTotal(), 0);
    EXPECT_TRUE(amp.requests().isEmpty());
}

TEST(Amplifier, FaultsShapeTheReply)
{
    Amplifier amp(3, Family::RSeries);
    const Request s = wire::decode(wire::encode(3, 'S', ""));
    const QByteArray good = wire::encode(3, 'S', "R0STATUS");

    // Padding is added before the reply is cut, so the joined chunks include it. Chunks are spaced
    // by the gap: 0, 7 and 14 ms.
    Fault split;
    split.parts = 3;
    split.partGapMs = 7;
    split.before = "xx";
    split.after = "x";
    amp.queueFault(split);
    auto out = amp.handle(s);
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out[0].atMs, 0);
    EXPECT_EQ(out[2].atMs, 14);
    EXPECT_EQ(out[0].bytes + out[1].bytes + out[2].bytes, "xx" + good + "x");

    // The queued split was used up by one request, so this reply comes back as a single chunk.
    Fault other;
    other.asId = 9;
    other.delayMs = 40;
    amp.queueFault(other, 'S');
    out = amp.handle(s);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].atMs, 40);
    EXPECT_EQ(wire::decode(out[0].bytes).id, 9);

    amp.dropNext(1);
    EXPECT_TRUE(amp.handle(s).isEmpty());
    Fault corrupt;
    corrupt.corruptChecksum = true;
    // Unlike a queued fault, this one applies to each reply until clearFault().
    amp.setFault(corrupt);
    EXPECT_FALSE(wire::decode(amp.handle(s).value(0).bytes).checksumOk);
    EXPECT_FALSE(wire::decode(amp.handle(s).value(0).bytes).checksumOk) << "a set fault stays";
    amp.clearFault();
    // value(0) gives a default element when the list is empty, so unexpected silence fails the
    // comparison instead of indexing out of range.
    EXPECT_EQ(amp.handle(s).value(0).bytes, good);

    amp.setAckByte(21);
    EXPECT_EQ(wire::decode(amp.handle(wire::decode(wire::encode(3, 'Z', "02"))).value(0).bytes).params, "\x15");
}

TEST(SerialBus, AmplifiersShareOneLine)
{
    SerialBus bus;
    ASSERT_TRUE(bus.isOpen());
    bus.addAmplifier(1);
    // The 20 ms delay fixes the order of the replies to the later broadcast; without it the two
    // could not be compared as one byte string.
    bus.addAmplifier(2, Family::VW).setReplyDelayMs(20);
    // The variable leads port number 9 to the bus's device, so it has to stay set until the port
    // is open.
    qputenv("CORVANTA_COM9", bus.devicePath().toLocal8Bit());
    platform::SerialControl com;
    ASSERT_TRUE(com.setCommPort(9));
    ASSERT_TRUE(com.setSettings(QStringLiteral("19200,n,8,1")));
    ASSERT_TRUE(com.setPortOpen(true)) << com.lastErrorString().toStdString();
    qunsetenv("CORVANTA_COM9");

    QByteArray got;
    // Bytes may arrive in several pieces, so they are gathered in got until n are there or two
    // seconds pass. Clear got before each new exchange.
    const auto readUntil = [&](qsizetype n) {
        return platform::waitUntil([&] {
            if (com.InBufferCount() > 0)
                got += com.Input();
            return got.size() >= n;
        }, 2000);
    };
    ASSERT_TRUE(com.Output("xxx" + wire::encode(2, 'S', "") + "xx"));
    const QByteArray reply2 = wire::encode(2, 'S', "VWSTATUS");
    ASSERT_TRUE(readUntil(reply2.size()));
    EXPECT_EQ(got, reply2);
    EXPECT_EQ(bus.amplifier(1)->receivedTotal(), 0);

    got.clear();
    ASSERT_TRUE(com.Output("xxx" + wire::encode(255, 'S', "") + "xx"));
    const QByteArray reply1 = wire::encode(1, 'S', "R0STATUS");
    ASSERT_TRUE(readUntil(reply1.size() + reply2.size()));
    EXPECT_EQ(got, reply1 + reply2) << "the quicker amplifier answers first";
    // The bus counts the broadcast once, though both amplifiers answered it.
    EXPECT_EQ(bus.framesReceived(), 2);
}

TEST(UdpBus, EachAmplifierAnswersFromItsOwnAddress)
{
    const quint16 port = testenv::freeUdpPort();
    UdpBus bus;
    // Both amplifiers use the same port and differ by loopback address, so the host must allow
    // binding to addresses other than 127.0.0.1.
    ASSERT_NE(bus.addAmplifier(4, QHostAddress(QStringLiteral("127.0.0.14")), port), nullptr);
    ASSERT_NE(bus.addAmplifier(5, QHostAddress(QStringLiteral("127.0.0.15")), port, Family::TAVO), nullptr);
    ASSERT_TRUE(bus.listenForBroadcasts(QHostAddress(QStringLiteral("127.0.0.250")), port));
    EXPECT_EQ(bus.endpointOf(5), QStringLiteral("127.0.0.15:%1").arg(port));

    testsupport::PcSocket pc;
    ASSERT_TRUE(pc.bound);
    platform::UdpSocketControl &client = pc.socket;
    QStringList &from = pc.from;
    QList<QByteArray> &replies = pc.replies;
    client.setRemoteHost(QStringLiteral("127.0.0.250"));
    client.setRemotePort(port);
    ASSERT_TRUE(client.SendData(wire::encode(255, 'S', "")));
    ASSERT_TRUE(platform::waitUntil([&] { return replies.size() >= 2; }, 2000));
    // The two replies may arrive in either order.
    from.sort();
    EXPECT_EQ(from, (QStringList{bus.endpointOf(4), bus.endpointOf(5)}));
    EXPECT_EQ(bus.broadcastsReceived(), 1);

    replies.clear();
    client.setRemoteHost(QStringLiteral("127.0.0.15"));
    ASSERT_TRUE(client.SendData(wire::encode(4, 'S', ""))) ;
    ASSERT_TRUE(client.SendData(wire::encode(5, 'S', "")));
    ASSERT_TRUE(platform::waitUntil([&] { return !replies.isEmpty(); }, 2000));
    // The wait above ends at the first reply; this pause gives a wrong second one time to show up
    // before the count is checked.
    platform::waitMs(30);
    ASSERT_EQ(replies.size(), 1) << "amplifier 4 does not listen at amplifier 5's address";
    EXPECT_EQ(replies[0], wire::encode(5, 'S', "T0STATUS"));
}

// Parameters hold a two-digit target, an operation letter, a parameter id and, for H, a value:
// "03HC007D0" stores 07D0 under C0 of target 03. Replies open with the family prefix and echo
// target and letter. Code 06 accepts, 05 marks a request that cannot be parsed, and 15 refuses a
// readable one.
TEST(Amplifier, ParameterRequestsAreKeptAndReadBack)
{
    Amplifier r(3, Family::RSeries);
    Amplifier tavo(4, Family::TAVO);
    Amplifier vw(5, Family::VW);
    const auto ask = [](Amplifier &amp, const QByteArray &params) -> QByteArray {
        const auto out = amp.handle(wire::decode(wire::encode(amp.id(), 'x', params)));
        if (out.isEmpty())
            return "(silent)";
        const Request reply = wire::decode(out[0].bytes);
        // EXPECT is needed here, since ASSERT returns without a value and would not compile in a
        // lambda that returns one.
        EXPECT_EQ(reply.command, 'x');
        return reply.params;
    };
    struct Case { Amplifier *amp; QByteArray request; QByteArray reply; };
    // Rows run in order against the same three amplifiers, so later reads depend on earlier
    // writes.
    const Case cases[] = {
        {&r, "03GC0", "R003G0000"},                       // never set: zero
        {&r, "03HC007D0", "R003H\x06"},
        {&r, "03GC0", "R003G07D0"},
        {&r, "03H87010016", "R003H\x06"},                 // channel parameter
        {&r, "03G8701", "R003G0016"},
        {&r, "03G8700", "R003G0000"},                     // the other channel
        {&r, "03H040200FFDD", "R003H\x06"},               // band parameter
        {&r, "03G040200", "R003GFFDD"},
        {&r, "03J", "R003J0000"},
        {&r, "03HC007d0", "R003H\x05"},                   // lower case: unreadable
        {&r, "03HC0", "R003H\x05"},                       // no value
        {&r, "03HC07D0", "R003H\x05"},                    // no parameter id
        {&r, "03G", "R003G\x05"},
        {&r, "03JC0", "R003J\x05"},
        {&r, "03Q01", "R003Q\x15"},                       // unknown operation
        {&r, "04H8500000000C8", "R004H\x15"},             // no TAVO processor
        {&r, "0", "R00\x05"},
        {&tavo, "04H8500000000C8", "T004H\x06"},
        {&tavo, "04G8500", "T004G000000C8"},
        {&tavo, "03GC0", "T003G0000"},                    // targets are kept apart
        {&vw, "03GC0", "(silent)"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ask(*c.amp, c.request), c.reply) << c.request.toStdString();
    }
    // The malformed writes to C0 in the table left the earlier value in place.
    EXPECT_EQ(r.dsp().value("03", "C0"), QByteArray("07D0"));

    r.dsp().setLocalEditingFlags(6);
    EXPECT_EQ(ask(r, "03J"), "R003J0006");
    r.setAckByte(21);
    EXPECT_EQ(ask(r, "03HC00001"), "R003H\x15");
    EXPECT_EQ(ask(r, "03GC0"), "R003G07D0") << "a refused value is not kept";
}

TEST(Amplifier, BlocksMemoryAndFrontPanel)
{
    Amplifier r(3, Family::RSeries);
    Amplifier tavo(4, Family::TAVO);
    const auto ask = [](Amplifier &amp, const QByteArray &params) -> QByteArray {
        const auto out = amp.handle(wire::decode(wire::encode(amp.id(), 'x', params)));
        return out.isEmpty() ? QByteArray("(silent)") : wire::decode(out[0].bytes).params;
    };

    // Blocks: the factory block until one is written, then that one.
    const QByteArray factory = ask(r, "03C00");
    ASSERT_EQ(factory.size(), 5 + 225);
    // Both numbers are little-endian 16-bit: CE FA is FACE, which is -1330 when signed.
    EXPECT_EQ(factory.mid(5, 4), testenv::bytes({0xCE, 0xFA, 25, 0})) << "tag -1330, version 25";
    const QByteArray common(17, '\x11');
    EXPECT_EQ(ask(r, "03j02" + common), "R003j\x06");
    EXPECT_EQ(ask(r, "03C02"), "R003C" + common);
    EXPECT_EQ(ask(r, "03j02" + common.left(16)), "R003j\x05") << "a block of the wrong size";
    EXPECT_EQ(ask(r, "03j07" + common), "R003j\x15") << "no such block";
    EXPECT_EQ(ask(r, "04C00"), "R004C\x15") << "no TAVO processor";
    EXPECT_EQ(ask(tavo, "03C00"), "T003C\x15") << "no R-series blocks";
    const QByteArray channel(187, 'c');
    EXPECT_EQ(ask(tavo, "04j02" + channel), "T004j\x06");
    EXPECT_EQ(ask(tavo, "04C00"), "T004C" + channel) << "written as 02, read as 00";
    EXPECT_EQ(ask(tavo, "04C01"), "T004C\x15") << "one channel only";
    EXPECT_EQ(ask(tavo, "04C04").size(), 5 + 394);
    r.setAckByte(21);
    EXPECT_EQ(ask(r, "03j02" + QByteArray(17, '\x22')), "R003j\x15");
    EXPECT_EQ(ask(r, "03C02"), "R003C" + common) << "a refused block is not kept";
    // Back to the accepting code, or the writes below would be refused.
    r.setAckByte(6);

    // Memory: address 310 is A2 36 to read, E2 36 to write.
    r.dsp().setCell(310, 0xFFFF);
    r.dsp().setCell(315, 0x0102);
    EXPECT_EQ(ask(r, "03M02\xA2\x36"), QByteArray("R003M\xA2\x36\xFF\xFF"));
    // The literal is split after \x36 because the digits 04 would otherwise be read as part of the
    // escape. A read of two cells puts the count after the first address; a read of one cell
    // leaves it out.
    EXPECT_EQ(ask(r, "03M04\xA2\x36\xA2\x3B"), QByteArray("R003M\xA2\x36" "04\xFF\xFF\x02\x01"));
    // The explicit length 9 keeps the final zero byte, which would otherwise end the string. The
    // count here is in cells, whereas the reads above count two per cell.
    EXPECT_EQ(ask(r, QByteArray("03M01\xE2\x36\x0A\x00", 9)), "R003M\x06");
    EXPECT_EQ(r.dsp().cell(310), 10);
    EXPECT_EQ(ask(r, QByteArray("03M02\xE2\x36\x0A\x00", 9)), "R003M\x05") << "count and cells disagree";
    EXPECT_EQ(ask(r, "03M03\xA2\x36"), "R003M\x05");
    EXPECT_EQ(ask(r, "03M02\x36\x36"), "R003M\x05") << "not a cell command";

    // Front panel.
    EXPECT_EQ(ask(r, "00aa1STAGE LEFT"), "R000a\x06");
    EXPECT_EQ(ask(r, "00ab"), "R000ab1STAGE LEFT");
    EXPECT_EQ(ask(r, "00am5123456"), "R000am\x06");
    EXPECT_EQ(r.front().lockCode(), "123456");
    // Reading the lock returns its leading digit and not the code.
    EXPECT_EQ(ask(r, "00al"), "R000al5");
    EXPECT_EQ(ask(r, "00am12345"), "R000am\x05");
    EXPECT_EQ(ask(r, "00aq0"), "R000aq00000000000000");
    EXPECT_EQ(ask(r, "00aw009Warm"), "R000aw\x06");
    EXPECT_EQ(ask(r, "00aw10ACard"), "R000aw\x06");
    // The map has one bit per preset, lowest bit first in each byte: preset 9 is bit 1 of the
    // second byte, hence 00 02. The preset stored as 10A does not appear here.
    EXPECT_EQ(ask(r, "00aq0"), "R000aq00020000000000");
    EXPECT_EQ(ask(r, "00aq1").size(), 6 + 38);
    EXPECT_EQ(ask(r, "00ag009"), "R000agWarm");
    EXPECT_EQ(ask(r, "00ag10A"), "R000agCard");
    EXPECT_EQ(ask(r, "00ag008"), "R000ag\x15");
    EXPECT_EQ(ask(r, "00ar009"), "R000ar\x06");
    EXPECT_EQ(r.front().loadedPreset(), 9);
    // Loading an empty preset is refused, as reading one is.
    EXPECT_EQ(ask(r, "00ar008"), "R000ar\x15");
    EXPECT_EQ(ask(r, "00zz"), "R000zz\x15");
    EXPECT_EQ(ask(r, "00"), "R000\x05");
}
