// What reaches an open amplifier window from the network control's events,
// through the main window's handlers: every report once, volumes and mutes
// only where the window shows something else and never for a read-only
// report; lock levels and DSP settings once; the hooks the windows call back
// through; and the plant information dialog of a new system.
#include "PlantFixture.h"

#include "amp/AmpHost.h"
#include "amp/AmpWindows.h"
#include "app/Globals.h"
#include "Screenshot.h"
#include "tavo/TavoCommon.h"
#include "tavo/frmAmpTAVO.h"
#include "amp/frmAmp_R.h"
#include "plant/frmPlantInfo.h"

#include <DSPConfig.h>
#include <FrontPanel.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <vector>

namespace {

// An R window that counts what the main window writes into it.
class CountingRWindow : public frmAmp_R
{
public:
    // The id decides which reports reach the window: in the first test a report for device 1 is
    // written into w(1) and leaves other(2) untouched.
    explicit CountingRWindow(qint16 id) { AmpInterf_IdDevice(id); }

    // Like the overrides below, it notes the call and then passes it to frmAmp_R, so the window
    // keeps behaving as the real one while it counts.
    void AmpInterf_SetNickVisible(bool v) override
    {
        ++reports; // written once by every full push
        frmAmp_R::AmpInterf_SetNickVisible(v);
    }
    // Keeps the channel, not the value, and counts it from 0: a write to channel 2 is logged as 1.
    // The value itself is read back through the getter that the using line below keeps visible.
    void AmpInterf_Volume(qint16 ch, qint16 v) override
    {
        volumeWrites.append(ch);
        frmAmp_R::AmpInterf_Volume(ch, v);
    }
    using frmAmp_R::AmpInterf_Volume;
    void AmpInterf_Mute(qint16 ch, bool v) override
    {
        muteWrites.append(ch);
        frmAmp_R::AmpInterf_Mute(ch, v);
    }
    using frmAmp_R::AmpInterf_Mute;
    void AmpInterf_SetAmpLockLevel(qint16 level) override
    {
        lockLevels.append(level);
        frmAmp_R::AmpInterf_SetAmpLockLevel(level);
    }
    void AmpInterf_SetDspSettings(std::shared_ptr<DSPConfig> &config) override
    {
        ++dspSettings;
        frmAmp_R::AmpInterf_SetDspSettings(config);
    }
    // Only the name is kept; date and type go to the window unrecorded.
    void AmpInterf_addEvent(const QString &name, const QString &date, qint32 type) override
    {
        events.append(name);
        frmAmp_R::AmpInterf_addEvent(name, date, type);
    }
    // Empties the copy together with the window's list, so events holds what was added since the
    // last clear and not a total over several rebuilds.
    void AmpInterf_ClearList() override
    {
        events.clear();
        frmAmp_R::AmpInterf_ClearList();
    }

    // Starts a new count between steps. The events list stays as it is, because it follows the
    // window's own list, which this does not clear.
    void forget()
    {
        reports = 0;
        dspSettings = 0;
        volumeWrites.clear();
        muteWrites.clear();
        lockLevels.clear();
    }

    int reports = 0;
    int dspSettings = 0;
    QList<qint16> volumeWrites;
    QList<qint16> muteWrites;
    QList<qint16> lockLevels;
    QStringList events;
};

// A TAVO window that counts its meters and limiter lights.
class CountingTavoWindow : public frmAmpTAVO
{
public:
    // Id and channel are set here because the reports are matched on both: with channel 1, a
    // limiter report for channel 2 of the same amplifier must not arrive.
    CountingTavoWindow(QWidget *owner, qint16 id) : frmAmpTAVO(owner)
    {
        setAmplifierId(id);
        setChannel(1);
    }
    // The index is not recorded, so the expected list also depends on the outputs being written in
    // ascending order.
    void AmpInterf_LevmonGroup2(qint16 index, qint16 value) override
    {
        outputs.append(value);
        frmAmpTAVO::AmpInterf_LevmonGroup2(index, value);
    }
    // The order of the parameters is the order of each recorded list: clip, power, clamp, current,
    // thermal, excursion. It differs from the order in which the control's event carries them.
    void AmpInterf_SetLimiterState(qint16 clip, qint16 power, qint16 clamp, qint16 current, qint16 thermal,
                                   qint16 excursion) override
    {
        limiterStates.append(QList<qint16>{clip, power, clamp, current, thermal, excursion});
        frmAmpTAVO::AmpInterf_SetLimiterState(clip, power, clamp, current, thermal, excursion);
    }

