// One running program per program folder: a live holder refuses every other
// one, a dead holder's file is taken over, and what lies at the lock file's
// name cannot hang or redirect the start.
#include "LockHolder.h"
#include "ProgramLock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using platform::ProgramLock;
using Result = ProgramLock::Result;

namespace {

QByteArray lockFileOf(const QTemporaryDir &dir)
{
    QFile f(dir.filePath(ProgramLock::fileName()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(ProgramLock, ALiveHolderRefusesOthersUntilItLetsGo)
{
    QTemporaryDir dir;
    ProgramLock first;
    ASSERT_EQ(first.acquire(dir.path()), Result::Acquired);
    // The same object on the same folder keeps what it has.
    EXPECT_EQ(first.acquire(dir.path() + QStringLiteral("/")), Result::Acquired);
    EXPECT_EQ(lockFileOf(dir), QByteArray::number(static_cast<qint64>(::getpid())) + '\n');

    // The lock is the open file's, so a second one in this process is refused
    // as another process is.
    ProgramLock second;
    EXPECT_EQ(second.acquire(dir.path()), Result::HeldByOther);
    LockHolder other;
    EXPECT_EQ(other.start(dir.path()), QStringLiteral("busy"));
    EXPECT_EQ(lockFileOf(dir), QByteArray::number(static_cast<qint64>(::getpid())) + '\n')
        << "a refused start must not write the holder's file";

    // Another folder is another program.
    QTemporaryDir elsewhere;
    EXPECT_EQ(second.acquire(elsewhere.path()), Result::Acquired);

    first.release();
    EXPECT_EQ(second.acquire(dir.path()), Result::Acquired);
    // Moving to the folder let go of the other one.
    ProgramLock third;
    EXPECT_EQ(third.acquire(elsewhere.path()), Result::Acquired);
}

TEST(ProgramLock, AnotherProcessHoldsItAndItsDeathFreesIt)
{
    QTemporaryDir dir;
    LockHolder holder;
    ASSERT_EQ(holder.start(dir.path()), QStringLiteral("held"));
    ProgramLock lock;
    EXPECT_EQ(lock.acquire(dir.path()), Result::HeldByOther);
    EXPECT_FALSE(lock.held());

    // Killed, it leaves its file (and its pid in it) but no lock.
    holder.kill();
    ASSERT_TRUE(QFile::exists(dir.filePath(ProgramLock::fileName())));
    EXPECT_EQ(lock.acquire(dir.path()), Result::Acquired);
    EXPECT_EQ(lockFileOf(dir), QByteArray::number(static_cast<qint64>(::getpid())) + '\n');
}

TEST(ProgramLock, ALockFileLeftBehindIsTakenOver)
{
    QTemporaryDir dir;
    {
        // A pid that names no running program, and more text than a pid.
        QFile f(dir.filePath(ProgramLock::fileName()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("999999999\nleft over from a crash\n");
    }
    ProgramLock lock;
    ASSERT_EQ(lock.acquire(dir.path()), Result::Acquired);
    EXPECT_EQ(lockFileOf(dir), QByteArray::number(static_cast<qint64>(::getpid())) + '\n');
    LockHolder other;
    EXPECT_EQ(other.start(dir.path()), QStringLiteral("busy"));
}

TEST(ProgramLock, WhatIsNoRegularFileAtItsNameFailsAtOnce)
{
    struct Case
    {
        const char *what;
        std::function<bool(const QString &)> make;
        const char *reason;
    };
    const Case cases[] = {
        {"fifo", [](const QString &p) { return ::mkfifo(QFile::encodeName(p).constData(), 0644) == 0; },
         "Not a regular file: it is a fifo"},
        {"symlink to a device", [](const QString &p) { return QFile::link(QStringLiteral("/dev/zero"), p); },
         "Not a regular file: it is a symbolic link"},
        {"symlink to a regular file",
         [](const QString &p) { return QFile(p + QStringLiteral(".real")).open(QIODevice::WriteOnly) && QFile::link(p + QStringLiteral(".real"), p); },
         "Not a regular file: it is a symbolic link"},
        {"directory", [](const QString &p) { return QDir().mkdir(p); }, "Not a regular file: it is a folder"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(c.make(dir.filePath(ProgramLock::fileName()))) << c.what;
        ProgramLock lock;
        EXPECT_EQ(lock.acquire(dir.path()), Result::Failed) << c.what;
        EXPECT_EQ(lock.error(), QLatin1String(c.reason)) << c.what;
        EXPECT_EQ(lock.filePath(), dir.filePath(ProgramLock::fileName())) << c.what;
        EXPECT_FALSE(lock.held()) << c.what;
        EXPECT_FALSE(lock.holds(dir.path())) << c.what;
    }
    // A folder that is not there takes no file: no copy can write in it.
    QTemporaryDir dir;
    ProgramLock lock;
    EXPECT_EQ(lock.acquire(dir.filePath(QStringLiteral("no such folder"))), Result::NotWritable);
    EXPECT_FALSE(lock.held());
}

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

// A run under sudo leaves a lock file of root's (0644) in a folder open to
// all. The operator's copies lock it through a read-only open: the first one
// holds the folder, every other is refused as with a file of their own, and
// root's file stays as it was. Run as root; the copies run as "nobody".
TEST(ProgramLock, ALockFileOfRootsKeepsOneCopyOfAnyUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can leave a file of root's and start copies as another user";
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(native(dir.path()).constData(), 0777), 0);
    {
        ProgramLock root;
        ASSERT_EQ(root.acquire(dir.path()), Result::Acquired);
    }
    const QByteArray rootsFile = lockFileOf(dir);

    LockHolder first;
    ASSERT_EQ(first.start(dir.path(), kNobody, kNoGroup), QStringLiteral("held"));
    LockHolder second;
    EXPECT_EQ(second.start(dir.path(), kNobody, kNoGroup), QStringLiteral("busy"));
    ProgramLock root;
    EXPECT_EQ(root.acquire(dir.path()), Result::HeldByOther);
    EXPECT_EQ(lockFileOf(dir), rootsFile);

    // Its end frees the folder for the next one as ever.
    first.kill();
    LockHolder third;
    EXPECT_EQ(third.start(dir.path(), kNobody, kNoGroup), QStringLiteral("held"));
    EXPECT_EQ(root.acquire(dir.path()), Result::HeldByOther);
}

// What the operator's copy makes of root's folder and lock file: a lock file
// it can read is locked, even where the folder takes no file; in a folder
// that takes no file a lock that cannot be had matters to no one (no copy
// can write there); where the folder takes files, a lock file it cannot open
// at all fails, so that the start says so.
TEST(ProgramLock, AnotherUsersFolderAndLockFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can leave files of root's and start copies as another user";
    const struct
    {
        const char *what;
        mode_t folderMode;
        mode_t lockMode; // 0: no lock file
        const char *answer;
    } rows[] = {
        {"folder open to all, lock file readable", 0777, 0644, "held"},
        {"read-only folder, lock file readable", 0555, 0644, "held"},
        {"read-only folder, no lock file", 0555, 0, "unwritable"},
        {"folder open to all, lock file only root may open", 0777, 0600, "failed"},
        {"read-only folder, lock file only root may open", 0555, 0600, "unwritable"},
    };
    for (const auto &r : rows) {
        QTemporaryDir dir;
        if (r.lockMode != 0) {
            QFile f(dir.filePath(ProgramLock::fileName()));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << r.what;
            f.close();
            ASSERT_EQ(::chmod(native(f.fileName()).constData(), r.lockMode), 0) << r.what;
        }
        ASSERT_EQ(::chmod(native(dir.path()).constData(), r.folderMode), 0) << r.what;
        LockHolder copy;
        EXPECT_EQ(copy.start(dir.path(), kNobody, kNoGroup), QLatin1String(r.answer)) << r.what;
        ASSERT_EQ(::chmod(native(dir.path()).constData(), 0700), 0);
    }
}

// A file system that cannot lock at all (a network home without its lock
// manager, a file system without locks) lets a copy run, holding nothing;
// any other refusal of the lock still fails, and what lies at the lock
// file's name is judged first, as on any file system.
TEST(ProgramLock, AFileSystemThatCannotLockLetsACopyRunHoldingNothing)
{
    struct Row
    {
        int answer;
        Result result;
    };
    const Row rows[] = {{ENOLCK, Result::CannotLock},   {EOPNOTSUPP, Result::CannotLock},
                        {ENOSYS, Result::CannotLock},   {EINVAL, Result::CannotLock},
                        {EIO, Result::Failed},          {ENOMEM, Result::Failed},
                        {EWOULDBLOCK, Result::HeldByOther}};
    for (const Row &r : rows) {
        SCOPED_TRACE(qt_error_string(r.answer).toStdString());
        const FileSystemWithoutLocks answering(r.answer);
        QTemporaryDir dir;
        ProgramLock lock;
        EXPECT_EQ(lock.acquire(dir.path()), r.result);
        EXPECT_FALSE(lock.held());
        EXPECT_FALSE(lock.holds(dir.path()));
        if (r.result != Result::HeldByOther) {
            EXPECT_EQ(lock.error(), qt_error_string(r.answer));
        }
    }

    const FileSystemWithoutLocks cannotLock;
    const struct
    {
        const char *what;
        std::function<bool(const QString &)> make;
    } unusable[] = {
        {"fifo", [](const QString &p) { return ::mkfifo(QFile::encodeName(p).constData(), 0644) == 0; }},
        {"folder", [](const QString &p) { return QDir().mkdir(p); }},
        {"link", [](const QString &p) { return QFile::link(QStringLiteral("/dev/null"), p); }},
    };
    for (const auto &u : unusable) {
        SCOPED_TRACE(u.what);
        QTemporaryDir dir;
        ASSERT_TRUE(u.make(dir.filePath(ProgramLock::fileName())));
        ProgramLock lock;
        EXPECT_EQ(lock.acquire(dir.path()), Result::Failed);
        EXPECT_TRUE(lock.error().startsWith(QStringLiteral("Not a regular file"))) << lock.error().toStdString();
    }
}
