// The scheduler end to end: the editor writes a programme into the main
// window's schedule store, the run follows it on the fake clock and switches
// emulated amplifiers on the line; programmes that could never fall due are
// skipped and logged, refused switchings are not taken as done, the
// editor reports what it could not write, and the days the clocks change
// switch each time once at most. Programmes follow their calendar over
// nights, weeks and months, a late tick leaves what the programme means
// now, and a store another tool wrote in UTF-8 names its week days.
#include "FileSizeLimit.h"
#include "app/tests/FaceFixture.h"

#include "AnsiText.h"
#include "ControlFixture.h"
#include "LocalZone.h"
#include "LocaleNumber.h"
#include "ProfileIni.h"
#include "ProgramLocale.h"
#include "SafeFile.h"

#include "GroupAdministrator.h"
#include "schedule/Schedule.h"
#include "Screenshot.h"
#include "TypeText.h"
#include "window/frmGroup.h"
#include "schedule/frmScheduler.h"
#include "ocxTeranox.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTreeWidget>

#include <algorithm>
#include <optional>
#include <set>
#include <string>


namespace {

QDateTime at(const char *text)
{
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

class SchedulerTest : public FaceTest
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        for (ScheduleEntry &e : ScheduleTable)
            e = ScheduleEntry();
        // Monday morning.
        clock.setDateTime(at("2024-03-11 07:00:00"));
        main = StartUp::ShowMainWindow();
        ASSERT_NE(main, nullptr);
        ocxTeranox &control = *main->ocxTeranox1;
        clsProtocol &p = *control.ProtocollClass();
        p.setNewCom(&serial);
        ASSERT_TRUE(control.CommPort(1));
        p.setNetworkAliveQuery(&net);
        control.setLogLevel(toInt(LogLevels::Debugging));
        main->GroupAdministrator1->NewFolder(QStringLiteral("Stage"));
        for (qint16 id : {3, 5}) {
            serial.addAmplifier(id, ampsim::Family::RSeries);
            control.AddDevice(id, Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier);
            control.Connect(id, true);
            main->GroupAdministrator1->NewAmp(id, QStringLiteral("Main %1").arg(id), false, false, false, true, 2,
                                              QStringLiteral("R3 DSP Amplifier"));
        }
        control.setOnLine(true);
        clock.advance(50);
    }
    void TearDown() override
    {
        if (main) {
            main->ocxTeranox1->setOnLine(false);
            main->ocxTeranox1->ProtocollClass()->setNewCom(nullptr);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool power(qint16 id) const
    {
        for (const auto &a : serial.amps) {
            if (a->id() == id)
                return a->state().power;
        }
        return false;
    }
    ampsim::Amplifier &amp(qint16 id)
    {
        for (const auto &a : serial.amps) {
            if (a->id() == id)
                return *a;
        }
        throw std::runtime_error("no such amplifier");
    }
    // Moves the wall clock (the line's timers keep their own time) and runs one tick.
    void tickAt(const char *when)
    {
        clock.setDateTime(at(when));
        main->RunSchedule();
    }
    QString stored(qint16 id, const char *key) const
    {
        QString value;
        main->m_objIni.GetKey(QString::number(id), QLatin1String(key), value);
        return value;
    }
    void store(qint16 id, const char *key, const QString &value)
    {
        ASSERT_TRUE(main->m_objIni.SetKey(QString::number(id), QLatin1String(key), value));
    }
    frmScheduler *openEditor()
    {
        main->menuItem(QStringLiteral("mnuAmpProperties"))->trigger();
        return qobject_cast<frmScheduler *>(main->schedulerWindow());
    }
    QStringList tasks(frmScheduler *editor) const
    {
        QStringList out;
        for (int i = 0; i < editor->ListView1->topLevelItemCount(); ++i)
            out << editor->ListView1->topLevelItem(i)->text(3);
        return out;
    }

    FakeSerialControl serial;
    FakeNetworkAlive net;
    frmGroup *main = nullptr;
};

// Rome: on 2026-10-25 the clocks go back from 03:00 to 02:00 (at 01:00 UTC),
// so 02:00 to 02:59 comes twice; on 2027-03-28 they go forward from 02:00 to
// 03:00 (at 01:00 UTC), so that hour never comes. Both days are Sundays.
class SchedulerOnClockChangeTest : public SchedulerTest
{
protected:
    void SetUp() override
    {
        zone.set("Europe/Rome");
        ASSERT_EQ(QDateTime::fromSecsSinceEpoch(utc("2026-07-01 12:00:00").toSecsSinceEpoch()).offsetFromUtc(), 7200)
            << "the zone is not in force";
        SchedulerTest::SetUp();
    }
    void TearDown() override
    {
        SchedulerTest::TearDown();
        zone.restore();
    }

    static QDateTime utc(const char *text)
    {
        const QString s = QLatin1String(text);
        return QDateTime(QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd")),
                         QTime::fromString(s.mid(11), QStringLiteral("HH:mm:ss")), Qt::UTC);
    }

    // A daily or weekly programme of amplifier 3 alone, through the editor;
    // the week days as the store holds them (" 1" Sunday to " 7" Saturday),
    // the end date as "yyyy-mm-dd" (none when empty).
    void applyInEditor(frmScheduler *editor, bool weekly, const char *on, const char *off, const char *period = "1",
                       const char *weekDays = " 1", const char *end = "")
    {
        (weekly ? editor->optWeek : editor->optDay)->click();
        const QList<int> days = schedule::weekDays(QLatin1String(weekDays));
        int number = 1;
        for (QCheckBox *box : {editor->chkSun, editor->chkMon, editor->chkTue, editor->chkWed, editor->chkThu,
                               editor->chkFri, editor->chkSat})
            box->setChecked(weekly && days.contains(number++));
        editor->txtDays->setText(QLatin1String(period));
        editor->txtweeks->setText(QLatin1String(period));
        editor->txtOn->setText(QLatin1String(on));
        editor->txtOff->setText(QLatin1String(off));
        if (*end) {
            editor->OptEnd->click();
            editor->DTPEndDate->setDate(QDate::fromString(QLatin1String(end), QStringLiteral("yyyy-MM-dd")));
        } else {
            editor->OptNoEnd->click();
        }
        editor->ListView1->clearSelection();
        for (int i = 0; i < editor->ListView1->topLevelItemCount(); ++i) {
            QTreeWidgetItem *row = editor->ListView1->topLevelItem(i);
            row->setSelected(row->text(2) == QLatin1String("3"));
        }
        editor->Timer1_Timer();
        ASSERT_TRUE(editor->cmdApplySelected->isEnabled());
        editor->cmdApplySelected->click();
    }
    enum Kind { Daily, Weekly, MonthlyOnDay, MonthlyOnWeekDay };
    // A programme of amplifier 3 straight into the store, as one written
    // elsewhere holds it: the editor writes no monthly programme and refuses
    // On equal to Off. The weekly one on Sundays.
    void storeProgramme(Kind kind, const char *on, const char *off, const char *serial, const char *lastOn,
                        const char *period = "1", const char *end = "")
    {
        for (const QString &key : schedule::keyNames())
            store(3, key.toLatin1().constData(), QString());
        store(3, "On", QLatin1String(on));
        store(3, "Off", QLatin1String(off));
        switch (kind) {
        case Daily:
            store(3, "Days", QLatin1String(period));
            break;
        case Weekly:
            store(3, "Weeks", QLatin1String(period));
            store(3, "WeekDays", QLatin1String(*serial ? serial : " 1"));
            break;
        case MonthlyOnDay:
        case MonthlyOnWeekDay:
            store(3, "Months", QLatin1String(period));
            store(3, kind == MonthlyOnDay ? "SerialDay" : "SerialDayName", QLatin1String(serial));
            break;
        }
        store(3, "End", QLatin1String(end));
        store(3, "LastOn", QLatin1String(lastOn));
        ScheduleTable[3] = ScheduleEntry();
        main->GetSchedule();
    }
    // Through the editor where it takes the programme, else into the store.
    // serial: the weekly programme's days as stored (Sundays when empty), the
    // monthly one's day or week day's name.
    void setProgramme(frmScheduler *editor, Kind kind, const char *on, const char *off, const char *serial,
                      const char *lastOn, const char *period = "1", const char *end = "")
    {
        if ((kind == Daily || kind == Weekly) && qstrcmp(on, off) != 0 && !*lastOn)
            applyInEditor(editor, kind == Weekly, on, off, period, *serial ? serial : " 1", end);
        else
            storeProgramme(kind, on, off, serial, lastOn, period, end);
    }
    // Follows amplifier 3's programme through the run: the clock moves to 5 s
    // past its next switching and the main tick runs, as many times as asked.
    // Each power command the amplifier got, as "yyyy-MM-dd HH:mm 1" (on) or
    // "... 0" (standby) with the moment the run had planned.
    QStringList followProgramme(int switchings)
    {
        QStringList got;
        for (int i = 0; i < switchings; ++i) {
            const QDateTime on = schedule::fromTableText(ScheduleTable[3].NextOn);
            const QDateTime off = schedule::fromTableText(ScheduleTable[3].NextOff);
            const QDateTime next = !on.isValid() || (off.isValid() && off.secsTo(on) > 0) ? off : on;
            if (!next.isValid())
                break;
            clock.setDateTime(next.addSecs(5));
            main->RunSchedule();
            for (const char sent : takeSwitchSequence())
                got << next.toString(QStringLiteral("yyyy-MM-dd HH:mm ")) + QLatin1Char(sent);
        }
        return got;
    }
    // The main tick from a start for an hour and three quarters (past the
    // second pass of the repeated hour, or well past the jump): every 5 s for
    // the first half minute and around each moment that matters, every 5
    // minutes in between. A switch that falls due happens at the next tick,
    // whenever that comes, and one repeated on every tick shows on any tick;
    // fewer ticks keep the test quick, as each reads the store a hundred times.
    static std::set<qint64> tickSeconds(const QDateTime &start)
    {
        const qint64 from = start.toSecsSinceEpoch();
        const qint64 to = from + 105 * 60;
        std::set<qint64> ticks;
        for (qint64 t = from + 5; t <= to; t += 300)
            ticks.insert(t);
        for (qint64 t = from + 5; t <= from + 30; t += 5)
            ticks.insert(t);
        // Both 02:30 of 2026-10-25 with the change between them, and the jump of 2027-03-28.
        for (const char *moment :
             {"2026-10-25 00:30:00", "2026-10-25 01:00:00", "2026-10-25 01:30:00", "2027-03-28 01:00:00"}) {
            const qint64 m = utc(moment).toSecsSinceEpoch();
            for (qint64 t = m - 10; t <= m + 30; t += 5) {
                if (t > from && t <= to)
                    ticks.insert(t);
            }
        }
        return ticks;
    }
    // The power commands amplifier 3 received since the last call, on and off.
    std::pair<int, int> takeSwitchCommands()
    {
        const std::string sent = takeSwitchSequence();
        const auto ons = std::count(sent.begin(), sent.end(), '1');
        const auto offs = std::count(sent.begin(), sent.end(), '0');
        return {static_cast<int>(ons), static_cast<int>(offs)};
    }
    // The same in the order received: "01" for standby, then on.
    std::string takeSwitchSequence()
    {
        std::string sent;
        for (const ampsim::Request &r : amp(3).requests()) {
            if (r.command == 'p')
                sent += r.params == "1" ? '1' : '0';
        }
        amp(3).clearReceived();
        return sent;
    }

    LocalZone zone;
};

} // namespace

TEST_F(SchedulerOnClockChangeTest, ATimeInTheRepeatedOrTheMissingHourIsSwitchedOnceAtMost)
{
    // A time of day means the first moment the clock shows it: the first
    // pass of a repeated hour, and the jump (03:00) for the missing one. A
    // start after that moment, in the second pass too, finds the day's time
    // past, like a start at 10:00 for an 08:00 programme: nothing that day.
    // The amplifier's state at the end: as it was at the start, on, or in standby.
    enum Power { Same, On, Standby };
    const struct
    {
        const char *what;
        Kind kind;
        const char *on;
        const char *off;
        const char *serial; // monthly: the day, or the week day's name
        const char *lastOn; // monthly: as stored
        const char *startUtc;
        int ons;
        int offs;
        const char *lastOnAfter; // as the store holds it at the end
        Power powerAfter;
    } cases[] = {
        // autumn: 01:55 before, 02:10 of the first and of the second pass, 03:00 after
        {"daily on, before", Daily, "02:30", "23:00", "", "", "2026-10-24 23:55:00", 1, 0, "2026-10-25 02:30:00", On},
        {"daily on, first pass", Daily, "02:30", "23:00", "", "", "2026-10-25 00:10:00", 1, 0, "2026-10-25 02:30:00", On},
        {"daily on, second pass", Daily, "02:30", "23:00", "", "", "2026-10-25 01:10:00", 0, 0, "", Same},
        {"daily on, after", Daily, "02:30", "23:00", "", "", "2026-10-25 02:00:00", 0, 0, "", Same},
        {"daily off, before", Daily, "23:00", "02:30", "", "", "2026-10-24 23:55:00", 0, 1, "", Standby},
        {"daily off, first pass", Daily, "23:00", "02:30", "", "", "2026-10-25 00:10:00", 0, 1, "", Standby},
        {"daily off, second pass", Daily, "23:00", "02:30", "", "", "2026-10-25 01:10:00", 0, 0, "", Same},
        {"weekly on, before", Weekly, "02:30", "23:00", "", "", "2026-10-24 23:55:00", 1, 0, "2026-10-25 02:30:00", On},
        {"weekly on, second pass", Weekly, "02:30", "23:00", "", "", "2026-10-25 01:10:00", 0, 0, "", Same},
        // (a weekly switch-off earlier in the day than its switch-on would end
        // Saturday's, which is no day of this programme)
        {"weekly off, first pass", Weekly, "01:00", "02:30", "", "", "2026-10-25 00:10:00", 0, 1, "", Standby},
        {"weekly off, second pass", Weekly, "01:00", "02:30", "", "", "2026-10-25 01:10:00", 0, 0, "", Same},
        {"monthly on, before", MonthlyOnDay, "02:30", "23:00", "25", "",
         "2026-10-24 23:55:00", 1, 0, "2026-10-25 02:30:00", On},
        {"monthly on, second pass", MonthlyOnDay, "02:30", "23:00", "25", "", "2026-10-25 01:10:00", 0, 0, "", Same},
        {"monthly off, before", MonthlyOnDay, "01:00", "02:30", "25", "2026-10-25 01:00:00",
         "2026-10-24 23:55:00", 0, 1, "2026-10-25 01:00:00", Standby},
        {"monthly off, second pass", MonthlyOnDay, "01:00", "02:30", "25", "2026-10-25 01:00:00",
         "2026-10-25 01:10:00", 0, 0, "2026-10-25 01:00:00", Same},
        // spring: 01:50 before, 03:00 the jump itself, 04:00 after
        {"daily on, before the jump", Daily, "02:30", "23:00", "", "",
         "2027-03-28 00:50:00", 1, 0, "2027-03-28 03:00:00", On},
        {"daily on, at the jump (now is taken)", Daily, "02:30", "23:00", "", "",
         "2027-03-28 01:00:00", 1, 0, "2027-03-28 03:00:00", On},
        {"daily on, after the jump", Daily, "02:30", "23:00", "", "", "2027-03-28 02:00:00", 0, 0, "", Same},
        {"daily off, before the jump", Daily, "23:00", "02:30", "", "", "2027-03-28 00:50:00", 0, 1, "", Standby},
        {"weekly on, before the jump", Weekly, "02:30", "23:00", "", "",
         "2027-03-28 00:50:00", 1, 0, "2027-03-28 03:00:00", On},
        {"weekly on, at the jump (must be later)", Weekly, "02:30", "23:00", "", "", "2027-03-28 01:00:00", 0, 0, "", Same},
        {"monthly on, before the jump", MonthlyOnDay, "02:30", "23:00", "28", "",
         "2027-03-28 00:50:00", 1, 0, "2027-03-28 03:00:00", On},
        // a monthly programme on Sundays switches on the first Sunday, never the last
        {"monthly on a week day, the night of the jump", MonthlyOnWeekDay, "02:30", "23:00", "Sunday", "",
         "2027-03-28 00:50:00", 0, 0, "", Same},
        {"monthly off, before the jump", MonthlyOnDay, "01:00", "02:30", "28", "2027-03-28 01:00:00",
         "2027-03-28 00:50:00", 0, 1, "2027-03-28 01:00:00", Standby},
        // Both times of a programme in the missing hour meet at the jump:
        // the later time of day decides what the amplifier is left in, until
        // the next night for the daily one.
        {"daily off 02:00, on 03:00, across the jump", Daily, "03:00", "02:00", "", "",
         "2027-03-28 00:50:00", 1, 1, "2027-03-28 03:00:00", On},
        {"monthly on 02:30, off 02:45, both in the missing hour", MonthlyOnDay, "02:30", "02:45", "28", "",
         "2027-03-28 00:50:00", 1, 1, "2027-03-28 03:00:00", Standby},
        // On equal to Off is no programme, on this night as on any other.
        {"daily on and off both 02:30", Daily, "02:30", "02:30", "", "", "2027-03-28 00:50:00", 0, 0, "", Same},
        {"weekly on and off both 02:30", Weekly, "02:30", "02:30", "", "", "2027-03-28 00:50:00", 0, 0, "", Same},
        {"monthly on and off both 02:30", MonthlyOnDay, "02:30", "02:30", "28", "",
         "2027-03-28 00:50:00", 0, 0, "", Same},
    };
    QPointer<frmScheduler> editor = openEditor();
    ASSERT_NE(editor, nullptr);
    for (const auto &c : cases) {
        const QDateTime start = utc(c.startUtc).toLocalTime();
        clock.setDateTime(start);
        setProgramme(editor, c.kind, c.on, c.off, c.serial, c.lastOn);
        takeSwitchCommands();
        const bool powerBefore = power(3);
        int ons = 0;
        int offs = 0;
        for (const qint64 t : tickSeconds(start)) {
            clock.setDateTime(QDateTime::fromSecsSinceEpoch(t));
            main->RunSchedule();
            const auto [on, off] = takeSwitchCommands();
            ons += on;
            offs += off;
        }
        EXPECT_EQ(ons, c.ons) << c.what << ", start " << c.startUtc << " UTC";
        EXPECT_EQ(offs, c.offs) << c.what << ", start " << c.startUtc << " UTC";
        EXPECT_EQ(stored(3, "LastOn"), QLatin1String(c.lastOnAfter)) << c.what;
        EXPECT_EQ(power(3), c.powerAfter == Same ? powerBefore : c.powerAfter == On) << c.what;
    }
}

TEST_F(SchedulerOnClockChangeTest, ProgrammesSwitchOnTheDaysTheirCalendarGives)
{
    // The run followed from switching to switching, each row from its start
    // with no switch-on before. A switch-off earlier in the day than its
    // switch-on ends the night that switch-on began, whatever the kind and the
    // period. A monthly programme switches on once in each of its months,
    // counted from the month of the last switch-on, a month without the day
    // skipped and counted. An end date ends a daily or weekly programme: no
    // switch-on after its 00:00, but the night begun before still ends.
    // Rome's clocks go forward on 2024-03-31 (02:00 to 03:00) and back on
    // 2024-10-27 (03:00 to 02:00).
    const struct
    {
        const char *what;
        Kind kind;
        const char *period;
        const char *serial; // weekly: the week days as stored; monthly: the day or the week day's name
        const char *on;
        const char *off;
        const char *start;
        QStringList expected;
        const char *end = ""; // "yyyy-mm-dd"
    } cases[] = {
        {"every day 22:00-06:00", Daily, "1", "", "22:00", "06:00", "2024-03-11 12:00:00",
         {"2024-03-11 22:00 1", "2024-03-12 06:00 0", "2024-03-12 22:00 1", "2024-03-13 06:00 0"}},
        {"every 2 days 22:00-06:00: 8 hours of every 48", Daily, "2", "", "22:00", "06:00", "2024-03-11 12:00:00",
         {"2024-03-11 22:00 1", "2024-03-12 06:00 0", "2024-03-13 22:00 1", "2024-03-14 06:00 0",
          "2024-03-15 22:00 1", "2024-03-16 06:00 0"}},
        {"weekly on Sunday 22:00-06:00", Weekly, "1", " 1", "22:00", "06:00", "2024-03-11 12:00:00",
         {"2024-03-17 22:00 1", "2024-03-18 06:00 0", "2024-03-24 22:00 1", "2024-03-25 06:00 0"}},
        {"Monday to Friday 22:00-06:00: Friday night ends on Saturday", Weekly, "1", " 2 3 4 5 6", "22:00", "06:00",
         "2024-03-15 12:00:00",
         {"2024-03-15 22:00 1", "2024-03-16 06:00 0", "2024-03-18 22:00 1", "2024-03-19 06:00 0"}},
        {"monthly on the 11th 22:00-06:00", MonthlyOnDay, "1", "11", "22:00", "06:00", "2024-03-11 12:00:00",
         {"2024-03-11 22:00 1", "2024-03-12 06:00 0", "2024-04-11 22:00 1", "2024-04-12 06:00 0"}},
        // the nights the clocks change: the off in the missing hour is the jump
        {"every day 22:00-02:30 over the spring night", Daily, "1", "", "22:00", "02:30", "2024-03-30 12:00:00",
         {"2024-03-30 22:00 1", "2024-03-31 03:00 0", "2024-03-31 22:00 1", "2024-04-01 02:30 0"}},
        {"every 2 days 23:30-02:30 over the autumn night", Daily, "2", "", "23:30", "02:30", "2024-10-26 12:00:00",
         {"2024-10-26 23:30 1", "2024-10-27 02:30 0", "2024-10-28 23:30 1", "2024-10-29 02:30 0"}},
        // once a month, on the first day of that name
        {"every month on Monday", MonthlyOnWeekDay, "1", "Monday", "08:00", "20:00", "2024-03-01 07:00:00",
         {"2024-03-04 08:00 1", "2024-03-04 20:00 0", "2024-04-01 08:00 1", "2024-04-01 20:00 0",
          "2024-05-06 08:00 1", "2024-05-06 20:00 0"}},
        {"every 2 months on Monday", MonthlyOnWeekDay, "2", "Monday", "08:00", "20:00", "2024-03-01 07:00:00",
         {"2024-03-04 08:00 1", "2024-03-04 20:00 0", "2024-05-06 08:00 1", "2024-05-06 20:00 0",
          "2024-07-01 08:00 1", "2024-07-01 20:00 0"}},
        // the 31st every 2 months from January: March 31st is the spring night
        {"the 31st every 2 months", MonthlyOnDay, "2", "31", "02:30", "04:00", "2024-01-31 00:00:00",
         {"2024-01-31 02:30 1", "2024-01-31 04:00 0", "2024-03-31 03:00 1", "2024-03-31 04:00 0",
          "2024-05-31 02:30 1", "2024-05-31 04:00 0", "2024-07-31 02:30 1", "2024-07-31 04:00 0",
          "2025-01-31 02:30 1", "2025-01-31 04:00 0"}},
        {"the 30th every 3 months from November", MonthlyOnDay, "3", "30", "08:00", "20:00", "2024-11-30 07:00:00",
         {"2024-11-30 08:00 1", "2024-11-30 20:00 0", "2025-05-30 08:00 1", "2025-05-30 20:00 0",
          "2025-08-30 08:00 1", "2025-08-30 20:00 0", "2025-11-30 08:00 1", "2025-11-30 20:00 0"}},
        {"29 February every 12 months", MonthlyOnDay, "12", "29", "08:00", "20:00", "2024-02-29 07:00:00",
         {"2024-02-29 08:00 1", "2024-02-29 20:00 0", "2028-02-29 08:00 1", "2028-02-29 20:00 0"}},
        // the last night before the end date still ends
        {"every day 22:00-06:00 until the 13th", Daily, "1", "", "22:00", "06:00", "2024-03-11 12:00:00",
         {"2024-03-11 22:00 1", "2024-03-12 06:00 0", "2024-03-12 22:00 1", "2024-03-13 06:00 0"}, "2024-03-13"},
        {"every day 00:00-06:00 until the 13th: its 00:00 is the last switch-on", Daily, "1", "", "00:00", "06:00",
         "2024-03-12 12:00:00", {"2024-03-13 00:00 1", "2024-03-13 06:00 0"}, "2024-03-13"},
        {"every day 20:00-23:00 until the 13th: nothing on the 13th", Daily, "1", "", "20:00", "23:00",
         "2024-03-12 12:00:00", {"2024-03-12 20:00 1", "2024-03-12 23:00 0"}, "2024-03-13"},
        {"Monday to Friday 22:00-06:00 until Saturday", Weekly, "1", " 2 3 4 5 6", "22:00", "06:00",
         "2024-03-15 12:00:00", {"2024-03-15 22:00 1", "2024-03-16 06:00 0"}, "2024-03-16"},
        {"every day 22:00-02:30 until the spring night", Daily, "1", "", "22:00", "02:30", "2024-03-30 12:00:00",
         {"2024-03-30 22:00 1", "2024-03-31 03:00 0"}, "2024-03-31"},
        // a monthly programme has no end date; one in the store changes nothing
        {"monthly on the 11th 22:00-06:00 with an end date", MonthlyOnDay, "1", "11", "22:00", "06:00",
         "2024-03-11 12:00:00",
         {"2024-03-11 22:00 1", "2024-03-12 06:00 0", "2024-04-11 22:00 1", "2024-04-12 06:00 0"}, "2024-03-12"},
    };
    QPointer<frmScheduler> editor = openEditor();
    ASSERT_NE(editor, nullptr);
    for (const auto &c : cases) {
        clock.setDateTime(at(c.start));
        amp(3).state().power = false;
        setProgramme(editor, c.kind, c.on, c.off, c.serial, "", c.period, c.end);
        takeSwitchSequence();
        EXPECT_EQ(followProgramme(static_cast<int>(c.expected.size())), c.expected) << c.what;
        const QString lastOn = c.expected.value(c.expected.size() - 2).left(16) + QStringLiteral(":00");
        EXPECT_EQ(stored(3, "LastOn"), lastOn) << c.what;
        EXPECT_FALSE(power(3)) << c.what << ": left in standby";
        if (*c.end && (c.kind == Daily || c.kind == Weekly)) {
            EXPECT_EQ(ScheduleTable[3].NextOn, "") << c.what << ": nothing after the end date";
            EXPECT_EQ(ScheduleTable[3].NextOff, "") << c.what << ": nothing after the end date";
        }
    }
}

TEST_F(SchedulerOnClockChangeTest, ALateTickSendsWhatFellDueInOrderAndLeavesWhatTheProgrammeMeansNow)
{
    // The PC busy, asleep or its main thread held from the last tick to the
    // next: that tick sends the switchings that were pending in the order
    // of their moments, so the last decides, and where more fell due since,
    // it leaves the amplifier as the programme means it now; the next times
    // are planned from now.
    const struct
    {
        const char *what;
        Kind kind;
        const char *serial;
        const char *on;
        const char *off;
        const char *lastOn;
        const char *asleep; // the last tick before
        const char *awake;  // the first tick after
        const char *sent;
        bool powerAfter;
        const char *lastOnAfter;
        const char *nextOn;
        const char *nextOff;
        const char *end = ""; // "yyyy-mm-dd"
    } cases[] = {
        // No tick between 07:58:50 and 08:00:25 on Sunday 2026-11-01, the
        // first of the month: both switchings of the day go out in one tick.
        {"daily off, then on", Daily, "", "08:00", "07:59", "", "2026-11-01 07:58:50", "2026-11-01 08:00:25", "01",
         true, "2026-11-01 08:00:00", "2026-11-02 08:00:00", "2026-11-02 07:59:00"},
        {"daily on, then off", Daily, "", "07:59", "08:00", "", "2026-11-01 07:58:50", "2026-11-01 08:00:25", "10",
         false, "2026-11-01 07:59:00", "2026-11-02 07:59:00", "2026-11-02 08:00:00"},
        // the switch-off of a Sunday's switch-on falls on the Monday
        {"weekly on, off the next morning", Weekly, " 1", "08:00", "07:59", "", "2026-11-01 07:58:50",
         "2026-11-01 08:00:25", "1", true, "2026-11-01 08:00:00", "2026-11-08 08:00:00", "2026-11-02 07:59:00"},
        {"weekly on, then off", Weekly, " 1", "07:59", "08:00", "", "2026-11-01 07:58:50", "2026-11-01 08:00:25",
         "10", false, "2026-11-01 07:59:00", "2026-11-08 07:59:00", "2026-11-08 08:00:00"},
        {"monthly on, off the next morning", MonthlyOnDay, "1", "08:00", "07:59", "", "2026-11-01 07:58:50",
         "2026-11-01 08:00:25", "1", true, "2026-11-01 08:00:00", "2026-12-01 08:00:00", "2026-11-02 07:59:00"},
        {"monthly on, then off", MonthlyOnDay, "1", "07:59", "08:00", "", "2026-11-01 07:58:50",
         "2026-11-01 08:00:25", "10", false, "2026-11-01 07:59:00", "2026-12-01 07:59:00", "2026-12-01 08:00:00"},
        {"monthly on a week day, then off", MonthlyOnWeekDay, "Sunday", "07:59", "08:00", "", "2026-11-01 07:58:50",
         "2026-11-01 08:00:25", "10", false, "2026-11-01 07:59:00", "2026-12-06 07:59:00", "2026-12-06 08:00:00"},
        // Asleep for days: more fell due than was pending.
        {"daily 08:00-20:00, Tuesday 07:00 to Thursday 10:00", Daily, "", "08:00", "20:00", "2024-03-11 08:00:00",
         "2024-03-12 07:00:00", "2024-03-14 10:00:00", "101", true, "2024-03-14 08:00:00", "2024-03-15 08:00:00",
         "2024-03-14 20:00:00"},
        {"daily 20:00-08:00, over two days", Daily, "", "20:00", "08:00", "2024-03-11 20:00:00",
         "2024-03-12 07:00:00", "2024-03-14 10:00:00", "010", false, "2024-03-12 20:00:00", "2024-03-14 20:00:00",
         "2024-03-15 08:00:00"},
        {"weekly Tuesday and Thursday 08:00-20:00", Weekly, " 3 5", "08:00", "20:00", "2024-03-07 08:00:00",
         "2024-03-12 07:00:00", "2024-03-14 10:00:00", "101", true, "2024-03-14 08:00:00", "2024-03-19 08:00:00",
         "2024-03-14 20:00:00"},
        {"monthly on the 12th 22:00-06:00, a month asleep", MonthlyOnDay, "12", "22:00", "06:00",
         "2024-02-12 22:00:00", "2024-02-13 07:00:00", "2024-03-12 23:00:00", "1", true, "2024-03-12 22:00:00",
         "2024-04-12 22:00:00", "2024-03-13 06:00:00"},
        // over the night the clocks go forward
        {"daily 08:00-20:00, Saturday to Monday", Daily, "", "08:00", "20:00", "2024-03-29 08:00:00",
         "2024-03-30 07:00:00", "2024-04-01 10:00:00", "101", true, "2024-04-01 08:00:00", "2024-04-02 08:00:00",
         "2024-04-01 20:00:00"},
        // weeks asleep, awake when the programme means standby: nothing more
        {"daily 08:00-20:00, three weeks", Daily, "", "08:00", "20:00", "2024-03-11 08:00:00", "2024-03-12 07:00:00",
         "2024-04-02 21:00:00", "10", false, "2024-03-12 08:00:00", "2024-04-03 08:00:00", "2024-04-03 20:00:00"},
        // asleep over the last night before the end date: it still ends, and nothing follows
        {"daily 22:00-06:00 until the 13th, its last night", Daily, "", "22:00", "06:00", "", "2024-03-12 21:00:00",
         "2024-03-14 10:00:00", "10", false, "2024-03-12 22:00:00", "", "", "2024-03-13"},
    };
    QPointer<frmScheduler> editor = openEditor();
    ASSERT_NE(editor, nullptr);
    for (const auto &c : cases) {
        clock.setDateTime(at(c.asleep));
        setProgramme(editor, c.kind, c.on, c.off, c.serial, c.lastOn, "1", c.end);
        amp(3).state().power = !c.powerAfter;
        takeSwitchSequence();
        tickAt(c.asleep);
        EXPECT_EQ(takeSwitchSequence(), "") << c.what;
        tickAt(c.awake);
        EXPECT_EQ(takeSwitchSequence(), c.sent) << c.what;
        EXPECT_EQ(power(3), c.powerAfter) << c.what;
        EXPECT_EQ(stored(3, "LastOn"), QLatin1String(c.lastOnAfter)) << c.what;
        EXPECT_EQ(ScheduleTable[3].NextOn, schedule::tableText(at(c.nextOn))) << c.what;
        EXPECT_EQ(ScheduleTable[3].NextOff, schedule::tableText(at(c.nextOff))) << c.what;
        tickAt(c.awake);
        EXPECT_EQ(takeSwitchSequence(), "") << c.what << ": the next tick sends nothing";
    }
}

TEST_F(SchedulerTest, AWeeklyProgrammeFromTheEditorSwitchesTheAmplifiersOnMondayAndFriday)
{
    QAction *item = main->menuItem(QStringLiteral("mnuAmpProperties"));
    ASSERT_TRUE(item->isEnabled());
    QPointer<frmScheduler> editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "Scheduler");
    EXPECT_FALSE(editor->isModal());
    EXPECT_EQ(editor->parentWidget(), main);
    ASSERT_EQ(editor->ListView1->topLevelItemCount(), 2) << "the root lists every amplifier";
    EXPECT_EQ(editor->ListView1->topLevelItem(0)->text(0), "System\\Stage");
    EXPECT_TRUE(editor->optDay->isChecked());
    EXPECT_TRUE(editor->OptNoEnd->isChecked());
    EXPECT_EQ(tasks(editor), (QStringList{QString(), QString()}));
    testenv::saveScreenshot(editor, QStringLiteral("scheduler_empty"));

