// Building the plant by hand from the main window: the add-amplifier,
// add-group and edit dialogs, deleting, the plant information and the
// model-mismatch dialog.
#include "ItemsFixture.h"
#include "CodePageNames.h"
#include "TypeText.h"
#include "window/frmGroupDetails.h"

#include "ModelType.h"
#include "plant/frmEdit.h"
#include "plant/frmMismatchAdvanced.h"
#include "plant/frmNewDev.h"
#include "plant/frmNewfol.h"
#include "plant/frmPlantInfo.h"

#include <AnsiText.h>

#include <QAction>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using platform::MsgResult;

namespace {

// A window of an amplifier as the selection opens them: named "frmAmp...",
// tagged with its device id.
QPointer<QWidget> amplifierWindow(const QString &name, qint16 id)
{
    // The window has no parent and the test never deletes it: the code under test is expected to
    // close it, and the returned QPointer shows whether it did.
    auto *window = new QWidget;
    window->setObjectName(name);
    window->setProperty("AmpInterf_IdDevice", id);
    // A plain QWidget does not enter itself in the list, as frmWaiting does in its constructor.
    platform::OpenWindows::add(window);
    return window;
}

// Carries out the deletions that closed windows have left pending. Qt postpones deleteLater until
// control returns to the event loop, which a test body does not do by itself; after this call a
// QPointer to a closed dialog is null.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The plant information dialog when it is loaded, else nullptr.
frmPlantInfo *plantInfoDialog()
{
    QWidget *found = nullptr;
    // The lookup goes by name alone; the cast turns a window of another class into nullptr.
    return IsFormLoaded(QStringLiteral("frmPlantInfo"), found) ? qobject_cast<frmPlantInfo *>(found) : nullptr;
}

// Opens and fills the add-amplifier dialog. The dialog is modeless, so a test can trigger the menu
// and then work on the returned pointer directly, without whenShown.
class AddAmplifierTest : public ItemsTest
{
protected:
    frmNewDev *openAddDialog()
    {
        w->menuItem(QStringLiteral("mnuAddDevice"))->trigger();
        frmNewDev *d = w->newDeviceDialog();
        EXPECT_NE(d, nullptr);
        return d;
    }
    void chooseModel(frmNewDev *d, Real_Device_Model model)
    {
        // The entries carry the model number as their data, so the choice does not depend on the
        // order of the list; findData gives -1 for a model that is not offered.
        const int index = d->cmbModels->findData(static_cast<int>(model));
        ASSERT_GE(index, 0);
        d->cmbModels->setCurrentIndex(index);
        // Called directly because setCurrentIndex signals nothing when the index is already the
        // current one.
        d->cmbModels_Click();
    }
    // Reads the model from the network control's record. A record without a model counts as
    // unknown, so a missing registration fails the comparison instead of dereferencing null.
    Real_Device_Model modelOf(qint16 id)
    {
        Amplifiers a;
        net()->ReadStatus(id, a);
        return a.uiDeviceModel ? a.uiDeviceModel->ID() : Real_Device_Model::REAL_MODEL_UNKNOWN;
    }
};

} // namespace

// A run counts up from the first id and goes on at 1 after 99: from 98, four amplifiers get 98,
// 99, 1 and 2. The typed name is the stem, and each id is appended to it.
TEST_F(AddAmplifierTest, FourFromId98NamedAmpAreAmp98Amp99Amp1Amp2)
{
    ASSERT_TRUE(open());
    select(QStringLiteral("R"));
    frmNewDev *d = openAddDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("New Amplifier"));
    EXPECT_EQ(d->txtName->text(), QStringLiteral("Amp"));
    EXPECT_EQ(d->txtNAmps->text(), QStringLiteral("1"));
    EXPECT_TRUE(d->txtId->text().isEmpty());
    EXPECT_GT(d->cmbModels->count(), 0);
    chooseModel(d, Real_Device_Model::REAL_MODEL_W_Amplifier);
    d->txtId->setText(QStringLiteral("98"));
    d->txtNAmps->setText(QStringLiteral("4"));
    testenv::saveScreenshot(d, QStringLiteral("main_new_amplifier"));
    // Taken before the click, since d itself is no longer valid once the closed dialog has been
    // deleted.
    const QPointer<frmNewDev> alive(d);
    d->cmdOK->click();
    settle();
    EXPECT_TRUE(alive.isNull()) << "the dialog closes after the run";
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
    QStringList names;
    for (qint16 id : {98, 99, 1, 2}) {
        names << g()->GetDeviceName(id);
        EXPECT_EQ(modelOf(id), Real_Device_Model::REAL_MODEL_W_Amplifier) << id;
    }
    EXPECT_EQ(names, (QStringList{"Amp98", "Amp99", "Amp1", "Amp2"}));
    EXPECT_EQ(plant().size(), 4);
    // Adding marks the system as unsaved, and the star at the end of the title shows it.
    EXPECT_TRUE(w->m_blnDaSalvare);
    EXPECT_TRUE(w->windowTitle().endsWith(QLatin1Char('*')));
}

