#pragma once
// One running program per program folder. The lock is a kernel lock (flock)
// on a small file in the folder: it belongs to the open file and dies with the
// process, so a copy that crashed or was killed leaves a file behind but no
// lock, and the next start takes it over without asking anyone.
//
// A lock needs no write access: a lock file that another user left (a run
// under sudo leaves one of root's, 0644) is locked through a read-only open,
// and keeps every later copy on that folder out as the program's own does.
//
// Some file systems cannot lock at all (a network home whose lock manager
// cannot be reached, a FUSE or stick file system without locks): a copy runs
// there all the same, since it cannot be kept from running, but holds nothing.
#include <QString>

#include <functional>

namespace platform {

class ProgramLock
{
public:
    enum class Result {
        Acquired,    // this object holds the folder
        HeldByOther, // another running program holds it
        NotWritable, // nothing can be written in the folder, and no lock taken (see error())
        Failed,      // the folder takes files but its lock cannot be taken (see error())
        CannotLock   // the folder takes files, but its file system cannot lock any: no lock
                     // taken, and none can keep a second copy out (see error())
    };

    // The lock file's name in the program folder.
    static QString fileName();

    ProgramLock() = default;
    ~ProgramLock();
    ProgramLock(const ProgramLock &) = delete;
    ProgramLock &operator=(const ProgramLock &) = delete;

    // Takes the folder's lock without waiting. Holding one folder already,
    // the same folder answers Acquired again; another folder lets go of the
    // first one. Whatever lies at the lock file's name, nothing waits: a fifo
    // is never opened, a link never followed.
    Result acquire(const QString &folder);
    void release();

    bool held() const { return m_fd >= 0; }
    // Whether this holds the lock of that folder: its lock file is the very
    // file this one holds, by whatever path the folder is named.
    bool holds(const QString &folder) const;
    QString folder() const { return m_folder; }
    // The lock file's path and the reason of the last NotWritable or Failed,
    // as the system words it.
    QString filePath() const { return m_filePath; }
    QString error() const { return m_error; }

    // For tests: what acquire calls in place of flock(fd, operation), 0 or
    // the system's error (as a file system would answer). An empty function
    // puts flock back.
    static void setLockCallForTests(std::function<int(int fd, int operation)> call);

private:
    Result fail(const QString &reason);

    int m_fd = -1;
    QString m_folder;
    QString m_filePath;
    QString m_error;
};

} // namespace platform
