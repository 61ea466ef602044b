// The amplifier windows on the network control's own road: its poll carries
// the queued requests of the memory readers (the main window's handlers hand
// the replies to the slot) and the amplifier's statuses to the open window.
#include "AmpFixture.h"
#include "amp/frmAmp_R.h"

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

TEST_F(LiveWindows, ThePollsStatusReachesTheOpenRWindow)
{
    goLive();
    const QPointer<frmAmp_R> w = openWindow<frmAmp_R>(kId);
    ASSERT_TRUE(w);
    int statuses = 0;
    QObject::connect(control.get(), &ocxTeranox::StatusChanged, [&](qint16, const Amplifiers &) { ++statuses; });
    // Set at the amplifier's own panel: its change counter moves.
    amp->state().volume[0] = 17;
    amp->state().mute[1] = true;
    ++amp->live().changeCounter;
    for (int i = 0; i < 30 && w && w->AmpInterf_Volume(0) != 17; ++i)
        clock->advance(100);
    ASSERT_TRUE(w);
    EXPECT_GT(statuses, 0);
    EXPECT_EQ(w->AmpInterf_Volume(0), 17);
    EXPECT_TRUE(w->AmpInterf_Mute(1));
    EXPECT_FALSE(w->AmpInterf_Mute(0));

    amp->state().power = false;
    ++amp->live().changeCounter;
    for (int i = 0; i < 30 && w && w->AmpInterf_PowerOn(); ++i)
        clock->advance(100);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->AmpInterf_PowerOn());
}

} // namespace
