#include "AnsiText.h"
#include "ProfileIni.h"
#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

QByteArray fileBytes(const QString &path)
{
    QByteArray b;
    readWholeFile(path, b);
    return b;
}

const QByteArray kSample =
    "; settings of the program\r\n"
    "[SERIAL PORT]\r\n"
    "PORT NUMBER = 3 \r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "Lone=\"\r\n"
    "Empty=\r\n"
    "no equals sign here\r\n"
    "Dup=first\r\n"
    "dup=second\r\n"
    "\r\n"
    "  [ e-mail ]\r\n"
    "Server=mail\r\n"
    "[Serial Port]\r\n"
    "Later=ignored\r\n"
    "[GR\xDCN]\r\n"
    "K\xC9Y=\xE8\xFF\x80\x01\r\n";

} // namespace

struct LookupRow { const char *section; const char *key; bool found; QByteArray value; };

const LookupRow kLookups[] = {
    {"SERIAL PORT", "PORT NUMBER", true, "3"},
    {"serial port", "port number", true, "3"},           // names without regard to case
    {"  SERIAL PORT ", " PORT NUMBER\t", true, "3"},     // blanks around the asked names
    {"SERIAL PORT", "Quoted", true, "  spaced  "},       // one pair of quotes stripped
    {"SERIAL PORT", "Single", true, "x"},
    {"SERIAL PORT", "Half", true, "\"open"},             // unmatched quote stays
    {"SERIAL PORT", "Lone", true, "\""},
    {"SERIAL PORT", "Empty", true, ""},                  // present but empty
    {"SERIAL PORT", "no equals sign here", false, ""},  // a line without '=' is no key
    {"SERIAL PORT", "DUP", true, "first"},               // first key wins
    {"SERIAL PORT", "Later", false, ""},                 // only the first section of a name
    {"SERIAL PORT", "Server", false, ""},                // key of another section
    {"e-mail", "Server", true, "mail"},                  // "[ e-mail ]": blanks in brackets ignored
    {"gr\xFCn", "k\xE9y", true, "\xE8\xFF\x80\x01"},     // code-page letters fold, bytes kept
    {"MISSING", "PORT NUMBER", false, ""},
};

TEST(ProfileIni, FindsValuesAsTheProfileFunctionsDo)
{
    for (const LookupRow &r : kLookups) {
        QByteArray value = "unchanged";
        const bool found = ProfileIni::findValue(kSample, r.section, r.key, &value);
        EXPECT_EQ(found, r.found) << r.section << " / " << r.key;
        if (r.found) {
            EXPECT_EQ(value, r.value) << r.section << " / " << r.key;
        }
    }
}

TEST(ProfileIni, ContentsParsedOnceAnswerAsTheScanDoes)
{
    const ProfileIniContents parsed(kSample);
    for (const LookupRow &r : kLookups) {
        QByteArray value = "unchanged";
        EXPECT_EQ(parsed.findValue(r.section, r.key, &value), r.found) << r.section << " / " << r.key;
        if (r.found) {
            EXPECT_EQ(value, r.value) << r.section << " / " << r.key;
        }
    }
    EXPECT_TRUE(parsed.hasSection("serial port"));
    EXPECT_FALSE(parsed.hasSection("MISSING"));

    // Odd lines: keys before any section, a bracket line without its closing
    // bracket (a key line then), a header with text after the bracket, no final
    // line end.
    const QByteArray odd = "Top=1\n[A]x\n[B=2\nC = 3\n[A]\nC=4\n[D]\nE=\"5\"";
    const ProfileIniContents oddParsed(odd);
    for (const char *section : {"", "A", "B", "D", "Z"}) {
        for (const char *key : {"Top", "[B", "C", "E", "F"}) {
            QByteArray scanned, fromParse;
            const bool byScan = ProfileIni::findValue(odd, section, key, &scanned);
            EXPECT_EQ(oddParsed.findValue(section, key, &fromParse), byScan) << section << " / " << key;
            EXPECT_EQ(fromParse, scanned) << section << " / " << key;
        }
    }
}

