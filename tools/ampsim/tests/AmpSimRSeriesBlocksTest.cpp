// Single R-series processor parameters land in the settings block that
// carries them, so that a block read reports what was set.
#include "Amplifier.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

using namespace ampsim;

namespace {

QByteArray setParameter(Amplifier &amp, const QByteArray &fields)
{
    const QList<Outgoing> out = amp.handle(wire::decode(wire::encode(amp.id(), 'x', "03H" + fields)));
    return out.isEmpty() ? QByteArray() : wire::decode(out[0].bytes).params;
}

// The block's bytes from a 1-based position.
QString bytesAt(const Amplifier &amp, const QByteArray &block, int position, int width)
{
    return testenv::hex(amp.dsp().block(block).mid(position - 1, width));
}

} // namespace

TEST(RSeriesBlocks, SingleParametersShowInTheirBlock)
{
    struct Case
    {
        QByteArray fields; // id, [index], [channel], value
        QByteArray block;
        int position;
        QString bytes;
    };
    const Case cases[] = {
        {"81007D00", "channel1", 12, "00 7D"},          // delay 32000 of channel 1
        {"8101000A", "channel2", 12, "0A 00"},          // delay 10 of channel 2
        {"80010001", "channel2", 5, "01"},              // polarity reversed
        {"8700FF9C", "channel1", 28, "9C FF"},          // gain -10.0 dB in tenths
        {"82000001", "channel1", 6, "01"},              // limiter on
        {"8D000001", "channel1", 7, "01"},              // power limiter on
        {"8A000003", "channel1", 34, "03 00"},          // filter set
        {"90000FA0", "channel1", 26, "A0 0F"},          // power limiter release 4000
        {"4101000002", "channel1", 44, "02 00"},        // high-pass shape
        {"43000003E8", "channel1", 41, "E8 03"},        // low-pass cut-off 1000 Hz
        {"00000001", "channel1", 50, "00"},             // a band parameter without its channel: ignored
        {"000F010001", "channel2", 50 + 11 * 15, "01"}, // band 16 on
        {"04000000FF", "channel1", 57, "FF 00"},        // band 1 gain 25.5 dB in tenths
        {"05000000FA", "channel1", 59, "FA 00"},        // band 1 slope 2.5 in hundredths
        {"C007D0", "common", 8, "D0 07"},               // main delay 2000
        {"C3FF38", "common", 12, "38 FF"},              // AES3 gain -20.0 dB in tenths
        {"C40002", "common", 16, "02 00"},              // without AES3 link: analog
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fields.constData());
        Amplifier amp(4, Family::RSeries);
        EXPECT_EQ(setParameter(amp, c.fields), amp.modelPrefix() + "03H\x06");
        EXPECT_EQ(bytesAt(amp, c.block, c.position, c.bytes.size() / 3 + 1), c.bytes);
    }
}

TEST(RSeriesBlocks, AWrittenBlockTakesLaterParametersAndKeepsTheRest)
{
    Amplifier amp(4, Family::RSeries);
    QByteArray block(DspParameters::blockSize("channel1"), '\0');
    block[13] = 0x11; // limiter threshold, low byte
    amp.dsp().setBlock("channel1", block);
    setParameter(amp, "81000064");
    EXPECT_EQ(bytesAt(amp, "channel1", 12, 2), QStringLiteral("64 00"));
    EXPECT_EQ(bytesAt(amp, "channel1", 14, 1), QStringLiteral("11"));
    EXPECT_FALSE(amp.dsp().blockWritten("channel2"));
}
