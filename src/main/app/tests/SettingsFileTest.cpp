/*
 * Checks how settings are named, decoded, defaulted and saved, using a real ini file in a
 * temporary folder. Tests either store exact bytes and read them through the typed readers, or
 * write through the typed writers and compare the bytes of the file. The later tests do the same
 * for MonitoringSettings, which is read and written as a whole, and for failed writes and nested
 * batches. Decimals depend on the process-wide default locale, so tests that change it rely on the
 * fixture to put it back.
 */
#include "app/SettingsFile.h"

#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// The result of the read is not passed on; a failed read shows up as a mismatch in the caller's
// comparison.
QByteArray fileBytes(const QString &path)
{
    QByteArray b;
    platform::readWholeFile(path, b);
    return b;
}

class SettingsFileTest : public ::testing::Test
{
protected:
    // The default locale belongs to the whole process; a comma locale left behind would change how
    // the next test reads decimals.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Replaces the whole file, so keys of an earlier store are gone. The ASSERT leaves only this
    // helper; the test itself would go on after a failure.
    void store(const QByteArray &contents) { ASSERT_TRUE(platform::saveFileAtomically(path, contents)); }

    QTemporaryDir dir;
    // Members are initialised in the order they are declared: path needs dir, and file needs path.
    // Keep that order.
    QString path = dir.filePath("settings.ini");
    SettingsFile file{path};
};

const QLocale pointLocale(QLocale::English, QLocale::UnitedStates);
const QLocale commaLocale(QLocale::German, QLocale::Germany);

} // namespace

TEST_F(SettingsFileTest, EveryKeyIsOneRowWithTheNamesOfTheFile)
{
    // Rows with id 0 expect the bare key; a numbered setting gets its id appended, so Ch1Average
    // with id 7 becomes "Ch1Average7".
    struct Row { Setting setting; int id; const char *section; const char *key; };
    const Row rows[] = {
        {Setting::PortNumber, 0, "SERIAL PORT", "PORT NUMBER"},
        {Setting::EMailSendOnHighTemperature, 0, "E-MAIL", "SEND_ON_HIGH_TEMPERATURE"},
        {Setting::SmsTimeLoadFault, 0, "SMS", "TIME_LOAD_FAULT"},
        {Setting::GsmSmsCenterNumber, 0, "Numbers", "SmsCenterNumber"},
        {Setting::MinuteAttivation, 0, "Fault", "MinuteAttivation"},
        {Setting::Ch1Average, 7, "Load", "Ch1Average7"},
        {Setting::ParallelPortAmp, 99, "ParallelPort", "Amp99"},
        {Setting::LogLevel, 0, "Log", "Level"},
        {Setting::Debug, 0, "General", "Debug"},
    };
    for (const Row &r : rows) {
        EXPECT_STREQ(settingRow(r.setting).section, r.section);
        EXPECT_EQ(settingKeyName(r.setting, r.id), r.key);
    }
    // The per-kind and per-day helpers land on the right keys.
    EXPECT_EQ(settingKeyName(sendOnSetting(NoticeChannel::Sms, FaultNotice::MainsLost)), "SEND_ON_MAINS_LOST");
    EXPECT_STREQ(settingRow(sendOnSetting(NoticeChannel::Sms, FaultNotice::MainsLost)).section, "SMS");
    EXPECT_EQ(settingKeyName(faultTimeSetting(NoticeChannel::EMail, FaultNotice::ClockFault)), "TIME_CLOCK_FAULT");
    // Days count from 0 for Sunday to 6 for Saturday, unlike QDate::dayOfWeek, which runs from 1
    // for Monday to 7 for Sunday.
    EXPECT_EQ(settingKeyName(periodicDaySetting(0)), "SUNDAY");
    EXPECT_EQ(settingKeyName(periodicDaySetting(6)), "SATURDAY");
    EXPECT_EQ(SettingsFile::defaultText(Setting::EMailTimeMainsLost), "5");
    EXPECT_EQ(SettingsFile::defaultText(Setting::GsmTransmitGain), "192");
}

