// The R and V/W amplifier windows on the emulated amplifiers: opening and
// filling, the interface members each window keeps, operator commands
// reaching the amplifier, the deferred copy, level polling, idle close,
// closing, and the pushes of the main window.
#include "AmpFixture.h"

#include "Amp_R.h"
#include "Amplifiermonitor.h"
#include "amp/frmAmp_R.h"
#include "amp/frmAmplifier.h"
#include "amp/frmOutput.h"
#include "GroupAdministrator.h"
#include "HistoryPage.h"
#include "LocaleNumber.h"

#include <QTreeWidget>

using namespace amptest;

namespace {

// Opens the amplifier windows on the emulator and checks traffic in both directions. Signals
// emitted from a window's Amplifiermonitor1 stand for the operator and must reach the amplifier's
// state and the network control's record; pushes through ampwindows must come back out of the
// AmpInterf members. Those members are overloaded: with a value they set, without one they read.
// Delayed work runs only when a test advances the clock, and closed windows vanish only once
// deferred deletes are delivered, so a test does both before it looks.
class AmpWindows : public AmpFixture
{
protected:
    int statusRequests() const { return static_cast<int>(letters().count('S')); }
    bool levelsPolled(qint16 id) { return probe().openDevices().contains(id); }
};

TEST_F(AmpWindows, SelectingAnRAmplifierOpensItsWindowOnce)
{
    frmAmp_R *w = openWindow<frmAmp_R>(kId);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->objectName(), "frmAmp_R");
    EXPECT_EQ(w->AmplifierId(), kId);
    EXPECT_EQ(w->AmpInterf_IdDevice(), kId);
    EXPECT_TRUE(w->windowTitle().endsWith(" - ID 4")) << w->windowTitle().toStdString();
    EXPECT_EQ(w->Amplifiermonitor1->RModel(), Device_Model::MODEL_R3_Amplifier);
    EXPECT_TRUE(levelsPolled(kId));
    EXPECT_EQ(ampwindows::AmpWindowsOf(0).size(), 1);
    // The two voltages only give the meters something to show in the screenshot.
    w->Amplifiermonitor1->setTensioneIn(0, 20);
    w->Amplifiermonitor1->setTensioneOut(0, 16);
    testenv::saveScreenshot(w, QStringLiteral("frmAmp_R"));
}

TEST_F(AmpWindows, TheRWindowKeepsOnlyItsTwoChannelsAndOnePair)
{
    frmAmp_R *w = openWindow<frmAmp_R>(kId);
    ASSERT_TRUE(w);
    AmpInterf *a = w;
    // Channels count from 0 here, so 2 and 3 lie beyond the R window. Setting them is silently
    // ignored and reading them gives 0 or false, which lets a caller push all channels without
    // asking for the series.
    a->AmpInterf_Volume(2, 10);
    a->AmpInterf_Mute(3, true);
    EXPECT_EQ(a->AmpInterf_Volume(2), 0);
    EXPECT_FALSE(a->AmpInterf_Mute(3));
    a->AmpInterf_Volume(1, 12);
    a->AmpInterf_Mute(1, true);
    EXPECT_EQ(a->AmpInterf_Volume(1), 12);
    EXPECT_TRUE(a->AmpInterf_Mute(1));
    // The index of a temperature is a channel pair, not a channel. The R window has pair 0 only,
    // so 60 for pair 1 is dropped and 45 for pair 0 is taken.
    a->AmpInterf_ChannelTemp(1, 60);
    a->AmpInterf_ChannelTemp(0, 45);
    EXPECT_EQ(a->AmpInterf_ChannelTemp(1), 0);
    EXPECT_NE(a->AmpInterf_ChannelTemp(0), 0);
    // Links count from 1, unlike channels: index 1 is the pair 1-2 behind chkLock12, and neither 0
    // nor 2 may tick it.
    a->AmpInterf_ChLink(0, true);
    a->AmpInterf_ChLink(2, true);
    EXPECT_FALSE(w->Amplifiermonitor1->findChild<QCheckBox *>("chkLock12")->isChecked());
    a->AmpInterf_ChLink(1, true);
    EXPECT_TRUE(w->Amplifiermonitor1->findChild<QCheckBox *>("chkLock12")->isChecked());
    EXPECT_FALSE(a->AmpInterf_Ready(0));
    EXPECT_FALSE(a->AmpInterf_Solo());
}

