/*
 * Checks the file helpers against real files in temporary folders: finding the program folder and
 * its files, converting to and from the ANSI code page, replacing a file and zipping one. The zip
 * tests build their input with saveFileAtomically, so a fault there fails them as well.
 */
#include "AnsiText.h"
#include "ProgramFolder.h"
#include "SafeFile.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

using namespace platform;

TEST(ProgramFolder, EnvironmentOverrides)
{
    QTemporaryDir dir;
    // The variable belongs to the whole process, so its value is kept and written back at the end;
    // later tests would otherwise be sent to a folder already deleted.
    const QByteArray old = qgetenv("CORVANTA_PROGRAM_DIR");
    qputenv("CORVANTA_PROGRAM_DIR", dir.path().toLocal8Bit());
    EXPECT_EQ(programFolder(), QDir::cleanPath(dir.path()));
    EXPECT_EQ(programFilePath("settings.ini"), dir.filePath("settings.ini"));
    qputenv("CORVANTA_PROGRAM_DIR", old);
}

TEST(ProgramFolder, ResolvesNameWhateverItsCase)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("Settings.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(resolveCaseInsensitive(dir.path(), "settings.ini"), dir.filePath("Settings.ini"));
    // With no match in any case, the name comes back as it was asked for, so the path can serve to
    // create the file.
    EXPECT_EQ(resolveCaseInsensitive(dir.path(), "other.ini"), dir.filePath("other.ini"));
}

TEST(AnsiText, EveryByteRoundTrips)
{
    QByteArray all;
    // Covers all 256 values, including the bytes that Windows-1252 leaves unassigned.
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    EXPECT_EQ(toAnsi(fromAnsi(all)), all);
    EXPECT_EQ(fromAnsi(QByteArray("\x80", 1)), QString(QChar(0x20AC)));
    EXPECT_EQ(toAnsi(QString::fromUtf8("\xC3\xA8")), QByteArray("\xE8")); // è
    // toAnsi replaces what does not fit with '?', where toAnsiExact refuses.
    EXPECT_EQ(toAnsi(QString(QChar(0x4E00))), QByteArray("?"));
}

TEST(SafeFile, ReplacesAndKeepsOldOnFailure)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    ASSERT_TRUE(saveFileAtomically(path, "one"));
    ASSERT_TRUE(saveFileAtomically(path, "two"));
    QByteArray got;
    ASSERT_TRUE(readWholeFile(path, got));
    EXPECT_EQ(got, "two");
    QString why;
    // The folder does not exist and the save does not create it.
    EXPECT_FALSE(saveFileAtomically(dir.filePath("missing/a.txt"), "x", &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(ZipArchive, WritesStandardZipWithBareName)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("CVXCommLog.txt");
    QByteArray content;
    for (int i = 0; i < 1000; ++i)
        content += "line " + QByteArray::number(i) + "\r\n";
    ASSERT_TRUE(saveFileAtomically(log, content));
    const QString arc = dir.filePath("CVXCommLog0308h1405.zip");
    ASSERT_EQ(zipArchiveFile(arc, log), 0);

    int err = 0;
    // Read back through libzip itself, so the entry's name, method and content are checked
    // independently of zipArchiveFile.
    zip_t *za = zip_open(QFile::encodeName(arc).constData(), ZIP_RDONLY, &err);
    ASSERT_NE(za, nullptr);
    ASSERT_EQ(zip_get_num_entries(za, 0), 1);
    EXPECT_STREQ(zip_get_name(za, 0, 0), "CVXCommLog.txt");
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(za, 0, 0, &st), 0);
    EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
    // st.size is the size before compression, so one read can fetch the whole entry.
    QByteArray back(static_cast<int>(st.size), 0);
    zip_file_t *zf = zip_fopen_index(za, 0, 0);
    ASSERT_NE(zf, nullptr);
    EXPECT_EQ(zip_fread(zf, back.data(), st.size), static_cast<zip_int64_t>(st.size));
    zip_fclose(zf);
    zip_close(za);
    EXPECT_EQ(back, content);
}

TEST(ZipArchive, MissingFileOrFolderFails)
{
    QTemporaryDir dir;
    // Stops at the check for a regular file, before libzip is called.
    EXPECT_NE(zipArchiveFile(dir.filePath("a.zip"), dir.filePath("none.txt")), 0);
    const QString log = dir.filePath("x.txt");
    ASSERT_TRUE(saveFileAtomically(log, "x"));
    // Here the source is fine and the failure comes from libzip, as the target folder is missing.
    EXPECT_NE(zipArchiveFile(dir.filePath("no/such/a.zip"), log), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("no/such/a.zip")));
}
