#include "FileSizeLimit.h"
#include "CLogFile.h"
#include "Clock.h"
#include "ProgramLocale.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<QByteArray> linesOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = f.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void writeLines(const QString &path, int n)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray chunk;
    for (int i = 0; i < n; ++i)
        chunk += "old line\r\n";
    f.write(chunk);
}

struct LogFixture : ::testing::Test
{
    QTemporaryDir dir;
    platform::FakeClock clock{1000, QDateTime(QDate(2024, 3, 8), QTime(14, 5, 7))};
    CLogFile log;
    QString path() const { return dir.filePath("CVXCommLog.txt"); }
};

} // namespace

TEST_F(LogFixture, LevelFilter)
{
    log.initLog("CVXCommLog.txt", dir.path(), 50000);
    log.AddLog("errors before level", LogLevels::Errors);
    log.AddLog("all before level", LogLevels::All);
    log.AddLog("debug before level", LogLevels::Debugging);
    EXPECT_FALSE(QFile::exists(path()));
    log.AddLog("none level", LogLevels::None);
    log.setLogLevel(LogLevels::Errors);
    log.AddLog("an error", LogLevels::Errors);
    log.AddLog("traffic", LogLevels::All);
    const auto lines = linesOf(path());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(" none level\r"));
    EXPECT_TRUE(lines[1].endsWith(" an error\r"));
}

TEST_F(LogFixture, LineFormatIsDateTimeThenTickThenText)
{
    log.initLog("CVXCommLog.txt", dir.path(), 50000);
    log.setLogLevel(LogLevels::Debugging);
    clock.setTickCount(123456);
    log.AddLog("hello", LogLevels::All);
    const auto lines = linesOf(path());
    ASSERT_EQ(lines.size(), 1);
    const QByteArray expected = CLogFile::dateTimeText(clock.now()).toLatin1() + "123456 hello\r";
    EXPECT_EQ(lines[0], expected);
    EXPECT_TRUE(lines[0].contains("14:05:07123456 hello")); // no separator before the tick
}

// The date follows the locale's short form, with the digits a single-byte file
// holds: 8 March 2024 keeps its day and year in every locale.
TEST_F(LogFixture, TheDateKeepsItsDigitsInEveryLocale)
{
    log.initLog("CVXCommLog.txt", dir.path(), 50000);
    log.setLogLevel(LogLevels::Debugging);
    clock.setTickCount(123456);
    for (const char *lang : testenv::numberLocales()) {
        SCOPED_TRACE(testenv::localeLabel(lang).constData());
        testenv::ProgramLocale locale(lang);
        QFile::remove(path());
        log.AddLog("hello", LogLevels::All);
        const auto lines = linesOf(path());
        ASSERT_EQ(lines.size(), 1);
        const QByteArray &line = lines[0];
        EXPECT_TRUE(line.endsWith(" 14:05:07123456 hello\r")) << line.constData();
        EXPECT_FALSE(line.contains('?')) << line.constData();
        EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return c > 0; })) << line.constData();
        const QByteArray date = line.left(line.indexOf(" 14:05:07"));
        EXPECT_TRUE(date.contains('8') && date.contains("24")) << date.constData();
    }
}

TEST_F(LogFixture, TickIsSignedLikeTheOriginalLong)
{
    log.initLog("a.txt", dir.path(), 10);
    log.setLogLevel(LogLevels::All);
    clock.setTickCount(0xFFFFFFFFu);
    log.AddLog("x", LogLevels::Errors);
    EXPECT_TRUE(linesOf(dir.filePath("a.txt"))[0].endsWith(":07-1 x\r"));
}

TEST_F(LogFixture, FolderWithOrWithoutTrailingSeparator)
{
    for (const QString &folder : {dir.path(), dir.path() + "/", dir.path() + "  "}) {
        CLogFile l;
        l.initLog("same.txt", folder, 100);
        ASSERT_TRUE(l.writeLog("x"));
        EXPECT_EQ(QFileInfo(l.filePath()).canonicalFilePath(), QFileInfo(dir.filePath("same.txt")).canonicalFilePath());
    }
    EXPECT_EQ(linesOf(dir.filePath("same.txt")).size(), 3);
}