// Each refused input must give exactly one warning, leave the dialog open for correction, and
// change neither the plant nor the network control. One dialog serves all the cases, so each case
// fills in every field again.
TEST_F(AddAmplifierTest, RefusalsLeaveTheDialogOpenAndThePlantUnchanged)
{
    ASSERT_TRUE(open());
    g()->NewFolder(QStringLiteral("Stage"));
    // Supplies the taken values for the table: the name Stage and the id 7.
    g()->NewAmp(7, QStringLiteral("Delay"), false, false, true, true, 2, QStringLiteral("R2"));
    select(QStringLiteral("R"));
    frmNewDev *d = openAddDialog();
    ASSERT_NE(d, nullptr);
    const QPointer<frmNewDev> alive(d);
    struct Case
    {
        const char *name, *id, *amps;
        Real_Device_Model model;
        const char *message;
    };
    const Real_Device_Model W = Real_Device_Model::REAL_MODEL_W_Amplifier;
    const Case cases[] = {
        {"Amp", "5", "", W, "Please, insert a valid amplifier number!"},
        {"Amp", "5", "x", W, "Please, insert a valid amplifier number!"},
        {"Amp", "5", "0", W, "Only values between 1 an 99 are admitted!"},
        {"Amp", "5", "99", W, nullptr}, // placeholder: replaced below
        {"  ", "5", "1", W, "Wrong device data!"},
        {"Amp", "", "1", W, "Wrong device data!"},
        {"Amp", "00", "1", W, "Id must be between 1 and 99!"},
        {"Amp", "5", "1", Real_Device_Model::REAL_MODEL_TAVO, "This model can be added only from an administrator!"},
        {"Stage", "5", "1", W, "Sorry, name 'Stage' is already  in use.\r\nPlease, enter e new name."},
        {"Amp", "7", "1", W, "Sorry, ID 7 is already in use.\r\nPlease, enter e new ID."},
    };
    for (const Case &c : cases) {
        if (!c.message)
            continue;
        SCOPED_TRACE(c.message);
        // Forgets the messages of the previous case, so that the comparison below sees only this
        // one.
        ui.clear();
        d->txtName->setText(QLatin1String(c.name));
        d->txtId->setText(QLatin1String(c.id));
        d->txtNAmps->setText(QLatin1String(c.amps));
        chooseModel(d, c.model);
        d->cmdOK->click();
        settle();
        ASSERT_FALSE(alive.isNull());
        EXPECT_EQ(messages(), QStringList{QStringLiteral("Warning!|") + QLatin1String(c.message)});
        // Siblings are listed with the latest first: the amplifier was added after the group and
        // precedes it.
        EXPECT_EQ(plant(), (QStringList{"A7<R:Delay", "G2<R:Stage"}));
        // Most cases use id 5, so a registration made before the refusal and left behind would
        // show here.
        EXPECT_FALSE(netHolds(5));
    }
    // An administrator may add the TAVO model.
    UserIsAdministrator = true;
    ui.clear();
    // The same dialog and the same id 5 are used again: the change of user alone makes the model
    // acceptable, and the refusals before have not used up the id.
    d->txtName->setText(QStringLiteral("Tavo"));
    d->txtId->setText(QStringLiteral("5"));
    d->txtNAmps->setText(QStringLiteral("1"));
    chooseModel(d, Real_Device_Model::REAL_MODEL_TAVO);
    d->cmdOK->click();
    settle();
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(g()->GetDeviceName(5), QStringLiteral("Tavo"));
    EXPECT_EQ(modelOf(5), Real_Device_Model::REAL_MODEL_TAVO);
}

// With all 99 ids taken, a run of five starting at 10 finds no free id. It must come to an end,
// close the dialog and add nothing. A single amplifier with a taken id is refused with a warning
// instead, as the table of refusals shows.
TEST_F(AddAmplifierTest, ARunOverTakenIdsClosesAfter200TriesWithoutAMessage)
{
    ASSERT_TRUE(open());
    for (qint16 id = 1; id <= 99; ++id)
        g()->NewAmp(id, QStringLiteral("X%1").arg(id), false, false, true, true, 2, QStringLiteral("V"));
    select(QStringLiteral("R"));
    frmNewDev *d = openAddDialog();
    ASSERT_NE(d, nullptr);
    const QPointer<frmNewDev> alive(d);
    d->txtId->setText(QStringLiteral("10"));
    d->txtNAmps->setText(QStringLiteral("5"));
    d->cmdOK->click();
    settle();
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(plant().size(), 99);
}

// The number is recognised as a run by its text, not its value: "01" asks the run's question and
// gives the name Amp7, with the id appended, although it adds one amplifier.
TEST_F(AddAmplifierTest, ARunIntoAGroupAsksOnceAndNumberOneWithALeadingZeroIsARun)
{
    ASSERT_TRUE(open());
    g()->NewFolder(QStringLiteral("Stage"));
    // G2 is the key of the first group added; R is the root.
    select(QStringLiteral("G2"));
    frmNewDev *d = openAddDialog();
    ASSERT_NE(d, nullptr);
    d->txtId->setText(QStringLiteral("7"));
    d->txtNAmps->setText(QStringLiteral("01"));
    // The answer is queued before the click, because the question is asked and answered while the
    // click is still being handled.
    ui.answer(MsgResult::Yes);
    d->cmdOK->click();
    settle();
    EXPECT_EQ(ui.prompts(),
              QStringList{"Original devices settings will be aligned to the group settings. Continue?"});
    EXPECT_EQ(plant(), (QStringList{"G2<R:Stage", "A7<G2:Amp7"}));
    EXPECT_TRUE(netHolds(7));
}

// Declining the alignment must undo exactly what the dialog did. Id 7 was registered by this
// attempt and has to go; id 8 was registered earlier and has to stay. In both passes the plant
// still holds only the group.
TEST_F(AddAmplifierTest, AnAmplifierTheOperatorKeptOutOfTheGroupIsNotPolled)
{
    ASSERT_TRUE(open());
    g()->NewFolder(QStringLiteral("Stage"));
    // Id 8 was known to the network control before (found by a scan, say).
    net()->AddDevice(8, Real_Device_Model::REAL_MODEL_R2_Amplifier);
    for (qint16 id : {7, 8}) {
        SCOPED_TRACE(id);
        select(QStringLiteral("G2"));
        frmNewDev *d = openAddDialog();
        ASSERT_NE(d, nullptr);
        const QPointer<frmNewDev> alive(d);
        // The number box keeps its 1, so this is a single amplifier and the question comes from
        // the group control, not from the run.
        d->txtId->setText(QString::number(id));
        ui.clear();
        ui.answer(MsgResult::No); // the group control's "Align amplifier to group?"
        d->cmdOK->click();
        settle();
        EXPECT_EQ(ui.shown().size(), 1);
        EXPECT_EQ(ui.shown().at(0).title, QStringLiteral("Align amplifier to group?"));
        EXPECT_TRUE(alive.isNull());
        EXPECT_EQ(plant(), QStringList{"G2<R:Stage"});
    }
    EXPECT_FALSE(netHolds(7)) << "declined: registered and removed again";
    EXPECT_TRUE(netHolds(8)) << "a device known before stays";
}