TEST_F(SettingsFileTest, ValuesReadAsTheirEncodingSays)
{
    // Each value stands for one case: a fraction, a number beyond 16 bits, plain text, an empty
    // value, blanks around a value, a leading zero, a negative number and an impossible time.
    store("[Fault]\r\nUseAlert=2\r\nUseParallel=abc\r\nAlertOnLoad=0\r\nAlertOnReady=-1\r\n"
          "MinuteAttivation=2.5\r\n"
          "[Load]\r\nLearningTime=40000\r\nCh1Average7=3.5\r\n"
          "[Log]\r\nLevel=3.5\r\n"
          "[General]\r\nDebug=\r\n"
          "[E-MAIL]\r\nPERIODICALLY=True\r\nSUNDAY= 1 \r\nMONDAY=01\r\nTIME=7:05\r\n"
          "TIME_PROTECTION=4\r\nTIME_VOLTAGE=x\r\nTIME_CLOCK_FAULT=546\r\nTIME_MAINS_LOST=547\r\n"
          "TIME_LOAD_FAULT=-5\r\n"
          "[SMS]\r\nTIME_TEMPERATURE=25:00:00\r\n");

    // Switches: any non-zero number; otherwise the default.
    EXPECT_TRUE(file.readSwitch(Setting::UseAlert));
    EXPECT_FALSE(file.readSwitch(Setting::UseParallel));     // not numeric: default 0
    EXPECT_FALSE(file.readSwitch(Setting::AlertOnLoad));
    EXPECT_TRUE(file.readSwitch(Setting::AlertOnReady));
    EXPECT_TRUE(file.readSwitch(Setting::AlertOnTemp));      // missing: default 1
    EXPECT_FALSE(file.readSwitch(Setting::Debug));           // empty: default 0
    // No Amp42 is stored, so the default of a numbered setting applies, and it is on.
    EXPECT_TRUE(file.readSwitch(Setting::ParallelPortAmp, 42));

    // Whole numbers round half to even and fall back beyond 16 bits.
    EXPECT_EQ(file.readWholeNumber(Setting::MinuteAttivation), 2);
    // 3.5 goes up to 4 while 2.5 above goes down to 2: a half goes to the even neighbour.
    EXPECT_EQ(file.readWholeNumber(Setting::LogLevel), 4);
    // 40000 is above 32767, so the default 2 is returned rather than a cut-off number.
    EXPECT_EQ(file.readWholeNumber(Setting::LearningTime), 2);
    EXPECT_EQ(file.readWholeNumber(Setting::PortNumber), std::nullopt);  // no default
    EXPECT_EQ(file.readDecimal(Setting::Ch1Average, 7), 3.5);
    // A missing average reads as -1, which is how the program holds a load that has no stored
    // value.
    EXPECT_EQ(file.readDecimal(Setting::Ch2Average, 7), -1.0);

    // Flags: exactly "1" (the ini layer trims the blanks around a value).
    EXPECT_FALSE(file.readFlag(Setting::EMailPeriodically));
    EXPECT_TRUE(file.readFlag(Setting::EMailSunday));
    // "01" has the value 1 but is not the exact text, so the flag is off, just as for "True"
    // above.
    EXPECT_FALSE(file.readFlag(Setting::EMailMonday));
    EXPECT_FALSE(file.readFlag(Setting::EMailTuesday));

    // Minutes: nothing when unusable, so the reader keeps its delay.
    EXPECT_EQ(file.readMinutes(Setting::EMailTimeProtection), 4);
    EXPECT_EQ(file.readDelaySeconds(Setting::EMailTimeProtection), 240);
    EXPECT_EQ(file.readMinutes(Setting::EMailTimeVoltage), std::nullopt);
    EXPECT_EQ(file.readMinutes(Setting::EMailTimeTemperature), std::nullopt);
    // 546 * 60 = 32760 seconds, the last whole minute that still fits in 16 bits.
    EXPECT_EQ(file.readDelaySeconds(Setting::EMailTimeClockFault), 32760);
    // The delay the notifications use: beyond 16 bits is honoured, a negative
    // one is refused as such, a missing or unreadable one only kept.
    EXPECT_EQ(file.readDelaySeconds(Setting::EMailTimeMainsLost), 32820);
    // Starts as true so that the next call has to clear it; starting from false, an untouched flag
    // would pass unnoticed.
    bool refused = true;
    EXPECT_EQ(file.readDelaySeconds(Setting::EMailTimeVoltage, &refused), std::nullopt);
    EXPECT_FALSE(refused);
    // -5 is a readable number but a negative delay. The result is empty as for "x", and only the
    // flag tells the two apart.
    EXPECT_EQ(file.readDelaySeconds(Setting::EMailTimeLoadFault, &refused), std::nullopt);
    EXPECT_TRUE(refused);

    EXPECT_EQ(file.readTimeOfDay(Setting::EMailTime), QTime(7, 5));
    // This key holds "25:00:00", a time and not a count of minutes, so nothing is returned.
    EXPECT_EQ(file.readMinutes(Setting::SmsTimeTemperature), std::nullopt);
    EXPECT_EQ(SettingsFile::decodeTimeOfDay("25:00:00"), std::nullopt);
    EXPECT_EQ(SettingsFile::decodeTimeOfDay("23:59:59"), QTime(23, 59, 59));
}

