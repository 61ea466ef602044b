// The emulator's live status and level meters, field by field in each
// family's layout, its change counter, and its link faults at a rate.
#include "Amplifier.h"
#include "AskAmplifier.h"
#include "FirmwareStore.h"
#include "StatusReplies.h"

#include <gtest/gtest.h>

using namespace ampsim;

namespace {

using ampsim::testsupport::ask;

// The tests share this starting point: an amplifier switched on with live status enabled. A test
// that needs standby clears power itself afterwards.
Amplifier live(Family family)
{
    Amplifier amp(12, family);
    amp.live().enabled = true;
    amp.state().power = true;
    return amp;
}

} // namespace

TEST(AmpStatus, VwWritesFourteenBytesWithoutPrefix)
{
    Amplifier amp = live(Family::VW);
    amp.state().channels = 2;
    // Each volume takes one byte, so the expected text opens with 0505 and four zero bytes. The
    // mute flags are packed into the byte after them, where channel 2 is bit 1, giving 02.
    amp.state().volume = {5, 5, 0, 0, 0, 0};
    amp.state().mute[1] = true;
    amp.live().temperature = {0x64, 0, 0};
    amp.live().ready = {false, false, false};
    amp.live().signal = {true, true};
    EXPECT_EQ(ask(amp, 'S')->params, "0505000000000264000000030300");
    amp.state().channels = 6;
    amp.live().protection[5] = true;
    // Offset 20 is the eleventh byte. Channel 6 sets bit 5 there, 0x20, and the byte after it
    // changes from 03 to 43 now that six channels are set.
    EXPECT_EQ(amp.statusText().mid(20, 4), "2043") << "protection of channel 6, six channels";
    EXPECT_EQ(amp.modelPrefix(), "");
}

TEST(AmpStatus, RWritesItsFieldsAtTheirPositions)
{
    Amplifier amp = live(Family::RSeries);
    amp.state().volume = {0x11, 0x22};
    amp.state().mute = {false, true};
    amp.live().temperature[0] = 71;
    amp.live().protection = {false, true};
    amp.live().idle = {true, false};
    amp.live().signal = {true, false};
    amp.live().impedance = {0x04B0, 0xFFFF};
    amp.state().r.inputGain = {26, 32};
    amp.state().r.maxOutVoltage = {100, 120};
    amp.state().r.maxMainsCurrent = 15;
    amp.state().r.clipLimiter = {true, false};
    amp.state().r.gate = {false, true};
    amp.state().inputSelect = 3;
    amp.state().r.idleTime = 300;
    amp.live().changeCounter = 0x1234;
    const QByteArray t = amp.statusText();
    ASSERT_EQ(t.size(), 50);
    // Positions count from 1 here, while mid() counts from 0. The DSP checks further down call
    // mid() directly, so position 43 here is offset 42 there.
    const auto at = [&](int position, int length) { return t.mid(position - 1, length); };
    EXPECT_EQ(at(1, 2), "R0");
    EXPECT_EQ(at(3, 4), "1122");
    EXPECT_EQ(at(7, 2), "02");
    EXPECT_EQ(at(9, 2), "47");
    EXPECT_EQ(at(11, 2), "10");
    // 0x17 is 0x10 for the idle channel 1 plus 0x07 for mains, on and ready.
    EXPECT_EQ(at(13, 2), "17") << "mains, on, ready, channel 1 idle";
    EXPECT_EQ(at(15, 2), "01");
    EXPECT_EQ(at(19, 8), "04B0FFFF");
    EXPECT_EQ(at(27, 10), "1A2064780F");
    // Two per-channel pairs share this byte: the clip limiter of channel 1 gives 0x01 and the gate
    // of channel 2 gives 0x08, together 09.
    EXPECT_EQ(at(37, 2), "09");
    EXPECT_EQ(at(39, 4), "1234");
    EXPECT_EQ(at(43, 2), "00");
    EXPECT_EQ(at(45, 2), "03");
    EXPECT_EQ(at(47, 4), "012C");

    // With a DSP the status grows from 50 to 66 characters: the DSP counter and three checksums,
    // four hex digits each. The byte at offset 42 also changes from 00 to 08.
    amp.state().hasDsp = true;
    amp.live().dspCounter = 7;
    amp.live().checksum[2] = 0xBEEF;
    const QByteArray d = amp.statusText();
    ASSERT_EQ(d.size(), 66);
    EXPECT_EQ(d.mid(42, 2), "08");
    EXPECT_EQ(d.mid(50, 4), "0007");
    EXPECT_EQ(d.mid(54, 4).toInt(nullptr, 16), FirmwareStore::crc16(amp.dsp().block("channel1")))
        << "the stored block's checksum unless one is given";
    EXPECT_EQ(d.mid(62, 4), "BEEF");
}