// Goes through every model in the list and compares both bridging boxes and their labels with the
// rule: offered unless the model is of the R series or the TAVO.
TEST_F(AddAmplifierTest, BridgingIsOfferedForTheVwSeriesOnly)
{
    ASSERT_TRUE(open());
    frmNewDev *d = openAddDialog();
    ASSERT_NE(d, nullptr);
    // Checked once before the loop, so that each change of model can show that hiding the box does
    // not clear it.
    d->ChkBridge12->setChecked(true);
    for (int i = 0; i < d->cmbModels->count(); ++i) {
        ModelType m;
        m.InitializeByRealModel(static_cast<Real_Device_Model>(d->cmbModels->itemData(i).toInt()));
        SCOPED_TRACE(m.Description().toStdString());
        d->cmbModels->setCurrentIndex(i);
        d->cmbModels_Click();
        const bool offered = !m.AmIRSeries() && m.ID() != Real_Device_Model::REAL_MODEL_TAVO;
        for (QWidget *c : {static_cast<QWidget *>(d->ChkBridge12), static_cast<QWidget *>(d->ChkBridge34),
                           static_cast<QWidget *>(d->Label[0]), static_cast<QWidget *>(d->Label[1])}) {
            // isVisibleTo asks whether the control would show when the dialog does, so the result
            // does not depend on the dialog being on screen.
            EXPECT_EQ(c->isVisibleTo(d), offered);
            EXPECT_EQ(c->isEnabled(), offered);
        }
        EXPECT_TRUE(d->ChkBridge12->isChecked()) << "a hidden box keeps its state";
    }
    // A second request brings the one dialog forward.
    w->menuItem(QStringLiteral("mnuAddDevice"))->trigger();
    EXPECT_EQ(w->newDeviceDialog(), d);
}

// Covers the whole path of adding a group: the refusal in the All view, where the dialog must not
// open at all, then refused names, an accepted one, and Cancel.
TEST_F(ItemsTest, AddGroupRefusesEmptyAndTakenNamesAndTheAllView)
{
    ASSERT_TRUE(open());
    g()->NewFolder(QStringLiteral("Stage"));
    g()->optButtonAll->setChecked(true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(g()->ViewingModeAll());
    // Armed although no dialog is expected: if one did open, it would be closed again instead of
    // holding the test in its modal loop.
    auto seen = whenShown<frmNewfol>(QStringLiteral("frmNewfol"), [](frmNewfol *d) { d->cmdAnnulla_Click(); });
    w->menuItem(QStringLiteral("mnuAddGroup"))->trigger();
    EXPECT_FALSE(*seen);
    EXPECT_EQ(messages(), QStringList{"Information|You cannot add groups when tree view is in 'All' mode.\r\n"
                                      "Switch to 'Structure' mode to add a group to the system."});
    g()->OptionButton1->setChecked(true);
    // Besides letting the view change, this runs the first watcher's timer if it is still waiting,
    // so it cannot act on the dialog opened next.
    QCoreApplication::processEvents();
    ASSERT_FALSE(g()->ViewingModeAll());

    ui.clear();
    QStringList afterEach;
    seen = whenShown<frmNewfol>(QStringLiteral("frmNewfol"), [&](frmNewfol *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("New Group"));
        EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
        // Spaces alone count as an empty name, and "stage" collides with the existing "Stage"
        // because names are compared without regard to case.
        for (const char *typed : {"", "   ", "stage"}) {
            d->txtName->setText(QLatin1String(typed));
            d->cmdOK_Click();
            // The states are collected here and compared after the dialog has closed; "1" means
            // that it was still open after the refusal.
            afterEach << QString::number(d->isVisible());
        }
        d->txtName->setText(QStringLiteral("  Hall "));
        testenv::saveScreenshot(d, QStringLiteral("main_new_group"));
        // Return in the name box acts as Ok. The name is stored without its outer spaces, as
        // "Hall".
        emit d->txtName->returnPressed();
    });
    w->menuItem(QStringLiteral("mnuAddGroup"))->trigger();
    EXPECT_TRUE(*seen);
    EXPECT_EQ(afterEach, (QStringList{"1", "1", "1"}));
    EXPECT_EQ(messages(), (QStringList{"Warning!|Wrong group name!", "Warning!|Wrong group name!",
                                       "Warning!|The name 'stage' is already in use.\r\nPlease, enter e new name."}));
    // The new group gets the next key, G3, and precedes G2 as the later sibling.
    EXPECT_EQ(plant(), (QStringList{"G3<R:Hall", "G2<R:Stage"}));
    EXPECT_TRUE(w->m_blnDaSalvare);

    // Cancel adds nothing and marks nothing.
    w->SetAsSaved();
    // The mark was cleared just before, so it would be set afterwards only if Cancel had set it.
    seen = whenShown<frmNewfol>(QStringLiteral("frmNewfol"), [](frmNewfol *d) {
        d->txtName->setText(QStringLiteral("Gallery"));
        d->cmdAnnulla->click();
    });
    w->menuItem(QStringLiteral("mnuAddGroup"))->trigger();
    EXPECT_TRUE(*seen);
    EXPECT_EQ(plant().size(), 2);
    EXPECT_FALSE(w->m_blnDaSalvare);
}

namespace {

// Starts each test from a small saved plant: the group Stage (G2) holds amplifier 5, "Left", an
// R2; the root holds amplifier 7, "Delay", a W with channels 1 and 2 bridged. Both are registered
// with the network control.
class EditTest : public ItemsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(open());
        g()->NewFolder(QStringLiteral("Stage"));
        // The selection decides where amplifier 5 goes, so it must come before NewAmp.
        select(QStringLiteral("G2"));
        // Registered first, as the add-amplifier dialog does: the new item's
        // own registration then finds them.
        net()->AddDevice(5, Real_Device_Model::REAL_MODEL_R2_Amplifier);
        net()->AddDevice(7, Real_Device_Model::REAL_MODEL_W_Amplifier);
        g()->NewAmp(5, QStringLiteral("Left"), false, false, false, true, 2, QStringLiteral("R2"));
        // The fifth argument is true here and false above: 7 goes into the root even though Stage
        // is selected, while 5 goes into Stage.
        g()->NewAmp(7, QStringLiteral("Delay"), true, false, true, true, 4, QStringLiteral("W"));
        // Building the plant has marked the system and may have left messages; both are cleared so
        // that a test sees only its own effects.
        w->SetAsSaved();
        ui.clear();
    }
    // Opens the edit dialog on the key and runs act inside it.
    bool edit(const QString &key, std::function<void(frmEdit *)> act)
    {
        select(key);
        // The watcher must be armed before the menu is triggered, since the trigger returns only
        // after the modal dialog has closed. For the same reason act has to close the dialog on
        // every path.
        auto seen = whenShown<frmEdit>(QStringLiteral("frmEdit"), act);
        w->menuItem(QStringLiteral("mnuEdit"))->trigger();
        settle();
        return *seen;
    }
    // The nickname is read from the network control's record. The plant keeps the name separately,
    // so the tests check both.
    QString nick(qint16 id)
    {
        Amplifiers a;
        net()->ReadStatus(id, a);
        return a.strAmpNick;
    }
};

} // namespace

