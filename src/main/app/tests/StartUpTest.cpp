// The way into the program: the splash, the login or the main window at once,
// and the ways out of the login.
#include "FaceFixture.h"

#include "EditionMarker.h"
#include "LockHolder.h"
#include "Screenshot.h"
#include "Twips.h"
#include "app/UserStore.h"
#include "window/frmGroup.h"
#include "app/frmIntro.h"
#include "app/frmPassword.h"

#include <ProgramLock.h>
#include <Timer.h>

#include <cerrno>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QFileInfo>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProcess>

namespace {

// Every file in the folder with its bytes and its modification time.
QMap<QString, QPair<QByteArray, QDateTime>> folderState(const QString &folder)
{
    QMap<QString, QPair<QByteArray, QDateTime>> state;
    const QDir dir(folder);
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        // A fifo is never opened: the read would wait for a writer.
        struct stat st {};
        const bool regular = ::lstat(QFile::encodeName(fi.filePath()).constData(), &st) == 0 && S_ISREG(st.st_mode);
        QFile f(fi.filePath());
        state.insert(fi.fileName(),
                     {regular && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), fi.lastModified()});
    }
    return state;
}

// Few rounds, so that building accounts and checking them is quick; each
// stored hash carries its count, so the login checks them the same way.
constexpr int kTestIterations = 1000;

class StartUpTest : public FaceTest
{
protected:
    UserStore store() const { return UserStore(UserStore::defaultPath(), UserStore::DefaultScrambleKey, kTestIterations); }

    void addAccounts()
    {
        // The fake clock's day is 2024-03-08.
        UserStore s = store();
        ASSERT_TRUE(s.AddUser("Anna", "Rossi", "Secret1", true, QDate()));
        ASSERT_TRUE(s.AddUser("Bruno", "Verdi", "pw", false, QDate()));
        ASSERT_TRUE(s.AddUser("Carla", "Neri", "today", false, QDate(2024, 3, 8)));
        ASSERT_TRUE(s.AddUser("Dario", "Bianchi", "tomorrow", false, QDate(2024, 3, 9)));
    }

    void runSplash()
    {
        StartUp::Run();
        ASSERT_NE(window("frmIntro"), nullptr);
        clock.advance(frmIntro::SplashMs);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The program as before its start, for the next case of a table.
    void restart()
    {
        StartUp::reset();
        StartUp::setEndProgramHook([this](int code) { ended.append(code); });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UserIsAdministrator = false;
    }

    frmPassword *login() const { return qobject_cast<frmPassword *>(window("frmPassword")); }
    frmGroup *main() const { return StartUp::MainWindow(); }

    bool userManagerEnabled() const
    {
        return main() && main()->ruleEnabled(main()->menuItem(QStringLiteral("mnuUserManager")));
    }
};

TEST_F(StartUpTest, TheSplashShowsTheReleaseForThreeSecondsThenClosesItself)
{
    StartUp::Run();
    auto *splash = qobject_cast<frmIntro *>(window("frmIntro"));
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->lblVer->text(), QStringLiteral("Release 0.1.0"));
    EXPECT_EQ(splash->height(), twips::toPixelsY(7425));
    EXPECT_TRUE(splash->Shape1->isVisibleTo(splash));
    EXPECT_EQ(splash->lblVer->x(), twips::toPixelsX(500));
    testenv::saveScreenshot(splash, QStringLiteral("main_splash"));

    clock.advance(frmIntro::SplashMs - 1);
    EXPECT_NE(window("frmIntro"), nullptr);
    clock.advance(1);
    EXPECT_EQ(window("frmIntro"), nullptr);
}

