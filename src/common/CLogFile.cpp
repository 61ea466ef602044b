#include "CLogFile.h"

#include "AnsiText.h"
#include "Clock.h"
#include "DevelopmentRun.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qint64 kArchiveRetryMs = 60000;
// How often the path is looked at to see whether the open file is still the
// one it names (renamed or replaced by another tool).
constexpr qint64 kPathCheckMs = 1000;

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

QString trimRight(const QString &s)
{
    int n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}
} // namespace

CLogFile::CLogFile(QObject *parent)
    : QObject(parent)
    , m_archiver([](const QString &archive, const QString &file) { return platform::zipArchiveFile(archive, file, 9); })
    , m_remover([](const QString &file) { return ::unlink(QFile::encodeName(file).constData()) == 0 ? 0 : errno; })
    , m_emptier([](int fd) { return ::ftruncate(fd, 0) == 0 ? 0 : errno; })
{
}

CLogFile::~CLogFile()
{
    close();
}

void CLogFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_openPath.clear();
}

void CLogFile::initLog(const QString &fileName, const QString &pathName, qint32 maxLine)
{
    close();
    m_pruned = false;
    m_fileName = fileName;
    m_folder = pathName;
    m_maxLine = maxLine;
}

bool CLogFile::IsDebug() const { return platform::isDevelopmentRun(); }

QString CLogFile::dateTimeText(const QDateTime &dt)
{
    // The locale's short date in ASCII digits, without what the code page
    // cannot carry (the direction marks of right-to-left formats): the logs
    // are single-byte files, and the locale's own digits would come out "?".
    // A log at "All" writes thousands of lines a second: the date text is
    // made once a day (and again when the locale changes).
    static QLocale cachedLocale = QLocale::c();
    static QDate cachedDate;
    static QString cachedDateText;
    const QLocale locale;
    if (dt.date() != cachedDate || locale != cachedLocale || cachedDateText.isNull()) {
        const QString date = QLocale::c().toString(dt.date(), locale.dateFormat(QLocale::ShortFormat));
        QString text;
        text.reserve(date.size());
        for (const QChar c : date) {
            bool ok = false;
            platform::toAnsiChar(c, &ok);
            if (ok)
                text.append(c);
        }
        cachedLocale = locale;
        cachedDate = dt.date();
        cachedDateText = text;
    }
    const QTime t = dt.time();
    if (!t.isValid())
        return cachedDateText + QLatin1Char(' ');
    const auto two = [](int v) { return QLatin1Char(static_cast<char>('0' + v / 10)); };
    const auto one = [](int v) { return QLatin1Char(static_cast<char>('0' + v % 10)); };
    QString out;
    out.reserve(cachedDateText.size() + 9);
    out += cachedDateText;
    out += QLatin1Char(' ');
    out += two(t.hour());
    out += one(t.hour());
    out += QLatin1Char(':');
    out += two(t.minute());
    out += one(t.minute());
    out += QLatin1Char(':');
    out += two(t.second());
    out += one(t.second());
    return out;
}

void CLogFile::AddLog(const QString &strToLog, qint16 intLevel)
{
    if (intLevel > m_logLevel)
        return;
    const auto tick = static_cast<qint32>(platform::GetTickCount());
    writeLog(dateTimeText(platform::currentDateTime()) + QString::number(tick) + QLatin1Char(' ') + strToLog);
}

bool CLogFile::fail(const QString &reason)
{
    m_lastError = reason;
    if (!m_failing) {
        m_failing = true;
        emit writeFailed(reason);
    }
    return false;
}

// Counts the line ends between two offsets of the open file into m_lines.
bool CLogFile::countLines(qint64 from, qint64 to)
{
    char buf[65536];
    while (from < to) {
        const ssize_t n = ::pread(m_fd, buf, static_cast<size_t>(std::min<qint64>(sizeof buf, to - from)), from);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        m_lines += std::count(buf, buf + n, '\n');
        from += n;
    }
    return true;
}

