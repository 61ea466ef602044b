#include "StartUp.h"

#include "CLogFile.h"
#include "OpenWindows.h"
#include "ProgramFolder.h"
#include "ProgramLock.h"
#include "ProtocolConst.h"
#include "ocxTeranox.h"
#include "Ui.h"
#include "UserStore.h"
#include "window/frmGroup.h"
#include "frmIntro.h"
#include "frmPassword.h"

#include <ProgramFolder.h>
#include <SafeFile.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

namespace StartUp {
namespace {

QPointer<frmGroup> &mainWindow()
{
    static QPointer<frmGroup> window;
    return window;
}

std::function<void(int)> &endHook()
{
    static std::function<void(int)> hook;
    return hook;
}

bool &ended()
{
    static bool flag = false;
    return flag;
}

platform::ProgramLock &folderLock()
{
    static platform::ProgramLock lock;
    return lock;
}

// Said once per start, whatever log level the operator chose later: whoever
// reads the log after a mix-up of two copies learns why nothing kept the
// second one out.
void logNoLock(const QString &folder, const QString &reason)
{
    CLogFile log;
    log.setLogLevel(LogLevels::Errors);
    log.initLog(ocxTeranox::CommLogName(), folder + QLatin1Char('/'), ocxTeranox::CommLogLines);
    log.AddLog(QStringLiteral("The file system of the folder ") + QDir::toNativeSeparators(folder)
                   + QStringLiteral(" cannot lock files (") + reason
                   + QStringLiteral("): a second copy of the program on this folder cannot be kept out here."),
               LogLevels::Errors);
}

} // namespace

// A second copy on the same folder would delete the first one's working
// schedule and layout at its load and overwrite its settings: it stops here,
// before anything in the folder is read or written.
bool LockProgramFolder()
{
    const QString folder = platform::programFolder();
    platform::ProgramLock &lock = folderLock();
    switch (lock.acquire(folder)) {
    case platform::ProgramLock::Result::Acquired:
        return true;
    case platform::ProgramLock::Result::HeldByOther:
        platform::Ui::msgBox(QStringLiteral("The program is already running in the folder ") + QDir::toNativeSeparators(folder)
                                 + QStringLiteral(".\r\nThis copy ends."),
                             platform::MsgButtons::Ok, platform::MsgIcon::Critical, QStringLiteral("Error!"));
        EndProgram(1);
        return false;
    case platform::ProgramLock::Result::Failed:
        // The folder takes files, so a second copy could undo this one's:
        // without the lock no copy may tell whether another runs there.
        platform::Ui::msgBox(QStringLiteral("The lock file ") + QDir::toNativeSeparators(lock.filePath())
                                 + QStringLiteral(" cannot be used (") + lock.error()
                                 + QStringLiteral(").\r\nWithout it another copy of the program could run in the same "
                                                  "folder. This copy ends."),
                             platform::MsgButtons::Ok, platform::MsgIcon::Critical, QStringLiteral("Error!"));
        EndProgram(1);
        return false;
    case platform::ProgramLock::Result::NotWritable:
        // Nothing can be written in the folder by either copy: refusing to
        // start would only take the monitoring away.
        break;
    case platform::ProgramLock::Result::CannotLock:
        // No copy can hold this folder, so refusing would only keep every
        // copy from running; saves go on as anywhere, each file whole.
        logNoLock(folder, lock.error());
        break;
    }
    return true;
}

const platform::ProgramLock &FolderLock()
{
    return folderLock();
}

bool Run()
{
    if (!LockProgramFolder())
        return false;
    // What a save cut short by a kill or a power cut left beside the program's
    // files: the old files are whole, these copies are of no further use. Only
    // the copy that holds the folder may clear them: another's save may be
    // under way.
    platform::removeInterruptedSaves(folderLock(), platform::programFolder(), ProgramFolderFiles());
    auto *splash = new frmIntro();
    splash->show();
    return true;
}

void AfterSplash()
{
    const UserStore store = UserStore::programStore();
    if (!store.isReadable()) {
        // An empty-looking store must not open the program without a login:
        // the accounts are there, they only cannot be read.
        const QString why = store.unreadableReason();
        platform::Ui::msgBox(QStringLiteral("The user accounts file ") + store.fileName()
                                 + QStringLiteral(" cannot be read") + (why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')'))
                                 + QStringLiteral(".\r\nThe program ends."),
                             platform::MsgButtons::Ok, platform::MsgIcon::Critical, QStringLiteral("Error!"));
        EndProgram(1);
        return;
    }
    if (store.NumTotUsers() < 1) {
        if (frmGroup *main = ShowMainWindow())
            main->setUserManagerEnabled(true);
        return;
    }
    auto *login = new frmPassword(store);
    login->show();
}

platform::SavedNames ProgramFolderFiles()
{
    const QString folder = platform::programFolder();
    platform::SavedNames saved;
    // Each is saved under the name of the file that lies there in any case
    // ("Settings.ini"), else under its own.
    for (const char *name :
         {"settings.ini", "Users.pwd", "Scheduled.schd", "layout.lyt", "Mail.txt", "test.ini", "tmp.uue"}) {
        const QString own = QString::fromLatin1(name);
        saved.names << own << QFileInfo(platform::resolveCaseInsensitive(folder, own)).fileName();
    }
    // Names of any stem: the operator's systems with their schedule and
    // layout, presets and network statistics, which the file dialogs save
    // here, and the technical report of each amplifier id, 1 to 99, written
    // without leading zeros. Any other id's report is not the program's.
    static_assert(ProtocolConst::NUM_MAX_DEVICE == 99, "the reports' names hold ids of one or two digits");
    static const QString report = QStringLiteral(R"(Amp[1-9][0-9]?TechReport\.txt)");
    const auto whole = [](const QString &pattern, QRegularExpression::PatternOptions options = {}) {
        return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                                  options | QRegularExpression::DontCaptureOption);
    };
    static const QList<QRegularExpression> families{whole(QStringLiteral(R"(.+\.(?i:grp)(\.schd|\.lyt)?)")),
                                                    whole(QStringLiteral(R"(.+\.(?i:prs|pow|sta))")),
                                                    whole(report)};
    saved.families = families;
    // A report too is saved under the name of the file that lies there in
    // any case.
    static const QRegularExpression anyCaseReport = whole(report, QRegularExpression::CaseInsensitiveOption);
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (anyCaseReport.match(name).hasMatch())
            saved.names << name;
    }
    return saved;
}

frmGroup *ShowMainWindow()
{
    if (!mainWindow()) {
        auto *window = new frmGroup();
        mainWindow() = window;
    }
    const QPointer<frmGroup> window = mainWindow();
    if (window && !Ended())
        window->show();
    return window;
}

frmGroup *MainWindow()
{
    return mainWindow();
}

void EndProgram(int code)
{
    ended() = true;
    if (endHook())
        endHook()(code);
    else
        QCoreApplication::exit(code);
}

void setEndProgramHook(std::function<void(int)> hook)
{
    endHook() = std::move(hook);
}

bool Ended()
{
    return ended();
}

void UnloadAll()
{
    const QPointer<frmGroup> main = mainWindow();
    const QList<QWidget *> windows = platform::OpenWindows::list();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        const QPointer<QWidget> window(*it);
        if (window && window != main.data())
            delete window.data();
    }
    delete main.data();
    mainWindow() = nullptr;
}

void reset()
{
    UnloadAll();
    folderLock().release();
    ended() = false;
    endHook() = nullptr;
}

} // namespace StartUp