TEST_F(StartUpTest, EachEditionHasItsOwnSplash)
{
    struct Case
    {
        const char *marker;
        const char *shot;
        double widthTwips, heightTwips;
        QColor text;
        QPoint versionTwips;
    };
    const Case cases[] = {
        {EditionMarker::kBrevioCode, "main_splash_edition1", 7200, 6015, Qt::black, {500, 5520}},
        {EditionMarker::kCastraneCode, "main_splash_edition2", 8910, 9435, Qt::white, {423, 73}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shot);
        writeFile(QStringLiteral("oem"), QByteArray(c.marker) + "\r\n");
        frmIntro splash;
        EXPECT_EQ(splash.size(), twips::toPixels(QSizeF(c.widthTwips, c.heightTwips)));
        EXPECT_EQ(splash.lblVer->palette().color(QPalette::WindowText), c.text);
        EXPECT_EQ(splash.lblVer->pos(), QPoint(twips::toPixelsX(c.versionTwips.x()), twips::toPixelsY(c.versionTwips.y())));
        EXPECT_FALSE(splash.Shape1->isVisibleTo(&splash));
        EXPECT_FALSE(splash.picture().isNull());
        testenv::saveScreenshot(&splash, QLatin1String(c.shot));
        splash.Timer1->setEnabled(false);
        QFile::remove(path(QStringLiteral("oem")));
    }
}

TEST_F(StartUpTest, WithoutAccountsTheMainWindowOpensWithoutALogin)
{
    runSplash();
    EXPECT_EQ(login(), nullptr);
    ASSERT_NE(main(), nullptr);
    EXPECT_TRUE(main()->isVisible());
    EXPECT_TRUE(userManagerEnabled());
    EXPECT_FALSE(UserIsAdministrator);
    EXPECT_TRUE(ended.isEmpty());
}

TEST_F(StartUpTest, WithAccountsTheLoginListsThemInSlotOrder)
{
    addAccounts();
    runSplash();
    EXPECT_EQ(main(), nullptr);
    ASSERT_NE(login(), nullptr);
    EXPECT_EQ(login()->windowTitle(), QStringLiteral("Login"));
    EXPECT_EQ(login()->TextPassword->echoMode(), QLineEdit::Password);
    QStringList names;
    for (int i = 0; i < login()->cmbLoginList->count(); ++i)
        names << login()->cmbLoginList->itemText(i);
    EXPECT_EQ(names, (QStringList{"Rossi Anna", "Verdi Bruno", "Neri Carla", "Bianchi Dario"}));
    login()->cmbLoginList->setCurrentIndex(0);
    login()->TextPassword->setText(QStringLiteral("Secret1"));
    testenv::saveScreenshot(login(), QStringLiteral("main_login"));
}