// Opens the file for appending, creating it (prefix then holds its first
// line, *created is set) when there is none.
bool CLogFile::openFile(const QString &path, QByteArray &prefix, bool *created)
{
    close();
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: a fifo at the log's name must not stop the program.
    int fd = ::open(name.constData(), O_RDWR | O_APPEND | O_CLOEXEC | O_NONBLOCK);
    bool isNew = false;
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(name.constData(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK, 0644);
        isNew = fd >= 0;
    }
    if (created)
        *created = isNew;
    if (fd < 0)
        return fail(systemError(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(QStringLiteral("not a regular file"));
    }
    m_fd = fd;
    m_openPath = path;
    m_dev = st.st_dev;
    m_ino = st.st_ino;
    m_size = 0;
    m_lines = 0;
    m_pathCheckedAtMs = platform::monotonicMs();
    if (isNew) {
        if (!m_initialMessage.isEmpty())
            prefix = platform::toAnsiReadable(m_initialMessage) + "\r\n";
        return true;
    }
    if (!countLines(0, st.st_size)) {
        close();
        return fail(systemError(errno ? errno : EIO));
    }
    m_size = st.st_size;
    return true;
}

// Keeps the open file in step with the disk: reopens when the path no longer
// names it (deleted, renamed, replaced), and counts what others appended.
bool CLogFile::followFile(const QString &path, QByteArray &prefix, bool *created)
{
    const auto reopen = [&] { return openFile(path, prefix, created); };
    if (m_fd < 0 || m_openPath != path)
        return reopen();
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || st.st_nlink == 0)
        return reopen();
    const qint64 now = platform::monotonicMs();
    if (now - m_pathCheckedAtMs >= kPathCheckMs || now < m_pathCheckedAtMs) {
        m_pathCheckedAtMs = now;
        struct stat named {};
        if (::stat(QFile::encodeName(path).constData(), &named) != 0 || named.st_dev != m_dev
            || named.st_ino != m_ino)
            return reopen();
    }
    if (st.st_size > m_size) {
        if (!countLines(m_size, st.st_size))
            return reopen();
        m_size = st.st_size;
    } else if (st.st_size < m_size) {
        m_lines = 0;
        if (!countLines(0, st.st_size))
            return reopen();
        m_size = st.st_size;
    }
    return true;
}

QString CLogFile::archivePathFor(const QDateTime &now) const
{
    const QString base = m_folder + m_fileName.left(qMax(0, m_fileName.size() - 4))
        + now.toString(QStringLiteral("MMdd")) + QLatin1Char('h') + now.toString(QStringLiteral("HHmm"));
    QString candidate = base + QStringLiteral(".zip");
    // A second archive in the same minute must not replace the first one.
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = base + QLatin1Char('_') + QString::number(n) + QStringLiteral(".zip");
    return candidate;
}

// Packs the file into a new archive and starts it again empty. False only
// when the file could not be started again; a failed archive keeps the file.
bool CLogFile::archive(const QString &path)
{
    // Archived already and only not started again: a second archive would
    // hold the same lines again, one more with every try.
    if (!m_startAgainDue) {
        const QString archivePath = archivePathFor(platform::currentDateTime());
        if (m_archiver(archivePath, path) != 0) {
            m_retryArchiveAtMs = platform::monotonicMs() + kArchiveRetryMs;
            return true;
        }
        m_lastArchive = archivePath;
        m_retryArchiveAtMs = -1;
        pruneArchives();
    }
    return startAgain(path);
}

// Starts the archived file again: a new file in its place, or, where the
// folder does not let it go (another user's file in a folder with the sticky
// bit), the same file emptied. Where neither can be done the file holds its
// line limit: no line is added until a later try starts it again.
bool CLogFile::startAgain(const QString &path)
{
    const int removeError = m_remover(path);
    if (removeError == 0 || removeError == ENOENT) {
        m_startAgainDue = false;
        close();
        // The new file starts empty: no initial message after an archive.
        QByteArray noPrefix;
        return openFile(path, noPrefix, nullptr);
    }
    if (m_emptier(m_fd) == 0) {
        m_startAgainDue = false;
        m_size = 0;
        m_lines = 0;
        return true;
    }
    m_startAgainDue = true;
    m_retryArchiveAtMs = platform::monotonicMs() + kArchiveRetryMs;
    return fail(QStringLiteral("%1 was archived in %2 but cannot be started again: %3")
                    .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(m_lastArchive),
                         systemError(removeError)));
}