TEST_F(SettingsFileTest, TypedWritesRoundTrip)
{
    ASSERT_TRUE(file.writeFlag(Setting::SmsSendOnFault, true));
    ASSERT_TRUE(file.writeSwitch(Setting::ParallelPortAmp, false, 7));
    ASSERT_TRUE(file.writeWholeNumber(Setting::PortNumber, 4));
    ASSERT_TRUE(file.writeMinutes(Setting::SmsTimeMainsLost, 12));
    ASSERT_TRUE(file.writeTimeOfDay(Setting::EMailTime, QTime(6, 3, 9)));
    ASSERT_TRUE(file.writeText(Setting::EMailSmtp, "smtp.example.org"));
    ASSERT_TRUE(file.writeText(Setting::GsmPin, ""));

    // Sections stand in the order of their first write. TIME_MAINS_LOST was written fourth but
    // joins the existing [SMS] section, and the time is padded to two digits in each part.
    EXPECT_EQ(fileBytes(path), "[SMS]\r\nSEND_ON_FAULT=1\r\nTIME_MAINS_LOST=12\r\n"
                               "[ParallelPort]\r\nAmp7=0\r\n"
                               "[SERIAL PORT]\r\nPORT NUMBER=4\r\n"
                               "[E-MAIL]\r\nTIME=06:03:09\r\nSMTP=smtp.example.org\r\n"
                               "[General]\r\nPIN=\r\n");
    EXPECT_TRUE(file.readFlag(Setting::SmsSendOnFault));
    EXPECT_FALSE(file.readSwitch(Setting::ParallelPortAmp, 7));
    EXPECT_EQ(file.readWholeNumber(Setting::PortNumber), 4);
    EXPECT_EQ(file.readMinutes(Setting::SmsTimeMainsLost), 12);
    EXPECT_EQ(file.readTimeOfDay(Setting::EMailTime), QTime(6, 3, 9));
    EXPECT_EQ(file.readText(Setting::EMailSmtp), "smtp.example.org");
    // A stored empty text reads back as empty text and not as missing.
    EXPECT_EQ(file.readText(Setting::GsmPin), "");

    // Writing again replaces in place.
    ASSERT_TRUE(file.writeFlag(Setting::SmsSendOnFault, false));
    EXPECT_FALSE(file.readFlag(Setting::SmsSendOnFault));
    // The key keeps its place at the top of the file; only its value has changed.
    EXPECT_TRUE(fileBytes(path).startsWith("[SMS]\r\nSEND_ON_FAULT=0\r\n"));
}