TEST(AmpStatus, TavoWritesFortyFourCharacters)
{
    Amplifier amp = live(Family::TAVO);
    amp.state().mute[0] = true;
    amp.live().temperature[0] = 0x2A;
    amp.live().energySaving = true;
    amp.live().signal[0] = true;
    amp.live().limiters = 0x12;
    amp.live().externalGain = 25;
    amp.live().impedance[0] = 0x0320;
    amp.live().changeCounter = 9;
    const QByteArray t = amp.statusText();
    ASSERT_EQ(t.size(), 44);
    // After the prefix come mute 01, temperature 2A, 00, the state byte 26 and signal 01.
    EXPECT_EQ(t.left(12), "T0012A002601");
    EXPECT_EQ(t.mid(16, 4), "0320");
    EXPECT_EQ(t.mid(22, 4), "1219");
    EXPECT_EQ(t.mid(28, 4), "0009");
    EXPECT_EQ(t.mid(36, 4).toInt(nullptr, 16), FirmwareStore::crc16(amp.dsp().block("limiters")));
    amp.state().power = false;
    // Standby takes the 0x06 of on and ready out of 26 and leaves 0x20 for energy saving, which is
    // still set. The signal byte drops to 00 although signal[0] is still true.
    EXPECT_EQ(amp.statusText().mid(8, 4), "2000") << "standby: neither on nor ready, no signal";
}

TEST(AmpStatus, LevelMetersInEachFamilysLayoutAndSilentWhileOff)
{
    Amplifier vw = live(Family::VW);
    vw.live().meterIn = {0, 1, 2, 3, 4, 5};
    vw.live().meterOut = {6, 7, 8, 9, 10, 20};
    // VW has a single hex digit per meter, inputs first, so the level 20 is capped at F.
    EXPECT_EQ(ask(vw, 'L')->params, "0123456789AF");
    Amplifier r = live(Family::RSeries);
    r.live().meterIn = {0x0E, 0x51};
    r.live().meterOut = {0x87, 0x90};
    EXPECT_EQ(levelMeterReply(r), "R00E518790");
    Amplifier tavo = live(Family::TAVO);
    // A TAVO output level is a signed 16-bit word, so -1 must appear as FFFF.
    tavo.live().meterOut[5] = -1;
    tavo.live().gainReduction[7] = 0xAB;
    const QByteArray t = levelMeterReply(tavo);
    ASSERT_EQ(t.size(), 58);
    EXPECT_EQ(t.mid(34, 4), "FFFF");
    EXPECT_EQ(t.right(2), "AB");
    tavo.state().power = false;
    EXPECT_EQ(levelMeterReply(tavo), "T0" + QByteArray(56, '0'));
}

TEST(AmpStatus, AcceptedSettingsCountInTheChangeCounter)
{
    Amplifier amp = live(Family::RSeries);
    ask(amp, 'p', "0");
    ask(amp, 'm', "11");
    ask(amp, 'v', "140");
    ask(amp, 'R', "1A1A28280F00012C");
    ask(amp, 'Z', "02");
    EXPECT_EQ(amp.live().changeCounter, 5);
    ask(amp, 'p', "7");                // refused
    ask(amp, 'o', "14:05");            // not a setting of the status
    amp.setAckByte(21);
    // The same volume was accepted above, so only the acknowledge byte 21 can be the reason it is
    // not counted.
    ask(amp, 'v', "140");              // refused by the amplifier
    EXPECT_EQ(amp.live().changeCounter, 5);
    amp.live().changeCounter = 0xFFFF;
    // The acknowledge byte stays as set, so it has to go back to 6 or the next request would be
    // refused and the counter would not wrap.
    amp.setAckByte(6);
    ask(amp, 'p', "1");
    EXPECT_EQ(amp.live().changeCounter, 0) << "16 bits: it wraps";
}

TEST(AmpStatus, LinkFaultsHitTheirShareOfRepliesRepeatably)
{
    const auto run = [](double rate, quint32 seed) {
        // Each run builds its own amplifier, so the faults start afresh from the seed and two runs
        // can be compared request by request.
        Amplifier amp(12, Family::RSeries);
        LinkFaults faults;
        faults.rate = rate;
        faults.seed = seed;
        amp.setLinkFaults(faults);
        QList<int> outcome; // per request: 0 fine, 1 dropped, 2 late, 3 corrupt, 4 another id
        for (int i = 0; i < 4000; ++i) {
            const QList<Outgoing> out = amp.handle(wire::decode(wire::encode(12, 'S', {})));
            if (out.isEmpty()) {
                outcome.append(1);
                continue;
            }
            const Request reply = wire::decode(out[0].bytes);
            // The checksum is tested first because the id in a damaged frame proves nothing. Each
            // reply gets one outcome, which is what lets the tallies below match the amplifier's
            // own counts exactly.
            outcome.append(!reply.checksumOk ? 3 : reply.id != 12 ? 4 : out[0].atMs >= faults.delayMs ? 2 : 0);
        }
        return std::pair{outcome, amp.linkFaultCounts()};
    };
    const auto [outcome, counts] = run(0.1, 7);
    // 4000 requests at a rate of 0.1 give about 400 faults. The margin of 80 is roughly four
    // standard deviations, and the fixed seed keeps the result the same on every run.
    EXPECT_NEAR(counts.total(), 400, 80);
    for (int kind = 1; kind <= 4; ++kind)
        EXPECT_GT(outcome.count(kind), 50) << kind;
    EXPECT_EQ(outcome.count(1), counts.drops);
    EXPECT_EQ(outcome.count(2), counts.delays);
    EXPECT_EQ(outcome.count(3), counts.corrupted);
    EXPECT_EQ(outcome.count(4), counts.foreignIds);
    EXPECT_EQ(run(0.1, 7).first, outcome) << "the same seed, the same faults";
    EXPECT_EQ(run(0.0, 7).second.total(), 0);
}