TEST_F(LogFixture, InitialMessageOnlyInNewFile)
{
    log.initLog("CVXCommLog.txt", dir.path(), 3);
    log.setInitialMessage("header");
    ASSERT_TRUE(log.writeLog("first"));
    ASSERT_TRUE(log.writeLog("second"));
    EXPECT_EQ(linesOf(path()), (QList<QByteArray>{"header\r", "first\r", "second\r"}));
    // Full now (3 lines): the next write archives and starts an empty file without the header.
    ASSERT_TRUE(log.writeLog("third"));
    EXPECT_EQ(linesOf(path()), (QList<QByteArray>{"third\r"}));
}

TEST_F(LogFixture, ArchivesAtTheLimitAndNotBefore)
{
    struct Row { int existing; bool archived; };
    for (Row row : {Row{49999, false}, Row{50000, true}}) {
        QTemporaryDir d;
        const QString p = d.filePath("CVXCommLog.txt");
        writeLines(p, row.existing);
        CLogFile l;
        l.initLog("CVXCommLog.txt", d.path(), 50000);
        ASSERT_TRUE(l.writeLog("new"));
        const QString zip = d.filePath("CVXCommLog0308h1405.zip");
        EXPECT_EQ(QFile::exists(zip), row.archived) << row.existing;
        EXPECT_EQ(linesOf(p).size(), row.archived ? 1 : row.existing + 1) << row.existing;
    }
}

TEST_F(LogFixture, CountIsCachedButFollowsOutsideChanges)
{
    log.initLog("CVXCommLog.txt", dir.path(), 5);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(log.writeLog("x"));
    // Someone else appends a line: the count must follow the file, not our memory.
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("outside\r\n");
    }
    ASSERT_TRUE(log.writeLog("sixth")); // file held 5 lines -> archive first
    EXPECT_EQ(linesOf(path()).size(), 1);
    EXPECT_FALSE(log.lastArchive().isEmpty());
}

TEST_F(LogFixture, SameMinuteKeepsBothArchives)
{
    log.initLog("CVXCommLog.txt", dir.path(), 1);
    ASSERT_TRUE(log.writeLog("a"));
    ASSERT_TRUE(log.writeLog("b")); // archives "a"
    const QString first = log.lastArchive();
    clock.advance(20000);           // still 14:05
    ASSERT_TRUE(log.writeLog("c")); // archives "b"
    const QString second = log.lastArchive();
    EXPECT_EQ(QFileInfo(first).fileName(), "CVXCommLog0308h1405.zip");
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(second));
}

TEST_F(LogFixture, ZipNowWithTimeZipForcesOneArchive)
{
    log.initLog("CVXCommLog.txt", dir.path(), 1000);
    ASSERT_TRUE(log.writeLog("a"));
    log.setZipNow(true);
    ASSERT_TRUE(log.writeLog("b")); // no TimeZip: nothing happens
    EXPECT_TRUE(log.lastArchive().isEmpty());
    EXPECT_TRUE(log.ZipNow());
    log.setTimeZip("now");
    ASSERT_TRUE(log.writeLog("c"));
    EXPECT_FALSE(log.lastArchive().isEmpty());
    EXPECT_FALSE(log.ZipNow());
    EXPECT_EQ(linesOf(path()), (QList<QByteArray>{"c\r"}));
}

