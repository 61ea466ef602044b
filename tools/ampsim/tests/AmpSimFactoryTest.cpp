// An amplifier started with factory settings reports them wherever its
// processor's settings show: in a block read, in the block checksums of its
// status and in a parameter read; one started without keeps its blank blocks.
#include "Amplifier.h"
#include "FirmwareStore.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <bit>

using namespace ampsim;

namespace {

QByteArray ask(Amplifier &amp, const QByteArray &params)
{
    const QList<Outgoing> out = amp.handle(wire::decode(wire::encode(amp.id(), 'x', params)));
    return out.isEmpty() ? QByteArray() : wire::decode(out[0].bytes).params;
}

// A block as a block read ("C") returns it, without the reply's head.
QByteArray readBlock(Amplifier &amp, const QByteArray &target, const QByteArray &code)
{
    const QByteArray reply = ask(amp, target + "C" + code);
    const QByteArray head = amp.modelPrefix() + target + "C";
    return reply.startsWith(head) ? reply.mid(head.size()) : QByteArray();
}

Amplifier liveAmplifier(Family family)
{
    Amplifier amp(5, family);
    amp.live().enabled = true;
    amp.live().prefix = family == Family::TAVO ? "T0" : "R0";
    amp.state().hasDsp = family == Family::RSeries;
    return amp;
}

// The block checksums of the status in its order: R channel 1, channel 2,
// common; TAVO channel, limiters, equalizer.
QList<quint16> statusChecksums(const Amplifier &amp)
{
    const QByteArray t = amp.statusText();
    const int first = amp.family() == Family::TAVO ? 32 : 54;
    QList<quint16> sums;
    for (int i = 0; i < 3; ++i)
        sums.append(static_cast<quint16>(t.mid(first + 4 * i, 4).toUInt(nullptr, 16)));
    return sums;
}

struct BlockOf
{
    const char *target;
    const char *code;
};
constexpr BlockOf kRBlocks[] = {{"03", "00"}, {"03", "01"}, {"03", "02"}};
constexpr BlockOf kTavoBlocks[] = {{"04", "00"}, {"04", "03"}, {"04", "04"}};

} // namespace

TEST(FactorySettings, BlocksReadBackWithTheirValues)
{
    struct Case
    {
        Family family;
        const char *target;
        const char *code; // block code of the read
        int offset;       // from 0
        QString bytes;
    };
    const Case cases[] = {
        // R common: tag, version, no bypass, analog input, no delay, sound speed 340, the rest 0.
        {Family::RSeries, "03", "02", 0, "DE FA 01 00 00 00 00 00 00 54 01 00 00 00 00 00 00"},
        // R channel: tag, version, positive polarity, both limiters off...
        {Family::RSeries, "03", "00", 0, "CE FA 19 00 00 00 00"},
        {Family::RSeries, "03", "00", 13, "E1 00 0A 00 64 00"},    // limiter 225 / 10 / 100
        {Family::RSeries, "03", "00", 21, "2C 01 20 03 A0 0F"},    // power limiter 300 / 800 / 4000
        {Family::RSeries, "03", "00", 27, "00 00 00 00 00 00 01 00"}, // gain 0, damping 0, filter set 1
        {Family::RSeries, "03", "00", 35, "00 00 00 18 00 20 4E"}, // low-pass off, 24 dB/oct, 20 kHz
        {Family::RSeries, "03", "00", 42, "00 00 00 18 00 14 00"}, // high-pass off, 24 dB/oct, 20 Hz
        {Family::RSeries, "03", "00", 49, "00 00 00 14 00 0E 00 00 00 32 00"},  // band 1: 20 Hz, Q 1.4, 0 dB
        {Family::RSeries, "03", "01", 137, "00 00 00 20 03 0E 00 00 00 32 00"}, // channel 2 band 9: 800 Hz
        {Family::RSeries, "03", "01", 214, "00 00 00 20 4E 0E 00 00 00 32 00"}, // band 16: 20 kHz
        // TAVO channel: the usual starting values of a channel.
        {Family::TAVO, "04", "00", 0,
         "FE CA 01 00 00 00 00 00 00 32 00 1E 00 3C 00 6E 00 00 00 14 00 FC 08 00 00"},
        {Family::TAVO, "04", "00", 25, "00 00 7A 44 00 00 80 3F"}, // impedance control 1000 Hz, added Re 1.0
        {Family::TAVO, "04", "00", 37, "06 00"},                   // pressure control slope
        {Family::TAVO, "04", "00", 43, "00 80 AC 43"},             // virtual loudspeaker: sound speed 345
        {Family::TAVO, "04", "00", 95, "00 80 AC 43"},             // physical loudspeaker too
        {Family::TAVO, "04", "00", 131, "CD CC 92 41"},            // physical Bl 18.35
        {Family::TAVO, "04", "00", 147, "64 00 50 06"},            // gate 100 ms, 80 dB, 6 dB
        // TAVO limiters: five on, the three spares off.
        {Family::TAVO, "04", "03", 0,
         "FE CA 01 00 "
         "01 12 00 00 00 00 00 D0 07 00 00 01 4A 01 00 00 00 00 40 1F 00 00 "
         "01 50 00 00 00 00 00 DE 02 00 00 01 82 00 00 00 00 00 DE 02 00 00 "
         "01 46 00 00 00 10 27 00 00 00 00 "
         "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
         "00 00 00 00 00 00 00 00 00 00 00"},
        // TAVO equalizer: its header, low-pass off at 500 Hz, high-pass off at 20 Hz, 24 dB/oct.
        {Family::TAVO, "04", "04", 0, "CE FA 19 00 00 00 00 00 00 C0 41 00 00 FA 43"},
        {Family::TAVO, "04", "04", 15, "00 00 00 00 00 C0 41 00 00 A0 41"},
        // band 1: off, peaking, 20 Hz, Q 1.4, 0 dB, slope 0.5, reserved 0
        {Family::TAVO, "04", "04", 26, "00 00 00 00 00 A0 41 33 33 B3 3F 00 00 00 00 00 00 00 3F 00 00 00 00"},
        {Family::TAVO, "04", "04", 26 + 23 * 15 + 3, "00 00 FA 43"}, // band 16: 500 Hz
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.target << "C" << c.code << " at " << c.offset);
        Amplifier amp(5, c.family);
        amp.loadFactorySettings();
        const int width = static_cast<int>(c.bytes.size() + 1) / 3;
        EXPECT_EQ(testenv::hex(readBlock(amp, c.target, c.code).mid(c.offset, width)), c.bytes);
    }
}

