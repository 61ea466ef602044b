/*
 * Checks the front of the control from both sides: what the operator does with the mouse and what
 * the host sets by code. Each test acts, compares the exact list of logged events and reads the
 * widgets or getters back. Taking the log empties it, so a comparison covers only what was raised
 * since the last one, and an empty log proves that a call was silent. Volumes are given as
 * attenuation from 0 to 30 while the faders count upwards, so the two add up to 30.
 */
#include "AmpRFixture.h"

#include <PicToggle.h>

using namespace amprtest;

namespace {

class AmpRFront : public AmpRTest
{
protected:
    // The position is a fader value, not an attenuation: move(1, 18) stands for 30 - 18 = 12 dB
    // down.
    void move(int i, int position) { monitortest::moveFader(clock, fader(i), position, 100); }
    QString readout(int i) const { return find<QLabel>("lblVCh", i)->text(); }
};

TEST_F(AmpRFront, VolumeMapsOneDecibelPerStep)
{
    EXPECT_EQ(fader(0)->Valori(), 30);
    EXPECT_EQ(readout(0), QStringLiteral("-30db"));
    EXPECT_TRUE(control->setVolume(0, 5));
    EXPECT_EQ(fader(0)->Value(), 25);
    EXPECT_EQ(readout(0), QStringLiteral("-5db"));
    EXPECT_TRUE(control->setVolume(0, 0));
    EXPECT_EQ(fader(0)->Value(), 30);
    EXPECT_EQ(readout(0), QStringLiteral(" 0db"));
    EXPECT_EQ(control->Volume(0), 0);
    EXPECT_TRUE(control->setVolume(3, 5)); // nothing, no failure
    // The return value tells a refused index from one that is accepted without effect: 2 and -1
    // give false, 3 gives true.
    EXPECT_FALSE(control->setVolume(2, 5));
    EXPECT_FALSE(control->setVolume(-1, 5));
    // Volumes set by code raise no event, so a host that passes on a value does not get it back.
    EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(AmpRFront, FaderChangesLeaveAsVolumeOrVolumesChange)
{
    // The channel in VolumeChange counts from 0, so 1 is the second fader; the channels in Mute
    // count from 1.
    move(1, 18);
    EXPECT_EQ(log.take(), QStringList{"VolumeChange(1,12)"});
    control->setVolume(0, 10); // 20
    click(find<QCheckBox>("chkLock12"));
    EXPECT_EQ(log.take(), QStringList{"LinkCh12(true)"});
    move(0, 24);
    // Fader 1 stood at 18 and fader 0 at 20 when they were linked, so 24 on one gives 22 on the
    // other. One event carries both attenuations, 30 - 24 = 6 and 30 - 22 = 8.
    EXPECT_EQ(fader(1)->Value(), 22); // the offset of 2 is kept
    EXPECT_EQ(log.take(), QStringList{"VolumesChange(6,8,0,0,0,0)"});
    // LockOn does not follow the link: it is false although the pair is linked.
    EXPECT_FALSE(control->LockOn());
}

TEST_F(AmpRFront, SetVolumeClearsTheLinkOffset)
{
    control->setVolume(0, 5);  // 25
    control->setVolume(1, 10); // 20
    control->SetLink(true);
    // Linking by code logs the event twice, while a click on the box logs it once.
    EXPECT_EQ(log.take(), (QStringList{"LinkCh12(true)", "LinkCh12(true)"}));
    control->SetVolume(0, 5);
    move(0, 22);
    // With the old offset of 5 fader 1 would go to 17; SetVolume dropped the offset, so both stand
    // at 22.
    EXPECT_EQ(fader(1)->Value(), 22);
    EXPECT_EQ(log.take(), QStringList{"VolumesChange(8,8,0,0,0,0)"});
}

TEST_F(AmpRFront, SetVolumeWaitsForTheOperatorOfALinkedPair)
{
    control->SetLink(true);
    control->setVolume(0, 10);
    monitortest::grabFader(fader(1));
    // True does not mean that the value was applied: while the operator holds either fader of a
    // linked pair, fader 0 stays at 20.
    EXPECT_TRUE(control->SetVolume(0, 0));
    EXPECT_EQ(fader(0)->Value(), 20);
    QTest::mouseRelease(fader(1), Qt::LeftButton);
    control->SetLink(false);
    monitortest::grabFader(fader(1));
    control->SetVolume(0, 0);
    EXPECT_EQ(fader(0)->Value(), 30); // unlinked: only the held fader is left alone
    QTest::mouseRelease(fader(1), Qt::LeftButton);
}

TEST_F(AmpRFront, BridgedForcesTheLink)
{
    // Only index 0 forces the link; index 1 is accepted without an event.
    control->setBridged(1, true);
    EXPECT_TRUE(log.take().isEmpty());
    control->setBridged(0, true);
    EXPECT_EQ(log.take(), QStringList{"LinkCh12(true)"});
    EXPECT_TRUE(find<PicToggle>("ledBridged", 0)->Value());
    control->setBridged(0, true); // the box is ticked already
    EXPECT_TRUE(log.take().isEmpty());
    click(find<QCheckBox>("chkLock12"));
    // The click does untick the box, which is reported, and the link is then put back at once,
    // hence two events in this order.
    EXPECT_EQ(log.take(), (QStringList{"LinkCh12(false)", "LinkCh12(true)"}));
    control->setVolume(1, 20);
    move(0, 12);
    // A bridged pair keeps no offset: fader 1 stood at 10, yet both end at 12, reported as 18.
    EXPECT_EQ(fader(1)->Value(), 12);
    EXPECT_EQ(log.take(), QStringList{"VolumesChange(18,18,0,0,0,0)"});

    // Mutes of a bridged pair go together; the faders stay usable.
    click(find<QCheckBox>("cmdMute1"));
    EXPECT_EQ(log.take(), (QStringList{"Mute(1,true)", "Mute(2,true)"}));
    EXPECT_TRUE(fader(0)->isEnabled());
    EXPECT_TRUE(find<QCheckBox>("cmdMuteAll")->isChecked());
}

// A handler may close the window the control sits in.
TEST_F(AmpRFront, AHandlerThatDestroysTheControlEndsTheAction)
{
    // Bridging makes one click mute both channels, so there is a second event left to raise when
    // the first one's handler deletes the control. Only the clicked channel 2 is logged; channel 1
    // must not follow.
    control->setBridged(0, true);
    log.take();
    QObject::connect(control.data(), qOverload<qint16, bool>(&Amp_R::Mute), [this] { delete control.data(); });
    click(find<QCheckBox>("cmdMute2"));
    EXPECT_TRUE(control.isNull());
    EXPECT_EQ(log.take(), QStringList{"Mute(2,true)"});
}

TEST_F(AmpRFront, AHandlerThatDestroysTheControlOnATabClick)
{
    QObject::connect(control.data(), &Amp_R::LevmonVisibleChanged, [this] { delete control.data(); });
    clickTab(1);
    // Runs what the click left pending, so that work queued for the destroyed control would show
    // up here.
    QCoreApplication::processEvents();
    EXPECT_TRUE(control.isNull());
}

TEST_F(AmpRFront, MuteAllRaisesTwoChannels)
{
    click(find<QCheckBox>("cmdMuteAll"));
    EXPECT_EQ(log.take(), (QStringList{"Mute(1,true)", "Mute(2,true)"}));
    // The getter counts from 0, so this is channel 1 of the event; an index out of range, such as
    // 7 below, reads as not muted.
    EXPECT_TRUE(control->Mute(0));
    EXPECT_TRUE(find<PicToggle>("ledMute2")->Value());
    control->setMute(1, false);
    EXPECT_FALSE(find<QCheckBox>("cmdMuteAll")->isChecked());
    EXPECT_FALSE(control->Mute(7));
    EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(AmpRFront, SoloIsRefusedWhenSafeOrFullyLocked)
{
    // The id comes back as the first argument of the Solo event.
    control->setIdDevice(4);
    // Only the plain full lock refuses: with the presets locked as well (5) solo toggles.
    const struct
    {
        qint16 level;
        bool safe;
        bool refused;
    } cases[] = {{2, true, true}, {0, false, true}, {5, false, false}, {1, false, false}, {6, false, false},
                 {7, false, false}};
    for (const auto &c : cases) {
        control->SetLockLevel(c.level);
        control->setSafe(c.safe);
        // Solo is set back to off so that each click switches it on, and the dialogs of the
        // previous case are cleared so that the count is for this one.
        control->setSolo(false);
        ui.clear();
        click(find<PicToggle>("check1"));
        if (c.refused) {
            EXPECT_TRUE(log.take().isEmpty()) << c.level;
            ASSERT_EQ(ui.shown().size(), 1) << c.level;
            // The lock at level 0 gives the same safe mode text, even though safe is off in that
            // case.
            EXPECT_EQ(ui.shown()[0].prompt, QStringLiteral("The amplifier is in safe mode. Unsafe it and try again."));
        } else {
            EXPECT_EQ(log.take(), QStringList{"Solo(4,true)"}) << c.level;
            EXPECT_TRUE(find<PicToggle>("ledSolo")->Value());
        }
    }
    // The lamp shows the button as the host's handler left it.
    control->SetLockLevel(2);
    control->setSafe(false);
    QObject::connect(control.data(), &Amp_R::Solo, control.data(), [this] { control->setSolo(false); });
    click(find<PicToggle>("check1"));
    EXPECT_FALSE(find<PicToggle>("ledSolo")->Value());
}

TEST_F(AmpRFront, PowerAndSafe)
{
    click(find<PicToggle>("cmdOnOff"));
    click(find<PicToggle>("chkLocked"));
    // The same click that raised OnOff before now raises nothing, because safe mode is on. The
    // host can still set the power state, as the next lines show.
    click(find<PicToggle>("cmdOnOff"));
    EXPECT_EQ(log.take(), (QStringList{"OnOff()", "SafeChanged(true)"}));
    control->setPowerOn(true);
    EXPECT_TRUE(control->PowerOn());
    EXPECT_TRUE(find<PicToggle>("ledPower")->Value());
}

TEST_F(AmpRFront, OutputImpedanceTexts)
{
    // The limit of 30 is tested before rounding: 29.96 is below it and shows as "30", while 30
    // itself is "Hi Z". One decimal is shown, with a tie going to the even digit (4.25 to 4.2) and
    // no trailing zero. The getter returns the value unrounded.
    const struct
    {
        qint16 channel;
        double z;
        const char *text;
    } cases[] = {{0, 6553.5, "Unknow"}, {0, 30, "Hi Z"}, {1, 120.3, "Hi Z"}, {0, 29.96, "30"},
                 {1, 4.25, "4.2"},      {0, 7, "7"},      {1, 0, "0"}};
    for (const auto &c : cases) {
        ASSERT_TRUE(control->setZout(c.channel, c.z));
        EXPECT_EQ(find<QLabel>("lblZout", c.channel)->text(), QString::fromLatin1(c.text)) << c.z;
        EXPECT_EQ(control->Zout(c.channel), c.z);
    }
    EXPECT_FALSE(control->setZout(2, 1));
    // The text is made with the default locale at the time of the call, so the value is set again
    // after the change. The default holds for the whole process and would stay German without the
    // reset at the end.
    QLocale::setDefault(QLocale(QLocale::German));
    control->setZout(1, 4.25);
    EXPECT_EQ(find<QLabel>("lblZout", 1)->text(), QStringLiteral("4,2"));
    QLocale::setDefault(QLocale(QLocale::English));
}

TEST_F(AmpRFront, MetersShowTheLevelLessFour)
{
    // 3 - 4 would be below zero and reads as 0; 15 - 4 gives 11.
    EXPECT_TRUE(control->setTensioneIn(0, 3));
    EXPECT_EQ(control->TensioneIn(0), 0);
    EXPECT_TRUE(control->setTensioneIn(0, 15));
    EXPECT_EQ(control->TensioneIn(0), 11); // the top of the 11 segments
    EXPECT_TRUE(control->setTensioneIn(0, 20)); // 16 lies beyond the meter: it keeps what it shows
    EXPECT_EQ(control->TensioneIn(0), 11);
    EXPECT_TRUE(control->setTensioneOut(1, 10));
    EXPECT_EQ(control->TensioneOut(1), 6);
    EXPECT_FALSE(control->setTensioneOut(2, 10));
    // Temperature has a scale of its own, 45 reading back as 16, and index 1 is refused here
    // although the voltages accept it.
    EXPECT_TRUE(control->setTemperaturaCanale(0, 45));
    EXPECT_EQ(control->TemperaturaCanale(0), 16);
    EXPECT_FALSE(control->setTemperaturaCanale(1, 45));
    EXPECT_FALSE(control->setReady(1, true));
}

TEST_F(AmpRFront, EveryTabClickReportsWhetherTheMetersShow)
{
    clickTab(2);
    // The second click on the page already shown must report again, so the event cannot depend on
    // a change of page. Page 0 holds the meters and is the one that reports true.
    clickTab(2);
    clickTab(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(log.take(), (QStringList{"LevmonVisibleChanged(false)", "LevmonVisibleChanged(false)",
                                       "LevmonVisibleChanged(true)"}));
    EXPECT_TRUE(control->IsLevmonVisible());
}

} // namespace
