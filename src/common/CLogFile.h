#pragma once
// One text log file in a folder: a line per entry, filtered by level, archived
// into a zip named after the date and time once it reaches its line limit.
// The file stays open from one line to the next; the archives it leaves are
// kept up to a total size, the newest first.
#include "CommonEnums.h"

#include <QObject>
#include <functional>
#include <QString>

class CLogFile : public QObject
{
    Q_OBJECT
public:
    // What the archives of one log may hold together on the disk.
    static constexpr qint64 DefaultArchiveBytes = 256ll * 1024 * 1024;

    explicit CLogFile(QObject *parent = nullptr);
    ~CLogFile() override;

    qint16 LogLevel() const { return m_logLevel; }
    void setLogLevel(qint16 level) { m_logLevel = level; }
    void setLogLevel(LogLevels level) { m_logLevel = toInt(level); }

    void initLog(const QString &fileName, const QString &pathName, qint32 maxLine);

    // Appends the message as one line as it stands, archiving first when due.
    // False when the line is not in the file whole (nothing of it is left there).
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

    // How an archived file is started again: removed (by its path), else,
    // where the folder does not let it go, emptied in place (the open
    // descriptor). Each returns 0 or the system's error; replaceable so that
    // a file that can be neither removed nor emptied can be exercised.
    using Remover = std::function<int(const QString &)>;
    using Emptier = std::function<int(int)>;
    void setRemover(Remover r) { m_remover = std::move(r); }
    void setEmptier(Emptier e) { m_emptier = std::move(e); }

    // The total size the archives of this log may take; older ones beyond it
    // are removed (the newest one always stays).
    qint64 archiveLimit() const { return m_archiveLimit; }
    void setArchiveLimit(qint64 bytes) { m_archiveLimit = bytes; }

    // Whether the last write failed, and why (the system's words).
    bool failing() const { return m_failing; }
    QString lastError() const { return m_lastError; }

    // Closes the file; the next write opens it again.
    void close();

    // The date-time text that starts every line.
    static QString dateTimeText(const QDateTime &dt);

signals:
    // A write failed after the last one that worked (once per outage, not once
    // per line), and the first write that worked again after it.
    void writeFailed(const QString &reason);
    void writeResumed();

private:
    bool fail(const QString &reason);
    bool openFile(const QString &path, QByteArray &prefix, bool *created);
    bool followFile(const QString &path, QByteArray &prefix, bool *created);
    bool countLines(qint64 from, qint64 to);
    bool archive(const QString &path);
    bool startAgain(const QString &path);
    void pruneArchives();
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
    Remover m_remover;
    Emptier m_emptier;
    qint64 m_archiveLimit = DefaultArchiveBytes;

    // The open file: its path, identity, the size we know it has and the
    // lines in it. Another writer's lines are counted when its size differs.
    int m_fd = -1;
    QString m_openPath;
    quint64 m_dev = 0;
    quint64 m_ino = 0;
    qint64 m_size = 0;
    qint64 m_lines = 0;
    qint64 m_pathCheckedAtMs = 0;
    bool m_pruned = false;

    bool m_failing = false;
    QString m_lastError;

    // After a failed archive the next try waits a while instead of coming on every line.
    qint64 m_retryArchiveAtMs = -1;
    // The file's lines are in the last archive, but the file could not be
    // started again: no line is added, and the next try only starts it again.
    bool m_startAgainDue = false;
};