TEST(FactorySettings, BandsSpreadUpwardOverTheirRange)
{
    struct Case
    {
        Family family;
        const char *target;
        int firstBand;  // offset of band 1's centre in the block
        int stride;
        bool isFloat;   // the centre as a float, or a whole number of two bytes
        double lowest, highest;
    };
    const Case cases[] = {
        {Family::RSeries, "03", 49 + 3, 11, false, 20, 20000},
        {Family::TAVO, "04", 26 + 3, 23, true, 20, 500},
    };
    for (const Case &c : cases) {
        Amplifier amp(5, c.family);
        amp.loadFactorySettings();
        const QByteArray block = readBlock(amp, c.target, c.family == Family::TAVO ? "04" : "00");
        QList<double> centres;
        for (int band = 0; band < 16; ++band) {
            const QByteArray field = block.mid(c.firstBand + c.stride * band, c.isFloat ? 4 : 2);
            quint32 bits = 0;
            for (qsizetype i = field.size() - 1; i >= 0; --i)
                bits = bits << 8 | static_cast<quint8>(field.at(i));
            centres.append(c.isFloat ? static_cast<double>(std::bit_cast<float>(bits)) : bits);
        }
        EXPECT_EQ(centres.first(), c.lowest);
        EXPECT_EQ(centres.last(), c.highest);
        for (int band = 1; band < 16; ++band)
            EXPECT_GT(centres[band], centres[band - 1] * 1.1) << "band " << band + 1;
    }
}

TEST(FactorySettings, StatusChecksumsAndParameterReadsFollowTheFactoryBlocks)
{
    struct Case
    {
        Family family;
        const BlockOf *blocks;
        QByteArray read;     // a parameter read...
        QByteArray expected; // ...and its reply
    };
    const Case cases[] = {
        {Family::RSeries, kRBlocks, "03G020300", "R003G0050"},        // channel 1 band 4: 80 Hz
        {Family::TAVO, kTavoBlocks, "04G020F00", "T004G43FA0000"},    // band 16: 500.0 Hz
    };
    for (const Case &c : cases) {
        Amplifier blank = liveAmplifier(c.family);
        Amplifier amp = liveAmplifier(c.family);
        amp.loadFactorySettings();
        const QList<quint16> sums = statusChecksums(amp);
        for (int i = 0; i < 3; ++i) {
            const BlockOf b = c.blocks[i];
            SCOPED_TRACE(testing::Message() << b.target << "C" << b.code);
            EXPECT_EQ(sums[i], FirmwareStore::crc16(readBlock(amp, b.target, b.code)));
            EXPECT_NE(sums[i], statusChecksums(blank)[i]) << "the factory block is not the blank one";
        }
        EXPECT_EQ(ask(amp, c.read), c.expected);
        EXPECT_EQ(amp.live().changeCounter, 0);
        EXPECT_EQ(amp.live().dspCounter, 0) << "loading the factory settings is no settings change";
    }
}

TEST(FactorySettings, WithoutThemTheBlocksStartBlank)
{
    struct Case
    {
        Family family;
        const char *target;
        const char *code;
        const char *block;
        QString header;
    };
    const Case cases[] = {
        {Family::RSeries, "03", "02", "common", "DE FA 01 00"},
        {Family::RSeries, "03", "00", "channel1", "CE FA 19 00"},
        {Family::RSeries, "03", "01", "channel2", "CE FA 19 00"},
        {Family::TAVO, "04", "00", "channel", "FE CA 01 00"},
        {Family::TAVO, "04", "03", "limiters", "FE CA 01 00"},
        {Family::TAVO, "04", "04", "equalizer", "00 00 00 00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.block);
        Amplifier amp(5, c.family);
        const QByteArray block = readBlock(amp, c.target, c.code);
        ASSERT_EQ(block.size(), DspParameters::blockSize(c.block));
        EXPECT_EQ(testenv::hex(block.left(4)), c.header);
        EXPECT_EQ(block.mid(4), QByteArray(block.size() - 4, '\0'));
        EXPECT_FALSE(amp.dsp().blockWritten(c.block));
        EXPECT_TRUE(amp.dsp().values(c.target).isEmpty());
    }
    Amplifier vw(5, Family::VW);
    vw.loadFactorySettings();
    EXPECT_TRUE(vw.dsp().values("03").isEmpty()) << "a V/W amplifier has no processor to set";
}
