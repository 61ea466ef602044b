#pragma once
// One text log file in a folder: a line per entry, filtered by level, archived
// into a zip named after the date and time once it reaches its line limit.
#include "CommonEnums.h"

#include <QObject>
#include <functional>
#include <QString>

class CLogFile : public QObject
{
    Q_OBJECT
public:
    explicit CLogFile(QObject *parent = nullptr);

    qint16 LogLevel() const { return m_logLevel; }
    void setLogLevel(qint16 level) { m_logLevel = level; }
    void setLogLevel(LogLevels level) { m_logLevel = toInt(level); }

    void initLog(const QString &fileName, const QString &pathName, qint32 maxLine);

    // Appends the message as one line as it stands, archiving first when due.
    bool writeLog(const QString &message);

    QString TimeZip() const { return m_timeZip; }
    void setTimeZip(const QString &v) { m_timeZip = v; }
    bool ZipNow() const { return m_zipNow; }
    void setZipNow(bool v) { m_zipNow = v; }
    QString InitialMessage() const { return m_initialMessage; }
    void setInitialMessage(const QString &v) { m_initialMessage = v; }

    bool IsDebug() const;

    // Writes "<date time><tick> <text>" when intLevel is within LogLevel.
    void AddLog(const QString &strToLog, qint16 intLevel);
    void AddLog(const QString &strToLog, LogLevels level) { AddLog(strToLog, toInt(level)); }

    // Where the file lives (folder as normalised by the first write + name).
    QString filePath() const { return m_folder + m_fileName; }
    // The path of the last archive written, empty if none.
    QString lastArchive() const { return m_lastArchive; }

    // The archiver: (archive path, file path) -> 0 when written. Zip by default;
    // replaceable so that failures can be exercised.
    using Archiver = std::function<int(const QString &, const QString &)>;
    void setArchiver(Archiver a) { m_archiver = std::move(a); }

    // The date-time text that starts every line.
    static QString dateTimeText(const QDateTime &dt);

private:
    qint64 lineCountOf(const QString &path, qint64 size);
    QString archivePathFor(const QDateTime &now) const;

    QString m_fileName;
    QString m_folder;
    qint32 m_maxLine = 0;
    qint16 m_logLevel = toInt(LogLevels::None);
    QString m_timeZip;
    bool m_zipNow = false;
    QString m_initialMessage;
    QString m_lastArchive;
    Archiver m_archiver;

    // Counting lines of a 50000-line file on every write would be slow: the count
    // is kept with the file size it belongs to and recounted only when the file
    // changed behind our back.
    QString m_countedPath;
    qint64 m_countedSize = -1;
    qint64 m_countedLines = 0;

    // After a failed archive the next try waits a while instead of coming on every line.
    qint64 m_retryArchiveAtMs = -1;
};
