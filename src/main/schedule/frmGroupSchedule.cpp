// The scheduler run of the main window: next switch times from the schedule
// store, the switchings of the main tick, and the editor's menu item.
#include "window/frmGroup.h"
#include "amp/AmpInterf.h"

#include "GroupAdministrator.h"
#include "public/Public.h"
#include "Schedule.h"
#include "frmScheduler.h"
#include "ocxTeranox.h"

#include <Clock.h>
#include <OpenWindows.h>
#include <Tools.h>

#include <QPointer>

#include <exception>

namespace {

constexpr int kLastScheduleId = static_cast<int>(std::tuple_size_v<decltype(ScheduleTable)>) - 1;

QString section(qint16 id) { return QString::number(id); }

// The present moment at the resolution the programmes are compared at.
QDateTime nowToTheSecond()
{
    const QDateTime now = platform::currentDateTime();
    return now.addMSecs(-now.time().msec());
}

// Whether the switch-off goes first in this tick: both next times are due
// and the switch-off came first. A tick that comes late (the PC busy, or just
// back from sleep) sends what fell due in the order it fell due, so the last
// switching decides the state, as the programme says. Where both fall on one
// moment (the clocks skipped both times) the later time of day is the state
// meant to last: the earlier one goes first.
bool switchOffFirst(const ScheduleEntry &entry, const QDateTime &now)
{
    const QDateTime on = schedule::fromTableText(entry.NextOn);
    const QDateTime off = schedule::fromTableText(entry.NextOff);
    if (!on.isValid() || !off.isValid() || now.secsTo(on) >= 0)
        return false;
    const qint64 apart = on.secsTo(off);
    if (apart != 0)
        return apart < 0;
    const std::optional<QTime> onAt = schedule::timeOfDay(entry.On);
    const std::optional<QTime> offAt = schedule::timeOfDay(entry.Off);
    return onAt && offAt && *offAt < *onAt;
}

// The base date of a daily or weekly programme: the day of the last
// switch-on, or today.
QDate baseDate(const QString &lastOn, const QDateTime &now)
{
    const std::optional<QDate> last = schedule::ansiDate(lastOn);
    return last ? *last : now.date();
}

} // namespace

QString frmGroup::scheduleKey(qint16 id, const QString &name) const
{
    QString value;
    m_objIni.GetKey(section(id), name, value);
    return value;
}

void frmGroup::GetScheduleDays(qint16 intIdDevice, QString &strValue, bool &blnFound) const
{
    strValue = scheduleKey(intIdDevice, QStringLiteral("Days"));
    blnFound = !strValue.isEmpty();
}

void frmGroup::GetScheduleWeeks(qint16 intIdDevice, QString &strValue, bool &blnFound) const
{
    strValue = scheduleKey(intIdDevice, QStringLiteral("Weeks"));
    blnFound = !strValue.isEmpty();
}

void frmGroup::GetScheduleMonths(qint16 intIdDevice, QString &strValue, bool &blnFound) const
{
    strValue = scheduleKey(intIdDevice, QStringLiteral("Months"));
    blnFound = !strValue.isEmpty();
}

void frmGroup::GetSchedule()
{
    // Every tick reads a few keys of each of the hundred sections: one read
    // of the store serves them all.
    const clsIni::Snapshot snapshot(m_objIni);
    for (qint16 id = 0; id <= kLastScheduleId; ++id) {
        if (scheduleKey(id, QStringLiteral("On")).isEmpty()) {
            m_scheduleSkipped[id].clear();
            continue;
        }
        ScheduleEntry &entry = ScheduleTable[id];
        if (!entry.NextOn.isEmpty() && !entry.NextOff.isEmpty())
            continue;
        entry.Id = QString::number(id);
        QString period;
        bool found = false;
        GetScheduleDays(id, period, found);
        if (found) {
            NextDailyRun(id, period);
            continue;
        }
        GetScheduleWeeks(id, period, found);
        if (found) {
            NextWeeklyRun(id, period);
            continue;
        }
        GetScheduleMonths(id, period, found);
        if (found)
            NextMonthlyRun(id, period);
    }
}