TEST(ProfileIni, ReadsIntoTheCallersBufferWithItsDefault)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.ini");
    const QByteArray longValue(120, 'a');
    ASSERT_TRUE(saveFileAtomically(path, "[Communication]\r\nParity=\r\nLong=" + longValue + "\r\n"));
    ProfileIni ini(path);

    EXPECT_EQ(ini.readBytes("Communication", "Long", "", 100), QByteArray(99, 'a'));
    EXPECT_EQ(ini.readBytes("Communication", "Long", "", 80), QByteArray(79, 'a'));
    // A missing key gives the default, an empty one the empty text.
    EXPECT_EQ(ini.readBytes("Communication", "Port", "Errore", 80), "Errore");
    EXPECT_EQ(ini.readBytes("Communication", "Parity", "Errore", 80), "");
    EXPECT_EQ(ini.readBytes("Communication", "Long", "", 1), "");
    EXPECT_EQ(ini.readBytes("Communication", "Long", "", 0), "");
    EXPECT_EQ(ini.readBytes("Communication", "Port", "Errore", 4), "Err");

    ProfileIni missing(dir.filePath("nothing.ini"));
    EXPECT_EQ(missing.readBytes("A", "B", "dflt  ", 100), "dflt");
    ProfileIni unnamed;
    EXPECT_EQ(unnamed.readString("A", "B", "d", 100), "d");
}

