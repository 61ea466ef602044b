#include "CLogFile.h"

#include "AnsiText.h"
#include "Clock.h"
#include "DevelopmentRun.h"
#include "ZipArchive.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {
constexpr qint64 kArchiveRetryMs = 60000;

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
{
}

void CLogFile::initLog(const QString &fileName, const QString &pathName, qint32 maxLine)
{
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
    const QString date = QLocale::c().toString(dt.date(), QLocale().dateFormat(QLocale::ShortFormat));
    QString text;
    text.reserve(date.size() + 9);
    for (const QChar c : date) {
        bool ok = false;
        platform::toAnsiChar(c, &ok);
        if (ok)
            text.append(c);
    }
    return text + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
}

void CLogFile::AddLog(const QString &strToLog, qint16 intLevel)
{
    if (intLevel > m_logLevel)
        return;
    const auto tick = static_cast<qint32>(platform::GetTickCount());
    writeLog(dateTimeText(platform::currentDateTime()) + QString::number(tick) + QLatin1Char(' ') + strToLog);
}

qint64 CLogFile::lineCountOf(const QString &path, qint64 size)
{
    if (path == m_countedPath && size == m_countedSize)
        return m_countedLines;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    qint64 lines = 0;
    char buf[65536];
    for (;;) {
        const qint64 n = f.read(buf, sizeof buf);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        for (qint64 i = 0; i < n; ++i)
            if (buf[i] == '\n')
                ++lines;
    }
    m_countedPath = path;
    m_countedSize = size;
    m_countedLines = lines;
    return lines;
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

bool CLogFile::writeLog(const QString &message)
{
    QString folder = trimRight(m_folder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    m_folder = folder;
    const QString path = m_folder + m_fileName;

    QByteArray out;
    QFileInfo info(path);
    if (!info.exists()) {
        if (!m_initialMessage.isEmpty())
            out += platform::toAnsiReadable(m_initialMessage) + "\r\n";
        m_countedPath = path;
        m_countedSize = 0;
        m_countedLines = 0;
    } else {
        const qint64 lines = lineCountOf(path, info.size());
        if (lines < 0)
            return false;
        const qint64 lineNumber = lines + 1;
        const bool asked = !m_timeZip.isEmpty() && m_zipNow;
        const qint64 nowMs = platform::monotonicMs();
        const bool over = lineNumber > m_maxLine && (m_retryArchiveAtMs < 0 || nowMs >= m_retryArchiveAtMs);
        if (asked || over) {
            const QString archive = archivePathFor(platform::currentDateTime());
            if (m_archiver(archive, path) == 0) {
                m_lastArchive = archive;
                m_retryArchiveAtMs = -1;
                QFile f(path);
                if (!f.remove() || !f.open(QIODevice::WriteOnly))
                    return false;
                f.close();
                m_countedPath = path;
                m_countedSize = 0;
                m_countedLines = 0;
            } else {
                m_retryArchiveAtMs = nowMs + kArchiveRetryMs;
            }
            m_zipNow = false;
        }
    }

    out += platform::toAnsiReadable(message) + "\r\n";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const qint64 before = f.size();
    if (f.write(out) != out.size()) {
        m_countedPath.clear();
        return false;
    }
    f.close();
    if (m_countedPath == path && m_countedSize == before) {
        m_countedSize = before + out.size();
        m_countedLines += out.count('\n');
    } else {
        m_countedPath.clear();
    }
    return true;
}