std::optional<frmGroup::ScheduleRule> frmGroup::readScheduleRule(qint16 intIdDevice, const QString &strPeriod,
                                                                 const QString &unit)
{
    ScheduleEntry &entry = ScheduleTable[intIdDevice];
    entry.LastOn = scheduleKey(intIdDevice, QStringLiteral("LastOn"));
    entry.On = scheduleKey(intIdDevice, QStringLiteral("On"));
    entry.Off = scheduleKey(intIdDevice, QStringLiteral("Off"));
    entry.NextOn.clear();
    entry.NextOff.clear();
    const std::optional<int> n = schedule::period(strPeriod);
    const std::optional<QTime> on = schedule::timeOfDay(entry.On);
    const std::optional<QTime> off = schedule::timeOfDay(entry.Off);
    if (!n) {
        scheduleSkipped(intIdDevice, QStringLiteral("the period of %1 \"%2\" is no whole number of at least 1")
                                         .arg(unit, strPeriod));
        return std::nullopt;
    }
    if (!on || !off) {
        scheduleSkipped(intIdDevice,
                        QStringLiteral("the times \"%1\" and \"%2\" are no times of day").arg(entry.On, entry.Off));
        return std::nullopt;
    }
    // It would switch on and straight off again, or stay on for a whole day:
    // either way not what anyone meant.
    if (*on == *off) {
        scheduleSkipped(intIdDevice, QStringLiteral("On \"%1\" and Off \"%2\" are the same time of day")
                                         .arg(entry.On, entry.Off));
        return std::nullopt;
    }
    return ScheduleRule{*n, *on, *off};
}

void frmGroup::NextDailyRun(qint16 intIdDevice, const QString &strPeriod)
{
    ScheduleEntry &entry = ScheduleTable[intIdDevice];
    entry.Days = strPeriod;
    const std::optional<ScheduleRule> rule = readScheduleRule(intIdDevice, strPeriod, QStringLiteral("days"));
    if (!rule)
        return;
    m_scheduleSkipped[intIdDevice].clear();
    const QDateTime now = nowToTheSecond();
    const QDate base = baseDate(entry.LastOn, now);
    const QString end = scheduleKey(intIdDevice, QStringLiteral("End"));
    entry.NextOn = schedule::tableText(schedule::beforeEnd(schedule::nextDaily(base, rule->on, rule->period, now), end));
    entry.NextOff = schedule::tableText(schedule::switchOffBeforeEnd(
        schedule::nextDailyOff(base, rule->on, rule->off, rule->period, now), rule->on, rule->off, end));
}

void frmGroup::NextWeeklyRun(qint16 intIdDevice, const QString &strPeriod)
{
    ScheduleEntry &entry = ScheduleTable[intIdDevice];
    entry.Weeks = strPeriod;
    entry.WeekDays = scheduleKey(intIdDevice, QStringLiteral("WeekDays"));
    const std::optional<ScheduleRule> rule = readScheduleRule(intIdDevice, strPeriod, QStringLiteral("weeks"));
    if (!rule)
        return;
    const QList<int> days = schedule::weekDays(entry.WeekDays);
    if (days.isEmpty())
        return scheduleSkipped(intIdDevice, QStringLiteral("the weekly programme has no week day"));
    m_scheduleSkipped[intIdDevice].clear();
    const QDateTime now = nowToTheSecond();
    const QDate base = baseDate(entry.LastOn, now);
    const QString end = scheduleKey(intIdDevice, QStringLiteral("End"));
    entry.NextOn =
        schedule::tableText(schedule::beforeEnd(schedule::nextWeekly(base, rule->on, rule->period, days, now), end));
    entry.NextOff = schedule::tableText(schedule::switchOffBeforeEnd(
        schedule::nextWeeklyOff(base, rule->on, rule->off, rule->period, days, now), rule->on, rule->off, end));
}