    editor->optWeek->click();
    EXPECT_TRUE(editor->frmWeekly->isVisibleTo(editor));
    EXPECT_FALSE(editor->frmDay->isVisibleTo(editor));
    editor->txtOn->setText(QStringLiteral("08:00"));
    editor->txtOff->setText(QStringLiteral("20:00"));
    editor->Timer1_Timer();
    EXPECT_FALSE(editor->cmdApplyAll->isEnabled()) << "no week day ticked";
    editor->chkMon->setChecked(true);
    editor->chkFri->setChecked(true);
    editor->Timer1_Timer();
    ASSERT_TRUE(editor->cmdApplyAll->isEnabled());
    editor->cmdApplyAll->click();

    // The ini layer keeps no leading blank in a value; the week days read the same.
    EXPECT_EQ(readFile(QStringLiteral("Scheduled.schd")).count("WeekDays=2 6"), 2);
    for (qint16 id : {3, 5}) {
        EXPECT_EQ(stored(id, "WeekDays"), "2 6") << "the store reads values without their leading blank";
        EXPECT_EQ(stored(id, "Weeks"), "1");
        EXPECT_EQ(stored(id, "On"), "08:00");
        EXPECT_EQ(stored(id, "Off"), "20:00");
        EXPECT_EQ(stored(id, "Start"), "2024-03-11");
        EXPECT_EQ(stored(id, "End"), "");
        EXPECT_EQ(ScheduleTable[id].NextOn, schedule::tableText(at("2024-03-11 08:00:00")));
        EXPECT_EQ(ScheduleTable[id].NextOff, schedule::tableText(at("2024-03-11 20:00:00")));
    }
    EXPECT_EQ(tasks(editor).value(0), "Turn on at 08:00 and turn off at 20:00, every 1 week on Mon Fri, from 2024-03-11");
    editor->ListView1->topLevelItem(0)->setSelected(true);
    testenv::saveScreenshot(editor, QStringLiteral("scheduler_weekly"));

