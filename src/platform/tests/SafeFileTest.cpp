// The one save helper and the one reader: a full disk, a kill between write
// and rename, and files that are no regular files (devices, fifos, folders,
// links to them) never cost the old file, never hang and never pass as done.
#include "FileSizeLimit.h"
#include "LockHolder.h"
#include "ProfileIni.h"
#include "ProgramLock.h"
#include "SafeFile.h"

#include <cerrno>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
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

    ProgramLock lock;
    ASSERT_EQ(lock.acquire(dir.path()), ProgramLock::Result::Acquired);
    EXPECT_EQ(removeInterruptedSaves(lock, dir.path(), {QStringLiteral("settings.ini")}), left);
    EXPECT_EQ(leftovers(dir.path(), {QStringLiteral("settings.ini"), ProgramLock::fileName()}), QStringList());
    EXPECT_EQ(bytesOf(path), "old");
}

// Only the program's own leftovers go: a name its save gives the temporary
// file of one of the files it saves, exactly, in a folder whose lock this
// copy holds. The operator's copies and other programs' files stay byte for
// byte whatever they are named, and so does the older form of a temporary
// name, which no name tells apart from an operator's copy.
TEST(SafeFileTest, OnlyTheProgramsOwnLeftoversAreRemoved)
{
    const QStringList saved{QStringLiteral("settings.ini"), QStringLiteral("Users.pwd"), QStringLiteral("Show.grp"),
                            QStringLiteral("Show.grp.schd")};
    const QStringList ours{QStringLiteral("settings.ini.saving-Ab3dE9"), QStringLiteral("Users.pwd.saving-x9Y8z7"),
                           QStringLiteral("Show.grp.schd.saving-frOVEs")};
    const QStringList others{
        QStringLiteral("settings.ini.backup"),         QStringLiteral("Users.pwd.BACKUP"),
        QStringLiteral("Show.grp.before"),             QStringLiteral("Show.grp.copy01"),
        QStringLiteral("notes.txt.saving-a1B2c3"),     QStringLiteral("settings.ini.QpONKT"),
        QStringLiteral("Settings.ini.saving-Ab3dE9"),  QStringLiteral("settings.ini.SAVING-Ab3dE9"),
        QStringLiteral("settings.ini.saving-Ab3dE"),   QStringLiteral("settings.ini.saving-Ab3d_9"),
        QStringLiteral("settings.ini.saving-Ab3dE9x"), QStringLiteral("settings.ini.saving-Ab3dE9.bak"),
        QStringLiteral("ettings.ini.saving-Ab3dE9"),   QStringLiteral("Show.grp.sc.saving-frOVEs"),
        QStringLiteral("settings.ini.saving-Ab3dE9\n"),
    };
    const auto fill = [&](const QString &folder) {
        for (const QStringList &names : {saved, ours, others}) {
            for (const QString &name : names)
                ASSERT_TRUE(saveFileAtomically(QDir(folder).filePath(name), "bytes of " + name.toUtf8()));
        }
        // A folder and a link of our form are no files of ours either.
        ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("Show.grp.saving-AAAAAA")));
        ASSERT_TRUE(QFile::link(QDir(folder).filePath(QStringLiteral("settings.ini")),
                                QDir(folder).filePath(QStringLiteral("settings.ini.saving-BBBBBB"))));
    };
    const auto othersKept = [&](const QString &folder) {
        for (const QString &name : others + saved)
            EXPECT_EQ(bytesOf(QDir(folder).filePath(name)), "bytes of " + name.toUtf8()) << name.toStdString();
        EXPECT_TRUE(QFileInfo(QDir(folder).filePath(QStringLiteral("Show.grp.saving-AAAAAA"))).isDir());
        EXPECT_TRUE(QFileInfo(QDir(folder).filePath(QStringLiteral("settings.ini.saving-BBBBBB"))).isSymLink());
    };

    QTemporaryDir dir;
    fill(dir.path());
    // Not while the folder's lock is another's, or no one's.
    ProgramLock other;
    ASSERT_EQ(other.acquire(dir.path()), ProgramLock::Result::Acquired);
    ProgramLock lock;
    ASSERT_EQ(lock.acquire(dir.path()), ProgramLock::Result::HeldByOther);
    EXPECT_EQ(removeInterruptedSaves(lock, dir.path(), saved), QStringList());
    other.release();
    EXPECT_EQ(removeInterruptedSaves(lock, dir.path(), saved), QStringList());
    // Nor in another folder than the one held.
    QTemporaryDir elsewhere;
    fill(elsewhere.path());
    ASSERT_EQ(lock.acquire(dir.path()), ProgramLock::Result::Acquired);
    EXPECT_EQ(removeInterruptedSaves(lock, elsewhere.path(), saved), QStringList());
    for (const QString &name : ours)
        EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath(name))) << name.toStdString();

    // The held folder, by another of its names: only ours go.
    QStringList removed = removeInterruptedSaves(lock, dir.path() + QStringLiteral("/."), saved);
    removed.sort();
    QStringList expected = ours;
    expected.sort();
    EXPECT_EQ(removed, expected);
    othersKept(dir.path());
    othersKept(elsewhere.path());
}

