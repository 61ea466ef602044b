#include "AnsiText.h"
#include "ProfileIni.h"
#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <iterator>
#include <random>
#include <utility>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// ---- many writes, one save ------------------------------------------------------

namespace {

// Texts a store may start as: the sample, a mark before the first section,
// LF-only ends, no final line break, a value ending in CR on the last line,
// a repeated section, nothing at all.
const QByteArray kStarts[] = {
    kSample,
    "\xEF\xBB\xBF[1]\r\nOn=08:00\r\n[2]\r\nOn=09:00",
    "; head\n[1]\nOn=08:00\n\n[3]\nOff=1\n",
    "[S]\r\nk=v\r",
    "[1]\r\na=1\r\n[2]\r\nb=2\r\n[1]\r\na=later\r\n",
    "",
};

// One schedule store section as the editor writes it: every key emptied,
// then the programme.
struct Programme
{
    QByteArray days, on, off, start;
};

void writeProgramme(ProfileIni &ini, int id, const Programme &p)
{
    const QByteArray section = QByteArray::number(id);
    for (const char *key : {"Days", "Weeks", "WeekDays", "Months", "SerialDay", "SerialDayName", "On", "Off", "Start",
                            "End", "LastOn"})
        ASSERT_TRUE(ini.writeBytes(section, key, ""));
    ASSERT_TRUE(ini.writeBytes(section, "Days", p.days));
    ASSERT_TRUE(ini.writeBytes(section, "On", p.on));
    ASSERT_TRUE(ini.writeBytes(section, "Off", p.off));
    ASSERT_TRUE(ini.writeBytes(section, "Start", p.start));
}

Programme programmeOf(int version)
{
    return {QByteArray::number(version), "0" + QByteArray::number(version % 10) + ":00",
            QByteArray::number(10 + version % 10) + ":30", "2024-03-" + QByteArray::number(10 + version % 10)};
}

// What the editor's writes give, key after key on the whole text.
QByteArray storeAfter(QByteArray contents, int version, int sections)
{
    const Programme p = programmeOf(version);
    for (int id = 1; id <= sections; ++id) {
        const QByteArray section = QByteArray::number(id);
        for (const char *key : {"Days", "Weeks", "WeekDays", "Months", "SerialDay", "SerialDayName", "On", "Off",
                                "Start", "End", "LastOn"})
            contents = ProfileIni::withValue(contents, section, key, "");
        contents = ProfileIni::withValue(contents, section, "Days", p.days);
        contents = ProfileIni::withValue(contents, section, "On", p.on);
        contents = ProfileIni::withValue(contents, section, "Off", p.off);
        contents = ProfileIni::withValue(contents, section, "Start", p.start);
    }
    return contents;
}

} // namespace

// The document cut into sections gives, write after write, the very bytes the
// scan of the whole text gives, names and values that make lines of their own
// included.
TEST(ProfileIniDocument, EveryWriteGivesTheBytesOfAWriteToTheWholeText)
{
    const QByteArray sections[] = {"1", "2", " 1 ", "serial port", "SERIAL PORT", "e-mail", "new", "NEW",
                                   "gr\xDCN", "a]b", "", "x\r\n[1]"};
    const QByteArray keys[] = {"On", "ON", "Off", "k", "PORT NUMBER", "k\xC9y", "[2]", " Lone ", "n\nm"};
    const QByteArray values[] = {"", "1", "08:00", "  lead", "\xE8\xFF", "\xC3\xA9", "two\r\n[S]\r\nk=x", "end\r"};
    std::mt19937 random(71);
    const auto pick = [&random](const auto &list) {
        return list[std::uniform_int_distribution<size_t>(0, std::size(list) - 1)(random)];
    };
    for (const QByteArray &start : kStarts) {
        for (int run = 0; run < 20; ++run) {
            QByteArray whole = start;
            ProfileIniDocument document(start);
            for (int i = 0; i < 30; ++i) {
                const QByteArray section = pick(sections), key = pick(keys), value = pick(values);
                const QByteArray next = ProfileIni::withValue(whole, section, key, value);
                EXPECT_EQ(document.setValue(section, key, value), next != whole);
                whole = next;
                ASSERT_EQ(document.contents(), whole) << "start " << start.left(20).toStdString() << ", write " << i;
                ASSERT_EQ(document.isUtf8Text(), ProfileIni::isUtf8Text(whole));
                for (const QByteArray &s : sections) {
                    QByteArray fromDocument = "-", fromWhole = "-";
                    ASSERT_EQ(document.findValue(s, key, &fromDocument),
                              ProfileIni::findValue(whole, s, key, &fromWhole));
                    ASSERT_EQ(fromDocument, fromWhole);
                }
            }
        }
    }
}