TEST_F(AmpWindows, RCommandsReachTheAmplifierAndOneStatusRequestFollows)
{
    frmAmp_R *w = openWindow<frmAmp_R>(kId);
    ASSERT_TRUE(w);
    record(kId).blnInitialized = true; // heard: the window's copy may store what it shows
    // The two signals count differently: VolumeChange takes the channel from 0 and Mute takes it
    // from 1. Both calls therefore address the second channel, index 1 in the emulator.
    emit w->Amplifiermonitor1->VolumeChange(1, 10);
    // The mute comes 600 ms after the volume, inside the delay the volume started, so the two
    // commands have to share one status request.
    clock->advance(600);
    emit w->Amplifiermonitor1->Mute(2, true);
    EXPECT_EQ(amp->state().volume[1], 10);
    EXPECT_TRUE(amp->state().mute[1]);
    EXPECT_EQ(record(kId).intV1, 10);
    // Sets the control without emitting a command, so only the deferred copy can bring this mute
    // into the record.
    w->Amplifiermonitor1->setMute(0, true);
    // This is 1500 ms after the volume but only 900 after the mute. Still no request shows that
    // each command restarts the delay; it ends between 900 and 1050 ms after the last one.
    clock->advance(900);
    EXPECT_EQ(statusRequests(), 0);
    clock->advance(150);
    EXPECT_EQ(statusRequests(), 1);
    EXPECT_TRUE(record(kId).blnMute0) << "the deferred copy stores what the window shows";
    // The delay fires once and does not repeat.
    clock->advance(3000);
    EXPECT_EQ(statusRequests(), 1);
}

TEST_F(AmpWindows, PowerOffFromTheWindowZeroesTheMetersAtOnce)
{
    frmAmp_R *w = openWindow<frmAmp_R>(kId);
    ASSERT_TRUE(w);
    w->AmpInterf_PowerOn(true);
    w->AmpInterf_LevmonGroup1(0, 20);
    w->AmpInterf_LevmonGroup2(1, 18);
    // OnOff carries no target state, so the window switches to the opposite of what it shows,
    // which is why the power was set on first. The clock is not advanced afterwards: the meters
    // must not wait for their normal fall.
    emit w->Amplifiermonitor1->OnOff();
    EXPECT_FALSE(w->AmpInterf_PowerOn());
    EXPECT_EQ(w->AmpInterf_LevmonGroup1(0), 0);
    EXPECT_EQ(w->AmpInterf_LevmonGroup2(1), 0);
    EXPECT_FALSE(amp->state().power);
}

TEST_F(AmpWindows, IdleCloseOnlyWithAutoCloseTicked)
{
    QPoint cursor(10, 10);
    // Replaces the cursor source of all amplifier windows with one that never moves. The lambda
    // refers to the local point, so the real source must be put back before this test returns.
    AmpWindow::cursorPosition() = [&cursor] { return cursor; };
    for (bool autoClose : {false, true}) {
        SCOPED_TRACE(autoClose);
        // The guarded pointer turns null when the window deletes itself, which is how the test
        // sees the idle close.
        QPointer<frmAmp_R> w = openWindow<frmAmp_R>(kId);
        ASSERT_TRUE(w);
        w->Amplifiermonitor1->findChild<QCheckBox *>("chkAutoClose")->setChecked(autoClose);
        clock->advance(60000); // the cursor moved since the last look
        QApplication::processEvents();
        EXPECT_TRUE(w);
        // The second look finds the cursor where the first one left it. That makes the window
        // idle, and it closes if the box is ticked.
        clock->advance(60000);
        QApplication::processEvents();
        // processEvents does not carry out deferred deletes, so they are sent explicitly;
        // otherwise a closed window would still seem alive.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(w.isNull(), autoClose);
        // Removes the window that stayed open in the first pass, so that the second pass opens a
        // fresh one; after an idle close the pointer is null and this does nothing.
        delete w.data();
    }
    AmpWindow::cursorPosition() = [] { return QCursor::pos(); };
}

