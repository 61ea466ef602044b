// The user manager: adding, editing and removing accounts with the rules the
// store leaves to it, the empty-password question, and failures reported.
#include "CodePageNames.h"
#include "Screenshot.h"
#include "TypeText.h"
#include "app/UserStore.h"
#include "app/tests/FaceFixture.h"
#include "settings/frmUsers.h"
#include "window/frmGroup.h"

#include <Clock.h>
#include <UiScript.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::MsgResult;

// Few rounds, so that storing accounts is quick.
constexpr int kTestIterations = 1000;

class UsersDialogTest : public ::testing::Test
{
protected:
    // The store's path comes from folder.path(), so folder must be declared before store: members
    // are built in declaration order, whatever this list says.
    UsersDialogTest() : store(QDir(folder.path()).filePath("Users.pwd"), UserStore::DefaultScrambleKey, kTestIterations) {}

    // Each test starts with a window opened on a store that has no accounts yet.
    void SetUp() override { reopen(); }

    // Needed after a test changes the store without going through the window, so that the list is
    // built again from what the store now holds.
    void reopen()
    {
        // The new dialog is constructed before reset() deletes the old one, so for a moment two
        // dialogs refer to the same store.
        window.reset(new frmUsers(store));
        window->show();
    }

    // The rows of the list as "name|last name|member of|expiry".
    QStringList rows() const
    {
        // An account without an expiry date leaves the fourth column empty, so its text ends in a
        // bar, as in "Bruno|Verdi|Users|".
        QStringList out;
        for (int i = 0; i < window->ListView1->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *row = window->ListView1->topLevelItem(i);
            out << row->text(0) + '|' + row->text(1) + '|' + row->text(2) + '|' + row->text(3);
        }
        return out;
    }

    // Makes the row current that matches both names exactly, case included. Both are compared
    // because accounts may share one of them.
    void select(const QString &name, const QString &lastName)
    {
        for (int i = 0; i < window->ListView1->topLevelItemCount(); ++i) {
            QTreeWidgetItem *row = window->ListView1->topLevelItem(i);
            if (row->text(0) == name && row->text(1) == lastName) {
                window->ListView1->setCurrentItem(row);
                return;
            }
        }
        // ADD_FAILURE marks the test as failed but does not stop it, so the caller runs on with
        // whatever row was current before.
        ADD_FAILURE() << "no row " << name.toStdString() << " " << lastName.toStdString();
    }

    // Enters a new account through the window and confirms it.
    void add(const QString &name, const QString &lastName, const QString &password, bool administrator,
             const QDate &expiry = QDate())
    {
        // Nothing is checked here. If the entry is refused the window stays in its entering state,
        // and the caller finds out from prompts(), the store or the visible buttons.
        window->cmdNew_Click();
        fill(name, lastName, password, administrator, expiry);
        window->cmdOk_Click();
    }

    // Only sets the widgets; the caller must already have started a new entry or an edit. The
    // password goes into both boxes, so a mismatch can't arise from here. A default QDate is
    // invalid and stands for an account that doesn't expire.
    void fill(const QString &name, const QString &lastName, const QString &password, bool administrator,
              const QDate &expiry = QDate())
    {
        window->txtName->setText(name);
        window->txtLastName->setText(lastName);
        window->txtPassword->setText(password);
        window->txtConfirmPassword->setText(password);
        (administrator ? window->optAdministrator : window->optUser)->setChecked(true);
        // An invalid date clears the tick and leaves the date box as it was.
        window->chkExpireDate->setChecked(expiry.isValid());
        if (expiry.isValid())
            window->dtExpireDate->setDate(expiry);
    }

    // Edits the account into a plain user, keeping its password, and confirms.
    void demote(const QString &name, const QString &lastName, const QString &password)
    {
        // An edit opens with both password boxes blank, so the password has to be typed again.
        // Left blank, OK would raise the empty-password question instead of reaching the rule
        // about administrators.
        select(name, lastName);
        window->cmdEdit_Click();
        window->txtPassword->setText(password);
        window->txtConfirmPassword->setText(password);
        window->optUser->setChecked(true);
        window->cmdOk_Click();
    }