// With the id unchanged, the new name goes to the plant and, as the nickname, to the amplifier.
// Both get it without the outer spaces.
TEST_F(EditTest, KeepingTheIdRenamesAndSendsTheNickname)
{
    // Stands in for an open window of amplifier 5, which must not live on under the old name.
    const QPointer<QWidget> window = amplifierWindow(QStringLiteral("frmAmp_R"), 5);
    ASSERT_TRUE(edit(QStringLiteral("A5"), [&](frmEdit *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Edit Amplifier"));
        EXPECT_EQ(d->txtName->text(), QStringLiteral("Left"));
        EXPECT_EQ(d->txtId->text(), QStringLiteral("5"));
        EXPECT_FALSE(d->ChkBridge12->isVisibleTo(d)) << "an R amplifier has no bridging";
        EXPECT_TRUE(d->tmrUnloadMe->isActive());
        d->txtName->setText(QStringLiteral(" Left main "));
        testenv::saveScreenshot(d, QStringLiteral("main_edit_amplifier"));
        d->cmdOK->click();
    }));
    EXPECT_EQ(g()->GetDeviceName(5), QStringLiteral("Left main"));
    EXPECT_EQ(nick(5), QStringLiteral("Left main"));
    EXPECT_TRUE(window.isNull()) << "the amplifier's window closes";
    EXPECT_TRUE(w->m_blnDaSalvare);
}

// A changed id moves the registration from 7 to 17 and keeps the name in the plant. The record
// under 17 has no nickname, in contrast to a rename under the same id.
TEST_F(EditTest, ANewIdMovesTheDeviceAndSendsNoNickname)
{
    ASSERT_TRUE(edit(QStringLiteral("A7"), [&](frmEdit *d) {
        EXPECT_TRUE(d->ChkBridge12->isVisibleTo(d));
        EXPECT_TRUE(d->ChkBridge12->isChecked());
        d->txtId->setText(QStringLiteral("17"));
        // Box 1-2 was already checked, so the plant must hold both pairs as bridged under the new
        // id.
        d->ChkBridge34->setChecked(true);
        d->cmdOK->click();
    }));
    EXPECT_TRUE(netHolds(17));
    EXPECT_FALSE(netHolds(7));
    EXPECT_TRUE(nick(17).isEmpty());
    bool b12 = false, b34 = false;
    g()->GetBridged(17, b12, b34);
    EXPECT_TRUE(b12 && b34);
    EXPECT_EQ(g()->GetDeviceName(17), QStringLiteral("Delay"));
}

// Each refusal must leave the dialog open and usable, and after Cancel the amplifier must be as
// before. The name "delay" collides with "Delay" despite the case, and id 7 belongs to that
// amplifier; the item's own id 5 is accepted.
TEST_F(EditTest, RefusalsKeepTheDialogOpenAndNothingChanges)
{
    struct Case
    {
        const char *name, *id, *message;
    };
    const Case cases[] = {
        {"", "5", "Wrong device data!"},
        {"Left", "", "Wrong device data!"},
        {"Left", "00", "Id must be between 1 and 99"},
        {"delay", "5", "The name 'delay' is just in use.\r\nPlease, enter a new name."},
        {"Left", "7", "Id not available."},
    };
    // Inside this test the name hides the fixture's open(), which SetUp has already called.
    QStringList open;
    ASSERT_TRUE(edit(QStringLiteral("A5"), [&](frmEdit *d) {
        for (const Case &c : cases) {
            d->txtName->setText(QLatin1String(c.name));
            d->txtId->setText(QLatin1String(c.id));
            d->cmdOK_Click();
            // Two digits for each case, visible and then enabled: "11" is a dialog still open and
            // still accepting input.
            open << QStringLiteral("%1%2").arg(d->isVisible()).arg(d->isEnabled());
        }
        // The refusals keep the dialog open, so it has to be closed here or edit would not return.
        d->cmdAnnulla->click();
    }));
    QStringList expected;
    for (const Case &c : cases)
        expected << QStringLiteral("Warning!|") + QLatin1String(c.message);
    EXPECT_EQ(messages(), expected);
    EXPECT_EQ(open, QStringList(std::size(cases), QStringLiteral("11")));
    EXPECT_EQ(g()->GetDeviceName(5), QStringLiteral("Left"));
    EXPECT_TRUE(netHolds(5));
    EXPECT_FALSE(w->m_blnDaSalvare) << "Cancel changes nothing";
}

TEST_F(EditTest, OnlyAChangeMarksTheSystem)
{
    // Ok with nothing changed, Cancel, and the dialog closing itself after a
    // minute leave the system unmarked.
    ASSERT_TRUE(edit(QStringLiteral("A5"), [](frmEdit *d) { d->cmdOK->click(); }));
    // Ok closes the dialog in this case too, but unchanged values must not count as an edit.
    EXPECT_FALSE(w->m_blnDaSalvare);
    ASSERT_TRUE(edit(QStringLiteral("A5"), [](frmEdit *d) { d->cmdAnnulla->click(); }));
    EXPECT_FALSE(w->m_blnDaSalvare);
    bool closedByTimer = false;
    ASSERT_TRUE(edit(QStringLiteral("A5"), [&](frmEdit *d) {
        d->txtName->setText(QStringLiteral("typed but not confirmed"));
        // Tests both sides of the limit on the fake clock: one millisecond before it the dialog is
        // still open, and with the last millisecond it closes. The typed name must be lost, as
        // with Cancel.
        clock.advance(frmEdit::UnloadMs - 1);
        const bool stillOpen = d->isVisible();
        clock.advance(1);
        closedByTimer = stillOpen && !d->isVisible();
    }));
    EXPECT_TRUE(closedByTimer);
    EXPECT_EQ(g()->GetDeviceName(5), QStringLiteral("Left"));
    EXPECT_FALSE(w->m_blnDaSalvare);
    // Nothing selected: nothing opens.
    g()->tv1->setSelectedNode(nullptr);
    // Rejects a dialog that should not have opened, so that a failure shows in seen instead of
    // blocking the test.
    auto seen = whenShown<frmEdit>(QStringLiteral("frmEdit"), [](frmEdit *d) { d->reject(); });
    // The slot is called directly because a disabled menu action ignores trigger; this way the
    // slot's own check for a selection is tested.
    w->mnuEdit_Click();
    EXPECT_FALSE(*seen);
}

