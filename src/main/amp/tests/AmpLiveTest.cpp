// The memory readers on the network control's own road: its poll carries the
// queued requests and the main window's handlers hand the replies to the slot.
#include "AmpFixture.h"

using namespace amptest;

namespace {

using LiveWindows = AmpFixture;

TEST_F(LiveWindows, TheReadersAskThroughTheQueue)
{
    AmpTest::resetRequester();
    probe().timer().setEnabled(true);
    amp->state().information = "1.0/2.3,R3 DSP AMPLIFIER,SN: 778899";
    amp->state().lifeTimeMinutes = 0x3D;
    amp->state().turnOns = 0x10;
    AmpTest::GeneralInformation i;
    ASSERT_TRUE(AmpTest::ReadGeneralInformationSync(kId, i));
    EXPECT_EQ(i.workingTime, "1h 1min");
    EXPECT_EQ(i.turnOns, "16");
    EXPECT_TRUE(i.meanTemperature.endsWith(QString::fromUtf8("°C")));
    amp->state().events = {"00003D0101", "0000C8000C", "0001000000"};
    QStringList events;
    EXPECT_TRUE(AmpTest::ReadEventMemory(kId, events));
    EXPECT_EQ(events, (QStringList{"00010000000002", "0000C8000C0001"}));
}

} // namespace