TEST_F(StartUpTest, TheLoginChecksNamePasswordAndExpiry)
{
    addAccounts();
    struct Case
    {
        const char *what;
        const char *chosen;
        const char *typed;
        bool admitted;
        bool administrator;
    };
    const Case cases[] = {
        {"administrator", "Rossi Anna", "Secret1", true, true},
        {"plain user", "Verdi Bruno", "pw", true, false},
        {"blanks around the chosen name", "  Rossi Anna ", "Secret1", true, true},
        {"name in another case", "rossi anna", "Secret1", false, false},
        {"password in another case", "Rossi Anna", "secret1", false, false},
        {"password with a trailing blank", "Rossi Anna", "Secret1 ", false, false},
        {"account expiring today", "Neri Carla", "today", false, false},
        {"account expiring tomorrow", "Bianchi Dario", "tomorrow", true, false},
        {"unknown account", "Gialli Elena", "pw", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        runSplash();
        ASSERT_NE(login(), nullptr);
        login()->cmbLoginList->setEditText(QLatin1String(c.chosen));
        login()->TextPassword->setText(QLatin1String(c.typed));
        ui.clear();
        login()->cmdOK_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (c.admitted) {
            EXPECT_TRUE(messages().isEmpty());
            EXPECT_EQ(login(), nullptr);
            ASSERT_NE(main(), nullptr);
            EXPECT_TRUE(main()->isVisible());
            EXPECT_EQ(userManagerEnabled(), c.administrator);
            EXPECT_EQ(UserIsAdministrator, c.administrator);
        } else {
            EXPECT_EQ(messages(), QStringList{"Access Denied!|Invalid credentials!\r\n"
                                              "Check username and password and try again."});
            EXPECT_EQ(ui.shown().value(0).icon, platform::MsgIcon::Exclamation);
            ASSERT_NE(login(), nullptr);
            EXPECT_EQ(login()->TextPassword->text(), QLatin1String(c.typed));
            EXPECT_EQ(main(), nullptr);
            EXPECT_FALSE(UserIsAdministrator);
        }
        EXPECT_TRUE(ended.isEmpty());
        restart();
    }
}

// One login checks no more than one record at the round cap: of two accounts
// that the list shows alike, the second is reached by picking its entry.
TEST_F(StartUpTest, TheAccountPickedFromTheListIsCheckedFirst)
{
    UserStore slow(UserStore::defaultPath(), UserStore::DefaultScrambleKey, UserStore::MaxPasswordIterations);
    ASSERT_TRUE(slow.AddUser("Anna Maria", "Rossi", "first", false, QDate()));
    ASSERT_TRUE(store().AddUser("Maria", "Rossi Anna", "second", true, QDate()));
    for (const int entry : {0, 1}) {
        SCOPED_TRACE(entry);
        runSplash();
        ASSERT_NE(login(), nullptr);
        ASSERT_EQ(login()->cmbLoginList->itemText(entry), QStringLiteral("Rossi Anna Maria"));
        login()->cmbLoginList->setCurrentIndex(entry);
        login()->TextPassword->setText(QStringLiteral("second"));
        ui.clear();
        login()->cmdOK_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (entry == 1) {
            EXPECT_TRUE(messages().isEmpty());
            ASSERT_NE(main(), nullptr);
            EXPECT_TRUE(UserIsAdministrator);
        } else {
            // The first account took the whole budget.
            EXPECT_EQ(messages().size(), 1);
            EXPECT_EQ(main(), nullptr);
        }
        restart();
    }
}

TEST_F(StartUpTest, EnterInTheListOrThePasswordBoxIsTheOkButton)
{
    addAccounts();
    for (const char *box : {"TextPassword", "cmbLoginList"}) {
        SCOPED_TRACE(box);
        runSplash();
        ASSERT_NE(login(), nullptr);
        login()->cmbLoginList->setEditText(QStringLiteral("Verdi Bruno"));
        login()->TextPassword->setText(QStringLiteral("pw"));
        QWidget *target = QLatin1String(box) == QLatin1String("TextPassword")
                              ? static_cast<QWidget *>(login()->TextPassword)
                              : login()->cmbLoginList->lineEdit();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(target, &press);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(login(), nullptr);
        EXPECT_NE(main(), nullptr);
        restart();
    }
}

TEST_F(StartUpTest, ClosingTheLoginWithoutALoginEndsTheProgram)
{
    addAccounts();
    runSplash();
    ASSERT_NE(login(), nullptr);
    login()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ended, QList<int>{0});
    EXPECT_EQ(main(), nullptr);
}

TEST_F(StartUpTest, AStoreThatCannotBeReadEndsTheProgramInsteadOfOpeningIt)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Users.pwd")));
    runSplash();
    EXPECT_EQ(login(), nullptr);
    EXPECT_EQ(main(), nullptr);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown().at(0).title, QStringLiteral("Error!"));
    EXPECT_EQ(ui.shown().at(0).icon, platform::MsgIcon::Critical);
    EXPECT_TRUE(ui.shown().at(0).prompt.contains(QStringLiteral("Users.pwd")));
    EXPECT_EQ(ended, QList<int>{1});
}

