#pragma once
// One running program per program folder. The lock is a kernel lock (flock)
// on a small file in the folder: it belongs to the open file and dies with the
// process, so a copy that crashed or was killed leaves a file behind but no
// lock, and the next start takes it over without asking anyone.
#include <QString>

namespace platform {

class ProgramLock
{
public:
    enum class Result {
        Acquired,     // this object holds the folder
        HeldByOther,  // another running program holds it
        Failed        // the lock file cannot be made or used (see error())
    };

    // The lock file's name in the program folder.
    static QString fileName();

    ProgramLock() = default;
    ~ProgramLock();
    ProgramLock(const ProgramLock &) = delete;
    ProgramLock &operator=(const ProgramLock &) = delete;

    // Takes the folder's lock without waiting. Holding one folder already,
    // the same folder answers Acquired again; another folder lets go of the
    // first one.
    Result acquire(const QString &folder);
    void release();

    bool held() const { return m_fd >= 0; }
    QString folder() const { return m_folder; }
    // The reason of the last Failed, as the system words it.
    QString error() const { return m_error; }

private:
    int m_fd = -1;
    QString m_folder;
    QString m_error;
};

} // namespace platform