    // Nothing before its time; on at the first tick after 08:00.
    tickAt("2024-03-11 07:59:59");
    EXPECT_FALSE(power(3));
    tickAt("2024-03-11 08:00:04");
    EXPECT_TRUE(power(3));
    EXPECT_TRUE(power(5));
    EXPECT_EQ(stored(3, "LastOn"), "2024-03-11 08:00:00") << "the scheduled time, not the moment of switching";
    EXPECT_EQ(ScheduleTable[3].NextOn, schedule::tableText(at("2024-03-15 08:00:00")));
    EXPECT_EQ(main->GroupAdministrator1->structure().at(main->GroupAdministrator1->structure().ampIndex(3)).strDateOn,
              ScheduleTable[3].NextOn)
        << "the group control shows the next times";

    tickAt("2024-03-11 20:00:03");
    EXPECT_FALSE(power(3));
    EXPECT_FALSE(power(5));
    EXPECT_EQ(ScheduleTable[3].NextOff, schedule::tableText(at("2024-03-15 20:00:00")));

    // Tuesday to Thursday pass quietly; Friday switches again.
    tickAt("2024-03-13 08:00:05");
    EXPECT_FALSE(power(3));
    tickAt("2024-03-15 08:00:05");
    EXPECT_TRUE(power(3));
    EXPECT_EQ(stored(3, "LastOn"), "2024-03-15 08:00:00");
    EXPECT_EQ(ScheduleTable[3].NextOn, schedule::tableText(at("2024-03-18 08:00:00")));