// What saves cut short by a kill left of every file the program saves in its
// folder goes at the next start, before anything reads them, also of a
// system that was never saved whole, and only by the copy that holds the
// folder. Everything else stays byte for byte: the operator's own copies
// whatever their names, another program's file of the same form, the older
// form of a temporary name (no name tells it apart from an operator's copy),
// other stems, cases, tags and ends, and names the program never makes (a
// report of an id outside 1 to 99, or with a leading zero).
TEST_F(StartUpTest, WhatInterruptedSavesLeftIsRemovedAtTheNextStartAndNothingElse)
{
    const QStringList ours = QStringLiteral("settings.ini.saving-Ab3dE9 Users.pwd.saving-x9Y8z7 "
                                            "Scheduled.schd.saving-Ab3dE9 layout.lyt.saving-AAAAAA "
                                            "Mail.txt.saving-m41lTx test.ini.saving-t3st00 tmp.uue.saving-uu3nc0 "
                                            "Amp1TechReport.txt.saving-Rp0rt1 Amp3TechReport.txt.saving-Rp0rt3 "
                                            "Amp12TechReport.txt.saving-Rp0r12 Amp99TechReport.txt.saving-Rp0r99 "
                                            "Show.grp.saving-frOVEs Show.grp.schd.saving-Qx12ab "
                                            "Show.grp.lyt.saving-Lyt001 New.grp.saving-Qw3rTy "
                                            "New.grp.schd.saving-Qw3rTy New.grp.lyt.saving-Qw3rTy "
                                            "HALL.GRP.saving-Qw3rTy gone.grp.saving-frOVEs Stage.prs.saving-Vol001 "
                                            "Amp.pow.saving-Pow001 Week.sta.saving-Sta001")
                                 .split(QLatin1Char(' '));
    const QStringList others =
        QStringLiteral("settings.ini.backup Users.pwd.BACKUP Show.grp.before Show.grp.copy01 "
                       "notes.txt.saving-a1B2c3 settings.ini.QpONKT Show.grp.frOVEs Settings.ini.saving-Ab3dE9 "
                       "Show.grp Log.txt Tmp.uue.saving-uu3nc0 tmp.uue.saving-uu3nc tmp.uue.saving-uu3nc0.part "
                       "Amp07TechReport.txt.saving-Rp0rt7 Amp0TechReport.txt.saving-Rp0rt0 "
                       "Amp007TechReport.txt.saving-Rp0007 Amp100TechReport.txt.saving-Rp0100 "
                       "Amp32767TechReport.txt.saving-Rp0rtX Amp-3TechReport.txt.saving-Rp0rt3 "
                       "AmpTechReport.txt.saving-Rp0rtN amp3techreport.txt.saving-Rp0rt3 "
                       "Amp123456TechReport.txt.saving-Rp0rtL Amp3TechReport.txt.saving-Rp_rt3 "
                       "Amp3TechReport.txt.bak.saving-Rp0rt3 New.grp.saving-Qw3rTy~ New.grp.bak.saving-Qw3rTy "
                       "New.grp.SCHD.saving-Qw3rTy New.grp.schd.old.saving-Qw3rTy .grp.saving-Qw3rTy "
                       "New.grpx.saving-Qw3rTy New.saving-Qw3rTy Report.txt.saving-Ab3dE9 Stage.prs.saving-Vol0001")
            .split(QLatin1Char(' '));
    for (const QStringList &names : {ours, others}) {
        for (const QString &name : names)
            writeFile(name, "bytes of " + name.toUtf8());
    }
    const auto stayed = [&](const QStringList &names) {
        for (const QString &name : names)
            EXPECT_EQ(readFile(name), "bytes of " + name.toUtf8()) << name.toStdString();
    };

    // Held by another copy: this one ends and nothing changes.
    {
        LockHolder first;
        ASSERT_EQ(first.start(folder.path()), QStringLiteral("held"));
        const auto before = folderState(folder.path());
        EXPECT_FALSE(StartUp::Run());
        EXPECT_EQ(folderState(folder.path()), before);
    }
    // A file system that cannot lock: no copy holds the folder, so another
    // one's save may be under way; the start goes on and removes nothing.
    restart();
    ui.clear();
    ended.clear();
    {
        const FileSystemWithoutLocks cannotLock;
        runSplash();
        ASSERT_NE(main(), nullptr);
        EXPECT_TRUE(ended.isEmpty());
        stayed(ours + others);
    }
    // Held: the leftovers go, every other file stays.
    restart();
    runSplash();
    ASSERT_NE(main(), nullptr);
    for (const QString &gone : ours)
        EXPECT_FALSE(QFile::exists(path(gone))) << gone.toStdString();
    stayed(others);
}