TEST_F(LogFixture, FailedArchiveKeepsFileAndDoesNotRetryOnEveryLine)
{
    int tries = 0;
    bool failing = true;
    log.setArchiver([&](const QString &archive, const QString &file) {
        ++tries;
        return failing ? 5 : platform::zipArchiveFile(archive, file);
    });
    writeLines(path(), 2);
    log.initLog("CVXCommLog.txt", dir.path(), 2);
    ASSERT_TRUE(log.writeLog("kept"));
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(linesOf(path()).size(), 3);
    EXPECT_TRUE(log.lastArchive().isEmpty());
    ASSERT_TRUE(log.writeLog("kept too"));
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(linesOf(path()).size(), 4);
    // After the back-off the archive is tried again.
    failing = false;
    clock.advance(61000);
    ASSERT_TRUE(log.writeLog("after"));
    EXPECT_EQ(tries, 2);
    EXPECT_FALSE(log.lastArchive().isEmpty());
    EXPECT_EQ(linesOf(path()), (QList<QByteArray>{"after\r"}));
}

TEST_F(LogFixture, UnwritableFolderReportsFailure)
{
    log.initLog("x.txt", dir.filePath("missing"), 10);
    EXPECT_FALSE(log.writeLog("lost"));
    log.setLogLevel(LogLevels::All);
    log.AddLog("no throw", LogLevels::Errors); // stays silent
}

TEST_F(LogFixture, AFullDiskFailsTheLineSaysSoOnceAndWritingResumesWhenThereIsRoom)
{
    QStringList heard;
    QObject::connect(&log, &CLogFile::writeFailed, [&](const QString &reason) { heard << "failed: " + reason; });
    QObject::connect(&log, &CLogFile::writeResumed, [&] { heard << "resumed"; });
    log.initLog("CVXCommLog.txt", dir.path(), 50000);
    log.setLogLevel(LogLevels::All);
    ASSERT_TRUE(log.writeLog("before"));
    const qint64 size = QFileInfo(path()).size();
    {
        // Room for "fits\r\n" and no more.
        testenv::FileSizeLimit full(size + 6);
        ASSERT_TRUE(full.active());
        EXPECT_TRUE(log.writeLog("fits"));
        EXPECT_FALSE(log.writeLog("half of this would fit"));
        EXPECT_TRUE(log.failing());
        EXPECT_FALSE(log.writeLog("nor this"));
        log.AddLog("nor a traffic line", LogLevels::All);
        EXPECT_FALSE(log.writeLog("x"));
        EXPECT_EQ(heard, QStringList{"failed: " + QString::fromLocal8Bit(std::strerror(EFBIG))});
        // Only whole lines are in the file: the part that fit was taken back.
        EXPECT_EQ(bytesOf(path()), QByteArray("before\r\nfits\r\n"));
    }
    EXPECT_TRUE(log.writeLog("after"));
    EXPECT_TRUE(log.writeLog("and after"));
    EXPECT_FALSE(log.failing());
    EXPECT_EQ(heard.size(), 2);
    EXPECT_EQ(heard.value(1), "resumed");
    EXPECT_EQ(bytesOf(path()), QByteArray("before\r\nfits\r\nafter\r\nand after\r\n"));

    // An archive due while the disk is full: the line is not counted as written
    // either, and the file that could not be archived stays as it was.
    heard.clear();
    CLogFile small;
    QObject::connect(&small, &CLogFile::writeFailed, [&](const QString &) { heard << "failed"; });
    small.initLog("CVXCommLog.txt", dir.path(), 4);
    {
        testenv::FileSizeLimit full(QFileInfo(path()).size());
        ASSERT_TRUE(full.active());
        EXPECT_FALSE(small.writeLog("over the limit"));
        EXPECT_FALSE(small.writeLog("again"));
    }
    EXPECT_EQ(heard, QStringList{"failed"});
    EXPECT_EQ(bytesOf(path()), QByteArray("before\r\nfits\r\nafter\r\nand after\r\n"));
    clock.advance(61000); // the archive's next try
    EXPECT_TRUE(small.writeLog("room again"));
    EXPECT_EQ(linesOf(path()), (QList<QByteArray>{"room again\r"}));
}

