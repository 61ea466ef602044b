// Single TAVO parameters land in the settings block that carries them, so a
// block read and the block checksums of the status follow every set; parameter
// sets count as settings changes in the counter the family reports.
#include "Amplifier.h"
#include "FirmwareStore.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

using namespace ampsim;

namespace {

QByteArray ask(Amplifier &amp, const QByteArray &params)
{
    const QList<Outgoing> out = amp.handle(wire::decode(wire::encode(amp.id(), 'x', params)));
    return out.isEmpty() ? QByteArray() : wire::decode(out[0].bytes).params;
}

Amplifier liveTavo()
{
    Amplifier amp(9, Family::TAVO);
    amp.live().enabled = true;
    amp.live().prefix = "T0";
    return amp;
}

// The status fields from the change counter on: counter, then the checksums
// of the channel, limiter and equalizer blocks.
struct TavoStatus
{
    quint16 counter;
    quint16 channel;
    quint16 limiters;
    quint16 equalizer;
};

TavoStatus tavoStatus(const Amplifier &amp)
{
    const QByteArray t = amp.statusText();
    const auto word = [&](int at) { return static_cast<quint16>(t.mid(at, 4).toUInt(nullptr, 16)); };
    return {word(28), word(32), word(36), word(40)};
}

quint16 crcOf(const Amplifier &amp, const char *block)
{
    return FirmwareStore::crc16(amp.dsp().block(block));
}

} // namespace

TEST(TavoBlocks, SingleParametersShowInTheirBlockAndItsChecksum)
{
    struct Case
    {
        QByteArray fields; // id, [index], channel, eight-digit value
        const char *block; // nullptr: no block carries it
        int offset;
        QString bytes;
    };
    const Case cases[] = {
        {"800000000001", "channel", 4, "01"},                  // polarity reversed
        {"810000000002", "channel", 4, "00 02 00 00 00"},   // delay 2 beside the polarity
        {"8100004C4B40", "channel", 5, "40 4B 4C 00"},      // delay 5,000,000
        {"8200FFFFFFCE", "channel", 9, "32 00"},            // energy-save threshold -50 kept as 50
        {"8500FFFFFF8D", "channel", 13, "8D FF"},           // internal gain -11.5 dB in tenths
        {"860000000102", "channel", 17, "02 00"},           // DSP mode: its low byte only
        {"870000000005", "channel", 18, "01"},              // safe mode on
        {"890000000BB8", "channel", 21, "B8 0B 00 00"},     // Rp
        {"8B00FFFFFFB0", "channel", 149, "B0"},             // gate threshold -80
        {"930040200000", "channel", 37, "02 00"},           // pressure slope 2.5: even neighbour
        {"930040600000", "channel", 37, "04 00"},           // pressure slope 3.5
        {"94003F800000", "channel", 39, "00 00 80 3F"},     // feedback gain 1.0 (linear)
        {"950043AB8000", "channel", 43, "00 80 AB 43"},     // sound speed 343.0
        {"A1003F800000", "channel", 91, "00 00 80 3F"},     // model Res 1.0, the first model's last
        {"A2004F000000", "channel", 95, "00 00 00 4F"},     // physical model sound speed, the second's first
        {"AE00C0200000", "channel", 143, "00 00 20 C0"},    // physical model Res -2.5
        {"BF08003F800000", "channel", 183, "00 00 80 3F"},  // spare parameter 8, the last in the block
        {"C10400000003E8", "limiters", 49, "E8 03"},          // thermal limiter threshold 1000
        {"C0070000000001", "limiters", 81, "01"},             // spare limiter 3 on
        {"C4010000009C40", "limiters", 22, "40 9C"},          // power limiter attack 40000
        {"C50000FFFFFFFF", "limiters", 13, "FF FF"},        // current limiter decay -1
        {"000F0000000001", "equalizer", 371, "01"},         // band 16 on
        {"01000000000003", "equalizer", 27, "03 00"},       // band 1 type
        {"040000C0C00000", "equalizer", 37, "00 00 C0 C0"}, // band 1 gain -6.0 dB
        {"41010000000002", "equalizer", 16, "02 00"},         // high-pass shape
        {"430000447A0000", "equalizer", 11, "00 00 7A 44"}, // low-pass cut-off 1000 Hz
        {"BF09003F800000", nullptr, 0, ""},                 // spare parameter 9: kept by the PC only
        {"850100000064", nullptr, 0, ""},                   // a second channel the amplifier lacks
        {"C100000003E8", nullptr, 0, ""},                   // limiter parameter without its index
        {"C1080000000001", nullptr, 0, ""},                   // no ninth limiter
        {"00100000000001", nullptr, 0, ""},                   // band 17
        {"8F0000000001", nullptr, 0, ""},                   // an id no block carries
        {"9300FFC00000", nullptr, 0, ""},                   // slope not a number
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fields.constData());
        Amplifier amp = liveTavo();
        const TavoStatus before = tavoStatus(amp);
        ASSERT_EQ(ask(amp, "04H" + c.fields), "T004H\x06");
        const TavoStatus after = tavoStatus(amp);
        EXPECT_EQ(after.counter, before.counter + 1) << "every accepted set counts";
        for (const char *block : {"channel", "limiters", "equalizer"}) {
            const bool carried = c.block && QByteArray(block) == c.block;
            EXPECT_EQ(amp.dsp().blockWritten(block), carried) << block;
        }
        const quint16 TavoStatus::*checksums[] = {&TavoStatus::channel, &TavoStatus::limiters,
                                                   &TavoStatus::equalizer};
        const char *names[] = {"channel", "limiters", "equalizer"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(after.*checksums[i], crcOf(amp, names[i])) << names[i];
            const bool carried = c.block && QByteArray(names[i]) == c.block;
            EXPECT_EQ(after.*checksums[i] != before.*checksums[i], carried) << names[i];
        }
        if (c.block) {
            const int width = static_cast<int>(c.bytes.size() + 1) / 3;
            EXPECT_EQ(testenv::hex(amp.dsp().block(c.block).mid(c.offset, width)), c.bytes);
        }
        EXPECT_EQ(ask(amp, "04G" + c.fields.left(c.fields.size() - 8)), "T004G" + c.fields.right(8))
            << "the value itself is kept as sent";
    }
}