    // "None" removes the programmes.
    editor->optNone->click();
    EXPECT_FALSE(editor->txtOn->isEnabled());
    editor->Timer1_Timer();
    editor->cmdApplyAll->click();
    for (const char *key : {"On", "Off", "Weeks", "WeekDays", "Start", "LastOn"})
        EXPECT_EQ(stored(3, key), "") << key;
    EXPECT_EQ(tasks(editor), (QStringList{QString(), QString()}));
    EXPECT_TRUE(ScheduleTable[3].NextOn.isEmpty());
    tickAt("2024-03-15 20:00:05");
    EXPECT_TRUE(power(3)) << "no programme, no switch-off";
}

TEST_F(SchedulerTest, DailyProgrammeOfTheSelectedAmplifierOnlyWithItsEndDate)
{
    QPointer<frmScheduler> editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->txtDays->setText(QStringLiteral("1"));
    editor->UpDown1->stepBy(1);
    EXPECT_EQ(editor->txtDays->text(), "2");
    editor->UpDown1->stepBy(20);
    EXPECT_EQ(editor->txtDays->text(), "7") << "the spin control stops at 7";
    editor->txtDays->setText(QStringLiteral("1"));
    editor->txtOn->setText(QStringLiteral("09:30"));
    editor->txtOff->setText(QStringLiteral("07:15"));
    editor->OptEnd->click();
    editor->DTPEndDate->setDate(QDate(2024, 3, 13));
    editor->ListView1->topLevelItem(1)->setSelected(true);
    const qint16 selected = static_cast<qint16>(editor->ListView1->topLevelItem(1)->text(2).toInt());
    const qint16 other = selected == 3 ? 5 : 3;
    editor->Timer1_Timer();
    editor->cmdApplySelected->click();
    EXPECT_EQ(stored(selected, "Days"), "1");
    EXPECT_EQ(stored(selected, "End"), "2024-03-13");
    EXPECT_EQ(stored(other, "On"), "") << "only the selected row";
    // The switch-off comes first: it is earlier in the day.
    EXPECT_EQ(ScheduleTable[selected].NextOn, schedule::tableText(at("2024-03-11 09:30:00")));
    EXPECT_EQ(ScheduleTable[selected].NextOff, schedule::tableText(at("2024-03-11 07:15:00")));

    // Both due in one tick: in the order they fell due, so the switch-on of
    // 09:30 comes last and the amplifier is on, as the programme says.
    tickAt("2024-03-11 09:30:05");
    EXPECT_TRUE(power(selected));
    EXPECT_EQ(stored(selected, "LastOn"), "2024-03-11 09:30:00");
    EXPECT_EQ(ScheduleTable[selected].NextOn, schedule::tableText(at("2024-03-12 09:30:00")));
    EXPECT_EQ(ScheduleTable[selected].NextOff, schedule::tableText(at("2024-03-12 07:15:00")));
    tickAt("2024-03-12 07:20:00");
    EXPECT_FALSE(power(selected));
    tickAt("2024-03-12 09:30:01");
    EXPECT_TRUE(power(selected));
    // No switch-on after the end date's 00:00; the last one's switch-off on
    // the end date's morning still comes.
    EXPECT_TRUE(ScheduleTable[selected].NextOn.isEmpty());
    EXPECT_EQ(ScheduleTable[selected].NextOff, schedule::tableText(at("2024-03-13 07:15:00")));
    tickAt("2024-03-13 07:15:05");
    EXPECT_FALSE(power(selected));
    EXPECT_TRUE(ScheduleTable[selected].NextOn.isEmpty());
    EXPECT_TRUE(ScheduleTable[selected].NextOff.isEmpty());
    const QString group = main->GroupAdministrator1->structure().at(
        main->GroupAdministrator1->structure().ampIndex(selected)).strDateOn;
    EXPECT_EQ(group, "");
}