TEST(ProfileIni, WritingChangesOnlyTheKeyAndKeepsEverythingElse)
{
    // LF-only ends, comments, a blank line between sections and text after the
    // last section (a preset block) must come back as they were.
    const QByteArray before =
        "[PLANT INFORMATIONS]\n"
        "PlantName = Hall\n"
        "; kept comment\n"
        "\n"
        "[ITEMS NUMBER]\n"
        "Number=2\n"
        "<Preset5>\n"
        "V=1\n"
        "</Preset5>";
    struct Row { const char *section; const char *key; const char *value; QByteArray after; };
    const Row rows[] = {
        // Replaced in place, the file's spelling of the name kept.
        {"plant informations", "PLANTNAME", "Stage", QByteArray(before).replace("PlantName = Hall", "PlantName=Stage")},
        {"ITEMS NUMBER", "number", "3", QByteArray(before).replace("Number=2", "Number=3")},
        // A new key goes after the last non-blank line of its section.
        {"PLANT INFORMATIONS", "AdminName", "Ann",
         QByteArray(before).replace("; kept comment\n", "; kept comment\nAdminName=Ann\r\n")},
        // ... also when that line is the unterminated last line of the file.
        {"ITEMS NUMBER", "Extra", "1", before + "\r\nExtra=1\r\n"},
        // A new section goes at the end.
        {" NEW ", " Key ", "  v ", before + "\r\n[NEW]\r\nKey=v \r\n"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(ProfileIni::withValue(before, r.section, r.key, r.value), r.after) << r.section << " / " << r.key;
}

TEST(ProfileIni, NamesCompareWholeAndRewritesDoNotGrow)
{
    // A NUL inside a name is part of it, in sections as in keys.
    const QByteArray key1("a\0x", 3), key2("a\0y", 3);
    QByteArray ini = ProfileIni::withValue(QByteArray(), "S", key1, "1");
    ini = ProfileIni::withValue(ini, "S", key2, "2");
    QByteArray v;
    ASSERT_TRUE(ProfileIni::findValue(ini, "S", key1, &v));
    EXPECT_EQ(v, "1");
    ASSERT_TRUE(ProfileIni::findValue(ini, "S", key2, &v));
    EXPECT_EQ(v, "2");
    const QByteArray section1("s\0a", 3), section2("s\0b", 3);
    ini = ProfileIni::withValue(ini, section1, "k", "3");
    ini = ProfileIni::withValue(ini, section2, "k", "4");
    ASSERT_TRUE(ProfileIni::findValue(ini, section1, "k", &v));
    EXPECT_EQ(v, "3");

    // A value ending in CR on a last line without LF: writing it again, or
    // writing another key, leaves it as it was.
    const QByteArray last = "[S]\r\nk=v\r";
    EXPECT_EQ(ProfileIni::withValue(last, "S", "k", "v\r"), last);
    QByteArray again = last;
    for (int i = 0; i < 3; ++i)
        again = ProfileIni::withValue(again, "S", "k", "v\r");
    EXPECT_EQ(again, last);
    EXPECT_EQ(ProfileIni::withValue(last, "S", "j", "1"), last + "\r\nj=1\r\n");
}

TEST(ProfileIni, WritesFilesAndReportsFailures)
{
    QTemporaryDir dir;
    // A missing file is created, with CR LF line ends.
    ProfileIni ini(dir.filePath("layout.lyt"));
    ASSERT_TRUE(ini.writeString("frmGroup-0-0", "Left", "-300"));
    ASSERT_TRUE(ini.writeString("frmGroup-0-0", "Top", "1500"));
    ASSERT_TRUE(ini.writeString("frmGroup-0-0", "Left", "20"));
    EXPECT_EQ(fileBytes(dir.filePath("layout.lyt")), "[frmGroup-0-0]\r\nLeft=20\r\nTop=1500\r\n");

    // A file named with other case is the one that is read and written.
    ASSERT_TRUE(saveFileAtomically(dir.filePath("Settings.ini"), "[A]\r\nk=1\r\n"));
    ProfileIni lower(dir.filePath("settings.ini"));
    EXPECT_EQ(lower.readString("a", "K", "", 100), "1");
    ASSERT_TRUE(lower.writeString("A", "k", "2"));
    EXPECT_FALSE(QDir(dir.path()).entryList(QDir::Files).contains("settings.ini"));
    EXPECT_EQ(fileBytes(dir.filePath("Settings.ini")), "[A]\r\nk=2\r\n");

    // '\' works as the folder separator.
    ProfileIni backslash(QDir::toNativeSeparators(dir.path()) + "\\Settings.ini");
    EXPECT_EQ(backslash.readString("A", "k", "", 100), "2");

    // Failures are reported and leave the old file alone.
    ProfileIni noFolder(dir.filePath("missing/x.ini"));
    EXPECT_FALSE(noFolder.writeString("A", "k", "1"));
    EXPECT_FALSE(noFolder.errorString().isEmpty());
    QDir(dir.path()).mkdir("folder.ini");
    ProfileIni isFolder(dir.filePath("folder.ini"));
    EXPECT_FALSE(isFolder.writeString("A", "k", "1"));
    ProfileIni unnamed;
    EXPECT_FALSE(unnamed.writeString("A", "k", "1"));

    // A text the code page cannot hold is never written as '?': refused,
    // the character named, and the file as it was.
    EXPECT_FALSE(ini.writeString("frmGroup-0-0", "Name", QStringLiteral("Сцена")));
    EXPECT_TRUE(ini.errorString().contains(QStringLiteral("\"С\" (U+0421)"))) << ini.errorString().toStdString();
    EXPECT_FALSE(ini.writeString(QStringLiteral("Σκηνή"), "Name", "Hall"));
    EXPECT_EQ(fileBytes(dir.filePath("layout.lyt")), "[frmGroup-0-0]\r\nLeft=20\r\nTop=1500\r\n");
}

TEST(ProfileIni, EveryByteSurvivesAWriteAndARead)
{
    QTemporaryDir dir;
    QByteArray value;
    for (int i = 1; i < 256; ++i)
        if (i != '\r' && i != '\n')
            value.append(static_cast<char>(i));
    // Blanks at the ends would be trimmed on reading; keep them inside.
    value = "x" + value + "x";
    ProfileIni ini(dir.filePath("Users.pwd"));
    ASSERT_TRUE(ini.writeBytes("\xB1\xB2", "\xF0\x9F", value));
    EXPECT_EQ(ini.readBytes("\xB1\xB2", "\xF0\x9F", "", 1000), value);
    // Through text, each byte is one character of the code page.
    const QString text = fromAnsi(value);
    ASSERT_TRUE(ini.writeString(fromAnsi("\xB1\xB2"), "name", text));
    EXPECT_EQ(ini.readString(fromAnsi("\xB1\xB2"), "NAME", "", 1000), text);
}

// A file another tool wrote in UTF-8 reads as UTF-8 where the reader asks for
// it, a byte order mark first or not; a Windows-1252 file reads as before,
// and so does every file where the reader does not ask. Writes stay
// Windows-1252 and keep the rest of the file, the mark too.
TEST(ProfileIni, AFileInUtf8ReadsAsUtf8WhereTheReaderTakesIt)
{
    const QString greekMonday = QString::fromUtf8("\xCE\x94\xCE\xB5\xCF\x85\xCF\x84\xCE\xAD\xCF\x81\xCE\xB1");
    const QString turkishWednesday = QString::fromUtf8("\xC3\x87\x61r\xC5\x9F\x61mba");
    const struct
    {
        const char *what;
        QByteArray file;
        bool utf8;
        QString read;         // by a reader that takes UTF-8
        QString readAsBefore; // by one that does not
    } rows[] = {
        {"UTF-8", "[1]\r\nName=" + greekMonday.toUtf8() + "\r\n", true, greekMonday,
         fromAnsi(greekMonday.toUtf8())},
        {"UTF-8 with a mark", "\xEF\xBB\xBF[1]\r\nName=" + turkishWednesday.toUtf8() + "\r\n", true,
         turkishWednesday, fromAnsi(turkishWednesday.toUtf8())},
        {"Windows-1252", "[1]\r\nName=s\xF6ndag \xE9t\xE9\r\n", false, fromAnsi("s\xF6ndag \xE9t\xE9"),
         fromAnsi("s\xF6ndag \xE9t\xE9")},
        // a lead byte without its continuation at the very end
        {"UTF-8 cut short", "[1]\r\nName=x\xC3", false, fromAnsi("x\xC3"), fromAnsi("x\xC3")},
        {"ASCII", "[1]\r\nName=Monday\r\n", true, QStringLiteral("Monday"), QStringLiteral("Monday")},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("Scheduled.schd");
    for (const auto &r : rows) {
        ASSERT_TRUE(saveFileAtomically(path, r.file));
        EXPECT_EQ(ProfileIni::isUtf8Text(r.file), r.utf8) << r.what;
        ProfileIni asBefore(path);
        ProfileIni takesUtf8(path);
        takesUtf8.setReadsUtf8Text(true);
        EXPECT_EQ(takesUtf8.readString("1", "Name", "", 100), r.read) << r.what;
        EXPECT_EQ(asBefore.readString("1", "Name", "", 100), r.readAsBefore) << r.what;
        // The program's own write changes its key only.
        ASSERT_TRUE(takesUtf8.writeString("1", "LastOn", "2024-03-04 08:00:00"));
        const QByteArray after = fileBytes(path);
        EXPECT_EQ(after.left(r.file.size()), r.file) << r.what;
        EXPECT_EQ(after.count("[1]"), 1) << r.what << ": the section after the mark is found";
        EXPECT_EQ(takesUtf8.readString("1", "Name", "", 100), r.read) << r.what;
        EXPECT_EQ(takesUtf8.readString("1", "LastOn", "", 100), "2024-03-04 08:00:00") << r.what;
    }
    // The caller's buffer counts characters, not bytes.
    ASSERT_TRUE(saveFileAtomically(path, "[1]\r\nName=" + greekMonday.toUtf8() + "\r\n"));
    ProfileIni takesUtf8(path);
    takesUtf8.setReadsUtf8Text(true);
    EXPECT_EQ(takesUtf8.readString("1", "Name", "", 4), greekMonday.left(3));
}
