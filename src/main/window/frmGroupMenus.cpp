// The menus, the pop-up menu of the plant tree and the toolbar of the main
// window, with the handlers of their items.
#include "frmGroup.h"
#include "dsp/frm32BandEq.h"

#include "app/Artwork.h"
#include "GroupAdministrator.h"
#include "app/frmAbout.h"
#include "app/frmTest.h"

#include <ProgramFolder.h>
#include <Tools.h>
#include <Wait.h>

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <QUrl>

namespace {

// The toolbar by index; a null key is a separator. The click handler tests the
// keys in this order, without regard to case.
struct Button
{
    // Serves three purposes: it selects the icon, becomes the button's object name and is what a
    // click is looked up by. Keys must therefore differ in more than case, or the later button
    // would run the earlier one's handler.
    const char *key;
    const char *toolTip;
    void (frmGroup::*handler)();
};
// The entry at array position n is toolbar index n + 1, and separators count: "newAmp" at position
// 4 is button 5, and the separators are 4 and 9. Inserting an entry shifts the index of those
// after it. The array's size is ToolbarButtons, so an entry left out at the end would be
// zero-filled and turn into a separator.
const Button kButtons[frmGroup::ToolbarButtons] = {
    {"loadSystem", "Load a System", &frmGroup::mnuGroupLoad_Click},
    {"newSystem", "New system", &frmGroup::mnuNewGroup_Click},
    {"saveSystem", "Save Plant", &frmGroup::mnuGroupSave_Click},
    {nullptr, nullptr, nullptr},
    {"newAmp", "New Amplifier", &frmGroup::mnuAddDevice_Click},
    {"NewGroup", "Create Group", &frmGroup::mnuAddGroup_Click},
    {"EditAmp", "Edit", &frmGroup::mnuEdit_Click},
    {"DelAmp", "Delete", &frmGroup::mnuDelete_Click},
    {nullptr, nullptr, nullptr},
    {"TestAmps", "Amplifiers Test", &frmGroup::mnuAmplifierTest_Click},
    {"Scheduler", "Scheduler", &frmGroup::mnuAmpProperties_Click},
    {"Assistant", "Assistant", &frmGroup::mnuAssistant_Click},
};

// The rule is kept beside the action's own enabled flag, because that flag also depends on
// availableInThisBuild and cannot tell which of the two switched an item off.
constexpr const char *kRuleProperty = "ruleEnabled";

// The name goes on the menu's action as well as on the menu, because setRuleEnabled works on the
// action and reads the object name from there.
QMenu *topMenu(QMenuBar *bar, const QString &name, const QString &caption)
{
    QMenu *menu = bar->addMenu(caption);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    menu->setToolTipsVisible(true);
    return menu;
}

QAction *separator(QMenu *menu, const QString &name)
{
    QAction *line = menu->addSeparator();
    line->setObjectName(name);
    return line;
}

} // namespace

