// The TAVO amplifier window against the emulated TAVO amplifier: the delay
// and gain entries (worked values, the snap to samples, the arrow steps), the
// readings the main window pushes in, the mode change refused by the safe-mode
// request, and the protected editors behind their access codes.
#include "TavoWindowFixture.h"

#include "controls/ctlHoldValue.h"
#include "controls/ctlStatusButton.h"
#include "tavo/frmAdvancedTavoParameters.h"
#include "tavo/frmTavoPassword.h"

#include "amp/AmpInterf.h"

#include "LocaleNumber.h"
#include "ProgramLocale.h"

#include <PicToggle.h>
#include <vexalevmon.h>

#include <QLabel>

using namespace tavotest;

namespace {

// Every test starts with an open, already filled window on amplifier kId. Calls through AmpInterf
// number the window's channel 0, while the control's events and the advanced editor call the same
// channel 1.
class TavoAmpWindowTest : public TavoWindowTest
{
protected:
    // The base set-up must run first: it fills the host and stores the loudspeaker model that
    // open() then reads into the boxes. The assertion stops a test before it uses a null window.
    void SetUp() override
    {
        TavoWindowTest::SetUp();
        w = open();
        ASSERT_TRUE(w);
    }
    QString label(const char *name) const { return child<QLabel>(w, name)->text(); }
    qint16 segments(const char *meter) const { return child<vexalevmon>(w, meter)->Tensione(); }
    float reading(const char *readout) const { return child<ctlHoldValue>(w, readout)->Value(); }
    bool lit(const char *lamp) const { return child<PicToggle>(w, lamp)->Value(); }

    // A QPointer turns null when Qt destroys the window, so closing and reopening inside a test
    // leaves no dangling pointer.
    QPointer<frmAmpTAVO> w;
};

} // namespace

