// One running program per program folder: a live holder refuses every other
// one, a dead holder's file is taken over, and what lies at the lock file's
// name cannot hang or redirect the start.
#include "LockHolder.h"
#include "ProgramLock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    };
    const Case cases[] = {
        {"fifo", [](const QString &p) { return ::mkfifo(QFile::encodeName(p).constData(), 0644) == 0; }},
        {"symlink to a device", [](const QString &p) { return QFile::link(QStringLiteral("/dev/zero"), p); }},
        {"directory", [](const QString &p) { return QDir().mkdir(p); }},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(c.make(dir.filePath(ProgramLock::fileName()))) << c.what;
        ProgramLock lock;
        EXPECT_EQ(lock.acquire(dir.path()), Result::Failed) << c.what;
        EXPECT_FALSE(lock.error().isEmpty()) << c.what;
        EXPECT_FALSE(lock.held()) << c.what;
    }
    QTemporaryDir dir;
    ProgramLock lock;
    EXPECT_EQ(lock.acquire(dir.filePath(QStringLiteral("no such folder"))), Result::Failed);
}