void frmGroup::NextMonthlyRun(qint16 intIdDevice, const QString &strPeriod)
{
    ScheduleEntry &entry = ScheduleTable[intIdDevice];
    entry.Months = strPeriod;
    const std::optional<ScheduleRule> rule = readScheduleRule(intIdDevice, strPeriod, QStringLiteral("months"));
    if (!rule)
        return;
    const QDateTime now = nowToTheSecond();
    const QDate base = schedule::monthlyBase(entry.LastOn, rule->period, now);
    schedule::OnSearch search;
    const QString day = scheduleKey(intIdDevice, QStringLiteral("SerialDay"));
    if (!day.isEmpty()) {
        entry.SerialDay = day;
        bool ok = false;
        const int d = day.trimmed().toInt(&ok);
        if (ok)
            search = [&, d](const QDateTime &after) {
                return schedule::nextMonthlyOnDay(base, rule->on, rule->period, d, after);
            };
    } else {
        entry.SerialDayName = scheduleKey(intIdDevice, QStringLiteral("SerialDayName"));
        if (!schedule::weekDayOfName(entry.SerialDayName))
            return scheduleSkipped(intIdDevice, QStringLiteral("\"%1\" is the name of no week day in the language "
                                                               "of this computer")
                                                    .arg(entry.SerialDayName));
        search = [&](const QDateTime &after) {
            return schedule::nextMonthlyOnWeekDay(base, rule->on, rule->period, entry.SerialDayName, after);
        };
    }
    const QDateTime next = search ? search(now) : QDateTime();
    if (!next.isValid())
        return scheduleSkipped(intIdDevice, QStringLiteral("the monthly programme finds no day"));
    m_scheduleSkipped[intIdDevice].clear();
    entry.NextOn = schedule::tableText(next);
    entry.NextOff = schedule::tableText(schedule::nextMonthlyOff(entry.LastOn, search, rule->on, rule->off, now));
}

void frmGroup::scheduleSkipped(qint16 intIdDevice, const QString &why)
{
    // The programme is looked at again on every tick; one line per programme
    // is enough.
    const QString line = QStringLiteral("Scheduler: programme of amplifier %1 skipped: %2").arg(intIdDevice).arg(why);
    if (m_scheduleSkipped[intIdDevice] == line)
        return;
    m_scheduleSkipped[intIdDevice] = line;
    scheduleLog(line);
}

void frmGroup::scheduleLog(const QString &text)
{
    if (ocxTeranox1)
        ocxTeranox1->AddLog(text, LogLevels::Errors);
}

bool frmGroup::scheduledSwitch(qint16 intIdDevice, bool blnOn)
{
    const QPointer<frmGroup> self(this);
    const bool accepted = ocxTeranox1->SetOnOff(intIdDevice, blnOn);
    if (!self)
        return false;
    Amplifiers record;
    ocxTeranox1->ReadStatus(intIdDevice, record);
    ocxTeranox1_StatusChanged(intIdDevice, record);
    if (!self)
        return false;
    // A refused switch leaves the windows as the status just read shows them.
    if (accepted) {
        for (QWidget *window : platform::OpenWindows::list()) {
            auto *amplifier = dynamic_cast<AmpInterf *>(window);
            if (amplifier && window->objectName().startsWith(QLatin1String("frmAmp"))
                && amplifier->AmpInterf_IdDevice() == intIdDevice)
                amplifier->AmpInterf_PowerOn(blnOn);
        }
    }
    if (!accepted)
        scheduleLog(QStringLiteral("Scheduler: switching amplifier %1 %2 failed")
                        .arg(intIdDevice)
                        .arg(blnOn ? QStringLiteral("on") : QStringLiteral("to standby")));
    return accepted;
}