TEST_F(SettingsFileTest, DecimalNumbersFollowTheUsersLocaleBothWays)
{
    // The value is a float because the program holds its decimals as singles; the text is what
    // must stand in the file under that locale.
    struct Case { QLocale locale; float value; const char *text; };
    const Case cases[] = {
        {pointLocale, 12.3f, "12.3"},
        {commaLocale, 12.3f, "12,3"},
        {commaLocale, 1234.5f, "1234,5"},   // no grouping
        {pointLocale, 20.0f, "20"},
        {commaLocale, -1.0f, "-1"},
        {pointLocale, 655.34f, "655.34"},
        {commaLocale, 1.0e7f, "10000000"},  // never an exponent
    };
    for (const Case &c : cases) {
        QLocale::setDefault(c.locale);
        ASSERT_TRUE(file.writeDecimal(Setting::LimitPercentage, c.value));
        EXPECT_EQ(file.readRaw(Setting::LimitPercentage), c.text) << c.text;
        // readDecimal returns a double, and 12.3 as a double differs from 12.3f widened to one.
        // Casting back to float makes the comparison exact.
        EXPECT_EQ(static_cast<float>(file.readDecimal(Setting::LimitPercentage).value()), c.value) << c.text;
        // Arguments 7 and 2 are the device and the channel, so the value lands under Ch2Average7,
        // as the next line reads it.
        ASSERT_TRUE(WriteLoadAverage(file, 7, 2, c.value));
        EXPECT_EQ(static_cast<float>(file.readDecimal(Setting::Ch2Average, 7).value()), c.value) << c.text;
    }
    // A value that is not numeric in the user's locale takes the default.
    QLocale::setDefault(commaLocale);
    // With the comma as decimal sign "1,2,3" has two of them and is no number, so the default 20
    // is expected.
    store("[Load]\r\nLimitPercentage=1,2,3\r\n");
    EXPECT_EQ(file.readDecimal(Setting::LimitPercentage), 20.0);
}