    // The texts of the messages recorded since the last ui.clear(). Tests clear after their setup
    // so that an exact comparison covers just the step under test.
    QStringList prompts() const { return ui.prompts(); }

    // Checks a password against the accounts the store returns, not against the window. The
    // display name is the last name followed by the name, as in "Rossi Anna". Login gives the
    // account's index, so 0 is a success and a negative value a refusal.
    bool logsIn(const QString &display, const QString &password) const
    {
        return UserStore::Login(store.GetUsers(), display, password, platform::currentDateTime()) >= 0;
    }

    // The order of these members matters. The folder must exist before the store that lives in it,
    // and the window comes last so that it is destroyed first, while the store it refers to is
    // still alive.
    QTemporaryDir folder;
    UserStore store;
    platform::FakeClock clock;
    platform::UiScript ui;
    std::unique_ptr<frmUsers> window;
};

TEST_F(UsersDialogTest, OpensBrowsingWithLockedFields)
{
    // The accounts go straight into the store, behind the open window, which is why reopen()
    // follows.
    ASSERT_TRUE(store.AddUser("Anna", "Rossi", "pw", true, QDate(2031, 5, 17)));
    ASSERT_TRUE(store.AddUser("Bruno", "Verdi", "pw", false, QDate()));
    reopen();
    EXPECT_EQ(window->windowTitle(), "Users Manager");
    // The expected text is formatted with the default locale, so the comparison holds whatever
    // regional settings the test machine has.
    const QString expiry = QLocale().toString(QDate(2031, 5, 17), QLocale::ShortFormat);
    EXPECT_EQ(rows(), (QStringList{"Anna|Rossi|Administrators|" + expiry, "Bruno|Verdi|Users|"}));
    QStringList headers;
    for (int c = 0; c < 4; ++c)
        headers << window->ListView1->headerItem()->text(c);
    EXPECT_EQ(headers, (QStringList{"Name", "Last Name", "Member of", "Expire date"}));
    for (QWidget *w : std::initializer_list<QWidget *>{window->txtName, window->txtLastName, window->txtPassword,
                                                        window->txtConfirmPassword, window->chkExpireDate,
                                                        window->dtExpireDate, window->optAdministrator,
                                                        window->optUser})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(window->optAdministrator->isChecked());
    EXPECT_EQ(window->txtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(window->txtName->maxLength(), 20);
    for (QPushButton *b : {window->cmdNew, window->cmdEdit, window->cmdRemove, window->cmdRemoveAll})
        EXPECT_TRUE(b->isVisible() && b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(window->cmdOk->isVisible());
    EXPECT_FALSE(window->cmdCancel->isVisible());
    // OK and Cancel occupy the same rectangles as Edit and Remove, so the two sets must not be
    // visible at the same time.
    EXPECT_EQ(window->cmdOk->geometry(), window->cmdEdit->geometry());
    EXPECT_EQ(window->cmdCancel->geometry(), window->cmdRemove->geometry());
    window->ListView1->setCurrentItem(window->ListView1->topLevelItem(0));
    EXPECT_FALSE(testenv::saveScreenshot(window.get(), "frmUsers_browsing").isEmpty());

    // Without accounts the commands that need one are off.
    ASSERT_TRUE(store.RemoveAllUsers());
    // The store was emptied directly, so the window has to be opened again to notice it.
    reopen();
    EXPECT_TRUE(window->cmdNew->isEnabled());
    for (QPushButton *b : {window->cmdEdit, window->cmdRemove, window->cmdRemoveAll})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
}

TEST_F(UsersDialogTest, TheFirstAccountMustBeAnAdministrator)
{
    // The blanks around the name and the password are deliberate: the first are expected to be
    // trimmed, the second to be kept. The final false asks for a plain user, which an empty store
    // must refuse.
    add("  Anna ", "Rossi", " pass word ", false);
    EXPECT_EQ(prompts(), QStringList{"Sorry. The first insert must be an 'Administrator'.\r\nThe user will not be added."});
    EXPECT_EQ(ui.shown().value(0).title, "Warning!");
    EXPECT_EQ(ui.shown().value(0).icon, platform::MsgIcon::Exclamation);
    EXPECT_TRUE(window->cmdOk->isVisible());
    EXPECT_EQ(store.NumTotUsers(), 0);
    // Trimmed back into the boxes.
    EXPECT_EQ(window->txtName->text(), "Anna");

    ui.clear();
    // The refused entry is still in the boxes, so changing the account type and pressing OK again
    // is enough; no new entry is started.
    window->optAdministrator->setChecked(true);
    window->cmdOk_Click();
    EXPECT_TRUE(prompts().isEmpty());
    EXPECT_EQ(rows(), QStringList{"Anna|Rossi|Administrators|"});
    EXPECT_TRUE(window->cmdNew->isVisible());
    EXPECT_FALSE(window->txtName->isEnabled());
    // Names without the blanks, the password with them.
    EXPECT_TRUE(logsIn("Rossi Anna", " pass word "));
    EXPECT_FALSE(logsIn("Rossi Anna", "pass word"));
}

TEST_F(UsersDialogTest, EnteringChecksNamesPasswordsAndPairs)
{
    add("Anna", "Rossi", "a", true);
    add("Bruno", "Verdi", "b", false);
    ui.clear();
    // One refused entry: what goes into the four boxes and the exact message expected for it.
    struct Case
    {
        const char *name;
        const char *lastName;
        const char *password;
        const char *confirm;
        const char *message;
    };
    // Each case breaks a single rule, so the message shows which check fired. The blank names come
    // with matching passwords, the passwords "x" and "X" differ just in case, and the duplicate
    // pair is otherwise complete.
    const Case cases[] = {
        {" ", "  ", "x", "x", "The field 'Name' or 'Last Name' must be filled. Please retry."},
        {"Carla", "Neri", "x", "X", "Error entering password. Please retry."},
        {"Bruno", "Verdi", "x", "x", "The user 'Bruno Verdi' is just present.\r\nPlease change 'Name' field or 'Last Name' field."},
    };
    for (const Case &c : cases) {
        ui.clear();
        window->cmdNew_Click();
        window->txtName->setText(c.name);
        window->txtLastName->setText(c.lastName);
        window->txtPassword->setText(c.password);
        window->txtConfirmPassword->setText(c.confirm);
        window->cmdOk_Click();
        // Comparing with a one-element list also proves that no second message followed the first.
        EXPECT_EQ(prompts(), QStringList{QLatin1String(c.message)}) << c.name;
        EXPECT_TRUE(window->cmdOk->isVisible()) << c.name << ": still entering";
        // A refused entry leaves the window entering, so it is cancelled before the next round
        // starts a new one.
        window->cmdCancel_Click();
    }
    EXPECT_EQ(store.NumTotUsers(), 2);
    // A pair that differs only in case, or in how the words are split, is
    // another account.
    ui.clear();
    // "Gian Luca" + "Bassi" and "Gian" + "Luca Bassi" read the same once joined, so the duplicate
    // check must compare the two fields separately. With the two accounts from the start these
    // three make five.
    add("bruno", "Verdi", "c", false);
    add("Gian Luca", "Bassi", "d", false);
    add("Gian", "Luca Bassi", "e", false);
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join('\n').toStdString();
    EXPECT_EQ(store.NumTotUsers(), 5);
}

TEST_F(UsersDialogTest, AnEditChangesTheAccountInPlace)
{
    add("Anna", "Rossi", "a", true);
    add("Bruno", "Verdi", "b", false);
    add("Carla", "Neri", "c", false, QDate(2030, 1, 2));
    ui.clear();

    select("Bruno", "Verdi");
    window->cmdEdit_Click();
    EXPECT_EQ(window->txtName->text(), "Bruno");
    EXPECT_EQ(window->txtLastName->text(), "Verdi");
    // The old password is not shown back; OK takes whatever the two boxes hold at that moment.
    EXPECT_TRUE(window->txtPassword->text().isEmpty());
    EXPECT_TRUE(window->txtConfirmPassword->text().isEmpty());
    EXPECT_TRUE(window->optUser->isChecked());
    EXPECT_FALSE(window->chkExpireDate->isChecked());
    EXPECT_TRUE(window->txtName->isEnabled());
    EXPECT_FALSE(testenv::saveScreenshot(window.get(), "frmUsers_editing").isEmpty());
    window->txtName->setText("Bruna");
    window->txtPassword->setText("new");
    window->txtConfirmPassword->setText("new");
    window->optAdministrator->setChecked(true);
    window->cmdOk_Click();
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join('\n').toStdString();
    // The same slot: the account keeps its place in the list.
    EXPECT_EQ(rows().value(1), "Bruna|Verdi|Administrators|");
    EXPECT_EQ(store.NumTotUsers(), 3);
    EXPECT_TRUE(logsIn("Verdi Bruna", "new"));
    // Slots count from 1 while the list index counts from 0, so the second account, at index 1,
    // has slot 2.
    EXPECT_EQ(store.GetUsers().value(1).slot, 2);

    // The expiry is shown and kept; an unchanged pair is no duplicate.
    select("Carla", "Neri");
    window->cmdEdit_Click();
    EXPECT_TRUE(window->chkExpireDate->isChecked());
    EXPECT_EQ(window->dtExpireDate->date(), QDate(2030, 1, 2));
    window->txtPassword->setText("c2");
    window->txtConfirmPassword->setText("c2");
    window->cmdOk_Click();
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join('\n').toStdString();
    // The store hands the expiry back as ISO text, year first, and not in the locale format that
    // the list shows.
    EXPECT_EQ(store.GetUsers().value(2).expireDate, "2030-01-02");

    // Renaming onto another account is refused.
    select("Carla", "Neri");
    window->cmdEdit_Click();
    window->txtName->setText("Anna");
    window->txtLastName->setText("Rossi");
    // Both password boxes are still blank here, yet the duplicate message is the single one
    // expected. The check on the names must therefore come before the empty-password question.
    window->cmdOk_Click();
    EXPECT_EQ(prompts(), QStringList{"The user 'Anna Rossi' is just present.\r\nPlease change 'Name' field or 'Last Name' field."});
}

TEST_F(UsersDialogTest, AnEmptyPasswordIsStoredOnlyWhenConfirmed)
{
    add("Anna", "Rossi", "secret", true);
    ui.clear();
    select("Anna", "Rossi");
    window->cmdEdit_Click();
    // Both boxes left empty: asked, and No keeps the old password.
    ui.answer(MsgResult::No);
    // No must leave three things as they were: the stored password, the entering state and the
    // account itself. The checks below cover the login with the old and with the empty password.
    window->cmdOk_Click();
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown().at(0).title, "Empty password");
    EXPECT_EQ(ui.shown().at(0).buttons, platform::MsgButtons::YesNo);
    EXPECT_TRUE(ui.shown().at(0).prompt.contains("'Anna Rossi'"));
    EXPECT_TRUE(window->cmdOk->isVisible());
    EXPECT_TRUE(logsIn("Rossi Anna", "secret"));
    EXPECT_FALSE(logsIn("Rossi Anna", ""));

    // Yes stores the empty password, as the blanked boxes say.
    ui.answer(MsgResult::Yes);
    // The window is still editing after the No, so OK is pressed again without a new Edit. The
    // same blank boxes now lead to a stored empty password.
    window->cmdOk_Click();
    EXPECT_FALSE(window->cmdOk->isVisible());
    EXPECT_TRUE(logsIn("Rossi Anna", ""));
    EXPECT_FALSE(logsIn("Rossi Anna", "secret"));

    // A dialog without a person takes the default answer: No.
    ui.clear();
    // No answer is scripted this time. The question also applies to a new account, and the default
    // of No means that the count stays at 1.
    window->cmdNew_Click();
    fill("Bruno", "Verdi", QString(), false);
    window->cmdOk_Click();
    EXPECT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(store.NumTotUsers(), 1);
}

TEST_F(UsersDialogTest, TheLastAdministratorStays)
{
    add("Anna", "Rossi", "a", true);
    ui.clear();
    // The only account: it cannot become a plain user.
    demote("Anna", "Rossi", "a");
    EXPECT_EQ(prompts(), QStringList{"Warning: only one administrator is present. \r\nThe administrator 'Anna Rossi' "
                                     "can not be changed to user."});
    // The refusal also puts the choice back to Administrator, although demote() had picked User.
    EXPECT_TRUE(window->optAdministrator->isChecked());
    EXPECT_TRUE(store.IsAdministrator("Anna", "Rossi"));
    // The refused edit is still open and must be left before another account can be added.
    window->cmdCancel_Click();

    // With plain users it cannot be removed; Remove All takes everyone.
    add("Bruno", "Verdi", "b", false);
    ui.clear();
    select("Anna", "Rossi");
    // The refusal is the sole message expected, so the rule is applied before any "Are you sure"
    // question. It holds while other accounts exist; a sole administrator with no other accounts
    // can be removed, as RemovingAsksFirst shows.
    window->cmdRemove_Click();
    EXPECT_EQ(prompts(), QStringList{"Warning: only one administrator is present. \r\nThe administrator 'Anna Rossi' "
                                     "can not be removed."});
    EXPECT_EQ(store.NumTotUsers(), 2);

    // With a second administrator the change is stored.
    add("Carla", "Neri", "c", true);
    ui.clear();
    // The same edit that was refused above now passes, because Carla is an administrator too. No
    // message may appear.
    demote("Anna", "Rossi", "a");
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join('\n').toStdString();
    EXPECT_FALSE(store.IsAdministrator("Anna", "Rossi"));

    // A No must keep all three accounts; the Yes that follows removes everyone, the last
    // administrator included.
    ui.answer(MsgResult::No);
    window->cmdRemoveAll_Click();
    EXPECT_EQ(store.NumTotUsers(), 3);
    ui.answer(MsgResult::Yes);
    window->cmdRemoveAll_Click();
    // last() is used because the log also holds the question that was answered with No.
    EXPECT_EQ(ui.shown().last().prompt, "Are you sure to remove all users?");
    EXPECT_EQ(ui.shown().last().title, "Remove all users?");
    EXPECT_EQ(ui.shown().last().icon, platform::MsgIcon::Question);
    EXPECT_EQ(store.NumTotUsers(), 0);
    EXPECT_TRUE(rows().isEmpty());
    // The change went through the window, so the button must switch off without a reopen().
    EXPECT_FALSE(window->cmdEdit->isEnabled());
}

TEST_F(UsersDialogTest, RemovingAsksFirst)
{
    add("Anna", "Rossi", "a", true);
    add("Bruno", "Verdi", "b", false);
    ui.clear();
    // Nothing selected: nothing happens.
    window->ListView1->setCurrentItem(nullptr);
    window->cmdRemove_Click();
    window->cmdEdit_Click();
    EXPECT_TRUE(ui.shown().isEmpty());
    // OK is visible while an account is being entered, so its absence shows that Edit without a
    // current row did not start an edit.
    EXPECT_FALSE(window->cmdOk->isVisible());

    select("Bruno", "Verdi");
    ui.answer(MsgResult::No);
    window->cmdRemove_Click();
    EXPECT_EQ(prompts(), QStringList{"Are you sure to remove the user 'Bruno Verdi'?"});
    EXPECT_EQ(ui.shown().value(0).title, "Remove user?");
    EXPECT_EQ(store.NumTotUsers(), 2);
    // The row is chosen again, so this step doesn't depend on the selection surviving the refused
    // removal.
    select("Bruno", "Verdi");
    ui.answer(MsgResult::Yes);
    window->cmdRemove_Click();
    EXPECT_EQ(rows(), QStringList{"Anna|Rossi|Administrators|"});

    // The only account, an administrator, can go: the store is then empty.
    select("Anna", "Rossi");
    ui.answer(MsgResult::Yes);
    window->cmdRemove_Click();
    EXPECT_EQ(store.NumTotUsers(), 0);
}

TEST_F(UsersDialogTest, FailuresAreReportedAndNothingTypedIsLost)
{
    add("Anna", "Rossi", "a", true);
    ui.clear();
    // The store's file cannot be replaced: a folder holds its name.
    ASSERT_TRUE(QFile::remove(store.fileName()));
    // A directory under the file's name makes saving fail in earnest, with no need for a fake
    // store. The account was added first because that creates the file which is removed just
    // above.
    ASSERT_TRUE(QDir(folder.path()).mkdir("Users.pwd"));
    window->cmdNew_Click();
    fill("Bruno", "Verdi", "b", false);
    window->cmdOk_Click();
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown().at(0).title, "Error!") << ui.shown().at(0).prompt.toStdString();
    EXPECT_EQ(ui.shown().at(0).icon, platform::MsgIcon::Critical);
    // After a failed save the window must keep entering with the typed text in place, so that the
    // operator can try again.
    EXPECT_TRUE(window->cmdOk->isVisible());
    EXPECT_EQ(window->txtName->text(), "Bruno");

    ui.clear();
    // The failed entry is left before Remove All, a command of the browsing state, is tried.
    window->cmdCancel_Click();
    ui.answer(MsgResult::Yes);
    window->cmdRemoveAll_Click();
    // Two messages are expected in this order: the question, answered with Yes, and then the error
    // from the failed save.
    EXPECT_EQ(ui.shown().size(), 2);
    EXPECT_EQ(ui.shown().value(1).title, "Error!");
}

