/*
 * Drives the settings tab from both sides: the tests call the control's setters as the host would,
 * then click, type and press keys as the operator, and compare what the tab shows with the events
 * raised. Two recorders carry the results: log collects the events until take() hands them over,
 * and ui holds the message boxes shown and the answers prepared for them. Host calls are expected
 * to leave the log empty, while an operator's change is expected to leave one entry. Several tests
 * build on the state their earlier steps left, so the order of steps inside a test matters.
 */
#include "AmpRFixture.h"

#include <VexaSlider.h>

#include <QPushButton>

using namespace amprtest;
using platform::MsgResult;

namespace {

// Starts each test on the settings tab with an empty event log. Apart from that the control is as
// created: no model, gains, voltages or route have been pushed until a test does so itself, and
// some tests depend on that bare state.
class AmpRSettings : public AmpRTest
{
protected:
    AmpRSettings()
    {
        showTab(Amp_R::TabSettings);
        // Whatever creation and the switch of tabs recorded is thrown away here, so that the first
        // take() in a test returns nothing but that test's own events.
        log.take();
    }
    // The index picks one list out of a numbered set, such as the two input gains; the default -1
    // is for a list that stands alone, such as cmbIdle.
    QComboBox *list(const char *name, int index = -1) const { return find<QComboBox>(name, index); }
    // The host pushes a complete set of settings.
    void pushSettings()
    {
        // The model has to come first because it fills the voltage lists. A change of model after
        // the voltages can leave a list showing no number, and then no change by the operator is
        // sent at all.
        control->setRModel(Device_Model::MODEL_R4_Amplifier);
        control->setInputGain(0, 32);
        control->setInputGain(1, 26);
        control->setMaxOutputVoltage(0, 100);
        control->setMaxOutputVoltage(1, 169);
        control->setMaxMainsCurrent(20);
        control->setIdle(1);
        // Only gate 0 is switched on; gate 1 and both clip limiters stay off. This is where the
        // "false,false,true,false" in the middle of the expected events comes from.
        control->setGate(0, true);
    }
    QStringList items(QComboBox *c) const
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
};

TEST_F(AmpRSettings, ListsShowWhatTheHostPushes)
{
    // Begins as true so that the EXPECT_FALSE below proves InputGain wrote to it. Without a number
    // in the list the getter reports failure through this flag.
    bool ok = true;
    EXPECT_EQ(control->MaxMainsCurrent(), 0);
    control->InputGain(0, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(control->setInputGain(0, 30)); // not an entry of the list, shown all the same
    EXPECT_EQ(list("cmbInputGain", 0)->currentText(), QStringLiteral("30"));
    EXPECT_EQ(control->InputGain(0, &ok), 30);
    EXPECT_TRUE(ok);
    // The gains have the indexes 0 and 1, so index 2 is refused by the return value.
    EXPECT_FALSE(control->setInputGain(2, 30));
    control->setClipLimiter(1, true);
    EXPECT_TRUE(control->ClipLimiter(1));
    // Typing into the list changes nothing.
    list("cmbInputGain", 0)->setFocus();
    QTest::keyClicks(list("cmbInputGain", 0), QStringLiteral("99"));
    EXPECT_EQ(list("cmbInputGain", 0)->currentText(), QStringLiteral("30"));
    // Covers all the steps above: neither the host's setters nor the keys typed into the list may
    // raise an event.
    EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(AmpRSettings, IdleSnapsToItsEntries)
{
    EXPECT_EQ(list("cmbIdle")->count(), 25);
    // A number that is no entry moves to one: 7 shows "5", and 100 shows "60". Below 5 only 1 has
    // an entry of its own, so 3 becomes "Off" and not "1". Values beyond the end stop at "720".
    // Idle() returns the entry shown, with 0 for "Off", and not the number that was passed in.
    const struct
    {
        qint16 minutes;
        const char *shown;
        qint16 back;
    } cases[] = {{3, "Off", 0}, {7, "5", 5}, {60, "60", 60}, {100, "60", 60}, {725, "720", 720}, {800, "720", 720},
                 {1, "1", 1}};
    for (const auto &c : cases) {
        control->setIdle(c.minutes);
        EXPECT_EQ(list("cmbIdle")->currentText(), QString::fromLatin1(c.shown)) << c.minutes;
        EXPECT_EQ(control->Idle(), c.back) << c.minutes;
    }
    EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(AmpRSettings, EveryOperatorChangeSendsAllTenSettings)
{
    pushSettings();
    // Gate 1 was off after pushSettings, so this click turns it on.
    click(find<QCheckBox>("chkGate", 1));
    // The arguments run in pairs for index 0 and 1: gains 32 and 26, voltages 100 and 169, clip
    // limiters, gates; then the mains current 20 and the idle time 1. One click changes a single
    // argument, here the eighth, but the whole set travels with it.
    EXPECT_EQ(log.take(), QStringList{"RSettingsChange(32,26,100,169,false,false,true,true,20,1)"});
    press(list("cmbIdle"), Qt::Key_Up); // "1" -> "Off"
    EXPECT_EQ(log.take(), QStringList{"RSettingsChange(32,26,100,169,false,false,true,true,20,0)"});
}

// A key in a list steps from the value the host showed, whether the operator
// chose it before or not.
TEST_F(AmpRSettings, ArrowKeysStepFromTheValueShown)
{
    pushSettings();
    // The rows are one continuous sequence and can't be reordered: each event still contains the
    // changes of the rows before it. Key_Down goes to the larger entry, as in 26 to 29 and 100 to
    // 105, and Key_Up to the smaller one, as in 169 to 165 and 20 to 19.
    const struct
    {
        const char *list;
        int index;
        Qt::Key key;
        const char *event;
    } cases[] = {
        {"cmbInputGain", 1, Qt::Key_Down, "RSettingsChange(32,29,100,169,false,false,true,false,20,1)"},
        {"cmbMaxOutputVoltage", 0, Qt::Key_Down, "RSettingsChange(32,29,105,169,false,false,true,false,20,1)"},
        {"cmbMaxOutputVoltage", 1, Qt::Key_Up, "RSettingsChange(32,29,105,165,false,false,true,false,20,1)"},
        {"cmbMaxMainsCurrent", -1, Qt::Key_Up, "RSettingsChange(32,29,105,165,false,false,true,false,19,1)"},
    };
    for (const auto &c : cases) {
        press(list(c.list, c.index), c.key);
        EXPECT_EQ(log.take(), QStringList{QString::fromLatin1(c.event)}) << c.list << c.index;
    }
    // A value the list does not hold is shown all the same; a key then starts from the list's top.
    control->setInputGain(0, 30);
    // The 30 is shown but has no position in the list, so Key_Down has nothing to step from and
    // lands on 26, the first entry, instead of a neighbour of 30.
    press(list("cmbInputGain", 0), Qt::Key_Down);
    EXPECT_EQ(list("cmbInputGain", 0)->currentText(), QStringLiteral("26"));
}

TEST_F(AmpRSettings, ASettingThatShowsNoNumberSendsNothing)
{
    // Nothing pushed yet: the voltage lists are empty. The box the operator
    // clicked goes back as it was, since nothing was sent.
    click(find<QCheckBox>("chkClipLimiter", 0));
    EXPECT_TRUE(log.take().isEmpty());
    // The click itself has already checked the box; the control has to uncheck it again, or the
    // tab would show a state the host never received.
    EXPECT_FALSE(find<QCheckBox>("chkClipLimiter", 0)->isChecked());
    pushSettings();
    control->setRModel(Device_Model::MODEL_R2_Amplifier); // empties the voltage lists
    // After the change of model a voltage shows no number, so the set of ten is incomplete again.
    // The two boxes cover both directions of the restore: the clip limiter was off and must return
    // to off, the gate was pushed as on and must return to on.
    for (const char *name : {"chkClipLimiter", "chkGate"}) {
        QCheckBox *box = find<QCheckBox>(name, 0);
        const bool before = box->isChecked();
        click(box);
        EXPECT_TRUE(log.take().isEmpty()) << name;
        EXPECT_EQ(box->isChecked(), before) << name;
    }
}

TEST_F(AmpRSettings, InputRouteNeedsConfirmationAndTheLockLevel)
{
    // Enabling the DSP shortens the list from the six routes it is created with to four. Valid
    // indexes are then 0 to 3, which is why 4 is refused below.
    control->setDspEnabled(true);
    EXPECT_EQ(list("cmbInputSelection")->count(), 4);
    EXPECT_FALSE(control->setInputSelection(4));
    ASSERT_TRUE(control->setInputSelection(0));
    EXPECT_EQ(list("cmbInputSelection")->currentText(), QStringLiteral("Analog ->OUT (latency 28uS)"));

    // "Medium": only the routes through the DSP.
    control->SetLockLevel(1);
    // The host may set a route under any of the lock levels used here; the lock and the question
    // concern the operator's choice. Route 1 is also the one the refused choice has to fall back
    // to.
    control->setInputSelection(1);
    ui.clear();
    choose(list("cmbInputSelection"), 2);
    // An ASSERT, because the next lines read element 0 and would go out of range if no box had
    // been shown.
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].prompt, QStringLiteral("This is not allowed with your lock level"));
    EXPECT_EQ(ui.shown()[0].title, QStringLiteral("Warning!"));
    EXPECT_EQ(ui.shown()[0].icon, platform::MsgIcon::Exclamation);
    EXPECT_EQ(list("cmbInputSelection")->currentIndex(), 1);
    EXPECT_TRUE(log.take().isEmpty());

    // "Medium" with the presets locked (6): every route may be chosen, after the question.
    control->SetLockLevel(6);
    // Back to route 1, so that picking 2 is a real change of the list.
    control->setInputSelection(1);
    ui.clear();
    // The answer must be prepared before the choice, since the box is shown and answered while the
    // choice is being handled. One answer serves one box: the last choice of this test, with none
    // prepared, gets No.
    ui.answer(MsgResult::Yes);
    choose(list("cmbInputSelection"), 2);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(log.take(), QStringList{"InputSelectChanged(2)"});

    // The routes through the DSP are asked for.
    control->setInputSelection(2);
    ui.clear();
    ui.answer(MsgResult::Yes);
    choose(list("cmbInputSelection"), 3);
    ASSERT_EQ(ui.shown().size(), 1);
    // The end of the prompt is the text of the entry chosen, so a renamed route changes this
    // message too.
    EXPECT_EQ(ui.shown()[0].prompt,
              QStringLiteral("You are selecting another signal source, and a potentially dangerous output power level "
                             "can be generated.  Please confirm the following  operation: <Change Input to: "
                             "AES3->DSP->OUT (latency 2000uS)"));
    EXPECT_EQ(ui.shown()[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(log.take(), QStringList{"InputSelectChanged(3)"});
    // Once confirmed, the new route is the control's own value as well, without the host having to
    // set it.
    EXPECT_EQ(control->InputSelection(), 3);

    // No (the default) puts back the route last set.
    control->SetLockLevel(2);
    control->setInputSelection(1);
    choose(list("cmbInputSelection"), 2);
    EXPECT_EQ(list("cmbInputSelection")->currentIndex(), 1);
    EXPECT_EQ(list("cmbInputSelection")->currentText(), QStringLiteral("Analog ->DSP->OUT (latency 2000uS)"));
    EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(AmpRSettings, ARefusedRouteRightAfterCreationLeavesNothingSelected)
{
    // Six routes, as setDspEnabled has not been called in this test.
    EXPECT_EQ(list("cmbInputSelection")->count(), 6);
    choose(list("cmbInputSelection"), 0);
    // A refused choice returns to the route last set. The host has set none yet, so the list must
    // go back to showing nothing and not stay on entry 0.
    EXPECT_EQ(list("cmbInputSelection")->currentIndex(), -1);
    EXPECT_EQ(control->InputSelection(), -1);
}

// A choice is handled just after the list reports it. When the host takes
// the COBRANET routes away in between, the chosen route is gone: nothing is
// asked or sent.
TEST_F(AmpRSettings, ARouteTakenAwayBeforeItsChoiceIsHandledIsNotSent)
{
    ASSERT_TRUE(control->setInputSelection(4));
    // Yes is prepared on purpose: if the question were asked after all, the route would be sent
    // and the log check below would notice it.
    ui.answer(MsgResult::Yes);
    auto *routes = list("cmbInputSelection");
    routes->setFocus();
    QTest::keyClick(routes, Qt::Key_Down); // "COBRANET->DSP->OUT "
    // Has to happen between the key press and processEvents. The key has moved the list to route
    // 5, whose handling is still waiting, and this call removes routes 4 and 5.
    control->setDspEnabled(true);
    // Lets the waiting choice be handled now. Without this the checks below would pass simply
    // because nothing had run yet.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_TRUE(log.take().isEmpty());
    EXPECT_EQ(routes->currentIndex(), -1);
}

TEST_F(AmpRSettings, PresetRequestsCarryTheSource)
{
    // Saved before any source is clicked, which shows that source 0 is the one selected at
    // creation. After the click on source 2, both save and load carry 2, while printing carries no
    // source.
    click(find<QPushButton>("cmdSave"));
    click(find<QRadioButton>("optPresetFrom", 2));
    click(find<QPushButton>("cmdSave"));
    click(find<QPushButton>("cmdLoadPreset"));
    click(find<QPushButton>("cmdPrintSettings"));
    EXPECT_EQ(log.take(), (QStringList{"SavePresetRequested(0)", "SavePresetRequested(2)", "LoadPresetRequested(2)",
                                       "PrintPresetRequested()"}));
    control->setPresetName(QStringLiteral("Concert hall"));
    EXPECT_EQ(control->PresetName(), QStringLiteral("Concert hall"));
    EXPECT_EQ(find<QLabel>("lblPreset")->text(), QStringLiteral("Concert hall"));
}

TEST_F(AmpRSettings, LockLevelDecidesWhatMayBeUsed)
{
    // Gives one character for each of the six tabs in order, '1' for enabled; "101000" means that
    // only the first and the third can be opened.
    auto enabledTabs = [this] {
        QString out;
        for (int t = 0; t < 6; ++t)
            out += tabs()->isTabEnabled(t) ? QLatin1Char('1') : QLatin1Char('0');
        return out;
    };
    EXPECT_EQ(enabledTabs(), QStringLiteral("111111"));
    // Source 1 is selected so that saving and loading are both possible apart from the lock. With
    // source 0, loading is disabled even at level 1, as checked further down.
    click(find<QRadioButton>("optPresetFrom", 1));
    // The levels are codes and not a scale: 1 reads "Medium", 4 reads "All", and 5 is "All" with
    // the presets locked, which also takes away saving and loading.
    control->SetLockLevel(5);
    EXPECT_EQ(enabledTabs(), QStringLiteral("101000"));
    for (const char *name : {"chkLock12", "cmdMute1", "cmdMuteAll", "cmbIdle", "cmbInputSelection", "chkShowNickName"})
        EXPECT_FALSE(find(name)->isEnabled()) << name;
    EXPECT_FALSE(fader(0)->isEnabled());
    EXPECT_EQ(find<QLabel>("lblCurrentLockLevel")->text(), QStringLiteral("Current level: All - Presets locked"));
    EXPECT_FALSE(find("cmdSave")->isEnabled());
    EXPECT_FALSE(find("cmdLoadPreset")->isEnabled());

    control->SetLockLevel(1);
    EXPECT_EQ(enabledTabs(), QStringLiteral("111100"));
    EXPECT_TRUE(find("cmdSave")->isEnabled());
    EXPECT_TRUE(find("cmdLoadPreset")->isEnabled());
    // Level 1 splits the tab: the input gains are disabled while the idle list can still be used.
    EXPECT_FALSE(find("cmbInputGain", 0)->isEnabled());
    EXPECT_TRUE(find("cmbIdle")->isEnabled());
    click(find<QRadioButton>("optPresetFrom", 0));
    EXPECT_TRUE(find("cmdSave")->isEnabled());
    EXPECT_FALSE(find("cmdLoadPreset")->isEnabled());
    EXPECT_EQ(find<QLabel>("lblCurrentLockLevel")->text(), QStringLiteral("Current level: Medium"));

    control->SetLockLevel(2);
    EXPECT_EQ(enabledTabs(), QStringLiteral("111000"));
    EXPECT_FALSE(find("cmbInputSelection")->isEnabled());
    // The lock depends on the DSP state too, and switching the DSP applies it anew without another
    // SetLockLevel: level 2 goes from three enabled tabs to all six, and the route list becomes
    // usable.
    control->setDspEnabled(true);
    EXPECT_EQ(enabledTabs(), QStringLiteral("111111"));
    EXPECT_TRUE(find("cmbInputSelection")->isEnabled());
    EXPECT_TRUE(find("optDspCommonFails", 1)->isEnabled());

    control->SetLockLevel(4);
    EXPECT_EQ(enabledTabs(), QStringLiteral("111111"));
    EXPECT_EQ(find<QLabel>("lblCurrentLockLevel")->text(), QStringLiteral("Current level: All"));
    EXPECT_TRUE(log.take().isEmpty()); // no tab change was reported
}

TEST_F(AmpRSettings, TheLockCodeIsSixDigits)
{
    // The four non-numeric codes are six characters long, so their message can't come from the
    // length check. "12.456" and "+12345" would pass as numbers in a general parser, but here
    // nothing except digits counts.
    const struct
    {
        const char *code;
        const char *message;
    } refused[] = {{"", "Please insert your security code"},
                   {"12a456", "Code must be numeric!"},
                   {"12.456", "Code must be numeric!"},
                   {"+12345", "Code must be numeric!"},
                   {"12 456", "Code must be numeric!"},
                   {"12345", "Code must be six chars lenght!"}};
    auto *code = find<QLineEdit>("txtCode");
    // Seven characters are set and six remain, shown as asterisks, so a code that is too long
    // never reaches the check.
    code->setText(QStringLiteral("1234567"));
    EXPECT_EQ(code->displayText(), QStringLiteral("******"));
    for (const auto &r : refused) {
        code->setText(QString::fromLatin1(r.code));
        ui.clear();
        click(find<QPushButton>("cmdSetLockLevel"));
        ASSERT_EQ(ui.shown().size(), 1) << r.code;
        EXPECT_EQ(ui.shown()[0].prompt, QString::fromLatin1(r.message)) << r.code;
        EXPECT_EQ(code->text(), QString::fromLatin1(r.code)); // kept for correction
    }
    EXPECT_TRUE(log.take().isEmpty());

    type(code, QStringLiteral("123456")); // Enter in the box
    click(find<QRadioButton>("optLockLevel", 1));
    click(find<QCheckBox>("chkLockPreset"));
    click(find<QPushButton>("cmdSetLockLevel"));
    // Two requests, one from Enter and one from the button. Enter sends level 2, as no level
    // option has been touched; the button sends 6 for option 1 with the preset box checked, the
    // number used above for "Medium" with the presets locked.
    EXPECT_EQ(log.take(), (QStringList{"ChangeLocklevelRequested(2,\"123456\")",
                                       "ChangeLocklevelRequested(6,\"123456\")"}));
    EXPECT_EQ(find<QLabel>("lblCurrentLockLevel")->text(), QString()); // until the host applies a level
}

TEST_F(AmpRSettings, NickNameBoxRaisesOnlyForTheOperator)
{
    control->setShowNick(true);
    EXPECT_TRUE(find<QCheckBox>("chkShowNickName")->isChecked());
    EXPECT_TRUE(log.take().isEmpty());
    click(find<QCheckBox>("chkShowNickName"));
    EXPECT_EQ(log.take(), QStringList{"ShowNickName(false)"});
}

TEST_F(AmpRSettings, ModelFillsTheVoltageLists)
{
    // A model the control doesn't know is accepted and leaves the voltage lists empty.
    control->setRModel(Device_Model::MODEL_UNKNOWN);
    EXPECT_EQ(list("cmbMaxOutputVoltage", 0)->count(), 0);
    control->setRModel(Device_Model::MODEL_R4_Amplifier);
    QStringList r4;
    for (int v = 40; v <= 165; v += 5)
        r4 << QString::number(v);
    // The steps of 5 from 40 to 165 give 26 entries; 169 is off that grid and is added as the
    // 27th.
    r4 << QStringLiteral("169");
    EXPECT_EQ(items(list("cmbMaxOutputVoltage", 0)), r4);
    EXPECT_EQ(items(list("cmbMaxOutputVoltage", 1)), r4);
    control->setMaxOutputVoltage(0, 150);
    // Setting the same model again must not disturb the lists: the 150 chosen before is still
    // shown.
    control->setRModel(Device_Model::MODEL_R4_Amplifier);
    EXPECT_EQ(list("cmbMaxOutputVoltage", 0)->currentText(), QStringLiteral("150"));

    // The counts agree with steps of 5 from 40: up to 200 gives 33 entries, up to 125 gives 18. A
    // top value off the grid adds one more, so 40 to 150 is 23 entries and 153 makes 24.
    const struct
    {
        Device_Model model;
        int count;
        const char *last;
    } models[] = {{Device_Model::MODEL_R5_Amplifier, 33, "200"}, {Device_Model::MODEL_R3_Amplifier, 24, "153"},
                  {Device_Model::MODEL_R2_Amplifier, 18, "125"}, {Device_Model::MODEL_R6_Amplifier, 38, "225"},
                  {Device_Model::Model_R1_Amplifier, 26, "165"}};
    for (const auto &m : models) {
        control->setRModel(m.model);
        EXPECT_EQ(list("cmbMaxOutputVoltage", 1)->count(), m.count);
        EXPECT_EQ(list("cmbMaxOutputVoltage", 1)->itemText(m.count - 1), QString::fromLatin1(m.last));
        EXPECT_EQ(list("cmbMaxOutputVoltage", 1)->currentText(), QString());
    }
    EXPECT_EQ(list("cmbMaxMainsCurrent")->count(), 9);
    EXPECT_EQ(list("cmbMaxMainsCurrent")->itemText(0), QStringLiteral("8"));
    // The mains list depends on the model as well: with the R4 the arrow-key test steps to 19,
    // while here the entry at index 8 is 16.
    control->setRModel(Device_Model::MODEL_R2_Amplifier);
    EXPECT_EQ(list("cmbMaxMainsCurrent")->itemText(8), QStringLiteral("16"));
    // This model gets no voltage entries either, but it is still stored and returned by RModel().
    control->setRModel(Device_Model::MODEL_TAVO);
    EXPECT_EQ(list("cmbMaxOutputVoltage", 0)->count(), 0);
    EXPECT_EQ(control->RModel(), Device_Model::MODEL_TAVO);
}

} // namespace