// A family of names (systems of any name) is saved under names no list
// holds: the leftover of one never saved whole goes as well as that of one
// that lies there, a shortened stem included. A shortened stem of a name
// that is not there has lost what tells its family, and stays.
TEST(SafeFileTest, AFamilysLeftoverGoesAlsoWhereItsFileWasNeverSavedWhole)
{
    QTemporaryDir dir;
    const long nameMax = std::min(::pathconf(native(dir.path()).constData(), _PC_NAME_MAX), 255L);
    const SavedNames saved{{QStringLiteral("settings.ini")},
                           {QRegularExpression(QStringLiteral("\\A.+\\.grp(\\.schd|\\.lyt)?\\z"))}};
    const QString lying = QString(int(nameMax) - 4 - 1, QLatin1Char('L')) + QStringLiteral(".grp");
    const QString never = QString(int(nameMax) - 4 - 1, QLatin1Char('N')) + QStringLiteral(".grp");
    const QStringList ours{QStringLiteral("New.grp.saving-Qw3rTy"), QStringLiteral("New.grp.lyt.saving-Qw3rTy"),
                           QStringLiteral("settings.ini.saving-Ab3dE9"),
                           temporarySaveName(lying, QStringLiteral("Lng001"), nameMax)};
    const QStringList others{lying,
                             QStringLiteral("New.grpx.saving-Qw3rTy"),
                             QStringLiteral("New.grp.saving-Qw3rT"),
                             QStringLiteral("New.grp.bak.saving-Qw3rTy"),
                             QStringLiteral("New.txt.saving-Qw3rTy"),
                             temporarySaveName(never, QStringLiteral("Lng002"), nameMax)};
    for (const QStringList &names : {ours, others}) {
        for (const QString &name : names)
            ASSERT_TRUE(saveFileAtomically(dir.filePath(name), "bytes of " + name.toUtf8()));
    }
    ProgramLock lock;
    {
        const FileSystemWithoutLocks cannotLock;
        ASSERT_EQ(lock.acquire(dir.path()), ProgramLock::Result::CannotLock);
    }
    EXPECT_EQ(removeInterruptedSaves(lock, dir.path(), saved), QStringList());

    ASSERT_EQ(lock.acquire(dir.path()), ProgramLock::Result::Acquired);
    QStringList removed = removeInterruptedSaves(lock, dir.path(), saved);
    removed.sort();
    QStringList expected = ours;
    expected.sort();
    EXPECT_EQ(removed, expected);
    for (const QString &name : others)
        EXPECT_EQ(bytesOf(dir.filePath(name)), "bytes of " + name.toUtf8()) << name.toStdString();
}

namespace {

// The longest start of the name's own characters whose UTF-8 takes at most
// `bytes`: what a cut at whole characters keeps.
QString wholeCharactersWithin(const QString &name, qsizetype bytes)
{
    const QList<uint> characters = name.toUcs4();
    qsizetype kept = 0;
    qsizetype used = 0;
    for (const uint c : characters) {
        used += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (used > bytes)
            break;
        ++kept;
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()), kept);
}

