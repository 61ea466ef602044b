/*
 * Drives an Amp_R control through its DSP pages with loaded configurations, typed text, keys and
 * clicks, then compares shown texts, fader positions and raised events. The fixture keeps one
 * control with the DSP enabled; its log collects events as text, and log.take() hands them over
 * and starts afresh, which is why many tests call it once just to drop the events of their set-up.
 * Message boxes are answered from a queue filled beforehand, and the fader's timer runs on a clock
 * the test moves. Tests about a closing window build a control of their own, since they delete it.
 */
#include "AmpRFixture.h"

#include <DSPConfig.h>
#include <LocaleNumber.h>
#include <ProgramLocale.h>
#include <HistoryPage.h>
#include <ModelType.h>
#include <PicToggle.h>
#include <Screenshot.h>
#include <TransPicBox.h>
#include <TypeText.h>
#include <VexaSlider.h>

#include <QFrame>
#include <QLocale>
#include <QPushButton>
#include <cmath>
#include <string_view>

using namespace amprtest;
using platform::MsgResult;

namespace {

class AmpRDsp : public AmpRTest
{
protected:
    AmpRDsp()
    {
        // The expected texts are written with a decimal point. The destructor sets the same locale
        // again, so that a test that switched to another one does not affect the next.
        QLocale::setDefault(QLocale(QLocale::English));
        control->setDspEnabled(true);
        showTab(Amp_R::TabDspCommon);
        // Enabling the DSP and opening the page may raise events; each test starts with an empty
        // log.
        log.take();
    }
    ~AmpRDsp() override { QLocale::setDefault(QLocale(QLocale::English)); }

