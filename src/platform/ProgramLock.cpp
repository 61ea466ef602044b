#include "ProgramLock.h"

#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString systemReason(int error)
{
    return qt_error_string(error);
}

std::function<int(int, int)> &lockCall()
{
    static std::function<int(int, int)> call;
    return call;
}

// flock, or what a test put in its place: 0 or the error.
int lockFile(int fd, int operation)
{
    if (lockCall())
        return lockCall()(fd, operation);
    int rc;
    do {
        rc = ::flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

// The answers of a file system that cannot lock at all, whatever the file:
// no lock manager (ENOLCK, an NFS mount without lockd), no lock operation
// (EOPNOTSUPP, ENOSYS), or none for this kind of file system (EINVAL).
bool lockingUnsupported(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS || error == EINVAL;
}

// A refused create that says the folder takes no new file at all; any other
// error is about the lock file or the system.
bool folderTakesNoFile(int error)
{
    return error == EACCES || error == EPERM || error == EROFS || error == ENOENT || error == ENOSPC
        || error == EDQUOT;
}

} // namespace

QString ProgramLock::fileName()
{
    return QStringLiteral("Corvanta.lock");
}

ProgramLock::~ProgramLock()
{
    release();
}

void ProgramLock::setLockCallForTests(std::function<int(int fd, int operation)> call)
{
    lockCall() = std::move(call);
}

// A lock that cannot be taken matters only where a copy can write: in a
// folder that takes nothing no copy can change another's files.
ProgramLock::Result ProgramLock::fail(const QString &reason)
{
    m_error = reason;
    const QByteArray folder = QFile::encodeName(QFileInfo(m_filePath).path());
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK, AT_EACCESS) != 0)
        return Result::NotWritable;
    return Result::Failed;
}

ProgramLock::Result ProgramLock::acquire(const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    if (m_fd >= 0 && clean == m_folder)
        return Result::Acquired;
    release();
    m_error.clear();
    m_filePath = QDir(clean).filePath(fileName());

    const QByteArray path = QFile::encodeName(m_filePath);
    // What is there is looked at before anything opens it: a fifo's open could
    // wait for a writer, a link could lead anywhere.
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return fail(notRegularFileReason(st.st_mode));
    // Never truncated on open: the holder's pid stays readable for the copy
    // that is refused. O_NOFOLLOW and O_NONBLOCK keep a link or fifo swapped
    // in since the look from redirecting the open or hanging it.
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    bool writable = true;
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | kFlags, 0644);
    if (fd < 0) {
        const int refused = errno;
        if (!folderTakesNoFile(refused))
            return fail(systemReason(refused));
        // Another user's file (root's, after a run under sudo), or one on a
        // read-only disk: locked for reading, it keeps others out the same.
        writable = false;
        fd = ::open(path.constData(), O_RDONLY | kFlags);
        if (fd < 0) {
            const int error = errno;
            if (error != ENOENT)
                return fail(systemReason(error));
            // No lock file, and the folder takes none: no copy can write
            // anything here, so none can undo another's files.
            m_error = systemReason(refused);
            return Result::NotWritable;
        }
    }
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(systemReason(error));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(notRegularFileReason(st.st_mode));
    }
    if (const int err = lockFile(fd, LOCK_EX | LOCK_NB); err != 0) {
        ::close(fd);
        if (err == EWOULDBLOCK)
            return Result::HeldByOther;
        // The lock file is a regular file the program may use; only the file
        // system refuses every lock. Refusing to start would take the
        // monitoring away and keep no copy out either.
        const Result failed = fail(systemReason(err));
        if (failed == Result::Failed && lockingUnsupported(err))
            return Result::CannotLock;
        return failed;
    }
    // The pid is only a hint for a person looking at the folder; the lock is
    // the kernel's, so a failed write here changes nothing.
    if (writable) {
        const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
        if (::ftruncate(fd, 0) == 0)
            (void)!::pwrite(fd, pid.constData(), static_cast<size_t>(pid.size()), 0);
    }
    m_fd = fd;
    m_folder = clean;
    return Result::Acquired;
}

bool ProgramLock::holds(const QString &folder) const
{
    if (m_fd < 0 || folder.isEmpty())
        return false;
    struct stat mine {};
    struct stat there {};
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(fileName()));
    return ::fstat(m_fd, &mine) == 0 && ::lstat(path.constData(), &there) == 0 && mine.st_dev == there.st_dev
        && mine.st_ino == there.st_ino;
}

void ProgramLock::release()
{
    if (m_fd < 0)
        return;
    // The file stays: removing it would let a third start lock a new file
    // while a second one still waits on the old inode.
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
    m_folder.clear();
}

} // namespace platform