// A lock file that is no regular file in a folder that takes files: the
// program cannot tell whether another copy runs there, says so naming the
// file and the reason, and ends before it touches anything. The fifo is never
// opened, so nothing waits for a writer.
TEST_F(StartUpTest, ALockFileThatCannotBeUsedEndsTheStartNamingItAndWhy)
{
    const struct
    {
        const char *what;
        std::function<bool(const QString &)> make;
        const char *reason;
    } rows[] = {
        {"fifo", [](const QString &p) { return ::mkfifo(QFile::encodeName(p).constData(), 0644) == 0; }, "a fifo"},
        {"folder", [](const QString &p) { return QDir().mkdir(p); }, "a folder"},
        {"link", [](const QString &p) { return QFile::link(QStringLiteral("/dev/null"), p); }, "a symbolic link"},
    };
    // Also where the file system cannot lock at all: the file at the lock's
    // name is judged before any lock is asked for.
    for (const bool canLock : {true, false}) {
        SCOPED_TRACE(canLock ? "a file system that locks" : "a file system that cannot lock");
        std::optional<FileSystemWithoutLocks> cannotLock;
        if (!canLock)
            cannotLock.emplace();
        for (const auto &r : rows) {
            SCOPED_TRACE(r.what);
            const QString lockFile = path(platform::ProgramLock::fileName());
            ASSERT_TRUE(r.make(lockFile));
            writeFile(QStringLiteral("settings.ini.saving-Ab3dE9"), "left over");
            const auto before = folderState(folder.path());

            EXPECT_FALSE(StartUp::Run());
            EXPECT_EQ(window("frmIntro"), nullptr);
            ASSERT_EQ(ui.shown().size(), 1);
            EXPECT_EQ(ui.shown().at(0).title, QStringLiteral("Error!"));
            EXPECT_EQ(ui.shown().at(0).icon, platform::MsgIcon::Critical);
            EXPECT_EQ(ui.shown().at(0).prompt,
                      QStringLiteral("The lock file ") + QDir::toNativeSeparators(lockFile)
                          + QStringLiteral(" cannot be used (Not a regular file: it is ") + QLatin1String(r.reason)
                          + QStringLiteral(").\r\nWithout it another copy of the program could run in the same "
                                           "folder. This copy ends."));
            EXPECT_EQ(ended, QList<int>{1});
            EXPECT_EQ(folderState(folder.path()), before);

            ASSERT_TRUE(QFile::remove(lockFile) || QDir().rmdir(lockFile));
            restart();
            ui.clear();
            ended.clear();
        }
    }
}

// A program folder on a file system that cannot lock (a network home whose
// lock manager is out of reach): the program starts, saves as anywhere, and
// its communication log says once that a second copy is not kept out here.
TEST_F(StartUpTest, AFolderThatCannotLockStartsAndItsCommunicationLogSaysSoOnce)
{
    const FileSystemWithoutLocks cannotLock;
    runSplash();
    ASSERT_NE(main(), nullptr);
    EXPECT_TRUE(ended.isEmpty());
    EXPECT_TRUE(ui.shown().isEmpty());
    // The load writes settings back, whole and through its temporary file.
    EXPECT_FALSE(readFile(QStringLiteral("settings.ini")).isEmpty());
    EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("*.saving-*")}, QDir::AllEntries).isEmpty());
    const QString notice = QStringLiteral("The file system of the folder ")
        + QDir::toNativeSeparators(QDir::cleanPath(folder.path())) + QStringLiteral(" cannot lock files (")
        + qt_error_string(ENOLCK)
        + QStringLiteral("): a second copy of the program on this folder cannot be kept out here.");
    const QString log = QString::fromLatin1(readFile(QStringLiteral("CVXCommLog.txt")));
    EXPECT_EQ(log.count(notice), 1) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("cannot lock")), 1) << log.toStdString();
}

// settings.ini or Users.pwd a fifo, or a link to one: the start neither hangs
// nor replaces it. The settings fall back to their defaults and the operator
// hears once that they cannot be saved; an unreadable user store ends the
// program, naming the reason.
TEST_F(StartUpTest, AFifoInPlaceOfAFileNeitherHangsTheStartNorIsReplaced)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe"))).constData(), 0666), 0);
    ASSERT_TRUE(QFile::link(path(QStringLiteral("pipe")), path(QStringLiteral("settings.ini"))));
    runSplash();
    ASSERT_NE(main(), nullptr);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown().at(0).prompt, QStringLiteral("The settings could not be saved in settings.ini.\r\nCannot read ")
                                           + path(QStringLiteral("settings.ini"))
                                           + QStringLiteral(": Not a regular file: it is a fifo"));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("settings.ini"))).isSymLink());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("pipe"))).exists());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path(QStringLiteral("pipe"))).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    restart();
    ui.clear();
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("Users.pwd"))).constData(), 0666), 0);
    runSplash();
    EXPECT_EQ(main(), nullptr);
    ASSERT_FALSE(ui.shown().isEmpty());
    EXPECT_EQ(ui.shown().constLast().prompt,
              QStringLiteral("The user accounts file ") + path(QStringLiteral("Users.pwd"))
                  + QStringLiteral(" cannot be read (Not a regular file: it is a fifo).\r\nThe program ends."));
    EXPECT_EQ(ended, QList<int>{1});
}

} // namespace