// Returns a reference to one function shared by the whole process, so assigning to it changes how
// both the revision history and the help are opened.
std::function<bool(const QUrl &)> &frmGroup::documentOpener()
{
    static std::function<bool(const QUrl &)> opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

bool frmGroup::availableInThisBuild(const QString &itemName)
{
    // Every item's window is part of this build.
    Q_UNUSED(itemName);
    return true;
}

// Gives null for a name that was not registered, and the match is case-sensitive: "menuTileV" and
// "mnupopupAddAmpl" must be written just so. setRuleEnabled accepts the null, but SetLogChecks and
// createMenus use the result directly.
QAction *frmGroup::menuItem(const QString &name) const
{
    return m_items.value(name);
}

// Indexes start at 1, since entry 0 is a null filler. A separator's index gives the separator's
// action, not null; 0, negative and too large indexes give null.
QAction *frmGroup::toolbarButton(int index) const
{
    return index >= 1 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

// An action that never went through setRuleEnabled has no such property and reads as false, even
// if it is enabled on screen.
bool frmGroup::ruleEnabled(const QAction *action) const
{
    return action && action->property(kRuleProperty).toBool();
}

// The rule is stored as asked, even where the build test then keeps the action disabled, so
// ruleEnabled reports the rule and not the visible state. The action needs its object name before
// this call.
void frmGroup::setRuleEnabled(QAction *action, bool enabled)
{
    if (!action)
        return;
    action->setProperty(kRuleProperty, enabled);
    action->setEnabled(enabled && availableInThisBuild(action->objectName()));
}

void frmGroup::setRuleEnabled(const QString &name, bool enabled)
{
    setRuleEnabled(menuItem(name), enabled);
}

void frmGroup::setUserManagerEnabled(bool enabled)
{
    setRuleEnabled(QStringLiteral("mnuUserManager"), enabled);
}

// The window is the action's parent and owns it; the menu merely shows it. Names must be unique
// across all menus, as a second item of the same name would replace the first in m_items and leave
// it out of reach of menuItem.
QAction *frmGroup::addItem(QMenu *menu, const QString &name, const QString &caption, void (frmGroup::*handler)())
{
    auto *action = new QAction(caption, this);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, handler);
    menu->addAction(action);
    m_items.insert(name, action);
    setRuleEnabled(action, true);
    return action;
}

// Order matters within each block: hide looks an item up without a null test, and off silently
// does nothing for an unknown name, so both must come after the item is added.
void frmGroup::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));
    // The menu's action is registered like an item, so a whole menu can be hidden or disabled by
    // its name.
    const auto top = [&](const char *name, const char *caption) {
        QMenu *menu = topMenu(bar, QLatin1String(name), QLatin1String(caption));
        m_items.insert(menu->objectName(), menu->menuAction());
        setRuleEnabled(menu->menuAction(), true);
        return menu;
    };
    // Separators are registered so that they can be hidden with the items around them, as
    // "mnuPresets" is below. They are given no rule, so ruleEnabled is false for them.
    const auto line = [&](QMenu *menu, const char *name) {
        m_items.insert(QLatin1String(name), separator(menu, QLatin1String(name)));
    };
    const auto hide = [&](const char *name) { m_items.value(QLatin1String(name))->setVisible(false); };
    const auto off = [&](const char *name) { setRuleEnabled(QLatin1String(name), false); };

    QMenu *system = top("mnuGroup", "System");
    addItem(system, QStringLiteral("mnuNewGroup"), QStringLiteral("New"), &frmGroup::mnuNewGroup_Click);
    addItem(system, QStringLiteral("mnuGroupLoad"), QStringLiteral("Load"), &frmGroup::mnuGroupLoad_Click);
    addItem(system, QStringLiteral("mnuGroupSave"), QStringLiteral("Save"), &frmGroup::mnuGroupSave_Click);
    addItem(system, QStringLiteral("mnuGroupSaveAs"), QStringLiteral("Save As"), &frmGroup::mnuGroupSaveAs_Click);
    line(system, "mnuPresets");
    addItem(system, QStringLiteral("mnuLoadPresets"), QStringLiteral("Load Preset"), &frmGroup::mnuLoadPresets_Click);
    addItem(system, QStringLiteral("mnuSavePresets"), QStringLiteral("Save Preset"), &frmGroup::mnuSavePresets_Click);
    line(system, "mnuPref");
    addItem(system, QStringLiteral("mnuPreferences"), QStringLiteral("Preferences"), &frmGroup::mnuPreferences_Click);
    line(system, "separator3");
    // A submenu of System, so it is built by hand instead of through top. Its action is registered
    // but gets no rule.
    QMenu *log = system->addMenu(QStringLiteral("Log"));
    log->setObjectName(QStringLiteral("mnuLog"));
    log->menuAction()->setObjectName(QStringLiteral("mnuLog"));
    m_items.insert(QStringLiteral("mnuLog"), log->menuAction());
    addItem(log, QStringLiteral("mnuLogNone"), QStringLiteral("None"), &frmGroup::mnuLogNone_Click);
    addItem(log, QStringLiteral("mnuLogErrors"), QStringLiteral("Errors"), &frmGroup::mnuLogErrors_Click);
    addItem(log, QStringLiteral("mnuLogAll"), QStringLiteral("All"), &frmGroup::mnuLogAll_Click);
    addItem(log, QStringLiteral("mnuLogDebug"), QStringLiteral("Debug"), &frmGroup::mnuLogDebug_Click);
    // No action group makes these four exclusive; SetLogChecks sets all the marks itself.
    for (const char *name : {"mnuLogNone", "mnuLogErrors", "mnuLogAll", "mnuLogDebug"})
        menuItem(QLatin1String(name))->setCheckable(true);
    // Matches level 1, the one mnuLogErrors_Click sets.
    menuItem(QStringLiteral("mnuLogErrors"))->setChecked(true);
    line(system, "mnuSepa");
    addItem(system, QStringLiteral("mnuExit"), QStringLiteral("Exit"), &frmGroup::mnuExit_Click);
    for (const char *name : {"mnuPresets", "mnuLoadPresets", "mnuSavePresets"})
        hide(name);
    for (const char *name : {"mnuGroupSave", "mnuGroupSaveAs", "mnuLoadPresets", "mnuSavePresets"})
        off(name);

    QMenu *items = top("mnuItem", "Items");
    addItem(items, QStringLiteral("mnuAddGroup"), QStringLiteral("Add Group"), &frmGroup::mnuAddGroup_Click);
    addItem(items, QStringLiteral("mnuAddDevice"), QStringLiteral("Add Amplifier"), &frmGroup::mnuAddDevice_Click);
    addItem(items, QStringLiteral("mnuEdit"), QStringLiteral("Edit"), &frmGroup::mnuEdit_Click);
    addItem(items, QStringLiteral("mnuDelete"), QStringLiteral("Delete"), &frmGroup::mnuDelete_Click);
    addItem(items, QStringLiteral("mnuSearch"), QStringLiteral("Find amplifiers"), &frmGroup::mnuSearch_Click);
    // Disabled from the start of the load until its end.
    off("mnuItem");

    QMenu *simulator = top("mnuSimulator", "Simulator");
    addItem(simulator, QStringLiteral("mnuViewSimulator"), QStringLiteral("View"), &frmGroup::noAction);
    hide("mnuSimulator");

    QMenu *tools = top("mnuAmplifier", "Tools");
    addItem(tools, QStringLiteral("mnuAmpProperties"), QStringLiteral("Scheduler"), &frmGroup::mnuAmpProperties_Click);
    addItem(tools, QStringLiteral("mnuAmplifierTest"), QStringLiteral("Amps test"), &frmGroup::mnuAmplifierTest_Click);
    addItem(tools, QStringLiteral("mnuAssistant"), QStringLiteral("Assistant"), &frmGroup::mnuAssistant_Click);
    addItem(tools, QStringLiteral("mnuStat"), QStringLiteral("Statistics"), &frmGroup::mnuStat_Click);
    addItem(tools, QStringLiteral("mnuEqualizer"), QStringLiteral("32 Band equalizer"), &frmGroup::mnuEqualizer_Click);
    addItem(tools, QStringLiteral("mnuUpdateFw"), QStringLiteral("&UpdateFirmware"), &frmGroup::mnuUpdateFw_Click);
    hide("mnuEqualizer");
    // Disabling the menu's action closes off the whole Tools menu while its items keep their own
    // rule. The toolbar buttons and pop-up items with the same handlers are separate actions and
    // stay as they are.
    off("mnuAmplifier");

    QMenu *users = top("mnuUsers", "Users");
    addItem(users, QStringLiteral("mnuUserManager"), QStringLiteral("User Manager"), &frmGroup::mnuUserManager_Click);

    QMenu *window = top("mnuWindow", "Window");
    addItem(window, QStringLiteral("mnuTileO"), QStringLiteral("Tile Horizontally"), &frmGroup::noAction);
    addItem(window, QStringLiteral("menuTileV"), QStringLiteral("Tile Vertically"), &frmGroup::noAction);
    addItem(window, QStringLiteral("mnuCascade"), QStringLiteral("Cascade"), &frmGroup::noAction);
    hide("mnuWindow");

    QMenu *info = top("mnuinfo", "?");
    addItem(info, QStringLiteral("mnuAbout"), QStringLiteral("About"), &frmGroup::mnuAbout_Click);
    addItem(info, QStringLiteral("mnuRevision"), QStringLiteral("Revision History"), &frmGroup::mnuRevision_Click);
    addItem(info, QStringLiteral("mnuHelp"), QStringLiteral("Help"), &frmGroup::mnuHelp_Click);
    hide("mnuHelp");

    // The plant tree's pop-up menu: never on the menu bar.
    m_popup = new QMenu(QStringLiteral("Popup"), this);
    m_popup->setObjectName(QStringLiteral("mnuPopup"));
    m_popup->menuAction()->setObjectName(QStringLiteral("mnuPopup"));
    m_popup->setToolTipsVisible(true);
    m_items.insert(QStringLiteral("mnuPopup"), m_popup->menuAction());
    // The pop-up items share handlers with the menu bar but have names and rules of their own:
    // disabling "mnuEdit" leaves "mnuPopupEdit" enabled, so a rule for both must be set twice.
    addItem(m_popup, QStringLiteral("mnuPopupEdit"), QStringLiteral("Edit"), &frmGroup::mnuEdit_Click);
    addItem(m_popup, QStringLiteral("mnuPopupDelete"), QStringLiteral("Delete"), &frmGroup::mnuDelete_Click);
    line(m_popup, "separator2");
    addItem(m_popup, QStringLiteral("mnupopupAddAmpl"), QStringLiteral("Add Amplifier"),
            &frmGroup::mnuAddDevice_Click);
    addItem(m_popup, QStringLiteral("mnuPopupAddGroup"), QStringLiteral("Add Group"), &frmGroup::mnuAddGroup_Click);
    line(m_popup, "separator");
    addItem(m_popup, QStringLiteral("mnuPopupTest"), QStringLiteral("Global test"),
            &frmGroup::mnuAmplifierTest_Click);
    addItem(m_popup, QStringLiteral("mnuPopupTestGroup"), QStringLiteral("Group test"),
            &frmGroup::mnuPopupTestGroup_Click);
    addItem(m_popup, QStringLiteral("mnuPopupScheduled"), QStringLiteral("Scheduler"),
            &frmGroup::mnuAmpProperties_Click);
    addItem(m_popup, QStringLiteral("mnuPopupAssistant"), QStringLiteral("Assistant"), &frmGroup::mnuAssistant_Click);
}

