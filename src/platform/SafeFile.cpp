#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include "ProgramLock.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::function<void(const QString &)> &interruption()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

std::function<int(int)> &fileSync()
{
    static std::function<int(int)> sync;
    return sync;
}

const QLatin1String kSavingMark(".saving-");
constexpr int kTagLength = 6;

QString systemReason(int error)
{
    return qt_error_string(error);
}

FileOutcome failed(FileFailure failure, const QString &reason)
{
    return {failure, reason};
}

FileOutcome systemFailure(int error)
{
    return failed(error == ENOENT ? FileFailure::Missing : FileFailure::SystemError, systemReason(error));
}

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISFIFO(mode))
        return QStringLiteral("a fifo");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISLNK(mode))
        return QStringLiteral("a symbolic link");
    return QStringLiteral("no regular file");
}

QString notRegular(mode_t mode)
{
    return QStringLiteral("Not a regular file: it is %1").arg(kindOf(mode));
}

// The longest name the folder's file system takes, in bytes.
long folderNameMax(const QString &folder)
{
    const long n = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return n > 0 ? n : NAME_MAX;
}

// The most bytes a temporary name takes, whatever the folder reports: FAT
// and exFAT report 1530 (255 characters of up to six bytes each) yet take no
// name of more than 255 UTF-16 units, and 255 bytes of UTF-8 are never more.
constexpr long kLongestName = 255;

// What a temporary name starts with: the saved file's name, or as much of its
// start as leaves room for the mark and the tag. Whole characters are left
// off, so that the name stays one the file system's encoding can carry.
QString temporaryStem(const QString &fileName, long nameMax)
{
    const long limit = nameMax > 0 ? std::min(nameMax, kLongestName) : kLongestName;
    const qsizetype room = limit - kSavingMark.size() - kTagLength;
    if (QFile::encodeName(fileName).size() <= room)
        return fileName;
    // The longest start of whole characters (a surrogate pair is one) that
    // fits; one character at least, as a name of one is always taken.
    qsizetype end = 0;
    qsizetype bytes = 0;
    while (end < fileName.size()) {
        const bool pair = end + 1 < fileName.size() && fileName.at(end).isHighSurrogate()
            && fileName.at(end + 1).isLowSurrogate();
        const qsizetype next = end + (pair ? 2 : 1);
        bytes += QFile::encodeName(fileName.mid(end, next - end)).size();
        if (bytes > room && end > 0)
            break;
        end = next;
    }
    return fileName.left(end);
}

int syncFile(int fd)
{
    if (fileSync())
        return fileSync()(fd);
    return ::fsync(fd) == 0 ? 0 : errno;
}

