// The main window's answers to the group control's events: the group power
// and mute loops, the menu states of the views, new items, and what it hands
// to the group panels.
#include "LineFixture.h"

#include "amp/AmpInterf.h"
#include "amp/AmpWindows.h"

#include <QAction>
#include <QPushButton>

namespace {

using GroupEventsTest = LineTest;

// Builds an id list as the group control sends it: element 0 is a filler and the ids start at
// index 1. ids({1, 2, 3}) gives {0, 1, 2, 3}, and ids({}) gives {0}, a group without amplifiers.
IdArray ids(std::initializer_list<qint16> list)
{
    IdArray out{0};
    for (qint16 id : list)
        out.append(id);
    return out;
}

} // namespace

// Three amplifiers are registered, but only 1 and 3 exist on the simulated line. The loop must
// pass over the silent one, drop a command that arrives while it runs, and store a new state just
// for those that answered.
TEST_F(GroupEventsTest, GroupPowerSwitchesEachAmplifierAndStoresWhatWasAccepted)
{
    ASSERT_TRUE(open());
    ASSERT_NO_FATAL_FAILURE(attachLine());
    // The order of these calls fixes the index in line->amps: amps[0] is id 1 and amps[1] is id 3.
    line->addAmplifier(1, ampsim::Family::RSeries);
    line->addAmplifier(3, ampsim::Family::VW);
    net()->setOnLine(true);
    for (qint16 id : {1, 2, 3}) {
        net()->AddDevice(id, Real_Device_Model::REAL_MODEL_R2_Amplifier);
        g()->NewAmp(id, QStringLiteral("Amp %1").arg(id), false, false, true, true, 2, QStringLiteral("R2"));
    }
    net()->Connect(1, true);
    net()->Connect(3, true);
    // The open window of amplifier 1 is brought in line after the loop.
    Amplifiers record;
    net()->ReadStatus(1, record);
    const QPointer<QWidget> window = ampwindows::OpenAmpWindow(1, record);
    ASSERT_TRUE(window);
    AmpInterf *shown = ampwindows::ampInterf(window);
    ASSERT_FALSE(shown->AmpInterf_PowerOn());
    // A second group power command arriving while the first runs.
    int nested = 0;
    // The hook runs on the requests the loop sends, so the off command for amplifier 1 is raised
    // in the middle of the first command. The counter lets it be raised once. The guard must still
    // be up afterwards, which shows that the dropped command did not release it.
    line->onOutput = [&](const ampsim::Request &) {
        if (nested++ == 0)
            emit g()->PowerOn(ids({1}), false);
        EXPECT_TRUE(w->powerGuard());
    };
    line->written.clear();
    emit g()->PowerOn(ids({1, 2, 3}), true);
    // The hook refers to a local variable and must not outlive this part of the test.
    line->onOutput = nullptr;

    EXPECT_FALSE(w->powerGuard());
    EXPECT_FALSE(platform::Ui::busyCursor());
    EXPECT_TRUE(line->amps[0]->state().power) << "the second command was dropped, not queued";
    // The QPointer is null if the loop closed the window, so it is checked before the raw
    // interface pointer is used again.
    ASSERT_TRUE(window);
    EXPECT_TRUE(shown->AmpInterf_PowerOn()) << "the window was brought in line";
    EXPECT_TRUE(line->amps[1]->state().power);
    bool on = false, ready = false, ok = false;
    g()->GetItemStaus(1, on, ready, ok);
    EXPECT_TRUE(on);
    g()->GetItemStaus(2, on, ready, ok);
    EXPECT_FALSE(on) << "amplifier 2 did not answer: its item stays";
    g()->GetItemStaus(3, on, ready, ok);
    EXPECT_TRUE(on);

    // An empty group sends nothing and still realigns the windows.
    shown->AmpInterf_PowerOn(false);
    line->written.clear();
    emit g()->PowerOn(ids({}), false);
    EXPECT_TRUE(line->written.isEmpty());
    ASSERT_TRUE(window);
    // The window was set to off by hand and the command also said off, yet it shows on: the value
    // comes from the amplifier's record and not from the command.
    EXPECT_TRUE(shown->AmpInterf_PowerOn());
}

// The mute button has to be disabled during each request of the loop and enabled again at its end,
// and the open window has to follow the new state.
TEST_F(GroupEventsTest, GroupMuteHoldsTheMuteCommandWhileItRuns)
{
    ASSERT_TRUE(open());
    ASSERT_NO_FATAL_FAILURE(attachLine());
    line->addAmplifier(4, ampsim::Family::RSeries);
    line->addAmplifier(5, ampsim::Family::RSeries);
    net()->setOnLine(true);
    for (qint16 id : {4, 5}) {
        net()->AddDevice(id, Real_Device_Model::REAL_MODEL_R2_Amplifier);
        net()->Connect(id, true);
    }
    // The button must start out enabled, otherwise finding it disabled during the loop would prove
    // nothing.
    g()->setMuteEnable(true);
    Amplifiers record;
    net()->ReadStatus(4, record);
    const QPointer<QWidget> window = ampwindows::OpenAmpWindow(4, record);
    ASSERT_TRUE(window);
    AmpInterf *shown = ampwindows::ampInterf(window);
    ASSERT_FALSE(shown->AmpInterf_Mute(1));
    QList<bool> enabledWhileSending;
    line->onOutput = [&](const ampsim::Request &) { enabledWhileSending << g()->cmdMuteOn->isEnabled(); };
    emit g()->Mute(ids({4, 5}), true);
    line->onOutput = nullptr;
    // Without this check the next one would also pass if nothing had been sent.
    EXPECT_FALSE(enabledWhileSending.isEmpty());
    EXPECT_FALSE(enabledWhileSending.contains(true));
    EXPECT_TRUE(g()->cmdMuteOn->isEnabled());
    ASSERT_TRUE(window);
    EXPECT_TRUE(shown->AmpInterf_Mute(1)) << "the window was brought in line";
    for (int a = 0; a < 2; ++a) {
        EXPECT_TRUE(line->amps[a]->state().mute[0]) << a;
        EXPECT_TRUE(line->amps[a]->state().mute[1]) << a;
    }
}

