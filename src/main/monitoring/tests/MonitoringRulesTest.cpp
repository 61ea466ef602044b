// The rules the monitoring goes by, without the main window: fault classes
// and their durations, the notification settings and the periodic e-mail's
// due time, the event texts and Log.txt, and the parallel alarm line.
#include "Amplifiers.h"
#include "CLogFile.h"
#include "monitoring/EventLog.h"
#include "monitoring/FaultDurations.h"
#include "monitoring/NotificationSettings.h"
#include "monitoring/ParallelAlarmOutput.h"

#include <ParallelPort.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// ---- fault classes ------------------------------------------------------------------

Amplifiers healthyRecord(qint16 channels)
{
    // Each value sits on the good side of the limits the rows below probe: 40 degrees against 75,
    // auxiliary rails at 15 V against a faulty 9, supply rails at 60 V either way against a faulty
    // -29. A mark that shows up in a row therefore comes from that row's own change.
    Amplifiers a;
    // A value of 5 counts as an answering link. The second test sets -5 instead, and with that all
    // six marks clear.
    a.intConnected = 5;
    // The channel count decides whether pair 3-4 is judged at all: -29 V on its negative rail
    // gives a voltage mark with four channels and none with two.
    a.intNChannel = channels;
    a.blnSwitchOn = true;
    a.blnMains = true;
    a.intTemp0 = a.intTemp1 = a.intTemp2 = 40;
    a.blnCk12 = a.blnCk34 = true;
    a.intP12p = a.intP34p = 60;
    a.intP12m = a.intP34m = -60;
    a.intA12p = a.intA34p = 15;
    a.intA12m = a.intA34m = -15;
    return a;
}

// The rows fill this by position, so the order protection, temperature, voltage, clock, mains,
// load has to stay as it is, here and in active(). Swapping two fields would still compile and
// test the wrong class.
struct ActiveMarks
{
    bool protection, temperature, voltage, clock, mains, load;
    // Comparing all six marks at once makes a row fail on a mark too many as well as on a missing
    // one.
    bool operator==(const ActiveMarks &) const = default;
};