TEST_F(LogFixture, TheFileStaysOpenButFollowsARenameOrADeletion)
{
    log.initLog("CVXCommLog.txt", dir.path(), 100);
    log.setInitialMessage("header");
    ASSERT_TRUE(log.writeLog("one"));
    // Deleted behind its back: the next line makes a new file, header first.
    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_TRUE(log.writeLog("two"));
    EXPECT_EQ(linesOf(path()), (QList<QByteArray>{"header\r", "two\r"}));
    // Renamed away: the old name is taken up again within a second, and
    // the renamed file keeps what it had.
    ASSERT_TRUE(QFile::rename(path(), dir.filePath("kept.txt")));
    clock.advance(1000);
    ASSERT_TRUE(log.writeLog("three"));
    EXPECT_EQ(linesOf(path()), (QList<QByteArray>{"header\r", "three\r"}));
    EXPECT_EQ(linesOf(dir.filePath("kept.txt")), (QList<QByteArray>{"header\r", "two\r"}));
    // Another name is another file.
    log.initLog("Other.txt", dir.path(), 100);
    ASSERT_TRUE(log.writeLog("four"));
    EXPECT_EQ(linesOf(dir.filePath("Other.txt")), (QList<QByteArray>{"header\r", "four\r"}));
}

TEST_F(LogFixture, ArchivesAreKeptUpToTheirTotalTheOldestRemovedFirst)
{
    const auto archivesNow = [&] {
        QMap<QString, qint64> found;
        for (const QFileInfo &fi : QDir(dir.path()).entryInfoList({"CVXCommLog????h????*.zip"}, QDir::Files))
            found.insert(fi.filePath(), fi.size());
        return found;
    };
    // Files that only look alike are not this log's archives.
    for (const char *name : {"CVXCommLog0101h0000.zip.bak", "Other0101h0000.zip", "CVXCommLogXYZ.zip"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    log.initLog("CVXCommLog.txt", dir.path(), 20);
    constexpr qint64 bound = 2000;
    log.setArchiveLimit(bound);
    QStringList made; // oldest first
    QMap<QString, qint64> sizeOf;
    for (int round = 0; round < 30; ++round) {
        // Several archives fall in one minute now and then.
        clock.advance(round % 3 == 0 ? 1000 : 60000);
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(log.writeLog(QStringLiteral("round %1 line %2 %3").arg(round).arg(i).arg(qHash(round * 100 + i))));
        if (!log.lastArchive().isEmpty() && (made.isEmpty() || made.last() != log.lastArchive())) {
            made << log.lastArchive();
            sizeOf.insert(log.lastArchive(), QFileInfo(log.lastArchive()).size());
        }
        const QMap<QString, qint64> kept = archivesNow();
        qint64 total = 0;
        for (const qint64 size : kept)
            total += size;
        ASSERT_LE(total, bound) << "round " << round;
        // What is kept is the newest ones, as many as fit.
        const QStringList newest = made.mid(made.size() - kept.size());
        ASSERT_EQ(QStringList(kept.keys()).size(), newest.size());
        for (const QString &p : newest)
            ASSERT_TRUE(kept.contains(p)) << "round " << round << ": " << p.toStdString();
        if (kept.size() < made.size()) {
            ASSERT_GT(total + sizeOf.value(made.at(made.size() - kept.size() - 1)), bound) << "round " << round;
        }
    }
    EXPECT_GE(made.size(), 28);
    EXPECT_LT(archivesNow().size(), made.size());
    for (const char *name : {"CVXCommLog0101h0000.zip.bak", "Other0101h0000.zip", "CVXCommLogXYZ.zip"})
        EXPECT_TRUE(QFile::exists(dir.filePath(name))) << name;
}

TEST_F(LogFixture, ArchivesLeftByAnEarlierRunAreBoundedAtTheFirstLine)
{
    // Five archives of 100 bytes, a day apart, the oldest first.
    const QDateTime day(QDate(2024, 3, 1), QTime(12, 0));
    QStringList names;
    for (int i = 0; i < 5; ++i) {
        const QString name = dir.filePath(QStringLiteral("CVXCommLog030%1h1200.zip").arg(i + 1));
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(100, 'z'));
        ASSERT_TRUE(f.setFileTime(day.addDays(i), QFileDevice::FileModificationTime));
        names << name;
    }
    log.initLog("CVXCommLog.txt", dir.path(), 50000);
    log.setArchiveLimit(250);
    ASSERT_TRUE(log.writeLog("first"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(QFile::exists(names.at(i)), i >= 3) << names.at(i).toStdString();
}

// An archive made, and the file cannot be removed after it (another user's
// file in a folder with the sticky bit): it is emptied in its place instead,
// the one archive holds its lines, and the limit holds from then on. Where it
// cannot be emptied either, the failure is told once, no line goes beyond the
// limit, and the later tries only start the file again: one archive, however
// many lines come.
TEST_F(LogFixture, AnArchivedFileThatCannotBeRemovedMakesOneArchiveAndKeepsItsLimit)
{
    int archives = 0;
    int removeError = EPERM;
    int emptyError = 0;
    log.setArchiver([&](const QString &archive, const QString &file) {
        ++archives;
        return platform::zipArchiveFile(archive, file);
    });
    log.setRemover([&](const QString &file) { return removeError != 0 ? removeError : (QFile::remove(file) ? 0 : EIO); });
    log.setEmptier([&](int fd) { return emptyError != 0 ? emptyError : (::ftruncate(fd, 0) == 0 ? 0 : errno); });
    QStringList heard;
    QObject::connect(&log, &CLogFile::writeFailed, [&](const QString &reason) { heard << "failed: " + reason; });
    QObject::connect(&log, &CLogFile::writeResumed, [&] { heard << "resumed"; });
    const auto zips = [&] { return QDir(dir.path()).entryList({"*.zip"}, QDir::Files).size(); };
    writeLines(path(), 3);
    log.initLog("CVXCommLog.txt", dir.path(), 3);

    // Emptied instead of removed.
    ASSERT_TRUE(log.writeLog("fourth"));
    EXPECT_EQ(archives, 1);
    EXPECT_EQ(linesOf(path()), (QList<QByteArray>{"fourth\r"}));
    ASSERT_TRUE(log.writeLog("fifth"));
    ASSERT_TRUE(log.writeLog("sixth"));
    EXPECT_EQ(archives, 1);
    ASSERT_TRUE(log.writeLog("seventh"));
    EXPECT_EQ(archives, 2);
    EXPECT_EQ(linesOf(path()), (QList<QByteArray>{"seventh\r"}));
    EXPECT_TRUE(heard.isEmpty());

    // Neither removed nor emptied.
    emptyError = EPERM;
    ASSERT_TRUE(log.writeLog("eighth"));
    ASSERT_TRUE(log.writeLog("ninth"));
    const QByteArray full = bytesOf(path());
    for (int line = 0; line < 20; ++line) {
        if (line > 0 && line % 5 == 0)
            clock.advance(61000); // the next tries come and fail as well
        EXPECT_FALSE(log.writeLog("beyond the limit"));
    }
    EXPECT_EQ(archives, 3);
    EXPECT_EQ(zips(), 3);
    EXPECT_EQ(bytesOf(path()), full);
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard.at(0), "failed: " + QDir::toNativeSeparators(path()) + " was archived in "
                               + QDir::toNativeSeparators(log.lastArchive()) + " but cannot be started again: "
                               + QString::fromLocal8Bit(std::strerror(EPERM)));
    EXPECT_TRUE(log.failing());

    // Removable again: the next try starts the file without a second archive.
    removeError = 0;
    emptyError = 0;
    EXPECT_FALSE(log.writeLog("before the next try"));
    clock.advance(61000);
    ASSERT_TRUE(log.writeLog("started again"));
    EXPECT_EQ(archives, 3);
    EXPECT_EQ(linesOf(path()), (QList<QByteArray>{"started again\r"}));
    EXPECT_EQ(heard.value(1), "resumed");
}