TEST_F(GroupEventsTest, MenuStatesFollowTheViewAndTheSelection)
{
    ASSERT_TRUE(open());
    emit g()->AllSelected();
    EXPECT_FALSE(w->ruleEnabled(w->menuItem(QStringLiteral("mnuItem"))));
    for (int b = 8; b <= 11; ++b)
        EXPECT_FALSE(w->ruleEnabled(w->toolbarButton(b))) << b;
    EXPECT_TRUE(w->ruleEnabled(w->toolbarButton(12)));
    EXPECT_TRUE(w->ruleEnabled(w->menuItem(QStringLiteral("mnuGroupSave"))));

    // Switched off by hand, so that the structure view has to switch it on again rather than
    // merely leave it alone.
    w->menuItem(QStringLiteral("mnuGroupSave"))->setEnabled(false);
    emit g()->StructureSelected();
    for (const char *name : {"mnuGroupSave", "mnuGroupSaveAs", "mnuItem", "mnuAmplifier"})
        EXPECT_TRUE(w->ruleEnabled(w->menuItem(QLatin1String(name)))) << name;
    for (int b = 8; b <= 11; ++b)
        EXPECT_TRUE(w->ruleEnabled(w->toolbarButton(b))) << b;
    EXPECT_TRUE(w->menuItem(QStringLiteral("mnuItem"))->isEnabled());
    EXPECT_TRUE(w->toolbarButton(8)->isEnabled());

    emit g()->ItemClick();
    EXPECT_TRUE(w->ruleEnabled(w->menuItem(QStringLiteral("mnuAmpProperties"))));
    EXPECT_TRUE(w->ruleEnabled(w->menuItem(QStringLiteral("mnuPopupScheduled"))));
}

TEST_F(GroupEventsTest, NewItemsAreRegisteredAndPanelEventsHandedOn)
{
    ASSERT_TRUE(open());
    emit g()->NewItem(12);
    ASSERT_TRUE(netHolds(12));
    Amplifiers a;
    net()->ReadStatus(12, a);
    ASSERT_TRUE(a.uiDeviceModel);
    // The event carries just an id, so the device is registered with an unknown model.
    EXPECT_EQ(a.uiDeviceModel->ID(), Real_Device_Model::REAL_MODEL_UNKNOWN);

    // A group selected opens its panel; an amplifier moved tells the network
    // control its group.
    emit g()->GroupSelected(QStringLiteral("Stage"));
    EXPECT_NE(w->FindGroupDetailsForm(QStringLiteral("Stage")), nullptr);
    emit g()->GroupChanged(12, QStringLiteral("Hall"));
    net()->ReadStatus(12, a);
    EXPECT_EQ(a.strGroupName, QStringLiteral("Hall"));
    // An empty name takes the amplifier out of its group, and the record's group name becomes
    // empty again.
    emit g()->GroupChanged(12, QString());
    net()->ReadStatus(12, a);
    EXPECT_EQ(a.strGroupName, QString());

    // The group attenuation is not sent.
    const qint64 before = net()->PacketSent(100);
    emit g()->VolumeChange(ids({12}), 10);
    EXPECT_EQ(net()->PacketSent(100), before);
}

// The network control hears of an item's group before the item's device is
// registered: the record registered after it carries the group's name all
// the same, and the names follow a renamed group.
TEST_F(GroupEventsTest, ARecordRegisteredForANewItemCarriesItsGroupsName)
{
    ASSERT_TRUE(open());
    g()->NewFolder(QStringLiteral("Stage"));
    QString stage;
    // NewFolder is given no key, so the group's key is looked up by its name in the structure.
    for (const Albero &a : g()->SystemStructure()) {
        if (a.strName == QLatin1String("Stage"))
            stage = a.strReference;
    }
    ASSERT_FALSE(stage.isEmpty());
    ASSERT_NO_FATAL_FAILURE(select(stage));
    ASSERT_TRUE(g()->NewAmp(21, QStringLiteral("In the group"), false, false, false, true, 2, QStringLiteral("R2")));
    // The fifth argument decides the place: false puts 21 into the selected group, true puts 22
    // into the root although the group is still selected.
    ASSERT_TRUE(g()->NewAmp(22, QStringLiteral("In the root"), false, false, true, true, 2, QStringLiteral("R2")));
    const auto groupOf = [this](qint16 id) {
        Amplifiers a;
        net()->ReadStatus(id, a);
        return a.strGroupName;
    };
    ASSERT_TRUE(netHolds(21) && netHolds(22));
    EXPECT_EQ(groupOf(21), QStringLiteral("Stage"));
    EXPECT_EQ(groupOf(22), QString());

    ASSERT_NO_FATAL_FAILURE(select(stage));
    g()->Rename(QStringLiteral("Band"));
    // The group control renames its tree item, and the main window is then told the old and the
    // new name. Amplifier 21 must follow; 22 has no group and must stay without one.
    w->renameGroup(QStringLiteral("Stage"), QStringLiteral("Band"));
    EXPECT_EQ(groupOf(21), QStringLiteral("Band"));
    EXPECT_EQ(groupOf(22), QString());
}