void frmGroup::RunSchedule()
{
    const QPointer<frmGroup> self(this);
    try {
        for (qint16 id = 1; id <= kLastScheduleId; ++id) {
            // Each switch waits for the amplifier while the editor may rewrite
            // the entry: it is read afresh after every wait.
            std::optional<bool> sent;
            const bool offFirst = switchOffFirst(ScheduleTable[id], nowToTheSecond());
            if (offFirst) {
                scheduledSwitch(id, false);
                if (!self)
                    return;
                sent = false;
            }
            const QDateTime on = schedule::fromTableText(ScheduleTable[id].NextOn);
            if (on.isValid() && nowToTheSecond().secsTo(on) < 0) {
                const bool done = scheduledSwitch(id, true);
                if (!self)
                    return;
                sent = true;
                // A refused switch-on is no last switch-on: the programme goes
                // on from the one before.
                if (done)
                    recordSwitchOn(id, on);
                ScheduleTable[id].NextOn.clear();
            }
            const QDateTime off = schedule::fromTableText(ScheduleTable[id].NextOff);
            if (offFirst || (off.isValid() && nowToTheSecond().secsTo(off) < 0)) {
                if (!offFirst) {
                    scheduledSwitch(id, false);
                    sent = false;
                }
                if (!self)
                    return;
                ScheduleTable[id].NextOff.clear();
                ScheduleTable[id].NextOn.clear();
            }
            if (sent) {
                catchUpSchedule(id, *sent);
                if (!self)
                    return;
            }
        }
        GetSchedule();
        RefreshScheduledView();
        update();
    } catch (const std::exception &e) {
        if (self)
            scheduleLog(QStringLiteral("Errore in RunSchedule: ") + QString::fromLocal8Bit(e.what()));
    }
}

void frmGroup::recordSwitchOn(qint16 intIdDevice, const QDateTime &moment)
{
    if (!m_objIni.SetKey(section(intIdDevice), QStringLiteral("LastOn"), Tools().GetANSILongFormat(moment)))
        scheduleLog(QStringLiteral("Scheduler: the last switch-on of amplifier %1 could not be stored: %2")
                        .arg(intIdDevice)
                        .arg(m_objIni.errorString()));
    ScheduleTable[intIdDevice].LastOn = schedule::tableText(moment);
}

void frmGroup::catchUpSchedule(qint16 intIdDevice, bool sentOn)
{
    // A tick that comes late (the PC asleep or busy for days) has sent the
    // switchings that were pending, but more may have passed since: the
    // amplifier is left as the programme means it now, and the next times
    // are worked out from now.
    GetSchedule();
    const ScheduleEntry &entry = ScheduleTable[intIdDevice];
    const std::optional<QTime> onAt = schedule::timeOfDay(entry.On);
    const std::optional<QTime> offAt = schedule::timeOfDay(entry.Off);
    if (!onAt || !offAt)
        return;
    const QDateTime nextOff = schedule::fromTableText(entry.NextOff);
    const std::optional<bool> meant =
        schedule::meantOn(schedule::fromTableText(entry.NextOn), nextOff, *onAt, *offAt);
    if (!meant || *meant == sentOn)
        return;
    const QPointer<frmGroup> self(this);
    const bool done = scheduledSwitch(intIdDevice, *meant);
    if (!self)
        return;
    // The switch-on meant is the one the pending switch-off ends.
    if (done && *meant)
        recordSwitchOn(intIdDevice, schedule::switchOnBefore(nextOff, *onAt, *offAt));
    ScheduleTable[intIdDevice].NextOn.clear();
    ScheduleTable[intIdDevice].NextOff.clear();
}

void frmGroup::RefreshScheduledView()
{
    for (qint16 id = 1; id <= kLastScheduleId; ++id)
        GroupAdministrator1->SetScheduledAmp(id, ScheduleTable[id].NextOn, ScheduleTable[id].NextOff);
}

void frmGroup::ocxTeranox1_StatusChanged(qint16 intIdDevice, const Amplifiers &udtAmp)
{
    UpdateAmpStatus(intIdDevice, udtAmp, false);
}

// ---- the editor -------------------------------------------------------------

QWidget *frmGroup::schedulerWindow() const
{
    QWidget *form = nullptr;
    IsFormLoaded(QStringLiteral("frmScheduler"), form);
    return form;
}

void frmGroup::mnuAmpProperties_Click()
{
    QWidget *editor = schedulerWindow();
    if (!editor)
        editor = new frmScheduler(this);
    editor->show();
    editor->raise();
    editor->activateWindow();
}