// Whether cutting the name's UTF-8 after `bytes` would cut a character in two.
bool cutSplitsACharacter(const QString &name, qsizetype bytes)
{
    const QByteArray utf8 = name.toUtf8();
    return bytes < utf8.size() && (static_cast<unsigned char>(utf8.at(bytes)) & 0xC0) == 0x80;
}

const QString kSpeaker = QString::fromUcs4(U"\U0001F50A"); // four bytes, two UTF-16 units

} // namespace

// A name that fits in the folder can be saved: the temporary name leaves off
// as much of the name's end as it must, in whole characters of the name, and
// the clean-up knows the shortened name for the file's own. The rows' names
// lie within the 14 bytes the mark and tag add, and where noted a cut at the
// byte limit would fall inside a two- or four-byte character.
TEST(SafeFileTest, ANameAsLongAsTheFolderTakesIsSavedAndItsLeftoverKnown)
{
    QTemporaryDir dir;
    const long nameMax = std::min(::pathconf(native(dir.path()).constData(), _PC_NAME_MAX), 255L);
    ASSERT_GT(nameMax, 40);
    const qsizetype room = nameMax - 14;
    // `lead` one-byte characters, then as many of `c` as fit with ".grp".
    const auto filled = [&](int lead, const QString &c) {
        QString s(lead, QLatin1Char('n'));
        while ((s + c).toUtf8().size() + 4 <= nameMax)
            s += c;
        return s + QStringLiteral(".grp");
    };
    const QString e = QString(QChar(0x00E8));
    const struct
    {
        const char *what;
        QString name;
        bool cutSplits;
    } rows[] = {
        {"short name", QStringLiteral("Show.grp"), false},
        {"14 bytes short of the limit", QString(room - 4, QLatin1Char('n')) + QStringLiteral(".grp"), false},
        {"the longest name", filled(0, QStringLiteral("n")), false},
        {"two-byte characters, the limit inside one", filled(room % 2 == 0 ? 1 : 0, e), true},
        {"two-byte characters, the limit between two", filled(room % 2 == 0 ? 0 : 1, e), false},
        {"four-byte characters, the limit one byte into one", filled(int((room - 1) % 4), kSpeaker), true},
        {"four-byte characters, the limit two bytes into one", filled(int((room - 2) % 4), kSpeaker), true},
        {"four-byte characters, the limit three bytes into one", filled(int((room - 3) % 4), kSpeaker), true},
        {"four-byte characters, the limit between two", filled(int(room % 4), kSpeaker), false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_LE(QFile::encodeName(r.name).size(), nameMax);
        ASSERT_EQ(cutSplitsACharacter(r.name, room), r.cutSplits);
        const QString path = dir.filePath(r.name);
        QString temporary;
        setSaveInterruptionForTests([&](const QString &) {
            temporary = leftovers(dir.path(), {r.name, ProgramLock::fileName()}).value(0);
        });
        QString why;
        EXPECT_TRUE(saveFileAtomically(path, "system", &why)) << why.toStdString();
        setSaveInterruptionForTests({});
        EXPECT_EQ(bytesOf(path), "system");
        ASSERT_FALSE(temporary.isEmpty());
        EXPECT_LE(QFile::encodeName(temporary).size(), nameMax);
        // The name's own characters, as many as fit, none cut in two.
        const QRegularExpression form(QStringLiteral("^(.*)\\.saving-[A-Za-z0-9]{6}$"));
        const QRegularExpressionMatch m = form.match(temporary);
        ASSERT_TRUE(m.hasMatch()) << temporary.toStdString();
        EXPECT_EQ(m.captured(1).toStdString(), wholeCharactersWithin(r.name, room).toStdString());

        // Left by a save cut short, it is known as this file's own and goes;
        // the same form beside a name that is not saved here stays.
        ASSERT_TRUE(saveFileAtomically(dir.filePath(temporary), "left over"));
        ProgramLock lock;
        ASSERT_EQ(lock.acquire(dir.path()), ProgramLock::Result::Acquired);
        EXPECT_EQ(removeInterruptedSaves(lock, dir.path(), {QStringLiteral("other.grp")}), QStringList());
        EXPECT_EQ(removeInterruptedSaves(lock, dir.path(), {r.name}), QStringList{temporary});
        ASSERT_TRUE(QFile::remove(path));
    }
}

// The name a save gives its temporary file never takes more than 255 bytes,
// also where the folder reports more (FAT and exFAT report 1530, yet take
// 255 characters at most), and is cut after whole characters only.
TEST(SafeFileTest, ATemporaryNameFitsTheRealLimitOfTheFolder)
{
    const QString e = QString(QChar(0x00E8));
    const auto times = [](const QString &s, int n) { return s.repeated(n); };
    const struct
    {
        const char *what;
        QString name;
        long nameMax;
        QString stem;
    } rows[] = {
        {"short, at 1530", QStringLiteral("Show.grp"), 1530, QStringLiteral("Show.grp")},
        {"241 bytes fit at 1530", times(QStringLiteral("n"), 241), 1530, times(QStringLiteral("n"), 241)},
        {"242 bytes at 1530", times(QStringLiteral("n"), 242), 1530, times(QStringLiteral("n"), 241)},
        {"242 bytes at 255", times(QStringLiteral("n"), 242), 255, times(QStringLiteral("n"), 241)},
        {"two-byte characters at 1530", times(e, 130), 1530, times(e, 120)},
        {"two-byte characters at 255", times(e, 130), 255, times(e, 120)},
        {"two-byte characters after one byte at 255", QStringLiteral("n") + times(e, 130), 255,
         QStringLiteral("n") + times(e, 120)},
        {"four-byte characters at 1530", times(kSpeaker, 70), 1530, times(kSpeaker, 60)},
        {"four-byte characters at 255", times(kSpeaker, 70), 255, times(kSpeaker, 60)},
        {"four-byte characters after one byte at 255", QStringLiteral("n") + times(kSpeaker, 70), 255,
         QStringLiteral("n") + times(kSpeaker, 60)},
        {"four-byte characters after three bytes at 255", QStringLiteral("nnn") + times(kSpeaker, 70), 255,
         QStringLiteral("nnn") + times(kSpeaker, 59)},
        {"two-byte characters at 40", times(e, 20), 40, times(e, 13)},
        {"no limit reported", times(QStringLiteral("n"), 300), -1, times(QStringLiteral("n"), 241)},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        const QString name = temporarySaveName(r.name, QStringLiteral("Ab3dE9"), r.nameMax);
        EXPECT_EQ(name.toStdString(), (r.stem + QStringLiteral(".saving-Ab3dE9")).toStdString());
        EXPECT_LE(QFile::encodeName(name).size(), std::min(r.nameMax > 0 ? r.nameMax : 255L, 255L));
    }
}

// Where the file system cannot sync at all ("not supported"), saves go on:
// that sync is skipped and the close and rename are still checked. A sync
// that fails for any other reason fails the save, the old file whole.
TEST(SafeFileTest, AFileSystemWithoutSyncStillSaves)
{
    const struct
    {
        int answer;
        bool saved;
    } rows[] = {{0, true}, {EINVAL, true}, {ENOTSUP, true}, {ENOSYS, true}, {EIO, false}, {ENOSPC, false}};
    for (const auto &r : rows) {
        SCOPED_TRACE(qt_error_string(r.answer).toStdString());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        ASSERT_TRUE(saveFileAtomically(path, "old"));
        int asked = 0;
        setFileSyncForTests([&](int) {
            ++asked;
            return r.answer;
        });
        QString why;
        const bool saved = saveFileAtomically(path, "new", &why);
        setFileSyncForTests({});
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(saved, r.saved);
        EXPECT_EQ(bytesOf(path), r.saved ? "new" : "old");
        EXPECT_EQ(why, r.saved ? QString() : qt_error_string(r.answer));
        EXPECT_EQ(leftovers(dir.path(), {QStringLiteral("settings.ini")}), QStringList());
    }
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
