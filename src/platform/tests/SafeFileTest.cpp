// The one save helper and the one reader: a full disk, a kill between write
// and rename, and files that are no regular files (devices, fifos, folders,
// links to them) never cost the old file, never hang and never pass as done.
#include "FileSizeLimit.h"
#include "ProfileIni.h"
#include "SafeFile.h"

#include <cerrno>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace platform;

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

QByteArray bytesOf(const QString &path)
{
    QByteArray b;
    EXPECT_TRUE(readWholeFile(path, b)) << path.toStdString();
    return b;
}

// The folder's names other than the ones given: what a save left behind.
QStringList leftovers(const QString &folder, const QStringList &expected)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : expected)
        names.removeAll(name);
    return names;
}

mode_t typeOf(const QString &path, bool followLinks)
{
    struct stat st {};
    const int rc = followLinks ? ::stat(native(path).constData(), &st) : ::lstat(native(path).constData(), &st);
    return rc == 0 ? (st.st_mode & S_IFMT) : 0;
}

QByteArray sized(int n, char fill)
{
    QByteArray b(n, fill);
    b.replace(0, 4, "new:");
    return b;
}

} // namespace

// Each row a file the program keeps, written again while the disk holds only
// `limit` bytes of any file: the old bytes stay, the caller hears "File too
// large" (EFBIG, as ENOSPC on a real disk), and no temporary file remains.
TEST(SafeFileTest, AFullDiskKeepsTheOldFileAndSaysWhy)
{
    struct Row
    {
        const char *what;
        int oldSize;
        int newSize;
        rlim_t limit;
    };
    const Row rows[] = {
        {"users file smaller than any buffer", 183, 190, 64},
        {"settings grown by one line", 1200, 1260, 1200},
        {"an empty file written anew", 0, 40, 8},
        {"system file of 71 KB", 71 * 1024, 72 * 1024, 16 * 1024},
    };
    for (const Row &r : rows) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Users.pwd"));
        const QByteArray old(r.oldSize, 'o');
        ASSERT_TRUE(saveFileAtomically(path, old)) << r.what;
        QString why;
        bool saved = true;
        {
            testenv::FileSizeLimit full(r.limit);
            ASSERT_TRUE(full.active()) << r.what;
            saved = saveFileAtomically(path, sized(r.newSize, 'n'), &why);
        }
        EXPECT_FALSE(saved) << r.what;
        EXPECT_EQ(why, qt_error_string(EFBIG)) << r.what; // the system's own words, in the operator's language
        EXPECT_EQ(bytesOf(path), old) << r.what;
        EXPECT_EQ(leftovers(dir.path(), {QStringLiteral("Users.pwd")}), QStringList()) << r.what;
    }

    // What fits under the limit is written: the limit alone fails nothing.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    testenv::FileSizeLimit roomy(4096);
    EXPECT_TRUE(saveFileAtomically(path, sized(4096, 'n')));
    EXPECT_EQ(bytesOf(path), sized(4096, 'n'));
}

// The ini layer's write goes through the helper: its errorString names the
// file and the system's reason, for the one message the caller shows.
TEST(SafeFileTest, AnIniWriteOnAFullDiskTellsWhyAndKeepsTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Scheduled.schd"));
    const QByteArray old = "[Amp1]\r\nDays=1\r\n";
    ASSERT_TRUE(saveFileAtomically(path, old));
    ProfileIni ini(path);
    bool written = true;
    {
        testenv::FileSizeLimit full(old.size());
        written = ini.writeBytes("Amp1", "Start", "08:00");
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(ini.errorString(), QStringLiteral("Cannot write %1: %2").arg(path, qt_error_string(EFBIG)));
    EXPECT_EQ(bytesOf(path), old);
}

// Killed between writing the new contents and the rename (a kill or a power
// cut): the old file is whole, and the copy the save left is removed at the
// next start.
TEST(SafeFileTest, ASaveCutShortLeavesTheOldFileAndACopyTheNextStartRemoves)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    ASSERT_TRUE(saveFileAtomically(path, "old"));
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            setSaveInterruptionForTests([](const QString &) { std::_Exit(77); });
            saveFileAtomically(path, "new contents");
        },
        ::testing::ExitedWithCode(77), "");
    EXPECT_EQ(bytesOf(path), "old");
    const QStringList left = leftovers(dir.path(), {QStringLiteral("settings.ini")});
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left.at(0).startsWith(QStringLiteral("settings.ini.saving-")));
    EXPECT_EQ(bytesOf(dir.filePath(left.at(0))), "new contents");

    EXPECT_EQ(removeInterruptedSaves(dir.path()), left);
    EXPECT_EQ(leftovers(dir.path(), {QStringLiteral("settings.ini")}), QStringList());
    EXPECT_EQ(bytesOf(path), "old");
}