TEST_F(AmpWindows, LevelPollingFollowsMinimizingAndTheMetersPage)
{
    frmAmp_R *w = openWindow<frmAmp_R>(kId);
    ASSERT_TRUE(w);
    EXPECT_TRUE(levelsPolled(kId));
    // Minimizing and restoring reach the window as events and need processEvents before the
    // polling changes. The signal of the meters page at the end works at once.
    w->showMinimized();
    QApplication::processEvents();
    EXPECT_FALSE(levelsPolled(kId));
    w->showNormal();
    QApplication::processEvents();
    EXPECT_TRUE(levelsPolled(kId));
    emit w->Amplifiermonitor1->LevmonVisibleChanged(false);
    EXPECT_FALSE(levelsPolled(kId));
}

TEST_F(AmpWindows, ClosingStoresThePositionAndClosesTheAmplifiersDspWindows)
{
    frmAmp_R *w = openWindow<frmAmp_R>(kId);
    ASSERT_TRUE(w);
    ampwindows::ShowOutputForm(kId, 1, QString());
    ampwindows::ShowOutputForm(kId, 2, QString());
    QWidget *output = nullptr;
    ASSERT_TRUE(FindOpenForm(QStringLiteral("frmOutput"), kId, 2, output));
    // FindOpenForm writes its find into output, which later calls reuse, so each window that is
    // checked after closing gets its own guarded pointer.
    const QPointer<QWidget> second(output);
    emit w->Amplifiermonitor1->LimiterRequested(2);
    ASSERT_TRUE(FindOpenForm(QStringLiteral("frmLimiter"), kId, 2, output));
    const QPointer<QWidget> limiter(output);
    // Closes the DSP windows of channel 1 only; those of channel 2, output and limiter, must last
    // until the amplifier window itself closes.
    emit w->Amplifiermonitor1->CloseAllDSPForms(1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(FindOpenForm(QStringLiteral("frmOutput"), kId, 1, output));
    EXPECT_TRUE(second);
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(second);
    EXPECT_FALSE(limiter);
    EXPECT_FALSE(levelsPolled(kId));
    QString left;
    // The layout section is named after the window, the amplifier's id and a final 0, so every
    // amplifier keeps its own position.
    EXPECT_TRUE(LayoutIni.GetKey(QStringLiteral("frmAmp_R-4-0"), QStringLiteral("Left"), left));
}

TEST_F(AmpWindows, TheVwWindowMutesWithItsLowestVolume)
{
    ampsim::Amplifier &vw = addVw();
    frmAmplifier *w = openWindow<frmAmplifier>(kVw);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->objectName(), "frmAmplifier");
    EXPECT_EQ(w->width(), twips::toPixelsX(frmAmplifier::TwoChannelWidth));
    // The V/W wire value runs against the attenuation in steps of two: an attenuation of 30 is
    // sent as 0 and one of 0 as 15. Here both sides happen to be 10.
    emit w->Amplifiermonitor1->VolumeChange(1, 10);
    EXPECT_EQ(vw.state().volume[1], 10) << "(30 - 10) / 2 on the wire";
    emit w->Amplifiermonitor1->Mute(2, true);
    EXPECT_TRUE(vw.state().mute[1]);
    EXPECT_EQ(vw.state().volume[1], 0) << "muted with the largest attenuation";
    EXPECT_EQ(record(kVw).intV1, 10) << "a muted V/W channel keeps its recorded volume";
    // Unmuting has no volume of its own to send. It takes the 10 kept in the record, so a mute
    // that overwrote the record with its largest attenuation would lose the operator's setting.
    emit w->Amplifiermonitor1->Mute(2, false);
    EXPECT_FALSE(vw.state().mute[1]);
    EXPECT_EQ(vw.state().volume[1], 10) << "(30 - 10) / 2 on the wire";
    // The last two arguments are 0, yet the record must hold 30 for the two channels this
    // amplifier does not have.
    emit w->Amplifiermonitor1->VolumesChange(10, 10, 12, 12, 0, 0);
    EXPECT_EQ(record(kVw).intV4, 30);
    EXPECT_EQ(record(kVw).intV5, 30);
    // Levels below 3 are shown as 0: 2 gives an empty meter and 3 is shown as it is.
    for (const auto &[level, shown] : {std::pair{0, 0}, {2, 0}, {3, 3}}) {
        w->AmpInterf_LevmonGroup1(0, static_cast<qint16>(level));
        EXPECT_EQ(w->AmpInterf_LevmonGroup1(0), shown);
    }
    w->Amplifiermonitor1->setTensioneIn(0, 12);
    w->Amplifiermonitor1->setTensioneOut(0, 9);
    testenv::saveScreenshot(w, QStringLiteral("frmAmplifier"));
}