    QList<qint16> outputs;
    QList<QList<qint16>> limiterStates;
};

class WindowPushTest : public PlantTest
{
protected:
    // A reference to the control's own record: what a test writes here is what copy() hands out
    // afterwards.
    Amplifiers &record(qint16 id) { return ocxTeranoxProbe(*control).record(id); }
    // The status as the control gives it to a reader, used as the argument of the events the tests
    // emit by hand.
    Amplifiers copy(qint16 id)
    {
        Amplifiers r;
        control->ReadStatus(id, r);
        return r;
    }
};

TEST_F(WindowPushTest, AReportReachesTheOpenWindowOnceAndAReadOnlyReportKeepsItsLevels)
{
    CountingRWindow w(1);
    CountingRWindow other(2);
    record(1).intConnected = 3;
    // Fields count from 0 while Volume() and Mute() count from 1: intV1 is what Volume(2) returns,
    // and the window shows it at index 1. Hence the 12 expected for channel 2 below.
    record(1).intV1 = 12;
    record(1).blnMute1 = true;
    struct Case
    {
        const char *what;
        bool readOnly;
        bool windowDiffers; // the window shows another volume and mute on channel 2
        // Window channels expected to be written, the same list for volumes and for mutes.
        std::vector<qint16> writes;
        qint16 shownAfter;
    };
    const Case cases[] = {
        {"a different volume and mute are written", false, true, {1}, 12},
        {"what the window already shows is not written again", false, false, {}, 12},
        {"a read-only report keeps the window's volume and mute", true, true, {}, 20},
    };
    for (const Case &c : cases) {
        // Brings both channels level with the record first, so a difference left by the previous
        // case cannot cause a write in this one. The qualified calls go straight to the base
        // class, past the counting overrides.
        for (qint16 ch = 0; ch <= 1; ++ch) {
            w.frmAmp_R::AmpInterf_Volume(ch, record(1).Volume(ch + 1));
            w.frmAmp_R::AmpInterf_Mute(ch, record(1).Mute(ch + 1));
        }
        // Channel 2 now shows 20 and unmuted against the record's 12 and muted. Channel 1 still
        // agrees, so a correct push writes index 1 alone.
        if (c.windowDiffers) {
            w.frmAmp_R::AmpInterf_Volume(1, 20);
            w.frmAmp_R::AmpInterf_Mute(1, false);
        }
        w.forget();
        other.forget();
        if (c.readOnly)
            emit control->ReadOnlyStatusChanged(1, copy(1));
        else
            emit control->StatusChanged(1, copy(1));
        EXPECT_EQ(w.reports, 1) << c.what << ": one push per report";
        // Compared as vectors: Qt 6.4's QList<short> == hands memcmp a null
        // pointer when both lists are empty.
        EXPECT_EQ(std::vector<qint16>(w.volumeWrites.begin(), w.volumeWrites.end()), c.writes) << c.what;
        EXPECT_EQ(std::vector<qint16>(w.muteWrites.begin(), w.muteWrites.end()), c.writes) << c.what;
        EXPECT_EQ(w.AmpInterf_Volume(1), c.shownAfter) << c.what;
        // The mute goes with the volume: 12 came with muted from the record, 20 with unmuted from
        // the window's own setting, so one expected number covers both.
        EXPECT_EQ(w.AmpInterf_Mute(1), c.shownAfter == 12) << c.what;
        EXPECT_EQ(other.reports, 0) << "another amplifier's window is left alone";
    }

    // Off line the windows are not written at all.
    control->setOnLine(false);
    // Drops the 1 counted in the last case; otherwise the zero below could not show that nothing
    // was written.
    w.forget();
    emit control->StatusChanged(1, copy(1));
    EXPECT_EQ(w.reports, 0);
}

TEST_F(WindowPushTest, LockLevelDspSettingsAndEventsReachTheWindowOnce)
{
    CountingRWindow w(1);
    // Accepted by the amplifier: the window shows it at once, once.
    main->ChangeLockLevel(1, 5, QStringLiteral("123456"));
    // No clock step lies between request and check, so the amplifier's answer must have been
    // handled by the time ChangeLockLevel returns.
    EXPECT_EQ(w.lockLevels, QList<qint16>{5});
    // The emulated amplifier now refuses the request. The answer byte is put back to 6 before the
    // next step.
    amps[1]->setAckByte(21);
    main->ChangeLockLevel(1, 2, QStringLiteral("654321"));
    EXPECT_EQ(w.lockLevels, QList<qint16>{5}) << "a refused level changes nothing";
    amps[1]->setAckByte(6);
    // A level reported by the control without a request from here takes the other road into the
    // window and is appended: 5, then 7.
    emit control->AmpLockLevelArrival(1, 7);
    EXPECT_EQ(w.lockLevels, (QList<qint16>{5, 7}));

    emit control->DspStatusChanged(1, copy(1));
    EXPECT_EQ(w.dspSettings, 1);

    // The event list is rebuilt once, and the log written first.
    Amplifiers r = copy(1);
    // The event is added to the copy alone, so the window can only have it from the report passed
    // with NewEvent.
    r.arrEvents.append(typeEvent{ChannelConst::C_CH1, EventConst::C_MAINS_LOST, QDateTime::currentDateTime()});
    emit control->NewEvent(1, r);
    EXPECT_EQ(w.events, QStringList{QStringLiteral("Mains lost")});
}

TEST_F(WindowPushTest, TheTavoWindowGetsItsMetersAndLimiterStatesOnce)
{
    addAmplifier(7, QStringLiteral("Sub"), true, ampsim::Family::TAVO, Real_Device_Model::REAL_MODEL_TAVO);
    settle();
    const QPointer<CountingTavoWindow> w = new CountingTavoWindow(main, 7);
    // After the id come twelve values; the first six, 1 to 6, do not pass through the counted
    // override, and the last six, 10 to 15, are the outputs.
    emit control->LevmonArrival(7, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15);
    EXPECT_EQ(w->outputs, (QList<qint16>{10, 11, 12, 13, 14, 15})) << "six outputs, once";

    // Limiter lights in the window's order; only the window of channel 1 exists.
    emit control->TAVOGainReductionArrival(7, 1, 1, 2, 3, 4, 5, 6, 7, 8);
    emit control->TAVOGainReductionArrival(7, 2, 9, 9, 9, 9, 9, 9, 9, 9);
    emit control->TAVOGainReductionArrival(0, 1, 9, 9, 9, 9, 9, 9, 9, 9);
    // Of the values 1 to 8, clip takes the fourth, power the second, clamp the third and current
    // the first; thermal and excursion take 5 and 6, while 7 and 8 are not passed on in this call.
    // One entry also shows that the reports for channel 2 and device 0 were kept out.
    EXPECT_EQ(w->limiterStates, (QList<QList<qint16>>{{4, 2, 3, 1, 5, 6}}));
    EXPECT_TRUE(controlLog().contains(QStringLiteral("Event TAVOGainReductionArrival dropped: device id 0")));

    // Selected by the operator, the amplifier opens the program's own TAVO window.
    w->close();
    // The closed window has to be gone before the selection, so that the one found for id 7 is
    // newly opened and not the counting one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    emit GroupAdministrator1()->AmpSelected(7);
    const QList<QPointer<QWidget>> open = ampwindows::AmpWindowsOf(7);
    ASSERT_EQ(open.size(), 1);
    EXPECT_NE(qobject_cast<frmAmpTAVO *>(open.first().data()), nullptr);
    EXPECT_TRUE(open.first()->isVisible());
    EXPECT_EQ(open.first()->windowTitle(),
              QStringLiteral("Sub - ") + record(7).deviceModel->Description() + QStringLiteral(" - ID 7"));
    testenv::saveScreenshot(open.first(), QStringLiteral("frmGroup-selected-TAVO-window"));
}

// The whole road: the poll reads the amplifier, the reply's report reaches
// the window the operator opened.
TEST_F(WindowPushTest, TheAmplifiersReportReachesItsOpenWindow)
{
    emit GroupAdministrator1()->AmpSelected(1);
    const QList<QPointer<QWidget>> open = ampwindows::AmpWindowsOf(1);
    ASSERT_EQ(open.size(), 1);
    const QPointer<QWidget> window = open.first();
    ASSERT_NE(ampwindows::ampInterf(window), nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("frmAmp_R"));
    for (ampsim::Amplifier *a : amps) {
        a->live().enabled = true;
        a->live().prefix = "R0";
    }
    // Has to fit the DSP model the fixture configured for amplifier 1, since a mismatch closes the
    // window, as the end of this test shows.
    amps[1]->state().hasDsp = true;
    // Only index 0 is set, so the two checks on the window also catch a report that lands on the
    // wrong channel.
    amps[1]->live().protection[0] = true;
    // The fixture stopped the polling; without this no request goes out and the record stays as it
    // was. The loop then gives it 40 steps of 100 ms, 4 seconds on the fake clock.
    control->RestartTimer();
    for (int i = 0; i < 40; ++i)
        clock.advance(100);
    control->StopTimer();
    ASSERT_TRUE(window) << "the model it reports is the one configured: the window stays";
    AmpInterf *w = ampwindows::ampInterf(window);
    EXPECT_TRUE(record(1).blnProtection0) << "the amplifier's report was read";
    EXPECT_TRUE(w->AmpInterf_Protection(0));
    EXPECT_FALSE(w->AmpInterf_Protection(1));
    testenv::saveScreenshot(window, QStringLiteral("frmGroup-pushed-R-window"));

    // Selecting it again brings the same window forward; a model mismatch closes it.
    emit GroupAdministrator1()->AmpSelected(1);
    EXPECT_EQ(ampwindows::AmpWindowsOf(1), QList<QPointer<QWidget>>{window});
    emit control->MismatchFound(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Either outcome counts as closed: the pointer has become null because the window was deleted,
    // or the window still exists but is hidden.
    EXPECT_TRUE(!window || !window->isVisible());
    EXPECT_TRUE(ampwindows::AmpWindowsOf(1).isEmpty());
}

TEST_F(WindowPushTest, TheWindowsHooksLeadBackToTheMainWindow)
{
    const ampwindows::Host &amp = ampwindows::host();
    const tavoeditors::Host &tavo = tavoeditors::host();
    // Each hook is turned into a bool, false when nothing was assigned, so a missing one is
    // reported by name.
    const std::pair<const char *, bool> filled[] = {
        {"amp createTavoWindow", bool(amp.createTavoWindow)},
        {"amp updateTavoWindow", bool(amp.updateTavoWindow)},
        {"amp setEvents", bool(amp.setEvents)},
        {"amp changeLockLevel", bool(amp.changeLockLevel)},
        {"tavo debugEnabled", bool(tavo.debugEnabled)},
        {"tavo loadPreset", bool(tavo.loadPreset)},
        {"tavo savePreset", bool(tavo.savePreset)},
        {"tavo safeMode", bool(tavo.safeMode)},
    };
    for (const auto &[name, set] : filled)
        EXPECT_TRUE(set) << name;

    // Both values are tried, so a hook with a fixed answer, or one that read the flag only once,
    // would fail.
    Monitoring.DebugEnabled = true;
    EXPECT_TRUE(tavoeditors::debugEnabled());
    Monitoring.DebugEnabled = false;
    EXPECT_FALSE(tavoeditors::debugEnabled());

    // A TAVO editor's safe-mode request is the main window's.
    addAmplifier(7, QStringLiteral("Sub"), true, ampsim::Family::TAVO, Real_Device_Model::REAL_MODEL_TAVO);
    settle();
    EXPECT_TRUE(tavoeditors::requestSafeMode(7, 1, true));
    EXPECT_TRUE(record(7).objTAVOConfig->Item(1)->SafeMode());

    // The R window's lock request is the main window's too.
    ampwindows::ChangeLockLevel(1, 6, QStringLiteral("123456"));
    // Read from the emulated amplifier itself, which shows that the request went through the main
    // window and over the line.
    EXPECT_EQ(amps[1]->front().lockLevel(), 6);
}

TEST_F(WindowPushTest, ANewSystemAsksForThePlantInformation)
{
    struct Case
    {
        const char *what;
        QString typed;
        bool ok;
        QString rootName;
    };
    const Case cases[] = {
        {"confirmed", QStringLiteral("Arena"), true, QStringLiteral("Arena")},
        {"cancelled", QStringLiteral("Hall"), false, QString()},
    };
    // The runner is shared by all main windows, so it is kept and put back after the loop. The
    // replacement refers to locals of the loop, which no longer exist once it ends.
    const auto before = frmGroup::modalRunner();
    for (const Case &c : cases) {
        QStringList shown;
        frmGroup::modalRunner() = [&](QDialog *d) {
            shown.append(d->objectName());
            auto *info = qobject_cast<frmPlantInfo *>(d);
            ASSERT_NE(info, nullptr);
            // The name is typed in both cases, so the cancelled one shows that "Hall" is discarded
            // and not merely never entered.
            info->txtPlantName->setText(c.typed);
            if (c.ok)
                info->cmdOk->click();
            else
                info->cmdCancel->click();
        };
        main->SetAsSaved();
        if (!main->IsSystemEmpty())
            ui.answer(platform::MsgResult::Yes); // close the system
        // Read anew in each round: in the cancelled case it is "Arena" from the round before, and
        // that name has to survive.
        const QString rootBefore = GroupAdministrator1()->GetPlantInformations().strPlantName;
        main->mnuNewGroup_Click();
        EXPECT_EQ(shown, QStringList{QStringLiteral("frmPlantInfo")}) << c.what;
        EXPECT_TRUE(main->IsSystemEmpty()) << c.what;
        EXPECT_EQ(GroupAdministrator1()->GetPlantInformations().strPlantName, c.ok ? c.rootName : rootBefore)
            << c.what;
        if (c.ok) {
            EXPECT_TRUE(main->windowTitle().endsWith(QStringLiteral(" - Arena*"))) << main->windowTitle().toStdString();
        }
        QWidget *left = nullptr;
        EXPECT_FALSE(IsFormLoaded(QStringLiteral("frmPlantInfo"), left)) << c.what << ": nothing left open";
        ui.clear();
    }
    frmGroup::modalRunner() = before;

    // With nobody to answer, the dialog takes Cancel and nothing waits.
    main->SetAsSaved();
    // Runs with the original runner back in place, so this call goes the way it does when no test
    // steps in.
    main->mnuNewGroup_Click();
    EXPECT_TRUE(main->IsSystemEmpty());
}

} // namespace
