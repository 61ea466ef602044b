#pragma once
// Another process that takes a program folder's lock (tests/support/
// ProgramLockHolder.cpp), for the tests of one program per folder.
#include "ProgramLock.h"

#include <QProcess>
#include <QString>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

// From <grp.h>, whose `struct group` the program's `namespace group` clashes with.
extern "C" int setgroups(size_t size, const gid_t *list) noexcept;

// Turns this process (a child of a test run as root) into one of that user
// and group only, as a copy the operator starts; false when it cannot.
inline bool becomeUser(uid_t user, gid_t group)
{
    return ::setgroups(0, nullptr) == 0 && ::setgid(group) == 0 && ::setuid(user) == 0;
}

class LockHolder
{
public:
    // Starts the holder on the folder and waits until it says whether it got
    // the lock: "held", "busy", "unwritable", "unlockable" or "failed" (empty
    // when it never answered). With a user id it runs as that user (and
    // group), as a copy the operator starts while the folder holds files of
    // root's.
    QString start(const QString &folder, uid_t asUser = 0, gid_t asGroup = 0)
    {
        if (asUser != 0) {
            m_process.setChildProcessModifier([asUser, asGroup] {
                if (!becomeUser(asUser, asGroup))
                    ::_exit(3);
            });
        }
        m_process.start(QStringLiteral(PROGRAM_LOCK_HOLDER), {folder});
        if (!m_process.waitForStarted(10000))
            return {};
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000))
                return {};
        }
        return QString::fromLatin1(m_process.readLine().trimmed());
    }

    // Dies as a crash would: no clean-up of its own runs.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }

    ~LockHolder()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.closeWriteChannel();
            if (!m_process.waitForFinished(10000))
                kill();
        }
    }

private:
    QProcess m_process;
};

// For the life of the object every lock in this process is answered as a
// file system that cannot lock answers (by default "No locks available", as
// an NFS mount whose lock manager is out of reach).
class FileSystemWithoutLocks
{
public:
    explicit FileSystemWithoutLocks(int answer = ENOLCK)
    {
        platform::ProgramLock::setLockCallForTests([answer](int, int) { return answer; });
    }
    ~FileSystemWithoutLocks() { platform::ProgramLock::setLockCallForTests({}); }
    FileSystemWithoutLocks(const FileSystemWithoutLocks &) = delete;
    FileSystemWithoutLocks &operator=(const FileSystemWithoutLocks &) = delete;
};