// The plant can hold an amplifier that the network control does not know. Its dialog then has no
// model to decide about bridging, and it must still open and rename without a message.
TEST_F(EditTest, AnAmplifierTheNetworkControlDoesNotHoldIsEditedWithoutItsModel)
{
    g()->NewAmp(9, QStringLiteral("Spare"), true, true, true, true, 4, QStringLiteral("W"));
    // Removes the device from the network control alone; the plant item with both pairs bridged
    // stays.
    net()->RemoveDevice(9);
    ASSERT_FALSE(netHolds(9));
    ASSERT_TRUE(edit(QStringLiteral("A9"), [&](frmEdit *d) {
        // No model to go by: the boxes show what the plant stores.
        EXPECT_TRUE(d->ChkBridge12->isVisibleTo(d));
        EXPECT_TRUE(d->ChkBridge12->isChecked() && d->ChkBridge34->isChecked());
        d->txtName->setText(QStringLiteral("Spare 2"));
        d->cmdOK->click();
    }));
    EXPECT_EQ(g()->GetDeviceName(9), QStringLiteral("Spare 2"));
    EXPECT_TRUE(messages().isEmpty());
}

// Renaming a group must carry the name to everything that goes by it: the tree item, the settings
// record and the open panel. The record must stay the same one, found under the new name only.
TEST_F(EditTest, AGroupIsRenamedOnlyToANameNotInUse)
{
    // The group's panel is open and its settings record follows the name.
    w->ShowGroupDetails(QStringLiteral("Stage"));
    const QPointer<frmGroupDetails> panel = w->FindGroupDetailsForm(QStringLiteral("Stage"));
    ASSERT_TRUE(panel);
    const qint16 record = w->FindGroupSettings(QStringLiteral("Stage"));
    ASSERT_TRUE(edit(QStringLiteral("G2"), [&](frmEdit *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Rename Group"));
        EXPECT_FALSE(d->txtId->isVisibleTo(d));
        EXPECT_FALSE(d->lblId->isVisibleTo(d));
        EXPECT_FALSE(d->ChkBridge12->isVisibleTo(d));
        // The group's own name in other capitals is refused as well, so a rename cannot change the
        // case alone.
        d->txtName->setText(QStringLiteral("STAGE"));
        d->cmdOK_Click();
        EXPECT_TRUE(d->isVisible());
        d->txtName->setText(QStringLiteral("Hall"));
        testenv::saveScreenshot(d, QStringLiteral("main_rename_group"));
        d->cmdOK_Click();
    }));
    EXPECT_EQ(messages(), QStringList{"Warning!|The name 'STAGE' is just in use.\r\nPlease, enter a new name."});
    EXPECT_EQ(w->FindGroupSettings(QStringLiteral("Hall")), record);
    // 0 is the answer for a name without a settings record.
    EXPECT_EQ(w->FindGroupSettings(QStringLiteral("Stage")), 0);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->GroupName(), QStringLiteral("Hall"));
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Hall"));
    EXPECT_TRUE(plant().contains(QStringLiteral("G2<R:Hall")));
    EXPECT_TRUE(w->m_blnDaSalvare);
}

// Deletes an amplifier, then a group, then tries the root, and checks after each step what has
// gone and what remains. The group's deletion takes its amplifiers along, with their windows and
// their registrations.
TEST_F(EditTest, DeletingAnAmplifierOrAGroupClosesTheirWindowsFirst)
{
    w->ShowGroupDetails(QStringLiteral("Stage"));
    const QPointer<frmGroupDetails> panel = w->FindGroupDetailsForm(QStringLiteral("Stage"));
    ASSERT_TRUE(panel);
    // The two windows have different names, but both begin with "frmAmp" and carry the device id.
    const QPointer<QWidget> leftWindow = amplifierWindow(QStringLiteral("frmAmplifier"), 5);
    const QPointer<QWidget> delayWindow = amplifierWindow(QStringLiteral("frmAmp_R"), 7);

    // No keeps everything.
    select(QStringLiteral("A7"));
    ui.answer(MsgResult::No);
    w->mnuDelete_Click();
    EXPECT_EQ(ui.prompts(), QStringList{"Are you sure to delete 'Delay'?"});
    EXPECT_EQ(ui.shown().at(0).title, QStringLiteral("Delete group?"));
    EXPECT_FALSE(w->m_blnDaSalvare);
    // Declining must also leave no busy cursor behind.
    EXPECT_FALSE(platform::Ui::busyCursor());

    ui.clear();
    // Amplifier 7 is still selected after the No, so the command is simply repeated.
    ui.answer(MsgResult::Yes);
    w->mnuDelete_Click();
    settle();
    EXPECT_TRUE(delayWindow.isNull());
    EXPECT_FALSE(netHolds(7));
    EXPECT_EQ(plant(), (QStringList{"G2<R:Stage", "A5<G2:Left"}));
    EXPECT_TRUE(panel && panel->isVisible()) << "an amplifier's deletion leaves the group's panel";

    ui.clear();
    select(QStringLiteral("G2"));
    ui.answer(MsgResult::Yes);
    w->mnuDelete_Click();
    settle();
    EXPECT_EQ(ui.prompts(), QStringList{"Are you sure to delete 'Stage'?\r\nAll the amplifiers of this group will be deleted"});
    EXPECT_TRUE(leftWindow.isNull());
    EXPECT_FALSE(netHolds(5));
    // Amplifier 7 went in the step before and 5 went with its group, so nothing is left after the
    // root.
    EXPECT_TRUE(plant().isEmpty());
    // The panel may already be deleted or only hidden; either counts as closed, and the lookup by
    // name must no longer find it.
    EXPECT_TRUE(panel.isNull() || !panel->isVisible()) << "the group's panel goes with it";
    EXPECT_EQ(w->FindGroupDetailsForm(QStringLiteral("Stage")), nullptr);
    EXPECT_TRUE(w->m_blnDaSalvare);

    ui.clear();
    select(QStringLiteral("R"));
    // No answer is queued: the root is refused with a message and no question is asked.
    w->mnuDelete_Click();
    EXPECT_EQ(messages(), QStringList{"Warning|Is not possible to delete the system root"});
}