// Only the program's own leftovers go: its temporary names, and the names
// earlier versions used beside the files it saves. Anything else of a
// similar name, and anything that is no regular file, stays.
TEST(SafeFileTest, OnlyTheProgramsOwnLeftoversAreRemoved)
{
    QTemporaryDir dir;
    const auto make = [&](const char *name) { ASSERT_TRUE(saveFileAtomically(dir.filePath(QLatin1String(name)), "x")); };
    for (const char *name : {"settings.ini", "settings.ini.saving-Ab3dE9", "big.grp.saving-frOVEs",
                             "Settings.ini.QpONKT", "users.pwd.a1B2c3", "notes.txt.QpONKT", "settings.ini.QpONK",
                             "settings.ini.saving-Ab3dE", "settings.ini.saving-Ab3d_9", "settings.ini.bak"})
        make(name);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("layout.lyt.saving-AAAAAA")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("settings.ini")), dir.filePath(QStringLiteral("x.saving-BBBBBB"))));

    QStringList removed = removeInterruptedSaves(dir.path(), {QStringLiteral("settings.ini"), QStringLiteral("Users.pwd")});
    removed.sort();
    EXPECT_EQ(removed, QStringList({QStringLiteral("Settings.ini.QpONKT"), QStringLiteral("big.grp.saving-frOVEs"),
                                    QStringLiteral("settings.ini.saving-Ab3dE9"), QStringLiteral("users.pwd.a1B2c3")}));
    for (const char *kept : {"settings.ini", "notes.txt.QpONKT", "settings.ini.QpONK", "settings.ini.saving-Ab3dE",
                             "settings.ini.saving-Ab3d_9", "settings.ini.bak", "layout.lyt.saving-AAAAAA",
                             "x.saving-BBBBBB"})
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(QLatin1String(kept))) || QFileInfo(dir.filePath(QLatin1String(kept))).isSymLink())
            << kept;
}