TEST_F(SchedulerTest, ProgrammesThatCouldNeverFallDueAreSkippedAndLoggedOnce)
{
    struct Case
    {
        qint16 id;
        const char *key;
        const char *value;
        const char *off; // On is 08:00
        const char *otherKey;
        const char *otherValue;
        const char *why;
    } cases[] = {
        {4, "Days", "0", "09:00", nullptr, nullptr, "period of days \"0\""},
        {5, "Weeks", "1", "09:00", nullptr, nullptr, "has no week day"},
        {7, "Weeks", "-1", "09:00", nullptr, nullptr, "period of weeks \"-1\""},
        {8, "Days", "x", "09:00", nullptr, nullptr, "period of days \"x\""},
        {9, "Months", "1", "09:00", "SerialDay", "40", "finds no day"},
        // On equal to Off: on and straight off again, or on for a day
        {10, "Days", "1", "08:00", nullptr, nullptr, "On \"08:00\" and Off \"08:00\" are the same time of day"},
        {11, "Weeks", "1", "08:00", "WeekDays", " 2", "On \"08:00\" and Off \"08:00\" are the same time of day"},
        {12, "Months", "1", "08:00", "SerialDay", "11", "On \"08:00\" and Off \"08:00\" are the same time of day"},
        {13, "Months", "1", "08:00", "SerialDayName", "Monday", "are the same time of day"},
        // a text that holds a day's name among others names no day
        {14, "Months", "1", "09:00", "SerialDayName", "Mondays", "\"Mondays\" is the name of no week day"},
        {15, "Months", "1", "09:00", "SerialDayName", "Monday Friday", "\"Monday Friday\" is the name of no week day"},
        {16, "Months", "1", "09:00", "SerialDayName", "Mon", "\"Mon\" is the name of no week day"},
    };
    for (const Case &c : cases) {
        store(c.id, "On", QStringLiteral("08:00"));
        store(c.id, "Off", QLatin1String(c.off));
        store(c.id, c.key, QLatin1String(c.value));
        if (c.otherKey)
            store(c.id, c.otherKey, QLatin1String(c.otherValue));
    }
    store(3, "On", QStringLiteral("08:00"));
    store(3, "Off", QStringLiteral("20:00"));
    store(3, "Days", QStringLiteral("1"));

    main->GetSchedule();
    main->RunSchedule();
    tickAt("2024-03-11 08:00:10");
    EXPECT_TRUE(power(3)) << "a sound programme beside the broken ones runs";
    EXPECT_EQ(stored(3, "LastOn"), "2024-03-11 08:00:00");
    const QString log = controlLog();
    for (const Case &c : cases) {
        EXPECT_TRUE(ScheduleTable[c.id].NextOn.isEmpty()) << c.id;
        EXPECT_EQ(ScheduleTable[c.id].Id, QString::number(c.id));
        const QString line = QStringLiteral("programme of amplifier %1 skipped").arg(c.id);
        EXPECT_EQ(log.count(line), 1) << line.toStdString() << "\n" << log.toStdString();
        EXPECT_TRUE(log.contains(QLatin1String(c.why))) << c.why;
    }
}