    QLineEdit *box(const char *name) const { return find<QLineEdit>(name); }
    QString text(const char *name) const { return box(name)->text(); }
    std::shared_ptr<DSPConfig> config() const
    {
        auto dsp = std::make_shared<DSPConfig>();
        ModelType model;
        model.Initialize(Device_Model::MODEL_R4_Amplifier, 2, true);
        dsp->InitializeDspSettings(model);
        return dsp;
    }
};

TEST_F(AmpRDsp, CreationShowsTheGainsOfTheFirstPositions)
{
    // The channel faders run from -40 to 15 in steps of 0.1, so 0 dB is position 400. The common
    // fader starts at -20: position 140 is -20 + 14 = -6.
    EXPECT_EQ(find<VexaSlider>("sldDSPCh1Gain")->Value(), 400);
    EXPECT_EQ(find<VexaSlider>("sldDSPCh2Gain")->Valori(), 550);
    EXPECT_EQ(find<VexaSlider>("sldDspCommonGain")->Value(), 140);
    EXPECT_EQ(text("txtDspCh1Gain"), QStringLiteral("0"));
    EXPECT_EQ(text("txtDspCommonGain"), QStringLiteral("-6"));
    // The delay boxes stay empty until a configuration is loaded or a delay is set.
    EXPECT_EQ(text("txtDelayms"), QString());
    EXPECT_TRUE(find<QRadioButton>("optDspCommonTipoIn", 0)->isChecked());
    EXPECT_TRUE(find<QFrame>("LineDspCh1Polarity", 1)->isHidden());
    // The position comes back unrounded: 40.04 / 0.1 is 400.4. Rounding belongs to gainPosition.
    EXPECT_DOUBLE_EQ(control->ReverseScaleVal(0.04, -40, 15, 550), 400.39999999999998);
}

TEST_F(AmpRDsp, LoadingAConfigurationRaisesNothing)
{
    // Several values lie outside what the page takes, to show that loading bounds them: gain 12
    // ends at 10, delay 2500 at 2000 and gain -50 at -40. 0.04 lies between two fader positions
    // and shows as 0.
    auto dsp = config();
    dsp->setAes3Gain(12);
    dsp->setMainDelay(2500);
    dsp->setSourceMode(SourceType::ParallelFromCh2);
    dsp->setIfNoLink(AES3IfNoLink::IfNoLinkAnalog);
    auto ch1 = dsp->ChannelsSettings()->Item(1);
    auto ch2 = dsp->ChannelsSettings()->Item(2);
    ch1->setGain(-50);
    ch1->setDelay(100);
    ch1->setAuxDelay(7);
    ch1->setPositivPolarity(false);
    ch2->setGain(0.04);
    ASSERT_TRUE(control->SetDspSettings(dsp.get()));
    EXPECT_TRUE(log.take().isEmpty());
    EXPECT_EQ(find<VexaSlider>("sldDspCommonGain")->Value(), 300);
    EXPECT_EQ(text("txtDspCommonGain"), QStringLiteral("10"));
    EXPECT_EQ(find<VexaSlider>("sldDSPCh1Gain")->Value(), 0);
    EXPECT_EQ(text("txtDspCh1Gain"), QStringLiteral("-40"));
    EXPECT_EQ(find<VexaSlider>("sldDSPCh2Gain")->Value(), 400);
    EXPECT_EQ(text("txtDspCh2Gain"), QStringLiteral("0"));
    EXPECT_EQ(text("txtDelayms"), QStringLiteral("2000"));
    // 2000 ms x 0.34 m is 680 m, or 2230.97 ft, shown as 2231. The channel delay of 100 becomes
    // 104, which is 10 samples; 104 us is 35.36 mm or 1.39 inches.
    EXPECT_EQ(text("txtDelayM"), QStringLiteral("680"));
    EXPECT_EQ(text("txtDelayFt"), QStringLiteral("2231"));
    EXPECT_EQ(text("txtAuxDelayMCh1"), QStringLiteral("2.4"));
    EXPECT_EQ(text("txtDspCh1Delaymsec"), QStringLiteral("104"));
    EXPECT_EQ(text("txtDspCh1Delaymm"), QStringLiteral("35"));
    EXPECT_EQ(text("txtDspCh1DelayInch"), QStringLiteral("1.4"));
    EXPECT_TRUE(find<QRadioButton>("optDspCommonTipoIn", 2)->isChecked());
    EXPECT_TRUE(find<QRadioButton>("optDspCh1Polarity", 1)->isChecked());
    EXPECT_FALSE(find<QFrame>("LineDspCh1Polarity", 1)->isHidden());
    EXPECT_TRUE(find<QFrame>("LineDspCh1Polarity", 0)->isHidden());
    EXPECT_TRUE(find<QRadioButton>("optDspCommonFails", 1)->isChecked());

    // 3 matches none of the three source options, so the option chosen by the first load must
    // stay.
    dsp->setSourceMode(static_cast<SourceType>(3));
    dsp->setIfNoLink(AES3IfNoLink::IfNoLinkAuto);
    ch1->setPositivPolarity(true);
    ASSERT_TRUE(control->SetDspSettings(dsp.get()));
    EXPECT_TRUE(find<QRadioButton>("optDspCommonTipoIn", 2)->isChecked()); // left as it was
    EXPECT_TRUE(find<QRadioButton>("optDspCommonFails", 0)->isChecked());
    EXPECT_FALSE(find<QFrame>("LineDspCh1Polarity", 0)->isHidden());
    EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(AmpRDsp, AConfigurationWithOneChannelLoadsWhatItHas)
{
    auto dsp = config();
    dsp->ChannelsSettings()->Remove(2);
    dsp->ChannelsSettings()->Item(1)->setGain(5);
    // false reports that channel 2 was not there, yet channel 1 has been loaded, as its gain of 5
    // shows.
    EXPECT_FALSE(control->SetDspSettings(dsp.get()));
    EXPECT_EQ(text("txtDspCh1Gain"), QStringLiteral("5"));
    EXPECT_FALSE(control->SetDspSettings(nullptr));
    // The loading guard is off again: the operator's changes are reported.
    click(find<QRadioButton>("optDspCommonTipoIn", 1));
    EXPECT_EQ(log.take(), QStringList{"DspCommonSourceModeChanged(1)"});
}

TEST_F(AmpRDsp, OptionsRaiseTheirCodes)
{
    click(find<QRadioButton>("optDspCommonTipoIn", 2));
    showTab(Amp_R::TabDspCh2);
    click(find<QRadioButton>("optDspCh2Polarity", 1));
    click(find<QRadioButton>("optDspCh2Polarity", 0));
    showTab(Amp_R::TabSettings);
    // Opens the two fail options, which would not take a click while disabled.
    control->SetEnableIfFails(true);
    click(find<QRadioButton>("optDspCommonFails", 1));
    click(find<QRadioButton>("optDspCommonFails", 0));
    // Changing pages also reports the level monitor's visibility, which this test is not about.
    log.lines.removeAll(QStringLiteral("LevmonVisibleChanged(false)"));
    // The fail codes are not the option indexes: option 1 sends 2 and option 0 sends 0. The
    // polarity event carries true for option 0, then the channel.
    EXPECT_EQ(log.take(), (QStringList{"DspCommonSourceModeChanged(2)", "DspPolarityChanged(false,2)",
                                       "DspPolarityChanged(true,2)", "DspCommonIfFailsChanged(2)",
                                       "DspCommonIfFailsChanged(0)"}));
    EXPECT_FALSE(find<QFrame>("LineDspCh2Polarity", 0)->isHidden());
}

TEST_F(AmpRDsp, AGainFaderStepIsReportedWhenItsTimerRunsOut)
{
    showTab(Amp_R::TabDspCh1);
    log.take();
    auto *fader = find<VexaSlider>("sldDSPCh1Gain");
    fader->setFocus();
    // One key step moves the fader from 400 to 401 at once, but the event waits for the timer, so
    // the log is still empty. 401 stands for (-22000 + 401 x 55) / 550 = 0.1.
    QTest::keyClick(fader, Qt::Key_Up);
    EXPECT_EQ(fader->Value(), 401);
    EXPECT_TRUE(log.take().isEmpty());
    // The clock is moved past the timer's interval instead of waiting for it.
    clock.advance(501);
    EXPECT_EQ(log.take(), QStringList{"DspGainChanged(0.1,1)"});
    EXPECT_EQ(text("txtDspCh1Gain"), QStringLiteral("0.1"));
}

TEST_F(AmpRDsp, EnablingTheDspPagesAndTheFailOptions)
{
    // A control of its own, because disabling the DSP shortens the route list from six to four
    // entries and enabling it again does not bring them back.
    Amp_R fresh;
    auto *list = monitor::findIndexed<QComboBox>(&fresh, QStringLiteral("cmbInputSelection"));
    EXPECT_EQ(list->count(), 6);
    fresh.setDspEnabled(false);
    EXPECT_EQ(list->count(), 4);
    EXPECT_FALSE(fresh.DspEnabled());
    auto *tabWidget = monitor::findIndexed<QTabWidget>(&fresh, QStringLiteral("SSTab1"));
    EXPECT_FALSE(tabWidget->isTabEnabled(Amp_R::TabDspCh1));
    // While the DSP is off this has no effect on the options; after it is enabled they follow the
    // argument.
    fresh.SetEnableIfFails(true);
    EXPECT_FALSE(monitor::findIndexed<QWidget>(&fresh, QStringLiteral("optDspCommonFails"), 0)->isEnabled());
    fresh.setDspEnabled(true);
    EXPECT_EQ(list->count(), 4);
    fresh.SetEnableIfFails(false);
    EXPECT_FALSE(monitor::findIndexed<QWidget>(&fresh, QStringLiteral("optDspCommonFails"), 1)->isEnabled());
    fresh.SetEnableIfFails(true);
    EXPECT_TRUE(monitor::findIndexed<QWidget>(&fresh, QStringLiteral("optDspCommonFails"), 1)->isEnabled());
}

TEST_F(AmpRDsp, SetMainDelayWritesTheBoxesAsGiven)
{
    // Unlike a loaded configuration, the value is neither rounded nor held at 2000: 2500.5 x 0.34
    // is 850.17 m, and the feet keep all their decimals.
    control->SetMainDelay(2500.5);
    EXPECT_EQ(text("txtDelayms"), QStringLiteral("2500.5"));
    EXPECT_EQ(text("txtDelayM"), QStringLiteral("850.17"));
    EXPECT_EQ(text("txtDelayFt"), QStringLiteral("2789.271657783"));
    EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(AmpRDsp, TheEmptySettersChangeNothing)
{
    const QString before = text("txtDspCh1Gain");
    // The arguments differ from what is shown, gain 5 against 0 and source 2 against 0, so a
    // setter that did anything would be noticed.
    control->SetGain(5, 1);
    control->SetPolarity(false, 1);
    control->SetMainAes3Gain(3);
    control->SetSourceMode(2);
    control->SetEnableEq16(true, 1);
    control->SetEnableLimiter(true, 1);
    control->SetEnableOut(true, 1);
    EXPECT_EQ(text("txtDspCh1Gain"), before);
    EXPECT_TRUE(find<QRadioButton>("optDspCommonTipoIn", 0)->isChecked());
    EXPECT_TRUE(log.take().isEmpty());
}

// The worked entries of the delay and gain boxes, typed and confirmed with Enter.
TEST_F(AmpRDsp, TypedDelaysAndGains)
{
    // One entry: the box typed into, the text, the boxes to compare afterwards with their texts,
    // and the one event expected.
    struct Case
    {
        const char *box;
        const char *typed;
        std::vector<std::pair<const char *, const char *>> shown;
        const char *event;
    };
    // Halves go to the even number: 1.5 and 2.5 ms both become 2. A distance is turned into the
    // base unit, rounded there and worked out again: 10 ft is 8.96 ms, rounded to 9, which is 3.06
    // m and shows as 3.1. For a channel, 10 mm is 29.4 us or 2.8 samples; 3 samples are 31 us, so
    // the box itself changes to 11 mm. Gains are bounded by their fader, 20 to 15 and -25 to -20.
    const Case cases[] = {
        {"txtDelayms", "1,5", {{"txtDelayms", "2"}, {"txtDelayM", "0.7"}, {"txtDelayFt", "2.2"}}, "DspMainDelayChanged(2)"},
        {"txtDelayms", "2.5", {{"txtDelayms", "2"}}, "DspMainDelayChanged(2)"},
        {"txtDelayms", "2500", {{"txtDelayms", "2000"}, {"txtDelayM", "680"}, {"txtDelayFt", "2231"}},
         "DspMainDelayChanged(2000)"},
        // Delays are never negative.
        {"txtDelayms", "-5", {{"txtDelayms", "0"}, {"txtDelayM", "0"}, {"txtDelayFt", "0"}}, "DspMainDelayChanged(0)"},
        {"txtDelayM", "1", {{"txtDelayms", "3"}, {"txtDelayM", "1"}, {"txtDelayFt", "3.3"}}, "DspMainDelayChanged(3)"},
        {"txtAuxDelayFtCh2", "10", {{"txtAuxDelayMsCh2", "9"}, {"txtAuxDelayMCh2", "3.1"}}, "DspAuxDelayChanged(2,9)"},
        {"txtDspCh1Delaymsec", "100", {{"txtDspCh1Delaymsec", "104"}, {"txtDspCh1Delaymm", "35"}, {"txtDspCh1DelayInch", "1.4"}},
         "DspDelayChanged(104,1)"},
        {"txtDspCh1Delaymm", "10", {{"txtDspCh1Delaymsec", "31"}, {"txtDspCh1Delaymm", "11"}, {"txtDspCh1DelayInch", "0.4"}},
         "DspDelayChanged(31,1)"},
        {"txtDspCh2DelayInch", "1", {{"txtDspCh2Delaymsec", "73"}, {"txtDspCh2Delaymm", "25"}}, "DspDelayChanged(73,2)"},
        {"txtDspCh1Gain", "3,25", {{"txtDspCh1Gain", "3.2"}}, "DspGainChanged(3.2,1)"},
        {"txtDspCh1Gain", "20", {{"txtDspCh1Gain", "15"}}, "DspGainChanged(15,1)"},
        {"txtDspCommonGain", "-25", {{"txtDspCommonGain", "-20"}}, "DspAes3GainChanged(-20)"},
    };
    // The entries run one after another on the same control, so the last gain typed for channel 1,
    // 20 held at 15, decides the position of 550 checked after the loop.
    for (const Case &c : cases) {
        type(box(c.box), QString::fromLatin1(c.typed));
        for (const auto &[name, value] : c.shown)
            EXPECT_EQ(text(name), QString::fromLatin1(value)) << c.box << " " << c.typed << " " << name;
        EXPECT_EQ(log.take(), QStringList{QString::fromLatin1(c.event)}) << c.box << " " << c.typed;
    }
    EXPECT_EQ(find<VexaSlider>("sldDSPCh1Gain")->Value(), 550);
    // 3.25 lies halfway between positions 432 and 433 and goes to the even one, which is 3.2.
    type(box("txtDspCh1Gain"), QStringLiteral("3,25"));
    EXPECT_EQ(find<VexaSlider>("sldDSPCh1Gain")->Value(), 432);
}

TEST_F(AmpRDsp, TypedNumbersUnderADecimalComma)
{
    // The boxes now show a comma, while the log lines keep the point. 1.5 m is 4.41 ms, so the
    // millisecond box shows 4; 2,35 is halfway between two steps and goes up to 2,4.
    QLocale::setDefault(QLocale(QLocale::German));
    type(box("txtDelayms"), QStringLiteral("1,5"));
    EXPECT_EQ(text("txtDelayM"), QStringLiteral("0,7"));
    EXPECT_EQ(text("txtDelayFt"), QStringLiteral("2,2"));
    EXPECT_EQ(log.take(), QStringList{"DspMainDelayChanged(2)"});
    type(box("txtDelayM"), QStringLiteral("1.5")); // "." reads as a decimal point too
    EXPECT_EQ(text("txtDelayms"), QStringLiteral("4"));
    EXPECT_EQ(log.take(), QStringList{"DspMainDelayChanged(4)"});
    type(box("txtDspCommonGain"), QStringLiteral("2,35"));
    EXPECT_EQ(text("txtDspCommonGain"), QStringLiteral("2,4"));
    EXPECT_EQ(log.take(), QStringList{"DspAes3GainChanged(2.4)"});
}

// The boxes show values in the locale's form, and a box that is left or
// confirmed reads back what it shows: the same gain and delay go out.
TEST_F(AmpRDsp, ShownGainsAndDelaysReadBackInEveryLocale)
{
    for (const char *lang : testenv::numberLocales()) {
        SCOPED_TRACE(lang);
        const testenv::ProgramLocale locale(lang);
        // Typed with a point in every locale, but shown in the locale's own form. If that form did
        // not read back as -3.5, the fader would leave 365 when the box loses the focus.
        type(box("txtDspCh1Gain"), QStringLiteral("-3.5"));
        EXPECT_EQ(text("txtDspCh1Gain"), platform::localeNumber(-3.5));
        EXPECT_EQ(find<VexaSlider>("sldDSPCh1Gain")->Value(), 365);
        box("txtDelayms")->setFocus();
        EXPECT_EQ(find<VexaSlider>("sldDSPCh1Gain")->Value(), 365);
        // Two equal events: one from Enter and one from leaving the box, which confirms what it
        // shows.
        EXPECT_EQ(log.take(), (QStringList{"DspGainChanged(-3.5,1)", "DspGainChanged(-3.5,1)"}));

        type(box("txtDelayms"), QStringLiteral("10"));
        EXPECT_EQ(text("txtDelayM"), platform::localeNumber(3.4));
        EXPECT_EQ(text("txtDelayFt"), platform::localeNumber(11.2));
        // Each move of the focus makes the box left behind confirm its text. The rounded distances
        // must lead back to the same delay: 11.2 ft is 10.04 ms, which rounds to 10.
        box("txtDelayM")->setFocus();
        box("txtDelayFt")->setFocus();
        box("txtDspCh1Gain")->setFocus();
        EXPECT_EQ(text("txtDelayms"), platform::localeNumber(10));
        const QStringList events = log.take();
        EXPECT_FALSE(events.isEmpty());
        for (const QString &e : events)
            EXPECT_EQ(e, QStringLiteral("DspMainDelayChanged(10)"));
        // Leaving the gain box confirms it again; that event is dropped so that the next locale
        // starts with an empty log.
        box("txtDelayms")->setFocus();
        log.take();
    }
}

TEST_F(AmpRDsp, OnlyNumberCharactersGoIntoTheBoxes)
{
    auto *b = box("txtDelayms");
    b->setFocus();
    b->clear();
    // The box filters single characters, not the form of the number: letters and other signs are
    // dropped, while points, commas and signs may pile up.
    QTest::keyClicks(b, QStringLiteral("1a&(2,.+-x"));
    EXPECT_EQ(b->text(), QStringLiteral("12,.+-"));
    // The digits, separator and minus of the operator's own keyboard go in too.
    b->clear();
    // A minus sign, digits of three scripts and the Arabic decimal separator pass. Only U+0627, a
    // letter, is dropped.
    testenv::typeText(b, QStringLiteral(u"\u2212\u0663\u066B\u0665\u0627\u06F1\u0967"));
    EXPECT_EQ(b->text(), QStringLiteral(u"\u2212\u0663\u066B\u0665\u06F1\u0967"));
    b->setText(QStringLiteral("12,.+-"));
    // Not a number: Enter changes nothing and the text stays.
    QTest::keyClick(b, Qt::Key_Return);
    EXPECT_EQ(b->text(), QStringLiteral("12,.+-"));
    EXPECT_TRUE(log.take().isEmpty());

    // Keys that type no character still work: Delete, and Tab to the next box.
    b->setText(QStringLiteral("125"));
    b->setFocus();
    b->setCursorPosition(0);
    QTest::keyClick(b, Qt::Key_Delete);
    EXPECT_EQ(b->text(), QStringLiteral("25"));
    QTest::keyClick(b, Qt::Key_Tab);
    EXPECT_FALSE(b->hasFocus());
    log.take();

    // The gain boxes differ here: the common one leaves text without a number alone and raises
    // nothing, while a channel's box reads it as 0, shows 0 and reports it.
    type(box("txtDspCommonGain"), QStringLiteral("--"));
    EXPECT_EQ(text("txtDspCommonGain"), QStringLiteral("--"));
    EXPECT_TRUE(log.take().isEmpty());
    type(box("txtDspCh2Gain"), QStringLiteral("+-"));
    EXPECT_EQ(text("txtDspCh2Gain"), QStringLiteral("0"));
    EXPECT_EQ(log.take(), QStringList{"DspGainChanged(0,2)"});
}

TEST_F(AmpRDsp, ArrowKeysStepTheFamilysBaseValue)
{
    type(box("txtDspCh1Delaymsec"), QStringLiteral("100"));
    log.take();
    // One step is one sample, not one microsecond: 104 us is 10 samples, and 11 samples are 114.58
    // us, shown as 115.
    QTest::keyClick(box("txtDspCh1Delaymsec"), Qt::Key_Up);
    EXPECT_EQ(text("txtDspCh1Delaymsec"), QStringLiteral("115"));
    EXPECT_EQ(log.take(), QStringList{"DspDelayChanged(115,1)"});
    // The box is disabled for the time of the step, so it must be enabled and hold the focus again
    // afterwards.
    EXPECT_TRUE(box("txtDspCh1Delaymsec")->isEnabled());
    EXPECT_TRUE(box("txtDspCh1Delaymsec")->hasFocus());
    EXPECT_EQ(box("txtDelayM")->focusPolicy(), Qt::StrongFocus);

    type(box("txtDelayms"), QStringLiteral("10"));
    log.take();
    box("txtDelayFt")->setFocus();
    log.take(); // leaving the millisecond box confirmed it again
    // A key in a secondary box steps the base value, here milliseconds, and not the feet: 10
    // becomes 11 ms, which is 12.27 ft.
    QTest::keyClick(box("txtDelayFt"), Qt::Key_Up);
    EXPECT_EQ(text("txtDelayms"), QStringLiteral("11"));
    EXPECT_EQ(text("txtDelayFt"), QStringLiteral("12.3"));
    QTest::keyClick(box("txtDelayFt"), Qt::Key_Down);
    QTest::keyClick(box("txtDelayFt"), Qt::Key_Down);
    // Each step closes the box that took the key, and a box that loses the
    // focus confirms what it shows: the value before the step goes out again.
    EXPECT_EQ(log.take(), (QStringList{"DspMainDelayChanged(10)", "DspMainDelayChanged(11)", "DspMainDelayChanged(11)",
                                       "DspMainDelayChanged(10)", "DspMainDelayChanged(10)", "DspMainDelayChanged(9)"}));

    box("txtDspCommonGain")->setFocus();
    log.take();
    QTest::keyClick(box("txtDspCommonGain"), Qt::Key_Down);
    EXPECT_EQ(text("txtDspCommonGain"), QStringLiteral("-6.1"));
    EXPECT_EQ(log.take(), (QStringList{"DspAes3GainChanged(-6)", "DspAes3GainChanged(-6.1)"}));

    // The microsecond box of channel 1 does not confirm while it is closed for its step.
    box("txtDspCh1Delaymsec")->setFocus();
    log.take();
    QTest::keyClick(box("txtDspCh1Delaymsec"), Qt::Key_Down);
    EXPECT_EQ(log.take(), QStringList{"DspDelayChanged(104,1)"});
    EXPECT_TRUE(box("txtDspCh1Delaymsec")->hasFocus());

    // Nothing loaded yet: the step has nothing to go from and changes nothing.
    log.take();
    // The box has neither a text nor a base value. It must also come out of the step enabled,
    // although nothing was changed.
    QTest::keyClick(box("txtAuxDelayMCh1"), Qt::Key_Up);
    EXPECT_EQ(text("txtAuxDelayMsCh1"), QString());
    EXPECT_TRUE(box("txtAuxDelayMCh1")->isEnabled());
}

TEST_F(AmpRDsp, LeavingABoxConfirmsIt)
{
    type(box("txtDelayms"), QStringLiteral("12"));
    log.take();
    box("txtDelayms")->setFocus();
    box("txtDelayM")->setFocus();
    EXPECT_EQ(log.take(), QStringList{"DspMainDelayChanged(12)"});
    // setText alone confirms nothing; the text is taken, where the box does so, when the focus
    // leaves.
    box("txtAuxDelayMCh1")->setText(QStringLiteral("5"));
    box("txtAuxDelayMCh1")->setFocus();
    box("txtDelayms")->setFocus();
    EXPECT_EQ(text("txtAuxDelayMsCh1"), QString()); // the metre box of an auxiliary delay confirms nothing
    box("txtAuxDelayMsCh1")->setText(QStringLiteral("5"));
    box("txtAuxDelayMsCh1")->setFocus();
    log.take();
    box("txtDelayms")->setFocus();
    // This event names the channel first and the delay second, the other way round from
    // DspDelayChanged(104,1).
    EXPECT_EQ(log.take(), (QStringList{"DspAuxDelayChanged(1,5)"}));
}

TEST_F(AmpRDsp, ChannelPagesRequestTheEditors)
{
    showTab(Amp_R::TabDspCh1);
    // The crossover's picture and caption ask for the equalizer editor too, so these first three
    // clicks give the same event. Captions count as much as pictures.
    click(find<TransPicBox>("imgDspCh1Eq16"));
    click(find<TransPicBox>("imgDspCh1Crossover"));
    click(find<QLabel>("lblXOverCh1"));
    click(find<TransPicBox>("imgDspCh1Limiter"));
    click(find<QLabel>("lblOutCh1"));
    click(find<QPushButton>("cmdOpenAllCh1"));
    showTab(Amp_R::TabDspCh2);
    click(find<QLabel>("lblLimiterCh2"));
    click(find<TransPicBox>("imgDspOutCh2"));
    click(find<QLabel>("lblCh2Out"));
    click(find<QPushButton>("cmdCloseAllCh2"));
    // Two answers for two clicks: Yes raises the copy event, No raises none. Both questions must
    // still have been shown, as the count of 2 below checks.
    ui.answer(MsgResult::Yes);
    ui.answer(MsgResult::No);
    click(find<QPushButton>("cmdDspCopyFrom1"));
    click(find<QPushButton>("cmdDspCopyFrom1"));
    log.lines.removeAll(QStringLiteral("LevmonVisibleChanged(false)"));
    EXPECT_EQ(log.take(),
              (QStringList{"EqualizerRequested(1)", "EqualizerRequested(1)", "EqualizerRequested(1)",
                           "LimiterRequested(1)", "OutputRequested(1)", "OpenAllDSPForms(1)", "LimiterRequested(2)",
                           "OutputRequested(2)", "OutputRequested(2)", "CloseAllDSPForms(2)",
                           "DspCopyFromOtherChannelRequested(2)"}));
    ASSERT_EQ(ui.shown().size(), 2);
    EXPECT_EQ(ui.shown()[0].prompt, QStringLiteral("Overwrite current channel settings?"));
    EXPECT_EQ(ui.shown()[0].title, QStringLiteral("Overwrite?"));
    EXPECT_EQ(ui.shown()[0].icon, platform::MsgIcon::Question);

    // The enable switches only flip their own picture.
    auto *eq = find<PicToggle>("chkEnableEq2");
    click(eq);
    EXPECT_TRUE(eq->Value());
    EXPECT_TRUE(log.take().isEmpty());
}

// The window may close while a question waits for its answer.
TEST_F(AmpRDsp, AWindowClosedDuringAQuestionIsNotTouched)
{
    // Covers the three waits: the copy question, the question before a route change and the
    // warning for a route the lock level refuses.
    for (const char *button : {"copy", "route", "refused route"}) {
        // Without a parent, as the control is deleted while its message is open. The QPointer
        // turns null then, which is what the test checks.
        QPointer<Amp_R> c = new Amp_R;
        if (std::string_view(button) == "refused route") {
            c->setDspEnabled(true);
            c->SetLockLevel(1); // the first route does not go through the DSP: a warning
        }
        int raised = 0;
        QObject::connect(c.data(), &Amp_R::DspCopyFromOtherChannelRequested, [&] { ++raised; });
        QObject::connect(c.data(), &Amp_R::InputSelectChanged, [&] { ++raised; });
        c->show();
        // Yes is queued on purpose: a handler that went on after the message would raise its event
        // and be counted in raised.
        ui.answer(MsgResult::Yes);
        ui.onShown = [&](const platform::UiRecord &) { delete c.data(); };
        if (std::string_view(button) == "copy") {
            click(monitor::findIndexed<QPushButton>(c, QStringLiteral("cmdDspCopyFrom2")));
        } else {
            // With no route chosen yet, Down picks the first one, index 0. At level 1 only 1, 3
            // and 5 pass, so this leads to the warning.
            press(monitor::findIndexed<QComboBox>(c, QStringLiteral("cmbInputSelection")), Qt::Key_Down);
        }
        // The callback refers to c, which ends with this round, so it must not outlive it.
        ui.onShown = nullptr;
        EXPECT_TRUE(c.isNull()) << button;
        EXPECT_EQ(raised, 0) << button;
    }
}

// The host's handler of an entry's event may wait on the amplifier, and the
// window may close meanwhile: leaving the box, or the step of an arrow key
// (whose box confirms itself as it closes for the step), then touches nothing.
TEST_F(AmpRDsp, AWindowClosedByAnEntrysEventIsNotTouched)
{
    enum class Action { Leave, Up, UpInFeet };
    for (const Action action : {Action::Leave, Action::Up, Action::UpInFeet}) {
        // The host window: the control and an element of the host's own.
        QWidget host;
        // Gives the focus somewhere to go outside the control, which Leave needs: the box has to
        // lose the focus to an element that survives.
        auto *hostBox = new QLineEdit(&host);
        QPointer<Amp_R> c = new Amp_R(&host);
        c->move(0, hostBox->height());
        host.show();
        QApplication::setActiveWindow(&host);
        auto *ms = monitor::findIndexed<QLineEdit>(c, QStringLiteral("txtDelayms"));
        auto *ft = monitor::findIndexed<QLineEdit>(c, QStringLiteral("txtDelayFt"));
        ms->setText(QStringLiteral("10"));
        QLineEdit *keyBox = action == Action::UpInFeet ? ft : ms;
        keyBox->setFocus();
        int raised = 0;
        // The control is deleted inside its own signal. A count of exactly 1 shows that the step
        // did not go on to raise the event for the new value.
        QObject::connect(c.data(), &Amp_R::DspMainDelayChanged, [&] {
            ++raised;
            delete c.data();
        });
        if (action == Action::Leave)
            hostBox->setFocus();
        else
            QTest::keyClick(keyBox, Qt::Key_Up);
        EXPECT_TRUE(c.isNull()) << static_cast<int>(action);
        EXPECT_EQ(raised, 1) << static_cast<int>(action);
    }
}

TEST_F(AmpRDsp, NetworkRoleBoxesExcludeEachOther)
{
    auto *master = find<QCheckBox>("chkDspCommonMaster", 0);
    auto *slave = find<QCheckBox>("chkDspCommonMaster", 1);
    // Ticking master closes slave and the list of masters to follow. Unticking opens slave again,
    // and ticking slave closes master but leaves the list open.
    click(master);
    EXPECT_FALSE(slave->isEnabled());
    EXPECT_FALSE(find("cmbDspCommonMasterToFollow")->isEnabled());
    click(master);
    EXPECT_TRUE(slave->isEnabled());
    click(slave);
    EXPECT_FALSE(master->isEnabled());
    EXPECT_TRUE(find("cmbDspCommonMasterToFollow")->isEnabled());
    EXPECT_TRUE(log.take().isEmpty());
}

// Pictures of every page in typical states, for a person to look at.
TEST_F(AmpRDsp, Screenshots)
{
    // Sets up varied states in turn on one control, so the order matters. The only check is that
    // each screenshot call returns something; the look is left to the person.
    control->setIdDevice(7);
    control->setAmpName(QStringLiteral("Delay tower 2"));
    control->setGroup(QStringLiteral("Arena west"));
    control->setRemoteCtrl(true);
    control->setMains(true);
    control->setPowerOn(true);
    control->setReady(0, true);
    control->setVolume(0, 3);
    control->setVolume(1, 12);
    control->setTensioneIn(0, 13);
    control->setTensioneIn(1, 11);
    control->setTensioneOut(0, 12);
    control->setTensioneOut(1, 9);
    control->setSignal(0, true);
    control->setSignal(1, true);
    control->setTemperaturaCanale(0, 52);
    control->setZout(0, 4.25);
    control->setZout(1, 6553.5);
    control->setPresetName(QStringLiteral("Rock night"));
    showTab(Amp_R::TabController);
    EXPECT_FALSE(testenv::saveScreenshot(control, QStringLiteral("amp_r_controller_on")).isEmpty());

    control->setMute(0, true);
    control->setMute(1, true);
    control->setProtection(1, true);
    control->setSafe(true);
    control->setBridged(0, true);
    control->setTemperaturaCanale(0, 88);
    control->setZout(1, 30);
    EXPECT_FALSE(testenv::saveScreenshot(control, QStringLiteral("amp_r_controller_muted_protection_hot")).isEmpty());

    const qint32 now = static_cast<qint32>(platform::GetTickCount());
    QVector<qint32> ticks(60);
    QVector<quint8> t12(60), none(60);
    for (int i = 0; i < 38; ++i) {
        // 38 of the 60 samples are filled, two minutes apart, from 76 minutes ago to 2 minutes
        // ago; the rest stay 0. The temperature swings between 36 and 76.
        ticks[i] = now - (76 - 2 * i) * 60000;
        t12[i] = static_cast<quint8>(36 + 40 * std::pow(std::sin(i / 12.0), 2));
    }
    control->SetTemperatures(ticks[0], ticks, t12, none, none, 39);
    control->addEvent(QStringLiteral("High temperature on channels 1-2"), QStringLiteral("08/03/2024 14:02:11"), 3);
    control->addEvent(QStringLiteral("Protection on channel 2"), QStringLiteral("08/03/2024 13:40:52"), 2);
    showTab(Amp_R::TabHistory);
    EXPECT_FALSE(testenv::saveScreenshot(control, QStringLiteral("amp_r_history")).isEmpty());

    // The model comes before the voltages, because a change of model empties both voltage lists.
    // 150 and 169 are both entries of this model.
    control->setRModel(Device_Model::MODEL_R4_Amplifier);
    control->setInputGain(0, 32);
    control->setInputGain(1, 32);
    control->setMaxOutputVoltage(0, 150);
    control->setMaxOutputVoltage(1, 169);
    control->setMaxMainsCurrent(16);
    control->setIdle(30);
    control->setClipLimiter(0, true);
    control->setInputSelection(3);
    control->SetEnableIfFails(true);
    control->setShowNick(true);
    control->SetLockLevel(6);
    showTab(Amp_R::TabSettings);
    EXPECT_FALSE(testenv::saveScreenshot(control, QStringLiteral("amp_r_settings")).isEmpty());
    // Level 6 closes the channel pages, so level 2 is needed before they can be opened below.
    control->SetLockLevel(2);

    auto dsp = config();
    dsp->setAes3Gain(-3.5);
    dsp->setMainDelay(12);
    dsp->setSourceMode(SourceType::ParallelFromCh1);
    dsp->ChannelsSettings()->Item(1)->setGain(2.5);
    dsp->ChannelsSettings()->Item(1)->setDelay(1250);
    dsp->ChannelsSettings()->Item(1)->setAuxDelay(4);
    dsp->ChannelsSettings()->Item(2)->setGain(-12);
    dsp->ChannelsSettings()->Item(2)->setPositivPolarity(false);
    control->SetDspSettings(dsp.get());
    showTab(Amp_R::TabDspCommon);
    EXPECT_FALSE(testenv::saveScreenshot(control, QStringLiteral("amp_r_dsp_common")).isEmpty());
    showTab(Amp_R::TabDspCh1);
    EXPECT_FALSE(testenv::saveScreenshot(control, QStringLiteral("amp_r_dsp_ch1")).isEmpty());
    showTab(Amp_R::TabDspCh2);
    EXPECT_FALSE(testenv::saveScreenshot(control, QStringLiteral("amp_r_dsp_ch2")).isEmpty());

    control->SetLockLevel(0);
    showTab(Amp_R::TabController);
    EXPECT_FALSE(testenv::saveScreenshot(control, QStringLiteral("amp_r_locked")).isEmpty());
}

} // namespace