// Inside a batch the ini reads its own writes while the file stays as it
// was; one commit saves them all, as the writes one by one would have.
TEST(ProfileIniBatch, ReadsSeeTheWritesAndOneCommitSavesThemAll)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Scheduled.schd");
    const QByteArray before = "\xEF\xBB\xBF; kept\r\n[3]\r\nOn=07:00\r\nLastOn=2024-03-01 07:00:00\r\n";
    ASSERT_TRUE(saveFileAtomically(path, before));
    int saves = 0;
    setSaveInterruptionForTests([&saves](const QString &) { ++saves; });

    ProfileIni ini(path);
    ProfileIni other(path);
    {
        ProfileIni::Batch batch(ini);
        writeProgramme(ini, 3, programmeOf(2));
        writeProgramme(ini, 5, programmeOf(2));
        EXPECT_EQ(ini.readString("3", "On", "-", 100), "02:00");
        EXPECT_EQ(ini.readString("3", "LastOn", "-", 100), "");
        EXPECT_EQ(ini.readString("5", "Start", "-", 100), "2024-03-12");
        EXPECT_EQ(other.readString("3", "On", "-", 100), "07:00") << "another reader sees the file";
        EXPECT_EQ(fileBytes(path), before);
        {
            // A batch inside joins the open one.
            ProfileIni::Batch inner(ini);
            ASSERT_TRUE(ini.writeString("5", "End", "2024-04-01"));
            EXPECT_TRUE(inner.commit());
            EXPECT_EQ(fileBytes(path), before);
        }
        EXPECT_EQ(saves, 0);
        EXPECT_TRUE(batch.commit());
    }
    EXPECT_EQ(saves, 1);
    QByteArray expected = before;
    for (int id : {3, 5}) {
        const Programme p = programmeOf(2);
        const QByteArray section = QByteArray::number(id);
        for (const char *key : {"Days", "Weeks", "WeekDays", "Months", "SerialDay", "SerialDayName", "On", "Off",
                                "Start", "End", "LastOn"})
            expected = ProfileIni::withValue(expected, section, key, "");
        for (const auto &[key, value] : {std::pair{"Days", p.days}, std::pair{"On", p.on}, std::pair{"Off", p.off},
                                         std::pair{"Start", p.start}})
            expected = ProfileIni::withValue(expected, section, key, value);
    }
    expected = ProfileIni::withValue(expected, "5", "End", "2024-04-01");
    EXPECT_EQ(fileBytes(path), expected);

    // After the commit, writes save one by one again.
    ASSERT_TRUE(ini.writeString("3", "LastOn", "2024-03-12 02:00:00"));
    EXPECT_EQ(saves, 2);

    // A batch that is not committed, or only reads, saves nothing; nor does
    // one that wrote what the file holds already.
    const QByteArray now = fileBytes(path);
    {
        ProfileIni::Batch dropped(ini);
        ASSERT_TRUE(ini.writeString("3", "On", "23:00"));
    }
    {
        ProfileIni::Batch same(ini);
        ASSERT_TRUE(ini.writeString("3", "On", "02:00"));
        EXPECT_EQ(ini.readString("3", "On", "", 100), "02:00");
        EXPECT_TRUE(same.commit());
    }
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(fileBytes(path), now);

    // A value the code page cannot hold spoils the whole batch: nothing of it
    // is saved, and the commit says why.
    {
        ProfileIni::Batch batch(ini);
        ASSERT_TRUE(ini.writeString("3", "On", "21:00"));
        EXPECT_FALSE(ini.writeString("3", "Name", QStringLiteral("Сцена")));
        EXPECT_FALSE(ini.writeString("3", "Off", "22:00")) << "nothing more goes into a spoiled batch";
        EXPECT_FALSE(batch.commit());
        EXPECT_TRUE(batch.errorString().contains(QStringLiteral("U+0421"))) << batch.errorString().toStdString();
        EXPECT_EQ(ini.errorString(), batch.errorString());
    }
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(fileBytes(path), now);

    // A batch on a missing file creates it with its first commit; a batch
    // that only reads a missing file leaves it missing.
    ProfileIni fresh(dir.filePath("layout.lyt"));
    {
        ProfileIni::Batch batch(fresh);
        EXPECT_EQ(fresh.readString("frmGroup-0-0", "Left", "none", 100), "none");
        EXPECT_TRUE(batch.commit());
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("layout.lyt")));
    {
        ProfileIni::Batch batch(fresh);
        ASSERT_TRUE(fresh.writeString("frmGroup-0-0", "Left", "-300"));
        ASSERT_TRUE(fresh.writeString("frmGroup-0-0", "Top", "1500"));
        EXPECT_TRUE(batch.commit());
    }
    EXPECT_EQ(fileBytes(dir.filePath("layout.lyt")), "[frmGroup-0-0]\r\nLeft=-300\r\nTop=1500\r\n");
    setSaveInterruptionForTests(nullptr);
}