TEST_F(SchedulerTest, AMonthlyProgrammeWhoseOffComesBeforeItsOnEndsTheNextMorning)
{
    store(3, "On", QStringLiteral("22:00"));
    store(3, "Off", QStringLiteral("06:00"));
    store(3, "Months", QStringLiteral("1"));
    store(3, "SerialDay", QStringLiteral("11"));
    main->GetSchedule();
    EXPECT_EQ(schedule::fromTableText(ScheduleTable[3].NextOn), at("2024-03-11 22:00:00"));
    EXPECT_EQ(schedule::fromTableText(ScheduleTable[3].NextOff), at("2024-03-12 06:00:00"));

    amp(3).state().power = true;
    tickAt("2024-03-11 08:00:00");
    EXPECT_TRUE(power(3)) << "no switch-off in the past";
    amp(3).state().power = false;
    tickAt("2024-03-11 22:00:05");
    EXPECT_TRUE(power(3)) << "switched on, and left on";
    tickAt("2024-03-12 06:00:05");
    EXPECT_FALSE(power(3));
}

// The next times kept as the locale writes them, and "LastOn" as it was
// written under the locale before (with its time separator, "." in fi_FI),
// read back as the moments they are: a monthly programme switches on and off
// on its day whatever the locale, and after a restart under another.
TEST_F(SchedulerTest, AMonthlyProgrammeSwitchesOnAndOffInEveryLocale)
{
    LocalZone zone;
    zone.set("Europe/Rome");
    const std::vector<const char *> &locales = testenv::numberLocales();
    for (size_t i = 0; i < locales.size(); ++i) {
        const char *lang = locales[i];
        const char *next = locales[(i + 1) % locales.size()];
        SCOPED_TRACE(testenv::localeLabel(lang).constData());
        std::optional<testenv::ProgramLocale> locale(std::in_place, lang);
        clock.setDateTime(at("2026-11-10 07:00:00"));
        amp(3).state().power = false;
        for (const QString &key : schedule::keyNames())
            store(3, key.toLatin1().constData(), QString());
        store(3, "On", QStringLiteral("08:00"));
        store(3, "Off", QStringLiteral("20:00"));
        store(3, "Months", QStringLiteral("1"));
        store(3, "SerialDay", QStringLiteral("10"));
        ScheduleTable[3] = ScheduleEntry();
        main->GetSchedule();
        EXPECT_EQ(schedule::fromTableText(ScheduleTable[3].NextOn), at("2026-11-10 08:00:00"))
            << ScheduleTable[3].NextOn.toStdString();
        EXPECT_EQ(schedule::fromTableText(ScheduleTable[3].NextOff), at("2026-11-10 20:00:00"))
            << ScheduleTable[3].NextOff.toStdString();

        tickAt("2026-11-10 08:00:05");
        EXPECT_TRUE(power(3));
        EXPECT_TRUE(stored(3, "LastOn").startsWith(QLatin1String("2026-11-10 08"))) << stored(3, "LastOn").toStdString();
        EXPECT_EQ(schedule::fromTableText(ScheduleTable[3].NextOff), at("2026-11-10 20:00:00"))
            << ScheduleTable[3].NextOff.toStdString();

        // A restart under another locale reads the stored "LastOn".
        locale.reset();
        locale.emplace(next);
        ScheduleTable[3] = ScheduleEntry();
        main->GetSchedule();
        EXPECT_EQ(schedule::fromTableText(ScheduleTable[3].NextOn), at("2026-12-10 08:00:00"))
            << testenv::localeLabel(next).constData() << " " << ScheduleTable[3].NextOn.toStdString();
        EXPECT_EQ(schedule::fromTableText(ScheduleTable[3].NextOff), at("2026-11-10 20:00:00"))
            << testenv::localeLabel(next).constData() << " " << ScheduleTable[3].NextOff.toStdString();
        tickAt("2026-11-10 20:00:05");
        EXPECT_FALSE(power(3)) << "switched off under " << testenv::localeLabel(next).constData();
    }
    zone.restore();
}