// The event list is the main window's (its SetEvents, through the host);
// the rows themselves are the monitoring's and tested there.
TEST_F(AmpWindows, AFourChannelVwWindowKeepsItsWidthAndTakesItsEventsAndHistory)
{
    addVw(kVw, 4);
    record(kVw).intNChannel = 4;
    QList<qint16> listed;
    // Stands in for the main window: it clears the list, adds one row and notes the id, so the
    // number of notes is the number of fills.
    ampwindows::host().setEvents = [&listed](const Amplifiers &r, QWidget *window) {
        if (AmpInterf *a = ampwindows::ampInterf(window)) {
            a->AmpInterf_ClearList();
            a->AmpInterf_addEvent(QStringLiteral("events of %1").arg(r.intIdDevice), QString(), 1);
            listed.append(r.intIdDevice);
        }
    };
    frmAmplifier *w = openWindow<frmAmplifier>(kVw);
    ASSERT_TRUE(w);
    EXPECT_GT(w->width(), twips::toPixelsX(frmAmplifier::TwoChannelWidth));
    EXPECT_EQ(listed, QList<qint16>{kVw}) << "filled once, when it opened";
    QTreeWidget *list = w->Amplifiermonitor1->historyPage()->list();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0),
              platform::captionInLocaleDigits(QStringLiteral("events of %1").arg(kVw)));

    // A temperature sample reaches the history.
    Amplifiers r;
    control->ReadStatus(kVw, r);
    // Builds a history with one sample: slot 1 holds 44 degrees at tick 5000, equal to the first
    // tick, and intPuntTempIn points one past it.
    r.lngFirstTempTick = 5000;
    r.lngArrTempTick[1] = 5000;
    r.btArrTemp12[1] = 44;
    r.intPuntTempIn = 2;
    emit control->NewEvent(kVw, r);
    emit control->TemperaturesChanged(kVw, r);
    EXPECT_EQ(listed.size(), 1) << "new events reach the window through the main window only";
    const TemperatureHistory &history = w->Amplifiermonitor1->historyPage()->history();
    EXPECT_EQ(history.firstTick(), 5000);
    EXPECT_TRUE(history.temp12().contains(44));
    testenv::saveScreenshot(w, QStringLiteral("frmAmplifier-4ch"));
}

TEST_F(AmpWindows, ASoloShowsEveryWindowTheNetworkControlsNewState)
{
    addVw();
    frmAmp_R *r = openWindow<frmAmp_R>(kId);
    frmAmplifier *v = openWindow<frmAmplifier>(kVw);
    ASSERT_TRUE(r && v);
    // The solo is given in one window but goes through the network control, which mutes the other
    // amplifier; its window has to show that without waiting for a poll.
    emit r->Amplifiermonitor1->Solo(kId, true);
    EXPECT_EQ(control->ActiveSolo(), kId);
    EXPECT_TRUE(v->AmpInterf_Mute(0));
    EXPECT_TRUE(v->AmpInterf_Mute(1));
    EXPECT_FALSE(r->AmpInterf_Mute(0));
}