TEST(TavoBlocks, ABlockReadReturnsWhatWasSetOverTheWrittenBlock)
{
    Amplifier amp = liveTavo();
    QByteArray channel(DspParameters::blockSize("channel"), '\x11');
    ASSERT_EQ(ask(amp, "04j02" + channel), "T004j\x06");
    ASSERT_EQ(ask(amp, "04H8100000003E8"), "T004H\x06");
    const QByteArray expected = channel.left(5) + QByteArray::fromHex("E8030000") + channel.mid(9);
    EXPECT_EQ(ask(amp, "04C00"), "T004C" + expected);
    EXPECT_EQ(ask(amp, "04C02"), "T004C" + expected);
    EXPECT_EQ(tavoStatus(amp).channel, FirmwareStore::crc16(expected));

    ASSERT_EQ(ask(amp, "04HC30300FFFFFFF6"), "T004H\x06"); // clip limiter gain -10
    const QByteArray limiters = ask(amp, "04C03").mid(5);
    ASSERT_EQ(limiters.size(), DspParameters::blockSize("limiters"));
    EXPECT_EQ(testenv::hex(limiters.mid(37 + 5, 2)), QStringLiteral("F6 FF"));
    EXPECT_EQ(testenv::hex(limiters.left(4)), QStringLiteral("FE CA 01 00")) << "the factory header stays";
}

TEST(TavoBlocks, ARefusedOrUnreadableSetChangesNothing)
{
    Amplifier amp = liveTavo();
    const TavoStatus before = tavoStatus(amp);
    amp.setAckByte(21);
    EXPECT_EQ(ask(amp, "04H8100000003E8"), "T004H\x15");
    amp.setAckByte(6);
    EXPECT_EQ(ask(amp, "04H8100000003e8"), "T004H\x05"); // lower case: unreadable
    EXPECT_EQ(ask(amp, "04j02" + QByteArray(DspParameters::blockSize("channel"), '\0')), "T004j\x06");
    const TavoStatus after = tavoStatus(amp);
    EXPECT_EQ(after.counter, before.counter) << "refusals and block writes are not counted";
    EXPECT_EQ(testenv::hex(amp.dsp().block("channel").mid(5, 4)), QStringLiteral("00 00 00 00"));
}

TEST(TavoBlocks, RSeriesParameterSetsCountInTheDspCounter)
{
    Amplifier amp(4, Family::RSeries);
    amp.live().enabled = true;
    amp.live().prefix = "R0";
    amp.state().hasDsp = true;
    const auto dspCounter = [&] { return amp.statusText().mid(50, 4); };
    ASSERT_EQ(dspCounter(), "0000");
    ask(amp, "03H8700FF9C");   // channel 1 gain
    ask(amp, "03HC007D0");     // main delay
    ask(amp, "03H060000" + QByteArray("3F800000").repeated(5)); // band coefficients
    EXPECT_EQ(dspCounter(), "0003");
    EXPECT_EQ(amp.statusText().mid(38, 4), "0000") << "the general change counter is not the DSP's";

    ask(amp, "03HC007d0");     // unreadable
    amp.setAckByte(21);
    ask(amp, "03HC00001");     // refused
    amp.setAckByte(6);
    ask(amp, "03j02" + QByteArray(DspParameters::blockSize("common"), '\0'));
    ask(amp, "03M01" + QByteArray("\xE1\x05\x01\x00", 4)); // a memory cell
    EXPECT_EQ(dspCounter(), "0003") << "only accepted parameter sets count";

    amp.live().dspCounter = 0xFFFF;
    ask(amp, "03HC007D0");
    EXPECT_EQ(dspCounter(), "0000") << "16 bits: it wraps";
}