TEST_F(SchedulerTest, ARefusedSwitchIsLoggedAsFailedAndNotRecordedAsDone)
{
    store(3, "On", QStringLiteral("08:00"));
    store(3, "Off", QStringLiteral("20:00"));
    store(3, "Days", QStringLiteral("1"));
    main->GetSchedule();
    ampsim::Fault silent;
    silent.silent = true;
    amp(3).setFault(silent);
    tickAt("2024-03-11 08:00:05");
    EXPECT_FALSE(power(3));
    EXPECT_EQ(stored(3, "LastOn"), "") << "a switch-on that did not happen is no last switch-on";
    EXPECT_TRUE(controlLog().contains(QLatin1String("Scheduler: switching amplifier 3 on failed")));
    EXPECT_EQ(ScheduleTable[3].NextOn, schedule::tableText(at("2024-03-12 08:00:00"))) << "the next one is planned";

    amp(3).clearFault();
    // Hours pass between the switches, on the line too: the lost tries are
    // no longer awaited, and no acknowledgement is in doubt of them.
    clock.advance(clsProtocol::LateAckMs + 1);
    tickAt("2024-03-11 20:00:05");
    clock.advance(clsProtocol::LateAckMs + 1);
    tickAt("2024-03-12 08:00:05");
    EXPECT_TRUE(power(3));
    EXPECT_EQ(stored(3, "LastOn"), "2024-03-12 08:00:00");
}

TEST_F(SchedulerTest, TheEditorRefusesPeriodsBelowOneAndReportsWhatItCouldNotWrite)
{
    QPointer<frmScheduler> editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->txtOn->setText(QStringLiteral("08:00"));
    editor->txtOff->setText(QStringLiteral("20:00"));
    for (const char *bad : {"0", "", "1.5", "-3"}) {
        editor->txtDays->setText(QLatin1String(bad));
        ui.clear();
        editor->Timer1_Timer();
        editor->cmdApplyAll->click();
        EXPECT_EQ(messages(), (QStringList{"Scheduler|The number of days must be a whole number of at least 1."}))
            << bad;
        EXPECT_EQ(stored(3, "On"), "") << "nothing written for " << bad;
    }
    // On equal to Off, in whatever digits, and a time field emptied just
    // before the click (the timer has not yet disabled the buttons).
    editor->txtDays->setText(QStringLiteral("1"));
    const QString same = QStringLiteral("Scheduler|On and Off are both 08:00: the amplifier would be switched on "
                                        "and off at the same time. Choose two different times.");
    const struct
    {
        const char16_t *on;
        const char16_t *off;
        QString message;
    } times[] = {
        {u"08:00", u"08:00", same},
        {u"\u0660\u0668:\u0660\u0660", u"08:00", same},
        {u"08:00", u"\u06F0\u06F8:\u06F0\u06F0", same},
        {u"08:00", u"", QStringLiteral("Scheduler|On and Off must each be a time of day from 00:00 to 23:59.")},
    };
    for (const auto &t : times) {
        editor->txtOn->setText(QString::fromUtf16(t.on));
        editor->txtOff->setText(QString::fromUtf16(t.off));
        editor->Timer1_Timer();
        EXPECT_EQ(editor->cmdApplyAll->isEnabled(), t.message == same) << "two times of day enable Apply";
        editor->cmdApplyAll->setEnabled(true);
        ui.clear();
        editor->cmdApplyAll->click();
        EXPECT_EQ(messages(), QStringList{t.message}) << editor->txtOff->text().toStdString();
        EXPECT_EQ(stored(3, "On"), "") << "nothing written for " << editor->txtOff->text().toStdString();
    }
    editor->txtOn->setText(QStringLiteral("08:00"));
    editor->txtOff->setText(QStringLiteral("20:00"));
    editor->optWeek->click();
    editor->chkSun->setChecked(true);
    editor->txtweeks->setText(QStringLiteral("0"));
    ui.clear();
    editor->Timer1_Timer();
    editor->cmdApplyAll->click();
    EXPECT_EQ(messages(), (QStringList{"Scheduler|The number of weeks must be a whole number of at least 1."}));

    // A store that cannot be written: the operator hears of it.
    writeFile(QStringLiteral("blocker"), "a file, not a folder");
    main->m_objIni.setFileName(path(QStringLiteral("blocker/Scheduled.schd")));
    editor->txtweeks->setText(QStringLiteral("2"));
    ui.clear();
    editor->Timer1_Timer();
    editor->cmdApplyAll->click();
    const QStringList shown = messages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(QLatin1String("Scheduler|The programme of amplifier(s) ")))
        << shown.first().toStdString();
    EXPECT_TRUE(shown.first().contains(QLatin1String("3, 5")) || shown.first().contains(QLatin1String("5, 3")));
}

// The store is single-byte text: times typed in the operator's own digits are
// stored as "hh:mm" in ASCII digits, and the programme switches. Every text
// the scheduler writes there, "LastOn" too, is ASCII and reads back as written.
TEST_F(SchedulerTest, TimesTypedInTheLocalesDigitsAreStoredInAsciiAndSwitch)
{
    QPointer<frmScheduler> editor = openEditor();
    ASSERT_NE(editor, nullptr);
    for (const char *lang : {"ar_EG.UTF-8", "fa_IR.UTF-8", "mr_IN.UTF-8"}) {
        SCOPED_TRACE(lang);
        testenv::ProgramLocale locale(lang);
        clock.setDateTime(at("2024-03-11 07:00:00"));
        amp(3).state().power = false;
        amp(5).state().power = false;
        const auto digits = [](const char *ascii) {
            QString out;
            for (const char *c = ascii; *c; ++c)
                out += QLocale().toString(*c - '0');
            return out;
        };
        ASSERT_NE(digits("8"), "8") << "the locale writes digits of its own";
        editor->optDay->click();
        editor->txtDays->setText(QStringLiteral("1"));
        for (const auto &[field, typed] : {std::pair{editor->txtOn, "0830"}, std::pair{editor->txtOff, "2200"}}) {
            field->clear();
            field->setCursorPosition(0);
            testenv::typeText(field, digits(typed));
        }
        EXPECT_EQ(editor->txtOn->text(), digits("08") + u':' + digits("30"));
        EXPECT_EQ(editor->txtOff->text(), digits("22") + u':' + digits("00"));
        editor->Timer1_Timer();
        ASSERT_TRUE(editor->cmdApplyAll->isEnabled());
        ui.clear();
        editor->cmdApplyAll->click();
        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
        const QByteArray file = readFile(QStringLiteral("Scheduled.schd"));
        EXPECT_EQ(file.count("On=08:30\r\n"), 2) << file.constData();
        EXPECT_EQ(file.count("Off=22:00\r\n"), 2) << file.constData();
        EXPECT_EQ(stored(3, "On"), "08:30");
        // The summary is shown, so in the operator's digits.
        EXPECT_EQ(tasks(editor).value(0),
                  platform::localeDigits(u"Turn on at 08:30 and turn off at 22:00, every 1 day, from 2024-03-11"));

        tickAt("2024-03-11 08:30:05");
        EXPECT_TRUE(power(3));
        EXPECT_TRUE(power(5));
        EXPECT_EQ(stored(3, "LastOn"), "2024-03-11 08:30:00");
        tickAt("2024-03-11 22:00:05");
        EXPECT_FALSE(power(3));
        const QByteArray after = readFile(QStringLiteral("Scheduled.schd"));
        EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](char b) { return b > 0 && b != '?'; }))
            << after.constData();
    }
}