TEST_F(UsersDialogTest, AFullStoreSaysSoAndReturnsToBrowsing)
{
    // A second store on the same file fills it with a single round for each password, which keeps
    // creating the maximum number of accounts cheap. The first account is the administrator, as
    // the rule for an empty store demands.
    UserStore quick(store.fileName(), UserStore::DefaultScrambleKey, 1);
    for (int i = 1; i <= UserStore::MaxUsers; ++i)
        ASSERT_TRUE(quick.AddUser(QStringLiteral("User%1").arg(i), "Test", "p", i == 1, QDate()));
    // The window works on the fixture's own store, which must pick up the accounts that quick
    // wrote to the shared file.
    reopen();
    add("One", "More", "p", false);
    EXPECT_EQ(prompts(), QStringList{UserStore::FullMessage});
    // Unlike the refusals for a bad name or password, this one ends the entry: OK is gone and the
    // list still has exactly the maximum number of rows.
    EXPECT_FALSE(window->cmdOk->isVisible());
    EXPECT_EQ(window->ListView1->topLevelItemCount(), UserStore::MaxUsers);
}

// The user manager as the operator reaches it: from the menu of the main
// window that start-up opens when there is no account yet. Users.pwd is
// single-byte text: a name it cannot hold is refused as it is pasted in, and
// again at OK when it got there otherwise; the other names come back whole
// when the file is read again.
class UserNamesTest : public FaceTest
{
protected:
    // Opens the main window on the first call and reuses it on later ones, then triggers the menu
    // action and looks the dialog up by its object name. Returns null if either window is not
    // found or the dialog has another type, so callers must check the result.
    frmUsers *openUsers()
    {
        if (!w)
            w = StartUp::ShowMainWindow();
        if (!w)
            return nullptr;
        w->menuItem(QStringLiteral("mnuUserManager"))->trigger();
        return qobject_cast<frmUsers *>(window(QStringLiteral("frmUsers")));
    }