ActiveMarks active(const FaultRecord &f)
{
    return {f.Protection.Active, f.Temperature.Active, f.Voltage.Active, f.Clock.Active, f.Mains.Active, f.Load.Active};
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ActiveMarks. Without it a failing row would be printed as raw bytes.
void PrintTo(const ActiveMarks &m, std::ostream *os)
{
    *os << "P" << m.protection << " T" << m.temperature << " V" << m.voltage << " C" << m.clock << " M" << m.mains
        << " L" << m.load;
}

TEST(FaultDurationsTest, EachClassFollowsItsOwnThresholds)
{
    // A learned window of 6.4 to 9.6 ohm on both channels.
    const LoadWindow inside{8, 8, 9.6f, 6.4f, 9.6f, 6.4f};
    const ActiveMarks none{};
    const struct
    {
        const char *what;
        qint16 channels;
        // The change gets both the record and the window because load faults are judged from the
        // LoadWindow, not from the loads in the amplifier record.
        std::function<void(Amplifiers &, LoadWindow &)> change;
        ActiveMarks marks;
    } rows[] = {
        {"healthy", 2, [](Amplifiers &, LoadWindow &) {}, none},
        {"74 degrees", 2, [](Amplifiers &a, LoadWindow &) { a.intTemp0 = a.intTemp1 = a.intTemp2 = 74; }, none},
        {"75 on the third sensor", 2, [](Amplifiers &a, LoadWindow &) { a.intTemp2 = 75; },
         {false, true, false, false, false, false}},
        {"the fourth sensor is not looked at", 2, [](Amplifiers &a, LoadWindow &) { a.intTemp3 = 99; }, none},
        {"sixth protection flag", 2, [](Amplifiers &a, LoadWindow &) { a.blnProtection5 = true; },
         {true, false, false, false, false, false}},
        {"mains", 2, [](Amplifiers &a, LoadWindow &) { a.blnMains = false; },
         {false, false, false, false, true, false}},
        {"load below", 2, [](Amplifiers &, LoadWindow &w) { w.load2 = 6.3f; },
         {false, false, false, false, false, true}},
        {"load equal to a bound", 2, [](Amplifiers &, LoadWindow &w) { w.load1 = 9.6f; }, none},
        {"window without a bound", 2,
         [](Amplifiers &, LoadWindow &w) {
             // 655.35 stands for a bound that is not there. The load of 1 ohm is far below the
             // lower bound of 6.4, yet no mark is expected: one missing bound takes the channel's
             // whole window out of use.
             w.max1 = 655.35f;
             w.load1 = 1;
         },
         none},
        {"two channels ignore pair 3-4", 2,
         [](Amplifiers &a, LoadWindow &) {
             // Both values would mark voltage and clock on a four-channel amplifier, as the next
             // two rows show one at a time.
             a.intP34m = -29;
             a.blnCk34 = false;
         },
         none},
        {"four channels: -29 V on the negative rail", 4, [](Amplifiers &a, LoadWindow &) { a.intP34m = -29; },
         {false, false, true, false, false, false}},
        {"four channels: no clock on 3-4", 4, [](Amplifiers &a, LoadWindow &) { a.blnCk34 = false; },
         {false, false, false, true, false, false}},
        {"auxiliary rail at 9 V", 2, [](Amplifiers &a, LoadWindow &) { a.intA12p = 9; },
         {false, false, true, false, false, false}},
        {"switched off: clock and supply are not judged", 4,
         [](Amplifiers &a, LoadWindow &) {
             // A missing clock and a supply rail at 0 V are each a fault while the amplifier is
             // on. With the switch off neither may be marked.
             a.blnSwitchOn = false;
             a.blnCk12 = false;
             a.intP12p = 0;
         },
         none},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        // Record and window are made anew for each row, so a change cannot leak into the next one.
        Amplifiers a = healthyRecord(row.channels);
        LoadWindow w = inside;
        row.change(a, w);
        // An empty fault record means that the marks compared below come from this single update
        // and not from an earlier state.
        FaultRecord f;
        UpdateFaultRecord(f, a, w, 1000);
        EXPECT_EQ(active(f), row.marks);
    }
}

TEST(FaultDurationsTest, AMarkKeepsItsStartAndAClearReArmsTheNotifications)
{
    Amplifiers a = healthyRecord(4);
    const LoadWindow w;
    FaultRecord f;
    a.blnCk12 = false;
    a.intTemp0 = 80;
    // The first update sees both faults begin, so 1000 becomes their start.
    UpdateFaultRecord(f, a, w, 1000);
    // The test plays the sender here: it sets the flags that say the fault has already been told
    // by e-mail and SMS.
    f.Clock.EMailSent = f.Clock.SmsSent = true;
    // The fault is still there five seconds later. The start must stay at 1000, or the duration
    // would begin again with each update and no delay would ever be reached.
    UpdateFaultRecord(f, a, w, 6000);
    EXPECT_EQ(f.Clock.StartTick, 1000);
    // Switching the amplifier off clears clock and voltage, not the rest.
    a.blnSwitchOn = false;
    // Clearing takes the sent flags along with the mark, so the same fault is told again when it
    // returns. The start tick is left at its old 1000 and means something only while the mark is
    // active.
    UpdateFaultRecord(f, a, w, 11000);
    EXPECT_FALSE(f.Clock.Active || f.Clock.EMailSent || f.Clock.SmsSent);
    EXPECT_EQ(f.Clock.StartTick, 1000);
    EXPECT_TRUE(f.Temperature.Active);
    // A lost link clears every mark.
    a.intConnected = -5;
    // The temperature is still 80 degrees in the record, but with the link gone its values no
    // longer count.
    UpdateFaultRecord(f, a, w, 16000);
    EXPECT_EQ(active(f), ActiveMarks{});
}

TEST(FaultDurationsTest, DueOnlyWhenWantedPresentUntoldAndLongerThanTheDelay)
{
    FaultMark m;
    // The fault begins at 10 000 ms; all the times asked for below are measured from there.
    m.mark(10'000);
    // Sixty days of milliseconds: far beyond the 32-bit tick's sign change.
    const qint64 late = 10'000 + 60LL * 24 * 3600 * 1000;
    // The arguments after the mark are wanted, already told, the delay in seconds and the present
    // time in milliseconds. 70 000 - 10 000 is exactly 60 s and not yet longer than the delay; one
    // millisecond more is.
    EXPECT_FALSE(FaultNotificationDue(m, true, false, 60, 70'000));
    EXPECT_TRUE(FaultNotificationDue(m, true, false, 60, 70'001));
    // The difference here is 5 184 000 000 ms, more than 32 bits hold, so the sum must be done in
    // 64 bits throughout.
    EXPECT_TRUE(FaultNotificationDue(m, true, false, 60, late));
    EXPECT_FALSE(FaultNotificationDue(m, false, false, 60, late));
    EXPECT_FALSE(FaultNotificationDue(m, true, true, 60, late));
    // A cleared mark is not due however long ago it started, although its start tick may still
    // hold a value.
    m.clear();
    EXPECT_FALSE(FaultNotificationDue(m, true, false, 60, late));
}

// ---- notification settings --------------------------------------------------------------

class NotificationSettingsTest : public ::testing::Test
{
protected:
    // Writes the contents to the one settings.ini of the test's folder and opens it as settings. A
    // second call in the same test replaces the file the first one made.
    SettingsFile file(const QByteArray &contents)
    {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("settings.ini"));
        QFile f(path);
        // EXPECT is used because GoogleTest's ASSERT macros return without a value and so cannot
        // stand in a function that returns one.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(contents);
        // Closing writes out what QFile still buffers, so that SettingsFile finds the whole text
        // when it reads the path.
        f.close();
        return SettingsFile(path);
    }

    QTemporaryDir dir;
    FaultSendFlags sendOn{};
    FaultDelays delay{};
};

TEST_F(NotificationSettingsTest, DelaysAreMinutesInSecondsAndKeepTheirValueWhenUnusable)
{
    const SettingsFile sms = file("[SMS]\r\nSEND_ON_FAULT=1\r\nSEND_ON_MAINS_LOST=1\r\nSEND_ON_LOAD_FAULT=1\r\n"
                                  "SEND_ON_PROTECTION=yes\r\nTIME_MAINS_LOST=5\r\nTIME_LOAD_FAULT=1\r\n"
                                  "TIME_PROTECTION=abc\r\nTIME_TEMPERATURE=-3\r\nTIME_VOLTAGE=600\r\n");
    // 42 is no whole number of minutes, so an entry that still holds it was plainly not written by
    // the load.
    delay.fill(42);
    QStringList refused;
    LoadFaultNotificationSettings(sms, NoticeChannel::Sms, sendOn, delay, &refused);
    // The order is protection, temperature, voltage, clock, mains, load. The master switch
    // SEND_ON_FAULT is on, but "yes" is not taken as a set flag, so protection stays off.
    EXPECT_EQ(sendOn, (FaultSendFlags{false, false, false, false, true, true}));
    // Protection: letters; temperature: negative; clock: missing. 600
    // minutes is more than 16 bits of seconds but is honoured.
    EXPECT_EQ(delay, (FaultDelays{42, 42, 36000, 42, 300, 60}));
    // Only the negative time is reported as refused. The letters and the missing clock key keep
    // the old 42 without a word.
    EXPECT_EQ(refused, QStringList{QStringLiteral("TIME_TEMPERATURE")});
}

TEST_F(NotificationSettingsTest, TheMasterSwitchOffClearsTheFlagsButNotTheDelays)
{
    const SettingsFile mail = file("[E-MAIL]\r\nSEND_ON_FAULT=0\r\nSEND_ON_PROTECTION=1\r\nTIME_PROTECTION=9\r\n");
    // Both arrays start with values that differ from the expected outcome or from the file, so
    // that clearing and leaving alone can be told apart.
    sendOn.fill(true);
    delay.fill(120);
    LoadFaultNotificationSettings(mail, NoticeChannel::EMail, sendOn, delay);
    EXPECT_EQ(sendOn, FaultSendFlags{});
    // Nine minutes would have become 540 s. With the master switch off the times are not taken
    // over and 120 stays.
    EXPECT_EQ(delay, (FaultDelays{120, 120, 120, 120, 120, 120}));
    // The e-mail settings are read from their own section only.
    const SettingsFile smsOnly = file("[SMS]\r\nSEND_ON_FAULT=1\r\nSEND_ON_PROTECTION=1\r\n");
    LoadFaultNotificationSettings(smsOnly, NoticeChannel::EMail, sendOn, delay);
    EXPECT_EQ(sendOn, FaultSendFlags{});
}

TEST_F(NotificationSettingsTest, ThePeriodicEMailFallsDueOnTheNextChosenDayAtItsTime)
{
    // 4 March 2024 is a Monday, which the rows rely on when they count days from it.
    const QDate monday(2024, 3, 4);
    const QByteArray mondaysAtEight = "[E-MAIL]\r\nPERIODICALLY=1\r\nMONDAY=1\r\nTIME=08:00:00\r\n";
    const QByteArray everyDay = "[E-MAIL]\r\nPERIODICALLY=1\r\nSUNDAY=1\r\nMONDAY=1\r\nTUESDAY=1\r\nWEDNESDAY=1\r\n"
                                "THURSDAY=1\r\nFRIDAY=1\r\nSATURDAY=1\r\nTIME=18:30:00\r\n";
    const struct
    {
        const char *what;
        QByteArray contents;
        // A due time is still reported during its own second: at 08:00:00.400 the answer is
        // 08:00:00 of the same day, while at 08:00:01 it is a week later. A caller thus does not
        // miss the moment by some milliseconds.
        QDateTime now;
        QDateTime due; // null: none
    } rows[] = {
        {"Monday 07:59", mondaysAtEight, QDateTime(monday, QTime(7, 59)), QDateTime(monday, QTime(8, 0))},
        {"Monday 08:00 itself", mondaysAtEight, QDateTime(monday, QTime(8, 0, 0, 400)), QDateTime(monday, QTime(8, 0))},
        {"Monday 08:00:01", mondaysAtEight, QDateTime(monday, QTime(8, 0, 1)),
         QDateTime(monday.addDays(7), QTime(8, 0))},
        {"Tuesday", mondaysAtEight, QDateTime(monday.addDays(1), QTime(6, 0)),
         QDateTime(monday.addDays(7), QTime(8, 0))},
        {"Sunday before midnight", mondaysAtEight, QDateTime(monday.addDays(6), QTime(23, 59, 59)),
         QDateTime(monday.addDays(7), QTime(8, 0))},
        {"every day, time still ahead", everyDay, QDateTime(monday.addDays(2), QTime(12, 0)),
         QDateTime(monday.addDays(2), QTime(18, 30))},
        {"every day, time past", everyDay, QDateTime(monday.addDays(2), QTime(19, 0)),
         QDateTime(monday.addDays(3), QTime(18, 30))},
        {"no week day", "[E-MAIL]\r\nPERIODICALLY=1\r\nTIME=08:00:00\r\n", QDateTime(monday, QTime(7, 0)), {}},
        {"switched off", "[E-MAIL]\r\nPERIODICALLY=0\r\nMONDAY=1\r\nTIME=08:00:00\r\n", QDateTime(monday, QTime(7, 0)),
         {}},
        {"a time that is none", "[E-MAIL]\r\nPERIODICALLY=1\r\nMONDAY=1\r\nTIME=25:99\r\n",
         QDateTime(monday, QTime(7, 0)), {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(NextPeriodicEMail(file(row.contents), row.now), row.due);
    }
}

// ---- events ----------------------------------------------------------------------------

typeEvent event(ChannelConst channel, EventConst kind)
{
    // The time is the same for each event, so that the log line rows can share one expected head.
    return typeEvent{channel, kind, QDateTime(QDate(2024, 3, 8), QTime(21, 5, 7))};
}

TEST(EventLogTest, LinesNameTheChannelsAsTheOperatorKnowsThem)
{
    const QString head = CLogFile::dateTimeText(QDateTime(QDate(2024, 3, 8), QTime(21, 5, 7))) + "  Amp Id: 12  ";
    // On four channels the record's pairs are swapped against the operator's numbers: 1 and 2 are
    // written as 3 and 4, and 3 and 4 as 1 and 2. Two-channel amplifiers keep their numbers. The
    // blank after "1-2 " in the two-channel row belongs to the expected text.
    const struct
    {
        qint16 channels;
        typeEvent e;
        QString line; // empty: none
    } rows[] = {
        {2, event(ChannelConst::C_CH1, EventConst::C_MAINS_LOST), head + "Mains Lost"},
        {2, event(ChannelConst::C_CH2, EventConst::C_PROTECTION_ON), head + "Protection of channel 2"},
        {4, event(ChannelConst::C_CH1, EventConst::C_PROTECTION_ON), head + "Protection of channel 3"},
        {4, event(ChannelConst::C_CH2, EventConst::C_PROTECTION_ON), head + "Protection of channel 4"},
        {4, event(ChannelConst::C_CH3, EventConst::C_PROTECTION_ON), head + "Protection of channel 1"},
        {4, event(ChannelConst::C_CH4, EventConst::C_PROTECTION_ON), head + "Protection of channel 2"},
        {2, event(ChannelConst::C_CH12, EventConst::C_TEMPERATURE_HIGH), head + "High Temperature of channels 1-2 "},
        {4, event(ChannelConst::C_CH12, EventConst::C_TEMPERATURE_HIGH), head + "High Temperature of channels 3-4"},
        {4, event(ChannelConst::C_CH34, EventConst::C_TEMPERATURE_HIGH), head + "High Temperature of channels 1-2"},
        {2, event(ChannelConst::C_CH1, EventConst::C_MAINS_OK), {}},
        {2, event(ChannelConst::C_CH1, EventConst::C_PROTECTION_OFF), {}},
        {4, event(ChannelConst::C_CH12, EventConst::C_TEMPERATURE_NORMAL), {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.line.toStdString());
        // An event without a line gives no value, which is turned into an empty string here to
        // compare with the rows that expect none.
        EXPECT_EQ(EventLogLine(row.e, 12, row.channels).value_or(QString()), row.line);
    }
}

TEST(EventLogTest, TheListShowsFaultBeginningsNewestFirst)
{
    Amplifiers a;
    a.intNChannel = 4;
    // The first entry is an empty slot and gives no row; real events follow it, oldest first.
    a.arrEvents = {typeEvent{}, event(ChannelConst::C_CH34, EventConst::C_TEMPERATURE_HIGH),
                   event(ChannelConst::C_CH3, EventConst::C_PROTECTION_ON),
                   event(ChannelConst::C_CH3, EventConst::C_PROTECTION_OFF),
                   event(ChannelConst::C_CH1, EventConst::C_MAINS_LOST)};
    QStringList texts;
    for (const EventRow &r : EventRows(a))
        texts << r.text + QLatin1Char('/') + QString::number(r.type);
    // The list runs from the last event back. The end of the protection is left out, and channels
    // 3 and 3-4 appear as 1 and 1-2 by the same swap as in the log.
    EXPECT_EQ(texts, (QStringList{"Mains lost/1", "Protection on channel 1/2", "High temperature on channels 1-2/3"}));
}

class EventLogFileTest : public ::testing::Test
{
protected:
    EventLogFileTest()
    {
        // The log goes to the folder this variable names, so it has to point at the temporary
        // folder before anything is logged.
        m_old = qgetenv("CORVANTA_PROGRAM_DIR");
        qputenv("CORVANTA_PROGRAM_DIR", dir.path().toLocal8Bit());
    }
    // The body of a destructor runs before the members go, so the variable is put back while the
    // temporary folder still exists.
    ~EventLogFileTest() override { qputenv("CORVANTA_PROGRAM_DIR", m_old); }

    QByteArray read(const QString &name) const
    {
        QFile f(QDir(dir.path()).filePath(name));
        // A missing file reads as empty too, which is why the test below asks separately whether
        // the file exists.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;

private:
    QByteArray m_old;
};

TEST_F(EventLogFileTest, TheLogIsMadeWhenMissingGrowsInWindows1252AndKeepsItsCase)
{
    Amplifiers a;
    a.intIdDevice = 3;
    a.intNChannel = 2;
    a.arrEvents = {typeEvent{}, event(ChannelConst::C_CH1, EventConst::C_MAINS_OK)};
    // An event that is not logged still makes the file.
    EXPECT_TRUE(LogNewestEvent(a));
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("Log.txt"))));
    EXPECT_TRUE(read(QStringLiteral("Log.txt")).isEmpty());
    EXPECT_TRUE(AppendEventLogLine(QStringLiteral("Prüfung  Sent E-Mail of status plant")));
    a.arrEvents.append(event(ChannelConst::C_CH1, EventConst::C_MAINS_LOST));
    EXPECT_TRUE(LogNewestEvent(a));
    const QString date = CLogFile::dateTimeText(QDateTime(QDate(2024, 3, 8), QTime(21, 5, 7)));
    // The umlaut must be the single byte FC of Windows-1252, where UTF-8 would give two. The
    // literal is split after it because the following "f" is a hex digit and would be read as part
    // of the escape.
    EXPECT_EQ(read(QStringLiteral("Log.txt")),
              QByteArray("Pr\xFC" "fung  Sent E-Mail of status plant\r\n") + date.toLatin1()
                  + "  Amp Id: 3  Mains Lost\r\n");

    // A log kept under another case of its name is the one that grows.
    QTemporaryDir other;
    // The change takes effect on the next append, so the folder is looked up again and not kept
    // from the first use.
    qputenv("CORVANTA_PROGRAM_DIR", other.path().toLocal8Bit());
    {
        QFile f(QDir(other.path()).filePath(QStringLiteral("LOG.TXT")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old\r\n");
    }
    EXPECT_TRUE(AppendEventLogLine(QStringLiteral("new")));
    QFile f(QDir(other.path()).filePath(QStringLiteral("LOG.TXT")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old\r\nnew\r\n"));
    // One file in the folder shows that no second log was started beside the old one.
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files), QStringList{QStringLiteral("LOG.TXT")});
}

TEST_F(EventLogFileTest, ALogThatCannotBeWrittenIsLeftQuietly)
{
    // A folder in the log's place refuses every write, whatever the rights
    // the test runs with.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Log.txt")));
    EXPECT_FALSE(AppendEventLogLine(QStringLiteral("lost")));
    Amplifiers a;
    a.intIdDevice = 3;
    a.intNChannel = 2;
    a.arrEvents = {typeEvent{}, event(ChannelConst::C_CH1, EventConst::C_MAINS_LOST)};
    EXPECT_FALSE(LogNewestEvent(a));
    EXPECT_TRUE(QFileInfo(QDir(dir.path()).filePath(QStringLiteral("Log.txt"))).isDir());
}

// ---- parallel alarm line ---------------------------------------------------------------

TEST(ParallelAlarmOutputTest, AMissingPortIsToldOnceAndTakenUpWhenItAppears)
{
    platform::FakeParallelPort port(false);
    QStringList log;
    {
        // The inner block ends the output's life before the last check, which is about what its
        // destructor writes.
        ParallelAlarmOutput out([&](const QString &line) { log << line; });
        EXPECT_FALSE(out.available());
        out.write(ParallelAlarmOutput::AlarmOn);
        out.write(ParallelAlarmOutput::AlarmOff);
        out.write(ParallelAlarmOutput::AlarmOn);
        // Three writes without a port leave one line in the log. This is an ASSERT because the
        // next check reads log[0].
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log[0].startsWith(QStringLiteral("Parallel alarm output off: ")));
        EXPECT_FALSE(out.lines().has_value());

        port.setPresent(true);
        out.write(ParallelAlarmOutput::AlarmOn);
        // The port's return is told as well, with one more line, and the write that found it also
        // goes through.
        EXPECT_EQ(log.size(), 2);
        out.write(ParallelAlarmOutput::AlarmOn);
        // The second AlarmOn reaches no port: a level the line already has is not written again.
        EXPECT_EQ(port.writes, QList<quint8>{255});
    }
    // Going away puts the line back to 0.
    EXPECT_EQ(port.writes, (QList<quint8>{255, 0}));
}

TEST(ParallelAlarmOutputTest, AResetTouchesOnlyALineThatWasEverRaised)
{
    platform::FakeParallelPort port;
    {
        ParallelAlarmOutput out;
        out.reset();
        out.write(ParallelAlarmOutput::AlarmOff);
        out.reset();
    }
    // Two resets, one write of AlarmOff and the destructor together come to a single 0.
    EXPECT_EQ(port.writes, QList<quint8>{0});
}

} // namespace