// A store made with a text editor names the week days of monthly programmes
// in the operator's language: as UTF-8 (with or without the mark editors put
// first) where the code page cannot hold them, else as Windows-1252. Every
// name finds its day, the programme switches, and the "LastOn" the run writes
// leaves the names as they were.
TEST_F(SchedulerTest, WeekDaysNamedInAStoreReadWhetherItIsUtf8OrWindows1252)
{
    const struct
    {
        const char *lang;
        bool utf8;
        bool mark;
    } stores[] = {
        {"tr_TR.UTF-8", true, false}, {"el_GR.UTF-8", true, true}, {"ar_EG.UTF-8", true, false},
        {"fa_IR.UTF-8", true, true},  {"sv_SE.UTF-8", false, false},
    };
    for (const auto &s : stores) {
        SCOPED_TRACE(s.lang);
        testenv::ProgramLocale locale(s.lang);
        clock.setDateTime(at("2024-03-01 07:00:00")); // a Friday
        amp(3).state().power = false;
        const QLocale l;
        const auto bytes = [&](const QString &text) { return s.utf8 ? text.toUtf8() : platform::toAnsi(text); };
        QByteArray file = s.mark ? QByteArray("\xEF\xBB\xBF") : QByteArray();
        // Amplifier 3 on Mondays, ids 11 to 17 on each day of the week.
        for (int id : {3, 11, 12, 13, 14, 15, 16, 17}) {
            const int weekDay = id == 3 ? 1 : id - 10;
            file += "[" + QByteArray::number(id) + "]\r\nOn=08:00\r\nOff=20:00\r\nMonths=1\r\nSerialDayName="
                    + bytes(l.dayName(weekDay, QLocale::LongFormat)) + "\r\n";
        }
        ASSERT_EQ(platform::ProfileIni::isUtf8Text(file), s.utf8) << "the store is what the row says";
        writeFile(QStringLiteral("Scheduled.schd"), file);
        for (ScheduleEntry &e : ScheduleTable)
            e = ScheduleEntry();
        main->GetSchedule();
        for (int weekDay = 1; weekDay <= 7; ++weekDay) {
            const QDate found = schedule::fromTableText(ScheduleTable[10 + weekDay].NextOn).date();
            EXPECT_EQ(found.dayOfWeek(), weekDay) << l.dayName(weekDay).toStdString();
            EXPECT_LE(found.day(), 7) << "the first of its name in the month";
        }

        tickAt("2024-03-04 08:00:05");
        EXPECT_TRUE(power(3));
        EXPECT_EQ(stored(3, "LastOn"), "2024-03-04 08:00:00");
        const QByteArray after = readFile(QStringLiteral("Scheduled.schd"));
        EXPECT_TRUE(after.contains(bytes(l.dayName(3, QLocale::LongFormat)))) << after.constData();
        EXPECT_EQ(stored(13, "SerialDayName"), l.dayName(3, QLocale::LongFormat)) << "read again after the write";
        EXPECT_EQ(after.startsWith("\xEF\xBB\xBF"), s.mark);
    }
    EXPECT_FALSE(controlLog().contains(QLatin1String("is the name of no week day"))) << controlLog().toStdString();
}

TEST_F(SchedulerTest, ShowingAProgrammeLoadsItsFieldsAndAnAmplifierWithoutOneOnlyTheDates)
{
    store(5, "On", QStringLiteral("06:45"));
    store(5, "Off", QStringLiteral("23:10"));
    store(5, "Weeks", QStringLiteral("2"));
    store(5, "WeekDays", QStringLiteral(" 1 7"));
    store(5, "Start", QStringLiteral("2024-02-01"));
    store(5, "End", QStringLiteral("2024-12-31"));
    QPointer<frmScheduler> editor = openEditor();
    ASSERT_NE(editor, nullptr);
    QTreeWidgetItem *row5 = nullptr;
    QTreeWidgetItem *row3 = nullptr;
    for (int i = 0; i < editor->ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem *r = editor->ListView1->topLevelItem(i);
        (r->text(2) == QLatin1String("5") ? row5 : row3) = r;
    }
    ASSERT_TRUE(row5 && row3);
    EXPECT_EQ(row5->text(3),
              "Turn on at 06:45 and turn off at 23:10, every 2 weeks on Sun Sat, from 2024-02-01 until 2024-12-31");
    EXPECT_EQ(row3->text(3), "");
    editor->ListView1_ItemClick(row5);
    EXPECT_TRUE(editor->optWeek->isChecked());
    EXPECT_EQ(editor->txtweeks->text(), "2");
    EXPECT_TRUE(editor->chkSun->isChecked() && editor->chkSat->isChecked() && !editor->chkMon->isChecked());
    EXPECT_TRUE(editor->OptEnd->isChecked());
    EXPECT_TRUE(editor->DTPEndDate->isEnabled());
    EXPECT_EQ(editor->DTPEndDate->date(), QDate(2024, 12, 31));
    EXPECT_EQ(editor->dtPStartDate->date(), QDate(2024, 2, 1));
    testenv::saveScreenshot(editor, QStringLiteral("scheduler_loaded"));

    editor->ListView1_ItemClick(row3);
    EXPECT_EQ(editor->dtPStartDate->date(), QDate(2024, 3, 11)) << "both dates back to today";
    EXPECT_EQ(editor->DTPEndDate->date(), QDate(2024, 3, 11));
    EXPECT_EQ(editor->txtOn->text(), "06:45") << "the other fields keep what was shown";
    EXPECT_TRUE(editor->chkSun->isChecked());
}

// Apply All is one save of the store: up to the moment the new file takes
// the old one's place, the store on the disk is the old one whole, so a kill
// or a power cut at any moment leaves the old programmes or the new ones.
// A save that fails (a full disk) says so once, with the file and the reason,
// and nothing claims the new programmes were stored: the store, the next
// switch times and the list stay as they were.
TEST_F(SchedulerTest, ApplyAllSavesTheStoreOnceAndAFailedSaveChangesNothing)
{
    // A store larger than the file-size limit below, whatever the logs hold:
    // a comment of another tool at its head.
    QByteArray head;
    for (int i = 0; i < 8000; ++i)
        head += "; a note kept by another tool about this store, line " + QByteArray::number(i) + "\r\n";
    writeFile(QStringLiteral("Scheduled.schd"), head);
    QPointer<frmScheduler> editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->txtDays->setText(QStringLiteral("1"));
    editor->txtOn->setText(QStringLiteral("08:00"));
    editor->txtOff->setText(QStringLiteral("20:00"));
    editor->Timer1_Timer();
    editor->cmdApplyAll->click();
    ASSERT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    const QString storePath = path(QStringLiteral("Scheduled.schd"));

    // One save per click, and while it is under way the old store is whole.
    QByteArray old = readFile(QStringLiteral("Scheduled.schd"));
    ASSERT_TRUE(old.startsWith(head));
    int saves = 0;
    QList<QByteArray> onDiskDuringSave;
    platform::setSaveInterruptionForTests([&](const QString &saved) {
        ++saves;
        if (QFileInfo(saved).fileName() == QLatin1String("Scheduled.schd"))
            onDiskDuringSave.append(readFile(QStringLiteral("Scheduled.schd")));
    });
    editor->txtOn->setText(QStringLiteral("09:00"));
    editor->cmdApplyAll->click();
    platform::setSaveInterruptionForTests(nullptr);
    EXPECT_EQ(saves, 1);
    ASSERT_EQ(onDiskDuringSave.size(), 1);
    EXPECT_TRUE(onDiskDuringSave.first() == old) << "the old store stays whole until it is replaced";
    for (qint16 id : {3, 5}) {
        EXPECT_EQ(stored(id, "On"), "09:00");
        EXPECT_EQ(ScheduleTable[id].NextOn, schedule::tableText(at("2024-03-11 09:00:00")));
    }

    // A full disk: the new store cannot be written whole.
    old = readFile(QStringLiteral("Scheduled.schd"));
    const QStringList tasksBefore = tasks(editor);
    const ScheduleEntry entry3 = ScheduleTable[3];
    ASSERT_EQ(tasksBefore.value(0), "Turn on at 09:00 and turn off at 20:00, every 1 day, from 2024-03-11");
    editor->txtOn->setText(QStringLiteral("10:00"));
    ui.clear();
    {
        testenv::FileSizeLimit full(static_cast<rlim_t>(old.size() / 2));
        ASSERT_TRUE(full.active());
        editor->cmdApplyAll->click();
    }

    const QStringList shown = messages();
    ASSERT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
    const QString stays = QStringLiteral(" could not be stored; the schedule stays as it was.\r\nCannot write ");
    EXPECT_TRUE(shown.first() == QLatin1String("Scheduler|The programme of amplifier(s) 5, 3") + stays + storePath
                                     + QLatin1String(": ") + shown.first().section(QLatin1String(": "), -1)
                && !shown.first().endsWith(QLatin1String(": ")))
        << "the amplifiers, the file and the reason, once: " << shown.first().toStdString();
    EXPECT_TRUE(readFile(QStringLiteral("Scheduled.schd")) == old) << "the old store byte for byte";
    EXPECT_EQ(stored(3, "On"), "09:00");
    EXPECT_EQ(ScheduleTable[3].NextOn, entry3.NextOn) << "the next times are those of the stored programme";
    EXPECT_EQ(ScheduleTable[3].NextOff, entry3.NextOff);
    EXPECT_EQ(tasks(editor), tasksBefore) << "the list shows what the store holds";

    // With room again, the same click stores it.
    ui.clear();
    editor->cmdApplyAll->click();
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(stored(5, "On"), "10:00");
    EXPECT_EQ(ScheduleTable[5].NextOn, schedule::tableText(at("2024-03-11 10:00:00")));
}
