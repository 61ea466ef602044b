#include "public/Public.h"
#include "public/clsIni.h"

#include "ProgramFolder.h"
#include "SafeFile.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray fileBytes(const QString &path)
{
    QByteArray b;
    platform::readWholeFile(path, b);
    return b;
}

class LayoutStore : public ::testing::Test
{
protected:
    void SetUp() override { LayoutIni.setFileName(dir.filePath("layout.lyt")); }
    void TearDown() override
    {
        LayoutIni.setFileName(QString());
        QLocale::setDefault(QLocale::c());
    }
    QTemporaryDir dir;
};

} // namespace

TEST(clsIni, GetKeyTellsOnlyNonEmptyValuesAndCutsAt99)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.ini");
    ASSERT_TRUE(platform::saveFileAtomically(
        path, "[E-MAIL]\r\nSERVER=\r\nLONG=" + QByteArray(120, 'x') + "\r\nUSER = \"ann\" \r\n"));
    clsIni ini;
    EXPECT_TRUE(ini.FileName().isEmpty());
    ini.setFileName(path);
    EXPECT_EQ(ini.FileName(), path);

    struct Row { const char *section; const char *key; bool result; QString value; };
    const Row rows[] = {
        {"E-MAIL", "SERVER", false, ""},              // empty value: as if missing
        {"E-MAIL", "PORT", false, ""},                // missing key
        {"SMS", "SERVER", false, ""},                 // missing section
        {"e-mail", "long", true, QString(99, 'x')},   // cut to the buffer
        {"E-MAIL", "User", true, "ann"},
    };
    for (const Row &r : rows) {
        QString value = "old";
        EXPECT_EQ(ini.GetKey(r.section, r.key, value), r.result) << r.key;
        EXPECT_EQ(value, r.value) << r.key;
    }
    clsIni missing(dir.filePath("none.ini"));
    QString value = "old";
    EXPECT_FALSE(missing.GetKey("A", "B", value));
    EXPECT_TRUE(value.isEmpty());
}

// The original's SetKey answered false even after a successful write, so a lost
// setting went unnoticed; now the answer says whether it was written.
TEST(clsIni, SetKeyReportsWhetherTheValueWasWritten)
{
    QTemporaryDir dir;
    clsIni ini(dir.filePath("Scheduled.schd"));
    EXPECT_TRUE(ini.SetKey("5", "Enabled", "1"));
    QString value;
    EXPECT_TRUE(ini.GetKey("5", "enabled", value));
    EXPECT_EQ(value, "1");

    // The file as it was must survive a write that fails.
    clsIni lost(dir.filePath("no such folder/settings.ini"));
    EXPECT_FALSE(lost.SetKey("SERIAL PORT", "PORT NUMBER", "3"));
    EXPECT_FALSE(lost.errorString().isEmpty());

    // "\Settings.ini" and "\settings.ini" are one file.
    ASSERT_TRUE(platform::saveFileAtomically(dir.filePath("settings.ini"), "[SERIAL PORT]\r\nPORT NUMBER=1\r\n"));
    clsIni upper(QDir::toNativeSeparators(dir.path()) + "\\Settings.ini");
    EXPECT_TRUE(upper.SetKey("Serial Port", "Port Number", "4"));
    EXPECT_EQ(fileBytes(dir.filePath("settings.ini")), "[SERIAL PORT]\r\nPORT NUMBER=4\r\n");
    EXPECT_FALSE(QDir(dir.path()).entryList(QDir::Files).contains("Settings.ini"));
}

TEST_F(LayoutStore, SavesAndLoadsWindowPositionsInTwips)
{
    // One save per window: never a left edge stored without its top.
    int saves = 0;
    platform::setSaveInterruptionForTests([&saves](const QString &) { ++saves; });
    SaveFormPosition("frmDspEqualizer", 12, 1, 1500, -300);
    SaveFormPosition("frmAmpTAVO", -5, 0, 0, 7200);
    platform::setSaveInterruptionForTests(nullptr);
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(fileBytes(dir.filePath("layout.lyt")),
              "[frmDspEqualizer-12-1]\r\nLeft=1500\r\nTop=-300\r\n"
              "[frmAmpTAVO--5-0]\r\nLeft=0\r\nTop=7200\r\n");

    qint32 left = 11, top = 22;
    LoadFormPosition("frmDspEqualizer", 12, 1, left, top);
    EXPECT_EQ(left, 1500);
    EXPECT_EQ(top, -300);

    // Another channel of the same window has no section: both stay as passed.
    left = 11, top = 22;
    LoadFormPosition("frmDspEqualizer", 12, 2, left, top);
    EXPECT_EQ(left, 11);
    EXPECT_EQ(top, 22);

    // Saving again replaces the values in place.
    SaveFormPosition("frmDspEqualizer", 12, 1, 30, 45);
    LoadFormPosition("frmDspEqualizer", 12, 1, left, top);
    EXPECT_EQ(left, 30);
    EXPECT_EQ(top, 45);
}

TEST_F(LayoutStore, ValuesThatAreNotWholeNumbersOnlyChangeWhatTheyCan)
{
    ASSERT_TRUE(platform::saveFileAtomically(dir.filePath("layout.lyt"),
                                             "[frmGroup-0-0]\r\nLeft=2.5\r\nTop=abc\r\n"
                                             "[frmLimiter-3-2]\r\nLeft=99999999999\r\nTop= 3.5 \r\n"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    qint32 left = 100, top = 200;
    LoadFormPosition("frmGroup", 0, 0, left, top);
    EXPECT_EQ(left, 2);   // halves round to even
    EXPECT_EQ(top, 200);  // not numeric: kept
    left = 100, top = 200;
    LoadFormPosition("frmLimiter", 3, 2, left, top);
    EXPECT_EQ(left, 100); // does not fit 32 bits: kept
    EXPECT_EQ(top, 4);

    // Without a store file nothing changes and nothing fails.
    LayoutIni.setFileName(dir.filePath("gone/layout.lyt"));
    left = 1, top = 2;
    LoadFormPosition("frmGroup", 0, 0, left, top);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(top, 2);
    SaveFormPosition("frmGroup", 0, 0, 5, 6);
}
