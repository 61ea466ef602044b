#include "ProgramLock.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString ProgramLock::fileName()
{
    return QStringLiteral("Corvanta.lock");
}

ProgramLock::~ProgramLock()
{
    release();
}

ProgramLock::Result ProgramLock::acquire(const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    if (m_fd >= 0 && clean == m_folder)
        return Result::Acquired;
    release();
    m_error.clear();

    const QByteArray path = QFile::encodeName(QDir(clean).filePath(fileName()));
    // Never truncated on open: the holder's pid stays readable for the copy
    // that is refused. O_NOFOLLOW and O_NONBLOCK keep a planted link or fifo
    // from redirecting the open or hanging it.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return Result::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        m_error = QStringLiteral("%1 is not a regular file").arg(QFile::decodeName(path));
        ::close(fd);
        return Result::Failed;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return Result::HeldByOther;
        m_error = QString::fromLocal8Bit(std::strerror(err));
        return Result::Failed;
    }
    // The pid is only a hint for a person looking at the folder; the lock is
    // the kernel's, so a failed write here changes nothing.
    const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, pid.constData(), static_cast<size_t>(pid.size()), 0);
    m_fd = fd;
    m_folder = clean;
    return Result::Acquired;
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