// ---- names in other scripts -----------------------------------------------
// The system file holds single-byte text and the name also goes to the
// amplifier as its nickname: a name that does not fit is refused as it comes
// into the box, and again at Ok when it got there otherwise; a name that fits
// comes back whole from the file.

namespace {

// Runs on the plant of EditTest with one name at a time. The parameter's refused field is null for
// a name that fits, and otherwise holds what the warning says about the character that does not.
class NameTest : public EditTest, public ::testing::WithParamInterface<testenv::CodePageName>
{
protected:
    // Pastes the text over the box's own, as a name copied from elsewhere.
    static void pasteOver(QLineEdit *box, const QString &text)
    {
        // With everything selected, an accepted paste replaces the old name; a refused one must
        // leave it as it was.
        box->selectAll();
        QApplication::clipboard()->setText(text);
        box->paste();
        // Runs whatever the paste has put in the event queue before the box is read.
        QCoreApplication::processEvents();
    }

    // Renames the item through the edit dialog: the name pasted, then, when
    // the box refused it, set as the program would and confirmed all the
    // same. Returns what the box held after the paste.
    QString rename(const QString &key, const QString &name)
    {
        QString held;
        EXPECT_TRUE(edit(key, [&](frmEdit *d) {
            pasteOver(d->txtName, name);
            held = d->txtName->text();
            if (held != name) {
                // Setting the text from code gets past the check made on pasting, so the check at
                // Ok is tested by itself. The refused name therefore warns twice.
                d->txtName->setText(name);
                d->cmdOK_Click();
                EXPECT_TRUE(d->isVisible() && d->isEnabled()) << "the dialog stays open after the refusal";
                d->cmdAnnulla->click();
            } else {
                d->cmdOK->click();
            }
        }));
        return held;
    }

    // System > Save As, then System > Load of what was saved.
    void saveAsAndLoad()
    {
        // The answer is queued before the menu is triggered, and loading needs an answer of its
        // own.
        ui.answerFileName(path(QStringLiteral("Names.grp")));
        w->menuItem(QStringLiteral("mnuGroupSaveAs"))->trigger();
        // A failed save leaves the mark set. Stopping here keeps the load from running without the
        // file it is meant to read.
        ASSERT_FALSE(w->m_blnDaSalvare) << messages().join('\n').toStdString();
        ui.answerFileName(path(QStringLiteral("Names.grp")));
        w->menuItem(QStringLiteral("mnuGroupLoad"))->trigger();
        settle();
    }

    QString name() const { return QString::fromUtf8(GetParam().name); }
    bool refused() const { return GetParam().refused != nullptr; }
    QStringList refusals() const
    {
        // Two equal warnings for a refused name, one from the paste and one from Ok; none for a
        // name that fits.
        return refused() ? QStringList(2, testenv::codePageWarning(GetParam().refused)) : QStringList();
    }
};

} // namespace

// The name is checked in the box, in the plant, after loading and in the bytes of the file. For a
// refused name the same steps must find the old name, Stage, everywhere.
TEST_P(NameTest, AGroupRenamedKeepsItsNameThroughSaveAsAndLoad)
{
    const QString held = rename(QStringLiteral("G2"), name());
    EXPECT_EQ(held, refused() ? QStringLiteral("Stage") : name()) << "the box keeps what it held";
    EXPECT_EQ(messages(), refusals());
    const QString kept = refused() ? QStringLiteral("Stage") : name();
    EXPECT_TRUE(plant().contains(QStringLiteral("G2<R:") + kept)) << plant().join(' ').toStdString();

    ui.clear();
    // After a refused rename nothing is marked. Setting the mark by hand gives the save something
    // to clear, which is how saveAsAndLoad sees that it succeeded.
    w->SetAsToSave();
    ASSERT_NO_FATAL_FAILURE(saveAsAndLoad());
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    // The loaded plant has the same keys, parents and order as before, not just the name.
    EXPECT_EQ(plant(), (QStringList{"A7<R:Delay", QStringLiteral("G2<R:") + kept, "A5<G2:Left"}));
    const QByteArray file = readFile(QStringLiteral("Names.grp"));
    // With the line ends included, the match covers the whole value, so a name cut short or
    // extended would not pass.
    EXPECT_TRUE(file.contains("\r\nName=" + platform::toAnsi(kept) + "\r\n"));
    // A question mark is what a character becomes when a conversion to the code page loses it, and
    // no name in this plant contains one.
    EXPECT_FALSE(file.contains('?'));
}

// The amplifier's name goes to two places, the plant and the nickname. After a refusal the plant
// keeps "Left" and the nickname stays empty, because the fixture sends none.
TEST_P(NameTest, AnAmplifierRenamedSendsItsNicknameWholeAndKeepsItsName)
{
    const QString held = rename(QStringLiteral("A5"), name());
    EXPECT_EQ(held, refused() ? QStringLiteral("Left") : name());
    EXPECT_EQ(messages(), refusals());
    const QString kept = refused() ? QStringLiteral("Left") : name();
    EXPECT_EQ(g()->GetDeviceName(5), kept);
    EXPECT_EQ(nick(5), refused() ? QString() : name()) << "a refused name goes nowhere, not even as '?'";

    ui.clear();
    w->SetAsToSave();
    ASSERT_NO_FATAL_FAILURE(saveAsAndLoad());
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_EQ(g()->GetDeviceName(5), kept);
    EXPECT_FALSE(readFile(QStringLiteral("Names.grp")).contains('?'));
}