TEST_F(AmpWindows, LevelRepliesBlankOnlyTheProtectedOutput)
{
    frmAmp_R *w = openWindow<frmAmp_R>(kId);
    ASSERT_TRUE(w);
    w->AmpInterf_PowerOn(true);
    w->AmpInterf_Protection(1, true);
    // The first list is for the inputs, the second for the outputs. Output 0 shows 15 - 4 = 11;
    // output 1 would show 12 but is blanked by its protection.
    ampwindows::PushLevels(kId, {20, 21, 0, 0, 0, 0}, {15, 16, 0, 0, 0, 0});
    // The R meter starts 4 steps below the level.
    EXPECT_EQ(w->AmpInterf_LevmonGroup2(0), 11);
    EXPECT_EQ(w->AmpInterf_LevmonGroup2(1), 0);
    w->AmpInterf_PowerOn(false);
    // The same levels are pushed again with the power shown off; the meter must end at 0 instead
    // of being lifted to 11 again.
    ampwindows::PushLevels(kId, {20, 21, 0, 0, 0, 0}, {15, 16, 0, 0, 0, 0});
    clock->advance(5000); // the meters fall back after their hold time
    EXPECT_EQ(w->AmpInterf_LevmonGroup2(0), 0);
}

TEST_F(AmpWindows, TheFullPushOfADisconnectedAmplifierKeepsItsSettings)
{
    GroupAdministrator group;
    group.setOnLine(true);
    ampwindows::host().group = &group;
    frmAmp_R *w = openWindow<frmAmp_R>(kId);
    ASSERT_TRUE(w);
    AmpInterf *a = w;
    // These four values are given a visible state first, so that the push can be seen to reset
    // them.
    a->AmpInterf_PowerOn(true);
    a->AmpInterf_Protection(0, true);
    a->AmpInterf_Signal(1, true);
    a->AmpInterf_Zout(0, 8);
    Amplifiers r;
    control->ReadStatus(kId, r);
    r.intConnected = 0;
    // The record claims to be on although it is not connected; the missing connection must win for
    // the power, while gain and gate are settings and are taken from the record as they stand.
    r.blnOn = true;
    r.intInputGain[0] = 3;
    r.blnGate[1] = true;
    record(kId).intConnected = 0; // the network control no longer counts it connected
    ampwindows::SetAmpInterface(r, a, false);
    EXPECT_FALSE(a->AmpInterf_PowerOn());
    EXPECT_FALSE(a->AmpInterf_Protection(0));
    EXPECT_FALSE(a->AmpInterf_Signal(1));
    EXPECT_EQ(a->AmpInterf_Zout(0), 0);
    EXPECT_EQ(a->AmpInterf_InputGain(0), 3);
    EXPECT_TRUE(a->AmpInterf_Gate(1));
}

TEST_F(AmpWindows, TheFullPushSetsVolumesAndMutesOfFourChannels)
{
    addVw(kVw, 4);
    frmAmplifier *w = openWindow<frmAmplifier>(kVw);
    ASSERT_TRUE(w);
    control->setOnLine(false);
    Amplifiers r;
    control->ReadStatus(kVw, r);
    r.intV0 = 10;
    r.intV3 = 12;
    // Channel 3 already shows the value the push brings, channel 0 does not; both must end at the
    // record's value.
    w->AmpInterf_Volume(3, 12);
    ampwindows::SetAmpInterface(r, w, false);
    EXPECT_EQ(w->AmpInterf_Volume(0), 10);
    EXPECT_EQ(w->AmpInterf_Volume(3), 12);
    r.blnMute2 = true;
    ampwindows::SetAmpInterface(r, w, true);
    EXPECT_FALSE(w->AmpInterf_Mute(2)) << "a read-only push leaves volumes and mutes";
    // Record and window are the same as in the call before, so the mute appears only because the
    // read-only argument is now false.
    ampwindows::SetAmpInterface(r, w, false);
    EXPECT_TRUE(w->AmpInterf_Mute(2));
}

TEST(AmplifierWindowCaption, NamesTheIdAndAPlaceholderBelowOneGetsAQuestionMark)
{
    // The limit lies between 0 and 1: a negative placeholder and 0 both get the question mark, and
    // 1 is the first id printed.
    const struct
    {
        qint16 id;
        const char *caption;
    } cases[] = {
        {-105, "Left - R2 - ID ?"},
        {0, "Left - R2 - ID ?"},
        {1, "Left - R2 - ID 1"},
        {5, "Left - R2 - ID 5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ampwindows::AmplifierWindowCaption(QStringLiteral("Left"), QStringLiteral("R2"), c.id),
                  QLatin1String(c.caption))
            << c.id;
}

} // namespace
