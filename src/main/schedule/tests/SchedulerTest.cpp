// The scheduler end to end: the editor writes a programme into the main
// window's schedule store, the run follows it on the fake clock and switches
// emulated amplifiers on the line; programmes that could never fall due are
// skipped and logged, refused switchings are not taken as done, and the
// editor reports what it could not write.
#include "app/tests/FaceFixture.h"

#include "ControlFixture.h"

#include "GroupAdministrator.h"
#include "schedule/Schedule.h"
#include "Screenshot.h"
#include "window/frmGroup.h"
#include "schedule/frmScheduler.h"
#include "ocxTeranox.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTreeWidget>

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

} // namespace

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

    // Both due in one tick: on, then to standby.
    tickAt("2024-03-11 09:30:05");
    EXPECT_FALSE(power(selected));
    EXPECT_EQ(stored(selected, "LastOn"), "2024-03-11 09:30:00");
    EXPECT_EQ(ScheduleTable[selected].NextOn, schedule::tableText(at("2024-03-12 09:30:00")));
    EXPECT_EQ(ScheduleTable[selected].NextOff, schedule::tableText(at("2024-03-12 07:15:00")));
    tickAt("2024-03-12 07:20:00");
    EXPECT_FALSE(power(selected));
    tickAt("2024-03-12 09:30:01");
    EXPECT_TRUE(power(selected));
    // Nothing on or after the end date.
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
        const char *why;
    } cases[] = {
        {4, "Days", "0", "period of days \"0\""},
        {5, "Weeks", "1", "has no week day"},
        {7, "Weeks", "-1", "period of weeks \"-1\""},
        {8, "Days", "x", "period of days \"x\""},
        {9, "Months", "1", "finds no day"},
    };
    for (const Case &c : cases) {
        store(c.id, "On", QStringLiteral("08:00"));
        store(c.id, "Off", QStringLiteral("09:00"));
        store(c.id, c.key, QLatin1String(c.value));
    }
    store(9, "SerialDay", QStringLiteral("40"));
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
    tickAt("2024-03-11 20:00:05");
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
