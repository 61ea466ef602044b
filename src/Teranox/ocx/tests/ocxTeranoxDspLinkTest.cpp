// The DSP settings of an amplifier emulated on a pseudo-terminal, on the real
// clock: a change made in the program reads back from the amplifier's block,
// and a change made at the amplifier is realigned by the next read.
#include "DspFixture.h"
#include "SerialBus.h"
#include "Tools.h"

using namespace dsptest;

namespace {

class DspSerialLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bus = std::make_unique<ampsim::SerialBus>();
        ASSERT_TRUE(bus->isOpen());
        amp = &bus->addAmplifier(kId, Family::RSeries);
        qputenv("CORVANTA_COM1", bus->devicePath().toLocal8Bit());
        control = std::make_unique<ocxTeranox>();
        // The reads below are the poll's; its own tick stays off, as in the
        // other tests of the control.
        ocxTeranoxProbe(*control).timer().setEnabled(false);
        control->setOnLine(true);
        dspEvents.attach(*control);
        control->AddDevice(kId, Model::REAL_MODEL_R3_DSP_Amplifier);
        control->Connect(kId, true);
        ASSERT_TRUE(control->SearchDevice(kId));
    }
    void TearDown() override
    {
        control.reset();
        qunsetenv("CORVANTA_COM1");
    }

    // Reads a channel block as the poll does, after a status reported the
    // amplifier's block, and waits until its handling ended.
    void readChannel(qint16 ch, const QString &lastEvent)
    {
        const int before = dspEvents.count(lastEvent);
        reportBlock(*control, kId, ch, *amp);
        ocxTeranoxProbe(*control).dsp().ReadDspSettingsAsinck(kId, ch);
        ASSERT_TRUE(platform::waitUntil([&] { return dspEvents.count(lastEvent) > before; }, 5000));
    }
    const DSPChannelSetting &stored(qint16 ch)
    {
        return *ocxTeranoxProbe(*control).record(kId).objDspConfig->ChannelsSettings()->Item(ch);
    }

    std::unique_ptr<ampsim::SerialBus> bus;
    ampsim::Amplifier *amp = nullptr;
    std::unique_ptr<ocxTeranox> control;
    DspEvents dspEvents;
};

} // namespace

TEST_F(DspSerialLinkTest, ProgramAndAmplifierComeTogether)
{
    // The first read takes the amplifier's channel over.
    readChannel(1, QStringLiteral("DspStatusChanged"));
    EXPECT_TRUE(stored(1).Initialized());

    // Set in the program, read back from the amplifier.
    double delay = 480;
    EXPECT_EQ(control->SetDSPChDelay(kId, 1, delay), true);
    EXPECT_TRUE(control->SetDspChEqGain(kId, 1, 2, -4.5));
    EXPECT_TRUE(control->SetDspChXOverActive(kId, 1, true, true));
    const QByteArray block = amp->dsp().block("channel1");
    EXPECT_EQ(blockNumber(block, 12), 480);
    EXPECT_EQ(blockNumber(block, 50 + 11 + 7), -45);
    EXPECT_EQ(block.at(42), 1);

    // Changed at the amplifier: the next read puts the program's values back.
    amp->dsp().set("03", "8100", "0010");
    amp->dsp().set("03", "040100", "0000");
    readChannel(1, QStringLiteral("RealignDSPSettingEnded 4 1"));
    const QByteArray again = amp->dsp().block("channel1");
    EXPECT_EQ(blockNumber(again, 12), 480);
    EXPECT_EQ(blockNumber(again, 50 + 11 + 7), -45);
    EXPECT_EQ(stored(1).Delay(), 480);
    EXPECT_EQ(stored(1).CalculateCrc(), Tools().CalculateCrc16(again));
    EXPECT_EQ(bus->badFrames(), 0);
}