// The decimals are singles. A stored decimal beyond a single (or beyond a
// double) is no number, like any other text that is none: the reader takes
// the default, the program holds no infinity, and the next save goes through.
TEST_F(SettingsFileTest, ADecimalBeyondASingleReadsAsTheDefaultAndTheSettingsSaveAgain)
{
    // The limits are tried from both sides: the long number written out is 3.402824e38, just above
    // the largest single of about 3.4028235e38, while -3.402823e38 is just within its range.
    const struct
    {
        const char *text;
        std::optional<float> value; // none: the default
    } cases[] = {
        {"1e39", std::nullopt},
        {"-1e39", std::nullopt},
        {"3.5E38", std::nullopt},
        {"1e400", std::nullopt},
        {"-1e400", std::nullopt},
        {"340282400000000000000000000000000000000", std::nullopt},
        // what a single holds still reads, up to its largest
        {"3.4e38", 3.4e38f},
        {"-3.402823e38", -3.402823e38f},
        {"1e-30", 1e-30f},
    };
    for (const auto &c : cases) {
        // The same text goes into three keys because their defaults differ: 20 for the limit and
        // -1 for both averages.
        store("[SERIAL PORT]\r\nPORT NUMBER=3\r\n[Load]\r\nLimitPercentage=" + QByteArray(c.text)
              + "\r\nCh1Average7=" + QByteArray(c.text) + "\r\nCh2Average7=" + QByteArray(c.text) + "\r\n");
        EXPECT_EQ(static_cast<float>(file.readDecimal(Setting::LimitPercentage).value()), c.value.value_or(20.0f))
            << c.text;
        const MonitoringSettings read = ReadMonitoringSettings(file);
        EXPECT_EQ(read.LimitPercentage, c.value.value_or(20.0f)) << c.text;
        EXPECT_EQ(read.Ch1Average[7], c.value.value_or(-1.0f)) << c.text;
        EXPECT_EQ(read.Ch2Average[7], c.value.value_or(-1.0f)) << c.text;
        // The writer refuses a decimal beyond a single, so this save succeeds only if the reader
        // has let no infinity through.
        ASSERT_TRUE(WriteMonitoringSettings(file, read)) << c.text;
        EXPECT_EQ(ReadMonitoringSettings(file).LimitPercentage, read.LimitPercentage) << c.text;
    }
    // The writer keeps to what the reader takes back.
    store("[SERIAL PORT]\r\nPORT NUMBER=3\r\n");
    for (double beyond : {1e39, -1e39, std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(file.writeDecimal(Setting::LimitPercentage, beyond)) << beyond;
    ASSERT_TRUE(file.writeDecimal(Setting::LimitPercentage, std::numeric_limits<float>::max()));
    // The largest single comes back with seven digits as 3.402823e38. That is slightly below the
    // true value, so the reader still accepts it.
    EXPECT_EQ(file.readDecimal(Setting::LimitPercentage), 3.402823e38);
}

TEST_F(SettingsFileTest, NamesIgnoreCaseAndReadersCutLongValues)
{
    // The section and the key are spelled here with other capitals than the names in the settings
    // table, and must be found all the same.
    store("[numbers]\r\nSMSCenterNumber=+391234\r\n"
          "[communication]\r\nParity=\r\n"
          "[E-MAIL]\r\nSENDER_ADDRESS=" + QByteArray(120, 'a') + "\r\n");
    EXPECT_EQ(file.readText(Setting::GsmSmsCenterNumber, SettingsReader::GsmControl), "+391234");
    EXPECT_EQ(file.readText(Setting::GsmSmsCenterNumber), "+391234");

    // Of the 120 stored characters the default reader keeps 99 and the GSM control's reader 79;
    // the file itself is not changed by the cut.
    EXPECT_EQ(file.readText(Setting::EMailSenderAddress).size(), 99);
    EXPECT_EQ(file.readText(Setting::EMailSenderAddress, SettingsReader::GsmControl).size(), 79);

    // An empty Parity is a value for the GSM control only; a missing one is none.
    EXPECT_EQ(file.readRaw(Setting::GsmParity, 0, SettingsReader::GsmControl), QString(""));
    EXPECT_EQ(file.readRaw(Setting::GsmParity), std::nullopt);
    // Now Parity is missing and BaudRate is empty. Both give nothing, which shows that accepting
    // an empty value is special to Parity.
    store("[Communication]\r\nBaudRate=\r\n");
    EXPECT_EQ(file.readRaw(Setting::GsmParity, 0, SettingsReader::GsmControl), std::nullopt);
    EXPECT_EQ(file.readRaw(Setting::GsmBaudRate, 0, SettingsReader::GsmControl), std::nullopt);
}

TEST_F(SettingsFileTest, FirstStartWritesEveryMonitoringDefaultInTheWritersOrder)
{
    // Only the port number is present, so nearly everything read below is a default, which the
    // write then spells out in the file.
    store("[SERIAL PORT]\r\nPORT NUMBER=3\r\n");
    EXPECT_TRUE(file.exists());
    const MonitoringSettings read = ReadMonitoringSettings(file);
    ASSERT_TRUE(WriteMonitoringSettings(file, read));

    // The section that was there stays first and untouched, and the writer's sections follow in
    // its own order. The learned loads and Debug are not expected, as the writer leaves them out.
    QByteArray expected = "[SERIAL PORT]\r\nPORT NUMBER=3\r\n"
                          "[Load]\r\nLimitPercentage=20\r\nLearningTime=2\r\n"
                          "[Fault]\r\nUseParallel=0\r\nUseAlert=0\r\nMinuteAttivation=2\r\n"
                          "AlertOnReady=1\r\nAlertOnMains=1\r\nAlertOnTemp=1\r\nAlertOnProtection=1\r\n"
                          "AlertOnLoad=1\r\nAlertOnLinkLost=1\r\n"
                          "[Socket]\r\nUseSocket=0\r\n"
                          "[Log]\r\nLevel=1\r\n"
                          "[ParallelPort]\r\n";
    // Devices count from 1 to 99, each with its own switch that is on by default.
    for (int id = 1; id <= 99; ++id)
        expected += "Amp" + QByteArray::number(id) + "=1\r\n";
    EXPECT_EQ(fileBytes(path), expected);

    // The defaults as the program holds them.
    EXPECT_FALSE(read.UseAlert);
    EXPECT_FALSE(read.UseSocket);
    EXPECT_FALSE(read.UseParallel);
    EXPECT_EQ(read.LimitPercentage, 20.0f);
    EXPECT_EQ(read.MinuteAttivation, 2);
    EXPECT_EQ(read.LearningTime, 2);
    EXPECT_EQ(read.LogLevel, 1);
    EXPECT_FALSE(read.DebugEnabled);
    for (bool on : read.AlertOn)
        EXPECT_TRUE(on);
    EXPECT_TRUE(read.ParallelPortAmp[1]);
    EXPECT_TRUE(read.ParallelPortAmp[99]);
    EXPECT_EQ(read.Ch1Average[7], -1.0f);

    // The next start reads the same settings and changes nothing.
    const MonitoringSettings again = ReadMonitoringSettings(file);
    // Saving what was just read must give the same bytes, so a restart does not alter the file.
    ASSERT_TRUE(WriteMonitoringSettings(file, again));
    EXPECT_EQ(fileBytes(path), expected);
}

TEST_F(SettingsFileTest, MonitoringSettingsMapKeysToTheirAlarmKindsAndDevices)
{
    // AlertOnMains=2 is on because it is not zero, and AlertOnTemp=x takes its default, which is
    // on. The average uses a comma, so the locale has to be set before the read.
    store("[Fault]\r\nAlertOnLoad=0\r\nAlertOnMains=2\r\nAlertOnTemp=x\r\nAlertOnProtection=0\r\n"
          "[Load]\r\nCh1Average7=8,25\r\n[ParallelPort]\r\nAmp7=0\r\n[General]\r\nDebug=1\r\n");
    QLocale::setDefault(commaLocale);
    MonitoringSettings s = ReadMonitoringSettings(file);
    using K = MonitoringSettings;
    // The single key AlertOnLoad switches four alarm kinds, high and low on both channels.
    for (int kind : {K::LoadHigh1, K::LoadHigh2, K::LoadLow1, K::LoadLow2})
        EXPECT_FALSE(s.AlertOn[kind]) << kind;
    EXPECT_TRUE(s.AlertOn[K::Mains]);
    EXPECT_TRUE(s.AlertOn[K::Temp]);
    EXPECT_FALSE(s.AlertOn[K::Protection]);
    EXPECT_EQ(s.Ch1Average[7], 8.25f);
    EXPECT_EQ(s.Ch1Average[8], -1.0f);
    EXPECT_FALSE(s.ParallelPortAmp[7]);
    EXPECT_TRUE(s.ParallelPortAmp[8]);
    EXPECT_TRUE(s.DebugEnabled);

    // The writer takes the load switch from kind 3 and never writes Debug or
    // the learned loads.
    s.AlertOn[K::LoadHigh1] = true;
    s.LogLevel = 3;
    // Only LoadHigh1 is on now and the other three load kinds are still off, so the "1" expected
    // for AlertOnLoad can come from that kind alone.
    ASSERT_TRUE(WriteMonitoringSettings(file, s));
    EXPECT_EQ(file.readRaw(Setting::AlertOnLoad), "1");
    EXPECT_EQ(file.readRaw(Setting::LogLevel), "3");
    EXPECT_EQ(file.readRaw(Setting::Debug), "1");
    // Still the text from the store above, and Ch2Average7 has not been added either.
    EXPECT_EQ(file.readRaw(Setting::Ch1Average, 7), "8,25");
    EXPECT_EQ(file.readRaw(Setting::Ch2Average, 7), std::nullopt);

    EXPECT_EQ(LearningTimeSeconds(2), 120);
    EXPECT_EQ(LearningTimeSeconds(546), 32760);
    // 600 * 60 = 36000 would pass the 16-bit limit, so the result is held at 32767; 546 minutes,
    // at 32760, still fit.
    EXPECT_EQ(LearningTimeSeconds(600), 32767);
}

// The program used to ignore a failed settings write; now each write says so.
TEST_F(SettingsFileTest, AFailedWriteIsReportedAndTheOldFileStays)
{
    // A folder that is a regular file fails for every user, root included.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path goes through a regular file as if it were a folder, so the settings file cannot be
    // created there.
    SettingsFile lost(dir.filePath("blocker/settings.ini"));
    const SettingsResult single = lost.writeFlag(Setting::EMailPeriodically, true);
    EXPECT_FALSE(single);
    EXPECT_FALSE(single.reason.isEmpty());
    // Reading the missing file gives the defaults, so the values are valid and the failure comes
    // from saving them.
    const SettingsResult batch = WriteMonitoringSettings(lost, ReadMonitoringSettings(lost));
    EXPECT_FALSE(batch);
    EXPECT_TRUE(batch.reason.contains("settings.ini")) << batch.reason.toStdString();
    EXPECT_FALSE(lost.exists());

    // A refused value spoils its batch: nothing of it is saved.
    store("[SERIAL PORT]\r\nPORT NUMBER=3\r\n");
    MonitoringSettings s = ReadMonitoringSettings(file);
    // Not a number is refused by the decimal writer. The other values are valid, yet none of them
    // may reach the file.
    s.LimitPercentage = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(WriteMonitoringSettings(file, s));
    EXPECT_EQ(fileBytes(path), "[SERIAL PORT]\r\nPORT NUMBER=3\r\n");

    // A line break would split the line and forge keys.
    const SettingsResult broken = file.writeText(Setting::EMailSmtp, "a\r\nUseAlert=1");
    EXPECT_FALSE(broken);
    EXPECT_EQ(fileBytes(path), "[SERIAL PORT]\r\nPORT NUMBER=3\r\n");
}

// What one operator action writes is one save, also when a writer of its
// own batch (the monitoring settings) runs inside it: the inner commit saves
// nothing, and a refusal anywhere leaves the file as it was.
TEST_F(SettingsFileTest, ABatchInsideABatchIsPartOfItAndSavedWithIt)
{
    store("[SERIAL PORT]\r\nPORT NUMBER=3\r\n");
    int saves = 0;
    // The hook is called for each save, which lets the test count saves instead of judging by the
    // file alone.
    platform::setSaveInterruptionForTests([&saves](const QString &) { ++saves; });
    MonitoringSettings s = ReadMonitoringSettings(file);
    file.beginBatch();
    ASSERT_TRUE(file.writeText(Setting::EMailSmtp, "mail.example"));
    // Success here means that the values were accepted into the outer batch; they reach the file
    // only with the outer commit.
    ASSERT_TRUE(WriteMonitoringSettings(file, s));
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(fileBytes(path), "[SERIAL PORT]\r\nPORT NUMBER=3\r\n");
    ASSERT_TRUE(file.writeFlag(Setting::SmsSendOnFault, true));
    ASSERT_TRUE(file.commitBatch());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(file.readText(Setting::EMailSmtp), "mail.example");
    // A value of the inner batch is in the file after the one save, next to the two written
    // directly.
    EXPECT_EQ(file.readRaw(Setting::ParallelPortAmp, 99), "1");
    EXPECT_TRUE(file.readFlag(Setting::SmsSendOnFault));

    const QByteArray before = fileBytes(path);
    file.beginBatch();
    ASSERT_TRUE(file.writeText(Setting::EMailSmtp, "other.example"));
    s.LimitPercentage = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(WriteMonitoringSettings(file, s));
    // The outer batch's own text was valid, but the refusal inside the nested batch makes the
    // whole commit fail, so the save count stays at 1.
    EXPECT_FALSE(file.commitBatch());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(fileBytes(path), before);
    // The hook is global and refers to the local counter, so it has to be removed before the
    // counter goes out of scope.
    platform::setSaveInterruptionForTests(nullptr);
}

TEST_F(SettingsFileTest, TheStartUpTestFindsTheFileWhateverTheCaseOfItsName)
{
    // The folder is still empty, so the hits below come from the file created next.
    EXPECT_FALSE(file.exists());
    ASSERT_TRUE(platform::saveFileAtomically(dir.filePath("Settings.ini"), "[SERIAL PORT]\r\n"));
    EXPECT_TRUE(file.exists());
    // The last separator is a backslash on every platform and the name is all capitals, so the
    // lookup has to cope with both.
    EXPECT_TRUE(SettingsFile(QDir::toNativeSeparators(dir.path()) + "\\SETTINGS.INI").exists());
    // A different name is not found, so the search ignores case only and does not accept just any
    // file in the folder.
    EXPECT_FALSE(SettingsFile(dir.filePath("other.ini")).exists());
}