INSTANTIATE_TEST_SUITE_P(Names, NameTest, ::testing::ValuesIn(testenv::kCodePageNames),
                         [](const ::testing::TestParamInfo<testenv::CodePageName> &info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // index is used and not the name itself.
                             return "Name" + std::to_string(info.index);
                         });

// The name is put into the structure directly, past the checks of the dialogs, so the save is the
// last place where it can be stopped.
TEST_F(EditTest, ANameThatReachedThePlantOtherwiseIsNeverSavedAsQuestionMarks)
{
    // The structure holds a name the file cannot: the save is refused and
    // says why, and no file is written.
    ASSERT_TRUE(g()->ChangeNameAmp(7, QStringLiteral("Σκηνή")));
    w->SetAsToSave();
    ui.answerFileName(path(QStringLiteral("Names.grp")));
    w->menuItem(QStringLiteral("mnuGroupSaveAs"))->trigger();
    ASSERT_EQ(messages().size(), 1);
    // The message gives the whole name and the first character that does not fit, here the capital
    // sigma at its start.
    EXPECT_TRUE(messages().at(0).contains(QStringLiteral("The name \"Σκηνή\" cannot be saved. The character "
                                                         "\"Σ\" (U+03A3) cannot be used")))
        << messages().at(0).toStdString();
    // The system stays marked, so the unsaved change is not taken for saved.
    EXPECT_TRUE(w->m_blnDaSalvare);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Names.grp"))));
}

// Makes the same check in three more dialogs, by typing, by pasting and at Ok. A refusal must name
// the character and store nothing, and a corrected name must then pass in the same dialog.
TEST_F(ItemsTest, NewGroupsAmplifiersAndPlantInformationRefuseWhatTheFileCannotHold)
{
    ASSERT_TRUE(open());
    // Typed key by key: each refused character is named, the others stay.
    auto seen = whenShown<frmNewfol>(QStringLiteral("frmNewfol"), [](frmNewfol *d) {
        // Of the four letters, ş and ı are refused one by one, each with its own warning, so "Ik"
        // remains.
        testenv::typeText(d->txtName, QStringLiteral("Işık"));
        QCoreApplication::processEvents();
        EXPECT_EQ(d->txtName->text(), QStringLiteral("Ik"));
        // Set from code, the text reaches Ok unchecked. The warning names just the first letter
        // that does not fit, although none of the word fits.
        d->txtName->setText(QStringLiteral("Сцена"));
        d->cmdOK_Click();
        EXPECT_TRUE(d->isVisible());
        // The ü is part of the code page, so the name is accepted although it goes beyond plain
        // ASCII.
        d->txtName->setText(QStringLiteral("Bühne 2"));
        d->cmdOK_Click();
    });
    w->menuItem(QStringLiteral("mnuAddGroup"))->trigger();
    ASSERT_TRUE(*seen);
    EXPECT_EQ(messages(), (QStringList{testenv::codePageWarning("\"ş\" (U+015F)"),
                                       testenv::codePageWarning("\"ı\" (U+0131)"),
                                       testenv::codePageWarning("\"С\" (U+0421)")}));
    EXPECT_EQ(plant(), QStringList{"G2<R:Bühne 2"});

    ui.clear();
    w->menuItem(QStringLiteral("mnuAddDevice"))->trigger();
    frmNewDev *add = w->newDeviceDialog();
    ASSERT_NE(add, nullptr);
    add->txtName->setText(QStringLiteral("منصة"));
    add->txtId->setText(QStringLiteral("4"));
    add->cmdOK_Click();
    EXPECT_EQ(messages(), QStringList{testenv::codePageWarning("\"م\" (U+0645)")});
    EXPECT_TRUE(add->isVisible());
    EXPECT_EQ(plant(), QStringList{"G2<R:Bühne 2"});
    // This dialog is modeless and still open after the refusal, so it is closed before the next
    // part.
    add->close();

    ui.clear();
    select(QStringLiteral("R"));
    // With the root selected, Edit opens the plant information, which is modeless and can be
    // worked on after the call returns.
    w->mnuEdit_Click();
    frmPlantInfo *info = plantInfoDialog();
    ASSERT_NE(info, nullptr);
    info->txtPlantName->setText(QStringLiteral("Arena"));
    QApplication::clipboard()->setText(QStringLiteral("Σκηνή"));
    info->txtAdminName->paste();
    QCoreApplication::processEvents();
    EXPECT_TRUE(info->txtAdminName->text().isEmpty());
    // The ü fits and the İ does not, so the warning at Ok names the İ.
    info->txtPlantCountry->setText(QStringLiteral("Türkiye İzmir"));
    info->cmdOk_Click();
    EXPECT_EQ(messages(), (QStringList{testenv::codePageWarning("\"Σ\" (U+03A3)"),
                                       testenv::codePageWarning("\"İ\" (U+0130)")}));
    EXPECT_TRUE(info->isVisible());
    // The plant name was valid by itself, but one refused field keeps the whole record from being
    // stored.
    EXPECT_NE(g()->GetPlantInformations().strPlantName, QStringLiteral("Arena"));
    info->txtPlantCountry->setText(QStringLiteral("Türkiye"));
    info->cmdOk_Click();
    settle();
    EXPECT_EQ(g()->GetPlantInformations().strPlantCountry, QStringLiteral("Türkiye"));
}