// A snapshot serves many reads from one read of the file, but holds back no
// write: a write made while it is open (by whatever runs while its reader
// waits) is saved at once, and a batch begun inside it is a batch of its
// own, saved by its commit. Inside a batch, a snapshot sees the batch.
TEST(ProfileIniBatch, ASnapshotReadsOnceAndHoldsBackNoWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Scheduled.schd");
    ASSERT_TRUE(saveFileAtomically(path, "[3]\r\nOn=07:00\r\n"));
    int saves = 0;
    setSaveInterruptionForTests([&saves](const QString &) { ++saves; });
    ProfileIni ini(path);
    {
        const ProfileIni::Snapshot snapshot(ini);
        ASSERT_TRUE(saveFileAtomically(path, "[3]\r\nOn=07:30\r\n"));
        EXPECT_EQ(ini.readString("3", "On", "", 100), "07:00") << "read when the snapshot began";
        saves = 0;

        ASSERT_TRUE(ini.writeString("3", "LastOn", "2024-03-11 07:00:00"));
        EXPECT_EQ(saves, 1) << "saved at once";
        EXPECT_EQ(fileBytes(path), "[3]\r\nOn=07:30\r\nLastOn=2024-03-11 07:00:00\r\n");
        EXPECT_EQ(ini.readString("3", "On", "", 100), "07:30") << "the snapshot reads what is on the disk now";

        {
            ProfileIni::Batch batch(ini);
            ASSERT_TRUE(ini.writeString("5", "On", "08:00"));
            ASSERT_TRUE(ini.writeString("5", "Off", "20:00"));
            EXPECT_EQ(saves, 1);
            EXPECT_TRUE(batch.commit());
        }
        EXPECT_EQ(saves, 2);
        EXPECT_EQ(ini.readString("5", "Off", "", 100), "20:00");
        {
            ProfileIni::Batch dropped(ini);
            ASSERT_TRUE(ini.writeString("5", "Off", "21:00"));
        }
        EXPECT_EQ(ini.readString("5", "Off", "", 100), "20:00") << "a batch not committed left nothing";
        EXPECT_EQ(saves, 2);
    }
    {
        ProfileIni::Batch batch(ini);
        ASSERT_TRUE(ini.writeString("5", "Off", "22:00"));
        {
            const ProfileIni::Snapshot snapshot(ini);
            EXPECT_EQ(ini.readString("5", "Off", "", 100), "22:00");
        }
        ASSERT_TRUE(ini.writeString("5", "On", "09:00"));
        EXPECT_EQ(saves, 2) << "the snapshot did not end the batch";
        EXPECT_TRUE(batch.commit());
    }
    EXPECT_EQ(saves, 3);
    EXPECT_EQ(fileBytes(path),
              "[3]\r\nOn=07:30\r\nLastOn=2024-03-11 07:00:00\r\n[5]\r\nOn=09:00\r\nOff=22:00\r\n");
    setSaveInterruptionForTests(nullptr);
}