// Removes the oldest archives of this log until the rest fit the limit; the
// newest one always stays.
void CLogFile::pruneArchives()
{
    m_pruned = true;
    const QString stem = m_fileName.left(qMax(0, m_fileName.size() - 4));
    const QRegularExpression pattern(QStringLiteral("^") + QRegularExpression::escape(stem)
                                     + QStringLiteral("(\\d{4}h\\d{4})(?:_(\\d+))?\\.zip$"));
    struct Archive
    {
        QString path;
        qint64 size;
        qint64 modified;
        QString minute;
        int n;
    };
    QList<Archive> archives;
    const QDir dir(m_folder);
    for (const QFileInfo &fi : dir.entryInfoList({stem + QStringLiteral("*.zip")}, QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = pattern.match(fi.fileName());
        if (!m.hasMatch())
            continue;
        archives.append({fi.filePath(), fi.size(), fi.lastModified().toMSecsSinceEpoch(), m.captured(1),
                         m.captured(2).isEmpty() ? 1 : m.captured(2).toInt()});
    }
    // Newest first: by the time it was written, then (within the clock's
    // grain) by its name, which counts up within a minute.
    std::sort(archives.begin(), archives.end(), [this](const Archive &a, const Archive &b) {
        const bool aLast = a.path == m_lastArchive;
        const bool bLast = b.path == m_lastArchive;
        if (aLast != bLast)
            return aLast;
        if (a.modified != b.modified)
            return a.modified > b.modified;
        if (a.minute != b.minute)
            return a.minute > b.minute;
        return a.n > b.n;
    });
    qint64 total = 0;
    for (qsizetype i = 0; i < archives.size(); ++i) {
        total += archives.at(i).size;
        if (i > 0 && total > m_archiveLimit)
            QFile::remove(archives.at(i).path);
    }
}

bool CLogFile::writeLog(const QString &message)
{
    QString folder = trimRight(m_folder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    m_folder = folder;
    const QString path = m_folder + m_fileName;

    QByteArray out;
    bool created = false;
    if (m_fd < 0 || m_openPath != path) {
        if (!openFile(path, out, &created))
            return false;
        if (!m_pruned)
            pruneArchives();
    } else if (!followFile(path, out, &created)) {
        return false;
    }
    // A file just created holds nothing to archive yet.
    if (!created) {
        const bool asked = !m_timeZip.isEmpty() && m_zipNow;
        const qint64 nowMs = platform::monotonicMs();
        const bool full = m_lines + 1 > m_maxLine;
        const bool due = m_retryArchiveAtMs < 0 || nowMs >= m_retryArchiveAtMs;
        // Emptied or replaced from outside: nothing is left to start again.
        if (!full)
            m_startAgainDue = false;
        if (asked || (full && due)) {
            m_zipNow = false;
            if (!archive(path))
                return false;
        } else if (m_startAgainDue) {
            return fail(m_lastError);
        }
    }

    out += platform::toAnsiReadable(message) + "\r\n";
    // One write per line, straight to the file: a line that fails is known at
    // once, and one that returned true is with the system, not in a buffer.
    qint64 done = 0;
    while (done < out.size()) {
        const ssize_t n = ::write(m_fd, out.constData() + done, static_cast<size_t>(out.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : ENOSPC;
            // Half a line would run into the next one: what this write added goes.
            if (done > 0 && ::ftruncate(m_fd, m_size) != 0)
                close();
            return fail(systemError(err));
        }
        done += n;
    }
    m_size += out.size();
    m_lines += std::count(out.cbegin(), out.cend(), '\n');
    m_lastError.clear();
    if (m_failing) {
        m_failing = false;
        emit writeResumed();
    }
    return true;
}