// A device, a fifo or a folder where a file should be, directly or at the
// end of a link: the read is refused at once (a fifo would wait for a writer,
// /dev/zero would fill the memory), the save is refused, and the node stays
// what it was. A link to a regular file is followed: the file it leads to is
// written and the link stays.
TEST(SafeFileTest, OnlyRegularFilesAreReadOrWritten)
{
    QTemporaryDir dir;
    const auto at = [&](const char *name) { return dir.filePath(QLatin1String(name)); };
    const bool device = ::mknod(native(at("zero")).constData(), S_IFCHR | 0666, makedev(1, 5)) == 0;
    if (!device)
        std::fprintf(stderr, "mknod is not allowed here: the character device rows are skipped\n");
    ASSERT_EQ(::mkfifo(native(at("fifo")).constData(), 0666), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));

    struct Row
    {
        const char *path;   // what the program is told to use
        const char *target; // what it leads to
        mode_t type;
        const char *kind;
    };
    QList<Row> rows{
        {"fifo", "fifo", S_IFIFO, "a fifo"},
        {"settings.ini", "fifo", S_IFIFO, "a fifo"},
        {"folder", "folder", S_IFDIR, "a folder"},
        {"Users.pwd", "folder", S_IFDIR, "a folder"},
    };
    if (device) {
        rows.append({"zero", "zero", S_IFCHR, "a character device"});
        rows.append({"plant.grp", "zero", S_IFCHR, "a character device"});
    }
    for (const Row &r : rows) {
        const QString path = at(r.path);
        if (QLatin1String(r.path) != QLatin1String(r.target)) {
            ASSERT_TRUE(QFile::link(at(r.target), path)) << r.path;
        }
        const QString expected = QStringLiteral("Not a regular file: it is %1").arg(QLatin1String(r.kind));
        EXPECT_EQ(notRegularFileReason(path), expected) << r.path;

        QByteArray contents = "stale";
        const FileOutcome read = readFile(path, contents);
        EXPECT_EQ(read.failure, FileFailure::NotRegularFile) << r.path;
        EXPECT_EQ(read.reason, expected) << r.path;
        EXPECT_TRUE(contents.isEmpty()) << r.path;

        const FileOutcome saved = saveFile(path, "[A]\r\nk=1\r\n");
        EXPECT_EQ(saved.failure, FileFailure::NotRegularFile) << r.path;
        EXPECT_EQ(saved.reason, expected) << r.path;
        EXPECT_EQ(typeOf(at(r.target), false), r.type) << r.path;
        if (QLatin1String(r.path) != QLatin1String(r.target)) {
            EXPECT_EQ(typeOf(path, false), static_cast<mode_t>(S_IFLNK)) << r.path;
        }
    }

    // A link that leads nowhere is not saved through: the link would be lost.
    ASSERT_TRUE(QFile::link(at("nothing"), at("dangling.prs")));
    QByteArray none;
    EXPECT_EQ(readFile(at("dangling.prs"), none).failure, FileFailure::Missing);
    EXPECT_EQ(saveFile(at("dangling.prs"), "x").failure, FileFailure::NotRegularFile);
    EXPECT_FALSE(QFileInfo::exists(at("nothing")));

    // A link to a regular file: the file is written, the link stays, and so
    // do the file's permissions.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("real")));
    const QString real = dir.filePath(QStringLiteral("real/settings.ini"));
    ASSERT_TRUE(saveFileAtomically(real, "old"));
    ASSERT_EQ(::chmod(native(real).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(real, at("linked.ini")));
    EXPECT_TRUE(saveFileAtomically(at("linked.ini"), "new"));
    EXPECT_EQ(typeOf(at("linked.ini"), false), static_cast<mode_t>(S_IFLNK));
    EXPECT_EQ(bytesOf(real), "new");
    struct stat st {};
    ASSERT_EQ(::stat(native(real).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(leftovers(dir.filePath(QStringLiteral("real")), {QStringLiteral("settings.ini")}), QStringList());

    // The ini layer reads nothing from such a file and says so on a write.
    ProfileIni ini(at("settings.ini"));
    EXPECT_EQ(ini.readBytes("A", "k", "default", 100), "default");
    EXPECT_FALSE(ini.writeBytes("A", "k", "1"));
    EXPECT_TRUE(ini.errorString().contains(QStringLiteral("Not a regular file: it is a fifo")))
        << ini.errorString().toStdString();
}

// A file far larger than any the program writes is refused, not read into
// memory; the bound holds however the size is reached.
TEST(SafeFileTest, ReadsAreBounded)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Users.pwd"));
    ASSERT_TRUE(saveFileAtomically(path, QByteArray(100, 'x')));
    QByteArray contents;
    EXPECT_TRUE(readFile(path, contents, 100));
    EXPECT_EQ(contents.size(), 100);
    const FileOutcome refused = readFile(path, contents, 99);
    EXPECT_EQ(refused.failure, FileFailure::TooLarge);
    EXPECT_TRUE(contents.isEmpty());

    // The program's own bound, on a file that holds no data yet takes the size.
    const QString huge = dir.filePath(QStringLiteral("big.grp"));
    QFile f(huge);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(MaxReadSize + 1));
    f.close();
    EXPECT_EQ(readFile(huge, contents).failure, FileFailure::TooLarge);
    QString why;
    EXPECT_FALSE(readWholeFile(huge, contents, &why));
    EXPECT_TRUE(why.startsWith(QStringLiteral("The file is larger than"))) << why.toStdString();

    // A missing file: false, and the system's reason.
    const FileOutcome missing = readFile(dir.filePath(QStringLiteral("none")), contents);
    EXPECT_EQ(missing.failure, FileFailure::Missing);
    EXPECT_EQ(missing.reason, QStringLiteral("No such file or directory"));
}