// A store another tool wrote in UTF-8 reads as UTF-8 inside a batch as it
// does outside, until a write of the program's own makes it Windows-1252.
TEST(ProfileIniBatch, ReadsUtf8InsideABatchAsOutside)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Scheduled.schd");
    const QString monday = QString::fromUtf8("\xCE\x94\xCE\xB5\xCF\x85\xCF\x84\xCE\xAD\xCF\x81\xCE\xB1");
    ASSERT_TRUE(saveFileAtomically(path, "[1]\r\nSerialDayName=" + monday.toUtf8() + "\r\n"));
    ProfileIni ini(path);
    ini.setReadsUtf8Text(true);
    ProfileIni::Batch batch(ini);
    EXPECT_EQ(ini.readString("1", "SerialDayName", "", 100), monday);
    ASSERT_TRUE(ini.writeString("2", "On", "08:00"));
    EXPECT_EQ(ini.readString("1", "SerialDayName", "", 100), monday) << "an ASCII write keeps it UTF-8";
    ASSERT_TRUE(ini.writeString("2", "Name", fromAnsi("B\xFChne")));
    EXPECT_EQ(ini.readString("1", "SerialDayName", "", 100), fromAnsi(monday.toUtf8()));
    EXPECT_EQ(ini.readString("2", "Name", "", 100), fromAnsi("B\xFChne"));
}