// Follows the dialog through Cancel, a refused empty name and Ok. Only Ok with a name may change
// the stored record, and it also passes the search switch to the network control and the plant
// name to the title.
TEST_F(ItemsTest, PlantInformationIsStoredOnlyOnOkWithAName)
{
    ASSERT_TRUE(open());
    PlantInfo before;
    before.strPlantName = QStringLiteral("Arena");
    before.strAdminName = QStringLiteral("Ada");
    before.blnEnableAutoSearch = true;
    g()->SetPlantInformations(before);
    // The switch is held both in the plant information and in the network control. Both start on,
    // so that clearing the box later has to show in both.
    net()->setEnableAutoSearch(true);
    select(QStringLiteral("R"));

    // Edit on the root opens it modeless and marks the system.
    w->mnuEdit_Click();
    frmPlantInfo *info = plantInfoDialog();
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->isModal());
    EXPECT_TRUE(info->isVisible());
    // The mark is set by opening the dialog through Edit, before anything has been stored.
    EXPECT_TRUE(w->m_blnDaSalvare);
    EXPECT_EQ(info->windowTitle(), QStringLiteral("Plant Informations"));
    EXPECT_EQ(info->txtPlantName->text(), QStringLiteral("Arena"));
    EXPECT_EQ(info->txtAdminName->text(), QStringLiteral("Ada"));
    EXPECT_TRUE(info->chkAutoDetect->isChecked());
    EXPECT_EQ(info->txtPlantName->maxLength(), 50);
    EXPECT_EQ(info->txtPlantZipCode->maxLength(), 20);
    EXPECT_EQ(info->txtPlantCountry->maxLength(), 30);
    EXPECT_EQ(info->txtAdminTelephone->maxLength(), 30);

    // Cancel after typing stores nothing.
    info->txtPlantName->setText(QStringLiteral("Typed"));
    info->cmdCancel->click();
    settle();
    // Compares the whole record, so a change to any field it compares would show, not just one to
    // the name.
    EXPECT_EQ(g()->GetPlantInformations(), before);

    // The next opening shows what is stored; an empty name is refused.
    w->ShowPlantInformation(false);
    // Cancel has deleted the first dialog, so the old pointer is invalid and the new dialog has to
    // be looked up.
    info = plantInfoDialog();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->txtPlantName->text(), QStringLiteral("Arena"));
    info->txtPlantName->clear();
    info->cmdOk->click();
    EXPECT_EQ(messages(), QStringList{"Warning!|You must fill the 'Plant Name' field to proceed."});
    EXPECT_TRUE(info->isVisible());

    const QPointer<frmPlantInfo> alive(info);
    info->txtPlantName->setText(QStringLiteral("Arena North"));
    info->txtPlantAddress->setText(QStringLiteral("1 Quay"));
    info->txtPlantZipCode->setText(QStringLiteral("9000"));
    info->txtPlantCountry->setText(QStringLiteral("Utopia"));
    info->txtAdminLastName->setText(QStringLiteral("Lovelace"));
    info->txtAdminTelephone->setText(QStringLiteral("+1 555"));
    info->chkAutoDetect->setChecked(false);
    testenv::saveScreenshot(info, QStringLiteral("main_plant_information"));
    // Return in the name box acts as Ok.
    emit info->txtPlantName->returnPressed();
    settle();
    EXPECT_TRUE(alive.isNull());
    const PlantInfo after = g()->GetPlantInformations();
    EXPECT_EQ(after.strPlantName, QStringLiteral("Arena North"));
    EXPECT_EQ(after.strPlantAddress, QStringLiteral("1 Quay"));
    EXPECT_EQ(after.strPlantZipCode, QStringLiteral("9000"));
    EXPECT_EQ(after.strPlantCountry, QStringLiteral("Utopia"));
    // This field was not touched in the dialog; it must come back as it was loaded, not empty.
    EXPECT_EQ(after.strAdminName, QStringLiteral("Ada"));
    EXPECT_EQ(after.strAdminLastName, QStringLiteral("Lovelace"));
    EXPECT_EQ(after.strAdminTelephone, QStringLiteral("+1 555"));
    EXPECT_FALSE(after.blnEnableAutoSearch);
    EXPECT_FALSE(net()->EnableAutoSearch());
    EXPECT_EQ(g()->GetPlantName(), QStringLiteral("Arena North"));
    // The title is made of the program's name, the plant name and the star of an unsaved system.
    EXPECT_EQ(w->windowTitle(), w->AppName() + QStringLiteral(" - Arena North*"));
    w->SetAsToSave();
    // Marking a system that is already marked must not add a second star.
    EXPECT_EQ(w->windowTitle().count(QLatin1Char('*')), 1);
}

TEST(MismatchDialogTest, ReturnsTheChoiceAndKeepsItsOwnLines)
{
    struct Case
    {
        const char *button;
        bool canOverwrite;
        qint16 action;
    };
    // The Overwrite row needs canOverwrite set, since a disabled button ignores click. The last
    // row names no button: it closes the window and also covers the disabled state.
    const Case cases[] = {{"CancelButton", true, 0}, {"OKButton", true, 1}, {"btnOverwrite", true, 2},
                          {nullptr, false, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button ? c.button : "close box");
        frmMismatchAdvanced d;
        // The result is 0 before any choice, so a dialog that is merely closed reads as cancelled.
        EXPECT_EQ(d.Action(), 0);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Model mismatch found!"));
        d.setDeviceModel(QStringLiteral("R4"));
        d.setUiDeviceModel(QStringLiteral("R2 DSP"));
        d.setCanOverwrite(c.canOverwrite);
        d.setWindowTitle(QStringLiteral("WARNING! DSP NOT FOUND!"));
        for (int i = 4; i < 7; ++i)
            d.Label[i]->setText(QStringLiteral("instruction %1").arg(i));
        EXPECT_EQ(d.DeviceModel(), QStringLiteral("R4"));
        EXPECT_EQ(d.UiDeviceModel(), QStringLiteral("R2 DSP"));
        EXPECT_EQ(d.CanOverwrite(), c.canOverwrite);
        EXPECT_EQ(d.btnOverwrite->isEnabled(), c.canOverwrite);
        EXPECT_EQ(d.Label[0]->text(), QStringLiteral("WARNING: Selected device is in mismatch status."));
        EXPECT_EQ(d.Label[2]->text(), QStringLiteral("Specified model:"));
        EXPECT_EQ(d.Label[3]->text(), QStringLiteral("Connected model:"));
        EXPECT_EQ(d.CancelButton->text(), QStringLiteral("&Cancel"));
        EXPECT_EQ(d.OKButton->text(), QStringLiteral("&Add"));
        EXPECT_EQ(d.btnOverwrite->text(), QStringLiteral("&Overwrite"));
        EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
        if (!c.canOverwrite)
            testenv::saveScreenshot(&d, QStringLiteral("main_model_mismatch"));
        // Queued before exec, which does not return until the dialog closes; the timer fires
        // inside its event loop. The captured references stay valid because exec ends within the
        // same pass of the loop.
        QTimer::singleShot(0, [&] {
            if (c.button)
                d.findChild<QPushButton *>(QLatin1String(c.button))->click();
            else
                d.close();
        });
        d.exec();
        EXPECT_EQ(d.Action(), c.action);
    }
}