// A file system that cannot sync at all answers so (EINVAL, as some network
// and FUSE file systems do, or "not supported"): there is nothing to wait for,
// and the close and the rename after it still tell whether the data is there.
bool syncUnsupported(int error)
{
    return error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

// Closes a descriptor whatever happens on the way out.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }
    // Closes it now; the error of close() (a write the file system could not
    // finish) or 0.
    int close()
    {
        if (m_fd < 0)
            return 0;
        const int rc = ::close(m_fd);
        m_fd = -1;
        return rc == 0 ? 0 : errno;
    }
    void adopt(int fd)
    {
        reset();
        m_fd = fd;
    }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

QString randomTag()
{
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString tag;
    for (int i = 0; i < kTagLength; ++i)
        tag += QLatin1Char(chars[QRandomGenerator::global()->bounded(62)]);
    return tag;
}

bool writeAll(int fd, const QByteArray &contents, int *error)
{
    const char *p = contents.constData();
    qsizetype left = contents.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return false;
        }
        if (n == 0) {
            *error = EIO;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// The file a save replaces: the path itself, or the regular file a symbolic
// link leads to (so that the link stays a link). Refuses anything that is no
// regular file, before a temporary file is made.
FileOutcome saveTarget(const QString &path, QString *target, mode_t *mode, bool *exists)
{
    *target = path;
    *exists = false;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return {}; // missing (or unreachable): the open of the temporary file says why
    if (S_ISLNK(st.st_mode)) {
        if (::stat(native.constData(), &st) != 0) {
            if (errno == ENOENT)
                return failed(FileFailure::NotRegularFile,
                              QStringLiteral("It is a symbolic link that leads to no file"));
            return systemFailure(errno);
        }
        if (!S_ISREG(st.st_mode))
            return failed(FileFailure::NotRegularFile, notRegular(st.st_mode));
        char resolved[PATH_MAX];
        if (!::realpath(native.constData(), resolved))
            return systemFailure(errno);
        *target = QFile::decodeName(resolved);
    } else if (!S_ISREG(st.st_mode)) {
        return failed(FileFailure::NotRegularFile, notRegular(st.st_mode));
    }
    *exists = true;
    *mode = st.st_mode & 07777;
    return {};
}

// A folder's entry for a renamed file reaches the disk with the folder's own
// sync; where a file system cannot sync folders this is only skipped.
void syncFolder(const QString &folder)
{
    Descriptor dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

} // namespace

void setSaveInterruptionForTests(std::function<void(const QString &path)> hook)
{
    interruption() = std::move(hook);
}

void setFileSyncForTests(std::function<int(int fd)> sync)
{
    fileSync() = std::move(sync);
}

QString temporarySaveName(const QString &fileName, const QString &tag, long nameMax)
{
    return temporaryStem(fileName, nameMax) + kSavingMark + tag;
}

// Written without any buffer of our own and checked at every step: a write,
// the sync and the close each may be where a full disk shows, and a failure
// anywhere removes the temporary file and leaves the old one as it was.
FileOutcome saveFile(const QString &path, const QByteArray &contents)
{
    if (path.isEmpty())
        return failed(FileFailure::SystemError, QStringLiteral("No file name"));
    QString target;
    mode_t mode = 0666;
    bool exists = false;
    if (FileOutcome refused = saveTarget(path, &target, &mode, &exists); !refused)
        return refused;

    const QFileInfo info(target);
    const QString folder = info.path();
    const long nameMax = folderNameMax(folder);
    QString temporary;
    Descriptor fd;
    for (int attempt = 0; attempt < 100 && fd.get() < 0; ++attempt) {
        temporary = QDir(folder).filePath(temporarySaveName(info.fileName(), randomTag(), nameMax));
        fd.adopt(::open(QFile::encodeName(temporary).constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
        if (fd.get() < 0 && errno != EEXIST)
            return systemFailure(errno);
    }
    if (fd.get() < 0)
        return systemFailure(EEXIST);
    const QByteArray nativeTemporary = QFile::encodeName(temporary);
    const auto abandon = [&](int error) {
        fd.reset();
        ::unlink(nativeTemporary.constData());
        return failed(FileFailure::SystemError, systemReason(error));
    };
    // The replaced file's permissions stay (a file of the operator's that
    // only the owner may read stays so).
    if (exists)
        ::fchmod(fd.get(), mode);
    int error = 0;
    if (!writeAll(fd.get(), contents, &error))
        return abandon(error);
    if (interruption())
        interruption()(path);
    if (const int syncError = syncFile(fd.get()); syncError != 0 && !syncUnsupported(syncError))
        return abandon(syncError);
    if (const int closeError = fd.close(); closeError != 0)
        return abandon(closeError);
    if (::rename(nativeTemporary.constData(), QFile::encodeName(target).constData()) != 0)
        return abandon(errno);
    syncFolder(folder);
    return {};
}

bool saveFileAtomically(const QString &path, const QByteArray &contents, QString *error)
{
    const FileOutcome outcome = saveFile(path, contents);
    if (!outcome && error)
        *error = outcome.reason;
    return bool(outcome);
}

QString notRegularFileReason(const QString &path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    return S_ISREG(st.st_mode) ? QString() : notRegular(st.st_mode);
}

QString notRegularFileReason(mode_t mode)
{
    return S_ISREG(mode) ? QString() : notRegular(mode);
}

// The type is checked before the open and again on what was opened: a fifo
// opened for reading would wait for a writer, a character device would give
// bytes for ever. O_NONBLOCK keeps even a swapped-in fifo from blocking the
// open.
FileOutcome readFile(const QString &path, QByteArray &contents, qint64 maxSize)
{
    contents.clear();
    if (path.isEmpty())
        return failed(FileFailure::Missing, QStringLiteral("No file name"));
    const QByteArray native = QFile::encodeName(path);
    const auto tooLarge = [&] {
        return failed(FileFailure::TooLarge,
                      QStringLiteral("The file is larger than %1 bytes, far larger than any this program writes")
                          .arg(maxSize));
    };
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return systemFailure(errno);
    if (!S_ISREG(st.st_mode))
        return failed(FileFailure::NotRegularFile, notRegular(st.st_mode));
    if (st.st_size > maxSize)
        return tooLarge();
    Descriptor fd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return systemFailure(errno);
    if (::fstat(fd.get(), &st) != 0)
        return systemFailure(errno);
    if (!S_ISREG(st.st_mode))
        return failed(FileFailure::NotRegularFile, notRegular(st.st_mode));
    if (st.st_size > maxSize)
        return tooLarge();
    QByteArray data;
    data.reserve(static_cast<qsizetype>(st.st_size) + 1);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return systemFailure(errno);
        }
        if (n == 0)
            break;
        // A file that grows while it is read is held to the same bound.
        if (data.size() + n > maxSize)
            return tooLarge();
        data.append(buffer, n);
    }
    contents = std::move(data);
    return {};
}

bool readWholeFile(const QString &path, QByteArray &contents, QString *error)
{
    const FileOutcome outcome = readFile(path, contents);
    if (!outcome && error)
        *error = outcome.reason;
    return bool(outcome);
}

QStringList removeInterruptedSaves(const ProgramLock &lock, const QString &folder, const SavedNames &saved)
{
    QStringList removed;
    if (folder.isEmpty() || !lock.holds(folder))
        return removed;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const auto ofFamily = [&](const QString &name) {
        return std::any_of(saved.families.cbegin(), saved.families.cend(),
                           [&](const QRegularExpression &family) { return family.match(name).hasMatch(); });
    };
    // The stems the saves of these files give their temporary names here:
    // a leftover is of exactly one of them, the mark and a tag. A file of a
    // family that lies here is saved as a named one, shortened stem and all.
    const long nameMax = folderNameMax(folder);
    QSet<QString> stems;
    for (const QString &name : saved.names) {
        if (!name.isEmpty())
            stems.insert(temporaryStem(name, nameMax));
    }
    for (const QString &name : names) {
        if (ofFamily(name))
            stems.insert(temporaryStem(name, nameMax));
    }
    // A file of a family that was never saved whole left only its temporary
    // name: the stem is the name itself when no shortening could have made it.
    const auto ours = [&](const QString &stem) {
        return stems.contains(stem) || (ofFamily(stem) && temporaryStem(stem, nameMax) == stem);
    };
    // \z, not $: a name that ends in a line feed after the tag is not ours.
    static const QRegularExpression form(QStringLiteral("^(.+)\\.saving-[A-Za-z0-9]{6}\\z"));
    for (const QString &name : names) {
        const QRegularExpressionMatch m = form.match(name);
        if (!m.hasMatch() || !ours(m.captured(1)))
            continue;
        const QByteArray native = QFile::encodeName(dir.filePath(name));
        struct stat st {};
        // A link or anything else of that name is not one of ours.
        if (::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (::unlink(native.constData()) == 0)
            removed << name;
    }
    return removed;
}

} // namespace platform