namespace {

TEST_F(StartUpTest, ASecondCopyOnTheFolderEndsBeforeTouchingAnyFileAndADeadCopysLockIsTakenOver)
{
    // The first copy's working files, which a second load would delete.
    writeFile(QStringLiteral("Scheduled.schd"), "[1]\r\nOn=1\r\n");
    writeFile(QStringLiteral("layout.lyt"), "[frmGroup-0-0]\r\nLeft=10\r\n");
    writeFile(QStringLiteral("settings.ini"), "[SERIAL PORT]\r\nPORT NUMBER=\r\n");
    LockHolder first;
    ASSERT_EQ(first.start(folder.path()), QStringLiteral("held"));
    const auto before = folderState(folder.path());

    EXPECT_FALSE(StartUp::Run());
    EXPECT_EQ(window("frmIntro"), nullptr);
    clock.advance(frmIntro::SplashMs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main(), nullptr);
    EXPECT_EQ(login(), nullptr);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown().at(0).title, QStringLiteral("Error!"));
    EXPECT_EQ(ui.shown().at(0).icon, platform::MsgIcon::Critical);
    EXPECT_EQ(ui.shown().at(0).prompt, QStringLiteral("The program is already running in the folder ")
                                           + QDir::toNativeSeparators(QDir::cleanPath(folder.path()))
                                           + QStringLiteral(".\r\nThis copy ends."));
    EXPECT_EQ(ended, QList<int>{1});
    EXPECT_EQ(folderState(folder.path()), before);

    // The first copy dies without a word: its lock file stays, its lock does
    // not, and the next start goes on without asking.
    first.kill();
    ASSERT_TRUE(QFile::exists(path(platform::ProgramLock::fileName())));
    restart();
    ui.clear();
    ended.clear();
    runSplash();
    EXPECT_NE(main(), nullptr);
    EXPECT_TRUE(ui.shown().isEmpty());
    EXPECT_TRUE(ended.isEmpty());
    // And now this one holds the folder.
    LockHolder third;
    EXPECT_EQ(third.start(folder.path()), QStringLiteral("busy"));
}

// The operator's copies ("nobody" here) in a folder open to all, with the
// lock file a run under sudo left (root's, 0644): the first holds the folder,
// and the second, the program itself, says that the program runs there and
// ends with code 1 before it touches a file (a save of the first one's under
// way stays).
TEST_F(StartUpTest, AfterARunAsRootTheOperatorsSecondCopyEndsWithTheMessageAndCode1)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can leave a lock file of root's and start copies as another user";
    constexpr uid_t kNobody = 65534;
    constexpr gid_t kNoGroup = 65534;
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0777), 0);
    {
        platform::ProgramLock root;
        ASSERT_EQ(root.acquire(folder.path()), platform::ProgramLock::Result::Acquired);
    }
    writeFile(QStringLiteral("settings.ini.saving-Ab3dE9"), "the first copy's save under way");
    LockHolder first;
    ASSERT_EQ(first.start(folder.path(), kNobody, kNoGroup), QStringLiteral("held"));

    QProcess second;
    second.setChildProcessModifier([] {
        if (!becomeUser(kNobody, kNoGroup))
            ::_exit(3);
    });
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("CORVANTA_PROGRAM_DIR"), folder.path());
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(CORVANTA_PROGRAM), {});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("The program is already running in the folder ") + folder.path()))
        << said.toStdString();
    EXPECT_EQ(readFile(QStringLiteral("settings.ini.saving-Ab3dE9")), "the first copy's save under way");
}

// A program folder where nothing can be written (here one that cannot even be
// made) starts without a lock, as ever: no copy can change anything there.
TEST_F(StartUpTest, AFolderWhereNothingCanBeWrittenStillStarts)
{
    writeFile(QStringLiteral("plain file"), "not a folder");
    qputenv("CORVANTA_PROGRAM_DIR", path(QStringLiteral("plain file/program")).toLocal8Bit());
    EXPECT_TRUE(StartUp::Run());
    EXPECT_NE(window("frmIntro"), nullptr);
    EXPECT_TRUE(ended.isEmpty());
    EXPECT_TRUE(ui.shown().isEmpty());
}

} // namespace