namespace {

// Runs body in a child process and gives back what it wrote to its pipe.
// The child ends with _exit, so nothing of the test's own state is torn down
// twice.
QByteArray inChild(const std::function<void(int out)> &body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        body(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    QByteArray got;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        got.append(buffer, n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return got;
}

void send(int out, const QByteArray &text)
{
    [[maybe_unused]] const ssize_t n = write(out, text.constData(), text.size());
}

} // namespace

// A save that fails (a full disk, as a file-size limit gives it; a target
// that became a folder) is reported once, by the commit, with the file and
// the system's reason, and leaves the old file byte for byte.
TEST(ProfileIniBatch, AFailedSaveKeepsTheOldFileAndIsReportedOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Scheduled.schd");
    const QByteArray before = storeAfter(QByteArray(), 1, 99);
    ASSERT_TRUE(saveFileAtomically(path, before));

    const QByteArray outcome = inChild([&](int out) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
        ProfileIni ini(path);
        ProfileIni::Batch batch(ini);
        // Well beyond the limit, and beyond what a buffered write keeps in memory.
        const QByteArray start = "2024-03-11 " + QByteArray(300, 'x');
        for (int id = 1; id <= 99; ++id)
            writeProgramme(ini, id, {"1", "08:00", "20:00", start});
        send(out, batch.commit() ? "saved" : ("failed|" + batch.errorString() + "|" + ini.errorString()).toUtf8());
    });
    const QList<QByteArray> parts = outcome.split('|');
    ASSERT_EQ(parts.size(), 3) << outcome.toStdString();
    EXPECT_EQ(parts[0], "failed");
    EXPECT_TRUE(parts[1].contains(path.toUtf8())) << parts[1].toStdString();
    EXPECT_TRUE(parts[1].startsWith("Cannot write " + path.toUtf8() + ": ") && !parts[1].endsWith(": "))
        << "the file and the reason: " << parts[1].toStdString();
    EXPECT_EQ(parts[2], parts[1]) << "the ini tells the same";
    EXPECT_EQ(fileBytes(path), before);

    // A target that is a folder now.
    const QString folder = dir.filePath("layout.lyt");
    ProfileIni ini(folder);
    ASSERT_TRUE(ini.writeString("frmGroup-0-0", "Left", "1"));
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir(dir.path()).mkdir("layout.lyt"));
    ProfileIni::Batch batch(ini);
    EXPECT_TRUE(ini.writeString("frmGroup-0-0", "Left", "2") || !ini.errorString().isEmpty());
    EXPECT_FALSE(batch.commit());
    EXPECT_TRUE(batch.errorString().contains(folder)) << batch.errorString().toStdString();
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// A kill at any moment of an Apply All over 99 amplifiers (while the keys
// are written, while the file is saved, or just before the new file takes
// the old one's place) leaves the old store or the new one, every section
// whole: never some amplifiers on the old programme and some on the new.
TEST(ProfileIniBatch, AKillAtAnyMomentLeavesTheOldStoreOrTheNew)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Scheduled.schd");
    constexpr int Sections = 99;
    constexpr int Versions = 3;
    const QByteArray base = "; programmes\r\n";
    QList<QByteArray> stores{storeAfter(base, 1, Sections)};
    for (int v = 2; v <= Versions + 1; ++v)
        stores.append(storeAfter(stores.last(), v, Sections));
    constexpr int StepsPerVersion = Sections * 15 + 1;

    std::mt19937 random(7101);
    for (int round = 0; round < 24; ++round) {
        ASSERT_TRUE(saveFileAtomically(path, stores.first()));
        // The last rounds end the child inside the save, with the new contents
        // written and the old file not yet replaced.
        const bool inSave = round >= 20;
        const int killAfter =
            std::uniform_int_distribution<int>(1, StepsPerVersion * Versions)(random);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            if (inSave)
                setSaveInterruptionForTests([](const QString &) { _exit(3); });
            ProfileIni ini(path);
            for (int v = 2; v <= Versions + 1; ++v) {
                ProfileIni::Batch batch(ini);
                const Programme p = programmeOf(v);
                for (int id = 1; id <= Sections; ++id) {
                    const QByteArray section = QByteArray::number(id);
                    for (const char *key : {"Days", "Weeks", "WeekDays", "Months", "SerialDay", "SerialDayName",
                                            "On", "Off", "Start", "End", "LastOn"}) {
                        ini.writeBytes(section, key, "");
                        send(fds[1], ".");
                    }
                    for (const auto &[key, value] : {std::pair{"Days", p.days}, std::pair{"On", p.on},
                                                     std::pair{"Off", p.off}, std::pair{"Start", p.start}}) {
                        ini.writeBytes(section, key, value);
                        send(fds[1], ".");
                    }
                }
                send(fds[1], ".");
                if (!batch.commit())
                    _exit(2);
            }
            _exit(0);
        }
        close(fds[1]);
        int seen = 0;
        char buffer[64];
        while (seen < killAfter) {
            const ssize_t n = read(fds[0], buffer, std::min<ssize_t>(sizeof buffer, killAfter - seen));
            if (n <= 0)
                break;
            seen += static_cast<int>(n);
        }
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(fds[0]);

        const QByteArray after = fileBytes(path);
        const auto which = std::find(stores.cbegin(), stores.cend(), after);
        ASSERT_NE(which, stores.cend()) << "round " << round << ", killed after " << killAfter
                                        << " steps: a store that is neither the old nor a new one";
        if (inSave) {
            EXPECT_EQ(which, stores.cbegin()) << "ended before the new file took the old one's place";
        }
    }
}