    frmGroup *w = nullptr;
};

TEST_F(UserNamesTest, NamesTheUsersFileCannotHoldAreRefusedTheOthersComeBackWhole)
{
    // QPointer becomes null when the dialog is deleted, which is what the check after close()
    // relies on.
    QPointer<frmUsers> users = openUsers();
    ASSERT_TRUE(users);
    QStringList stored;
    // Each row gives a name and, in refused, whether the file can't hold it. Every row goes
    // through the same entry steps first, and the two outcomes are told apart afterwards.
    for (const testenv::CodePageName &row : testenv::kCodePageNames) {
        const QString name = QString::fromUtf8(row.name);
        SCOPED_TRACE(row.name);
        ui.clear();
        users->cmdNew->click();
        // Chosen on every round, so that whichever name is accepted first meets the rule that the
        // first account is an administrator.
        users->optAdministrator->setChecked(true);
        QApplication::clipboard()->setText(name);
        // A real paste from the clipboard, because the refusal on pasting is part of what is
        // tested; setText() would not take that route.
        users->txtName->paste();
        testenv::typeText(users->txtLastName, QStringLiteral("Rossi"));
        testenv::typeText(users->txtPassword, QStringLiteral("pw"));
        testenv::typeText(users->txtConfirmPassword, QStringLiteral("pw"));
        QCoreApplication::processEvents();
        if (row.refused) {
            EXPECT_TRUE(users->txtName->text().isEmpty()) << "the box keeps what it held";
            // setText() gets the name past the check on pasting, so that the second check, at OK,
            // has something to refuse.
            users->txtName->setText(name);
            users->cmdOk->click();
            // Two copies of the same warning are expected: one from the paste and one from OK.
            EXPECT_EQ(messages(), QStringList(2, testenv::codePageWarning(row.refused)));
            EXPECT_TRUE(users->cmdOk->isVisibleTo(users)) << "still entering the account";
            // The refused entry is still open and has to be left before the next round can press
            // New.
            users->cmdCancel->click();
        } else {
            EXPECT_EQ(users->txtName->text(), name);
            users->cmdOk->click();
            EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
            // Accepted names are kept in order of entry and compared with the reopened list at the
            // end.
            stored << name;
        }
    }

    // Read again: by a store of its own and by the dialog opened anew.
    users->close();
    // close() leads to a deferred deletion, which plain event processing may not carry out here.
    // Sending those events explicitly destroys the dialog now, so the next one is truly a new
    // object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(users);
    QStringList read;
    for (const UserAccount &a : UserStore::programStore().GetUsers())
        read << a.name + QLatin1Char(' ') + a.lastName;
    // Spelled out instead of derived from stored, so the test also fails if the table or the
    // refusals change which names get through.
    EXPECT_EQ(read, (QStringList{"Scène Rossi", "Bühne 2 Rossi", "Wedges Rossi"}));
    users = openUsers();
    ASSERT_TRUE(users);
    QStringList rows;
    for (int i = 0; i < users->ListView1->topLevelItemCount(); ++i)
        rows << users->ListView1->topLevelItem(i)->text(0);
    EXPECT_EQ(rows, stored);
    // The display name puts the last name first. "Bühne 2" is the second account stored, so Login
    // must return index 1, which also shows that the accented letter still matches after the file
    // was read back.
    EXPECT_EQ(UserStore::Login(UserStore::programStore().GetUsers(), QStringLiteral("Rossi Bühne 2"),
                               QStringLiteral("pw"), platform::currentDateTime()),
              1);
}

} // namespace