TEST_F(TavoAmpWindowTest, DelayEntriesClampSnapToSamplesAndSendAfterTheSafeModeRequest)
{
    struct Case
    {
        const char *box;
        QString typed;
        const char *us, *mm, *inch;
        qint32 stored;
    };
    // Both 10,5 and 10.5 must give 10. Were the separator dropped, 105 would round to 10 steps and
    // show 104. The inch case rounds too: 13.4 inch is 340.36 mm or about 1001 us, which lands on
    // 96 steps, exactly 1000 us.
    const QList<Case> cases = {
        {"txtDspCh1Delaymsec", QStringLiteral("1500000"), "1300000", "442000", "17401.6", 1300000},
        {"txtDspCh1Delaymsec", QStringLiteral("100"), "104", "35", "1.4", 104},
        {"txtDspCh1Delaymsec", QStringLiteral("10,5"), "10", "3", "0.1", 10},
        {"txtDspCh1Delaymsec", QStringLiteral("10.5"), "10", "3", "0.1", 10},
        {"txtDspCh1Delaymm", QStringLiteral("340"), "1000", "340", "13.4", 1000},
        {"txtDspCh1DelayInch", QStringLiteral("13.4"), "1000", "340", "13.4", 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Starts the list of sent addresses afresh, so the checks below see this entry alone.
        settle();
        enter(w, c.box, c.typed);
        EXPECT_EQ(text(w, "txtDspCh1Delaymsec"), QString::fromLatin1(c.us));
        EXPECT_EQ(text(w, "txtDspCh1Delaymm"), QString::fromLatin1(c.mm));
        EXPECT_EQ(text(w, "txtDspCh1DelayInch"), QString::fromLatin1(c.inch));
        const QList<QByteArray> sets = addresses();
        // The safe-mode request has to go out before the delay. Only the first and last addresses
        // are fixed; others may come between. The second 10 us case expects the same traffic
        // although the stored delay does not change.
        ASSERT_GE(sets.size(), 2);
        EXPECT_TRUE(sets[0].startsWith("87")) << "safe mode first";
        EXPECT_TRUE(sets.last().startsWith("81"));
        EXPECT_EQ(stored().Delay(), c.stored);
    }
    // Letters never reach the box; a text that is no number sends nothing.
    type(w, "txtDspCh1Delaymsec", QStringLiteral("12ab"));
    EXPECT_EQ(text(w, "txtDspCh1Delaymsec"), QStringLiteral("12"));
    // setText does not pass through key events, so it can place a text that the key filter might
    // stop. Enter must then send nothing at all, not even the safe-mode request.
    child<QLineEdit>(w, "txtDspCh1Delaymsec")->setText(QStringLiteral("--"));
    settle();
    QTest::keyClick(child<QLineEdit>(w, "txtDspCh1Delaymsec"), Qt::Key_Return);
    EXPECT_TRUE(addresses().isEmpty());
}

// One arrow press adds or takes 125 us, which is exactly 12 steps of 1/96000 s, so rounding leaves
// it alone. At 340 m/s that is 42.5 mm, shown as 42, and 1.67 inch, shown as 1.7.
TEST_F(TavoAmpWindowTest, ArrowKeysStepTheDelayBy125AndTheControlPutsANegativeDelayBackToZero)
{
    enter(w, "txtDspCh1Delaymsec", QStringLiteral("0"));
    settle();
    QTest::keyClick(child<QLineEdit>(w, "txtDspCh1Delaymsec"), Qt::Key_Up);
    EXPECT_EQ(text(w, "txtDspCh1Delaymsec"), QStringLiteral("125"));
    EXPECT_EQ(text(w, "txtDspCh1Delaymm"), QStringLiteral("42"));
    EXPECT_EQ(text(w, "txtDspCh1DelayInch"), QStringLiteral("1.7"));
    EXPECT_EQ(stored().Delay(), 125);
    EXPECT_TRUE(child<QLineEdit>(w, "txtDspCh1Delaymsec")->isEnabled());

    enter(w, "txtDspCh1Delaymsec", QStringLiteral("0"));
    QTest::keyClick(child<QLineEdit>(w, "txtDspCh1Delaymsec"), Qt::Key_Down);
    // The step down from 0 asks for a negative delay. The box is compared only after this call,
    // once the control's status event has refilled it.
    settle();
    EXPECT_EQ(stored().Delay(), 0);
    EXPECT_EQ(text(w, "txtDspCh1Delaymsec"), QStringLiteral("0")) << "refilled from the control's TAVOStatusChanged";
}

// The internal gain is held to -40..20, and the label shows internal plus external: 25 becomes 20,
// and 20 - 11 gives 9.0. Typing an internal gain must leave the external one at -11.
TEST_F(TavoAmpWindowTest, InternalGainIsClampedSentAndAddedToTheExternalGain)
{
    w->AmpInterf_ExtGain(-11);
    enter(w, "txtIntGain", QStringLiteral("25"));
    EXPECT_EQ(text(w, "txtIntGain"), QStringLiteral("20"));
    EXPECT_EQ(stored().IntGain(), 20);
    EXPECT_EQ(label("lblDspGainCh1"), QStringLiteral("9.0"));
    enter(w, "txtIntGain", QStringLiteral("-50"));
    EXPECT_EQ(text(w, "txtIntGain"), QStringLiteral("-40"));
    EXPECT_EQ(stored().IntGain(), -40);
    EXPECT_FLOAT_EQ(w->AmpInterf_ExtGain(), -11);
}

// The window rewrites a typed delay or gain in the locale's form and sends
// what it then reads back from the box: that must be what was typed.
TEST_F(TavoAmpWindowTest, TypedDelayAndGainReachTheAmplifierInEveryLocale)
{
    for (const char *lang : testenv::numberLocales()) {
        SCOPED_TRACE(lang);
        testenv::ProgramLocale locale(lang);
        settle();
        enter(w, "txtIntGain", QStringLiteral("-6"));
        EXPECT_EQ(text(w, "txtIntGain"), platform::localeNumber(-6));
        EXPECT_EQ(stored().IntGain(), -6);
        enter(w, "txtDspCh1Delaymsec", QStringLiteral("500"));
        EXPECT_EQ(text(w, "txtDspCh1Delaymsec"), platform::localeNumber(500));
        EXPECT_EQ(text(w, "txtDspCh1Delaymm"), platform::localeNumber(170));
        EXPECT_EQ(stored().Delay(), 500);
        // Typed with a point in every locale, yet shown in the locale's own form. Reading that
        // form back wrongly would store something other than 1000.
        enter(w, "txtDspCh1DelayInch", QStringLiteral("13.4"));
        EXPECT_EQ(text(w, "txtDspCh1DelayInch"), platform::localeNumber(13.4));
        EXPECT_EQ(stored().Delay(), 1000);
        // Moves the gain away from -6. Otherwise the next locale would find -6 already stored and
        // pass even if its entry never arrived.
        enter(w, "txtIntGain", QStringLiteral("0"));
    }
}

// Raw levels are scaled for the readouts: power is halved (9999 reads 4999.5) and input voltage is
// divided by 1000 (5000 reads 5). The meters are checked separately, in lit segments.
TEST_F(TavoAmpWindowTest, LevelsTemperatureAndLimiterStateFillMetersReadoutsAndLights)
{
    w->AmpInterf_LevmonGroup2(1, 9999);
    EXPECT_EQ(segments("vmrPower"), 20);
    EXPECT_FLOAT_EQ(reading("lblPower"), 4999.5f);
    w->AmpInterf_LevmonGroup1(1, 250);
    EXPECT_EQ(segments("vmrPressure"), 20);
    EXPECT_FLOAT_EQ(reading("lblPressure"), 250);
    w->AmpInterf_LevmonGroup1(0, 5000);
    EXPECT_EQ(segments("vmrIV"), 10);
    EXPECT_FLOAT_EQ(reading("lblInputV"), 5);
    w->AmpInterf_LevmonGroup2(4, 25000);
    EXPECT_EQ(segments("vmrRms"), 10);
    w->AmpInterf_LevmonGroup1(3, 9000); // no meter: nothing changes
    w->AmpInterf_LevmonGroup2(5, 9000);
    // Channel 1 is not the one this window shows, so its temperature must leave the meter at 0.
    // The same value on channel 0 lights 15 segments.
    w->AmpInterf_ChannelTemp(1, 60);
    EXPECT_EQ(segments("vmTemperature"), 0);
    w->AmpInterf_ChannelTemp(0, 60);
    EXPECT_EQ(segments("vmTemperature"), 15);
    EXPECT_FLOAT_EQ(reading("lblTemp"), 60);

    w->AmpInterf_SetLimiterState(0, 0, 0, 0, 0, 35);
    EXPECT_TRUE(lit("ledExcusion"));
    EXPECT_TRUE(lit("ledLimit"));
    EXPECT_EQ(label("lblLimExcursionGR"), QStringLiteral("Limit")) << "numbers only with DebugEnabled";
    // The host's debugEnabled reads this field at each call, so the open window picks up the
    // change. The state is then sent again, and 35 shows as 3.5.
    debug = true;
    w->AmpInterf_SetLimiterState(0, 0, 0, 0, 0, 35);
    EXPECT_EQ(label("lblLimExcursionGR"), QStringLiteral("3.5"));
    // Each call replaces the whole limiter state: the excursion value is now 0, so ledLimit goes
    // dark. A temperature or current value alone does not light it, and a negative value such as
    // -1 still counts as active.
    w->AmpInterf_SetLimiterState(0, 0, 0, 0, 7, 0);
    EXPECT_TRUE(lit("ledTemp"));
    EXPECT_TRUE(lit("ledTempVmr"));
    EXPECT_FALSE(lit("ledLimit"));
    w->AmpInterf_SetLimiterState(0, 0, -1, 0, 0, 0);
    EXPECT_TRUE(lit("ledCurrent"));
    EXPECT_FALSE(lit("ledLimit"));

    w->AmpInterf_Mute(1, true);
    EXPECT_FALSE(child<ctlStatusButton>(w, "btMute")->Status());
    w->AmpInterf_Mute(0, true);
    EXPECT_TRUE(w->AmpInterf_Mute(0));
    testenv::saveScreenshot(w, QStringLiteral("frmAmpTAVO"));
}

// The record is edited directly, so it can hold a delay above the limit; the window shows 1300000
// for the stored 2000000. Filling radio buttons and boxes must not trigger the handlers that send,
// hence the final check that nothing went out.
TEST_F(TavoAmpWindowTest, UpdateTavoParamsFillsTheSettingsAndSendsNothing)
{
    TAVOChannelSetting &s = storedForEdit();
    s.setDelay(2000000);
    s.setPositivePolarity(false);
    s.setMode(1);
    s.setExtGain(-3);
    s.setIntGain(6);
    s.PressureMode()->PressureCtrl()->setBandwidth(300);
    settle();
    w->updateTAVOParams(stored());
    EXPECT_EQ(text(w, "txtDspCh1Delaymsec"), QStringLiteral("1300000"));
    EXPECT_TRUE(child<QRadioButton>(w, "optDspCh1Polarity", 1)->isChecked());
    // isHidden tests the widget's own flag, so the result does not depend on whether its parents
    // are visible.
    EXPECT_FALSE(child(w, "LineDspCh1Polarity", 1)->isHidden());
    EXPECT_TRUE(child(w, "LineDspCh1Polarity", 0)->isHidden());
    EXPECT_TRUE(child<QRadioButton>(w, "optMode", 1)->isChecked());
    EXPECT_FALSE(child(w, "picSpeakerModel")->isHidden());
    EXPECT_TRUE(child(w, "picPressureModel")->isHidden());
    EXPECT_EQ(label("lblDspGainCh1"), QStringLiteral("3.0"));
    EXPECT_EQ(label("lblRE"), QStringLiteral("0.50"));
    EXPECT_EQ(label("lblPCBandwidth"), QStringLiteral("300"));
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(TavoAmpWindowTest, ModeChangeRefusedPutsThePreviousModeBackAndSendsNothing)
{
    // Replaced after the window was opened: the window has to use the host's current function at
    // the click. Qt has already checked the clicked button by then, so a refusal must restore both
    // the button and the matching model picture.
    tavoeditors::host().safeMode = [](qint16, qint16, bool) { return false; };
    click(w, "optMode", 1);
    EXPECT_TRUE(child<QRadioButton>(w, "optMode", 0)->isChecked());
    EXPECT_FALSE(child<QRadioButton>(w, "optMode", 1)->isChecked());
    EXPECT_FALSE(child(w, "picPressureModel")->isHidden());
    EXPECT_TRUE(tavoSets().isEmpty());
    EXPECT_EQ(script->prompts(), QStringList{tavoeditors::SafeModeRefused});

    // The working request also updates the open windows once the control accepts, which is what
    // lights btSafe here.
    tavoeditors::host().safeMode = mainWindowSafeMode();
    click(w, "optMode", 1);
    EXPECT_EQ(stored().Mode(), 1);
    EXPECT_TRUE(child<ctlStatusButton>(w, "btSafe")->Status()) << "shown once the amplifier accepted";
}

TEST_F(TavoAmpWindowTest, SafeModeButtonChangesOnlyWhenTheAmplifierAnswers)
{
    auto *safe = child<ctlStatusButton>(w, "btSafe");
    // With the amplifier silent the control's setter fails, so the button must keep its old state
    // instead of showing what was asked for.
    amp->setFault(silence());
    emit safe->click();
    EXPECT_FALSE(safe->Status());
    amp->clearFault();
    settle();
    emit safe->click();
    EXPECT_TRUE(safe->Status());
    EXPECT_TRUE(stored().SafeMode());
    emit safe->click();
    EXPECT_FALSE(safe->Status());
}

TEST_F(TavoAmpWindowTest, ProtectedEditorsOpenOnlyBehindTheirExactCodes)
{
    QString typed;
    int asked = 0;
    // Stands in for running a dialog modally: it counts each one and types the current code into
    // password dialogs. It captures locals by reference; TearDown replaces it before closing the
    // windows.
    tavoeditors::modalRunner() = [&](QDialog *d) {
        ++asked;
        if (auto *p = qobject_cast<frmTavoPassword *>(d)) {
            enter(p, "txtPassword", typed);
        }
    };
    // This code opens the equalizer, so the advanced editor must reject it.
    typed = QStringLiteral("KOwre");
    click(w, "cmdAdvanced");
    EXPECT_FALSE(frmAdvancedTavoParameters::instance()->isVisible());
    EXPECT_EQ(script->prompts(), QStringList{QStringLiteral("Wrong password. Please retry")});

    typed = QStringLiteral("tembrak");
    click(w, "cmdAdvanced");
    frmAdvancedTavoParameters *adv = frmAdvancedTavoParameters::instance();
    ASSERT_TRUE(adv->isVisible());
    EXPECT_EQ(adv->AmplifierId(), kId);
    EXPECT_EQ(adv->Channel(), 1);
    EXPECT_EQ(text(adv, "txtEMBl"), QStringLiteral("11.4276"));

    // The equalizer asks for its own code every time.
    asked = 0;
    typed = QStringLiteral("tembrak");
    click(w, "imgDspCh1Eq1");
    typed = QStringLiteral("KOwre");
    click(w, "imgDspCh1Eq1");
    // Both clicks asked, although the advanced editor had already been unlocked. The two prompts
    // are one for each wrong code; right codes add none.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(script->prompts().size(), 2);
}

TEST_F(TavoAmpWindowTest, NonAdministratorsCannotReachTheModelEditors)
{
    // The window is reopened after the right is withdrawn, so the check covers the state it takes
    // on when opened. The equalizer stays enabled because its access code guards it.
    w->close();
    administrator = false;
    w = open();
    for (const char *name : {"cmdAdvanced", "btSafe", "imgPressureMode", "imgLoudSpeaker"})
        EXPECT_FALSE(child(w, name)->isEnabled()) << name;
    EXPECT_FALSE(child(w, "optMode", 0)->isEnabled());
    EXPECT_TRUE(child(w, "imgDspCh1Eq1")->isEnabled());
}

TEST_F(TavoAmpWindowTest, TheControlsLevelAndGainReductionEventsReachTheWindow)
{
    debug = true;
    // Reductions in limiter-code order: current limiter, power limiter, current
    // clamp, clip limiter, thermal limiter, excursion, two spares.
    emit control->TAVOGainReductionArrival(kId, 1, 11, 22, 33, 44, 55, 66, 77, 88);
    EXPECT_EQ(label("lblLimAvgCurrentGR"), QStringLiteral("11"));
    EXPECT_EQ(label("lblLimAvgPowerGR"), QStringLiteral("22"));
    EXPECT_EQ(label("lblLimPkCurrentGR"), QStringLiteral("33"));
    EXPECT_EQ(label("lblLimOutputGR"), QStringLiteral("44"));
    EXPECT_EQ(label("lblLimTempGR"), QStringLiteral("55"));
    EXPECT_EQ(label("lblLimExcursionGR"), QStringLiteral("6.6"));
    // Zeros would overwrite the labels if the window ignored the id.
    emit control->TAVOGainReductionArrival(kId + 1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(label("lblLimAvgCurrentGR"), QStringLiteral("11")) << "another amplifier's";

    // Six input levels, then six output levels, which the fixture passes on as two groups. Thus
    // 3000 reads 3, 2000 reads 1000, 200 reads 20 and 10000 reads 10. The entries of 9 are fillers
    // that no check looks at.
    emit control->LevmonArrival(kId, 3000, 50, 100, 9, 9, 9, 50, 2000, 500, 200, 10000, 9);
    EXPECT_FLOAT_EQ(reading("lblInputV"), 3);
    EXPECT_EQ(segments("vmrPressure"), 10);
    EXPECT_EQ(segments("vmrOutput"), 10);
    EXPECT_EQ(segments("vmrCurrent"), 10);
    EXPECT_FLOAT_EQ(reading("lblPower"), 1000);
    EXPECT_EQ(segments("vmrAvgPower"), 10);
    EXPECT_FLOAT_EQ(reading("lblExcursion"), 20);
    EXPECT_FLOAT_EQ(reading("lblRms"), 10);
}

TEST_F(TavoAmpWindowTest, TheWindowIsAnAmplifierWindow)
{
    // The interface is obtained from the window and used for the calls below, so they exercise
    // AmpInterf itself and not the window's own type.
    AmpInterf *i = ampwindows::ampInterf(w);
    ASSERT_NE(i, nullptr);
    EXPECT_TRUE(ampwindows::isAmpWindow(w));
    EXPECT_EQ(i->AmpInterf_IdDevice(), kId);
    i->AmpInterf_SafeMode(true);
    EXPECT_TRUE(i->AmpInterf_SafeMode());
    i->AmpInterf_Volume(0, 5); // a member the TAVO window does not keep: accepted, nothing happens
    EXPECT_EQ(i->AmpInterf_Volume(0), 0);
}