void frmGroup::createToolbar()
{
    Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setIconSize(QSize(24, 24));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The main window's context menu offers this action to hide the toolbar; disabled, it cannot
    // be used for that.
    Toolbar1->toggleViewAction()->setEnabled(false);
    // Fills entry 0, so that the appended buttons land on their 1-based index.
    m_buttons = {nullptr};
    for (int index = 1; index <= ToolbarButtons; ++index) {
        const Button &b = kButtons[index - 1];
        // Must come before the key is used. The separator is appended too, otherwise the buttons
        // after it would move down by one index.
        if (!b.key) {
            QAction *line = Toolbar1->addSeparator();
            line->setObjectName(QStringLiteral("separator%1").arg(index));
            m_buttons.append(line);
            continue;
        }
        const QString key = QLatin1String(b.key);
        auto *button = new QAction(Artwork::toolbarIcon(key), QLatin1String(b.toolTip), this);
        button->setObjectName(key);
        button->setProperty("Index", index);
        button->setToolTip(QLatin1String(b.toolTip));
        // The key is captured by value because the local one ends with this pass of the loop, long
        // before a click.
        connect(button, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
        Toolbar1->addAction(button);
        m_buttons.append(button);
        // Buttons are not entered in m_items, so setting a rule by name does not reach them; they
        // are found by index through toolbarButton.
        setRuleEnabled(button, true);
    }
}

// Both sides are lowered before comparing, so "editamp" finds "EditAmp" and runs mnuEdit_Click. An
// unknown key does nothing.
void frmGroup::Toolbar1_ButtonClick(const QString &key)
{
    const QString wanted = key.toLower();
    for (const Button &b : kButtons) {
        if (b.key && wanted == QLatin1String(b.key).toString().toLower()) {
            (this->*b.handler)();
            // Leaves at once, so one click runs one handler and the window is not used after it.
            return;
        }
    }
}

// ---- System -------------------------------------------------------------------

void frmGroup::mnuLogNone_Click() { SetLogLevel(0); }
// The numbers 0 to 3 are also the positions of the item names in SetLogChecks, so the two must be
// changed together.
void frmGroup::mnuLogErrors_Click() { SetLogLevel(1); }
void frmGroup::mnuLogAll_Click() { SetLogLevel(2); }
void frmGroup::mnuLogDebug_Click() { SetLogLevel(3); }

// Ticks the item at the position of the level and clears the others: level 2 leaves just mnuLogAll
// ticked. A level outside 0 to 3 clears all four.
void frmGroup::SetLogChecks(qint16 level)
{
    const char *const names[] = {"mnuLogNone", "mnuLogErrors", "mnuLogAll", "mnuLogDebug"};
    for (int i = 0; i < 4; ++i)
        menuItem(QLatin1String(names[i]))->setChecked(i == level);
}

void frmGroup::mnuExit_Click()
{
    // Goes through the window's close event, which can still refuse, so the program may go on
    // after this.
    close();
}

// ---- the system amplifier test ------------------------------------------------

void frmGroup::mnuAmplifierTest_Click()
{
    RunSystemTest(false);
}

// Runs the same test as mnuAmplifierTest_Click with the flag turned round; only the pop-up menu's
// "Group test" leads here.
void frmGroup::mnuPopupTestGroup_Click()
{
    RunSystemTest(true);
}
void frmGroup::mnuEqualizer_Click()
{
    Show32BandEq(this);
}

// ---- ? ------------------------------------------------------------------------

void frmGroup::mnuAbout_Click()
{
    // In debug mode the test window takes the place of the About box. It is shown without waiting,
    // so this handler returns while it is open, and the main window owns it as its parent.
    if (Tools().IsDebug()) {
        auto *test = new frmTest(this);
        test->show();
        return;
    }
    // exec runs an event loop, in which the main window may be destroyed and take this child with
    // it. The pointer is then null, and the delete below does nothing instead of freeing the box
    // twice.
    const QPointer<frmAbout> about = new frmAbout(this);
    about->exec();
    delete about.data();
}

void frmGroup::mnuRevision_Click()
{
    // The name is matched without regard to case, so a file spelled "revisionhistory.txt" is also
    // found where the file system tells cases apart.
    const QString path = platform::resolveCaseInsensitive(platform::programFolder(), QStringLiteral("RevisionHistory.txt"));
    if (!QFileInfo(path).isFile())
        return;
    // The opener's result is dropped, so a file that no program can show gives no message.
    documentOpener()(QUrl::fromLocalFile(path));
}

void frmGroup::mnuHelp_Click()
{
    // The program ships no help file; one placed in the program folder opens
    // in the desktop's viewer, a missing one opens nothing.
    const QString path = platform::resolveCaseInsensitive(platform::programFolder(), QStringLiteral("corvanta.chm"));
    if (!QFileInfo(path).isFile())
        return;
    // Uses the same replaceable opener as the revision history, and likewise ignores whether it
    // succeeded.
    documentOpener()(QUrl::fromLocalFile(path));
}
