// The main window's watch over the plant: every status report is evaluated
// into the plant view, the open windows and the alarm table; alarms that stay
// pending long enough are raised in an alarm window and on the parallel alarm
// line; amplifier events go to the windows' event lists and to Log.txt; the
// main tick keeps the fault durations that the notifications go by.
#include "window/frmGroup.h"

#include "AmpWindowCalls.h"
#include "amp/AmpWindows.h"
#include "EventLog.h"
#include "FaultDurations.h"
#include "LogNotice.h"
#include "CLogFile.h"
#include "app/Globals.h"
#include "GroupAdministrator.h"
#include "NotificationSettings.h"
#include "frmAlert.h"
#include "ocxTeranox.h"

#include <Clock.h>
#include <OpenWindows.h>
#include <Timer.h>
#include <Wait.h>

#include <QDir>
#include <QPointer>
#include <QStringList>

#include <exception>

namespace {

constexpr int AlertTickMs = 3000;
constexpr int MainTickMs = 5000;
// Compared with "greater than": a reading of exactly 70 raises nothing.
constexpr qint16 kAlarmTemperature = 70;

using Kind = MonitoringSettings::AlarmKind;

bool validAlertId(qint16 id)
{
    return id >= 1 && id <= 99;
}

bool validKind(qint16 kind)
{
    return kind >= 0 && kind < AlertRecord::Kinds;
}

// A load window whose bounds are both known, and a load beyond one side.
bool windowKnown(float max, float min)
{
    return max != group::NoLoadValue && min != group::NoLoadValue;
}

// The model facts of a record; a record without its model objects (a device
// the control has just dropped) reads as an unknown model instead of failing.
struct ModelFacts
{
    QString description;
    qint16 channels = 0;
    bool rSeries = false;
    bool canBeSolo = false;
    bool canHaveMains = false;
    bool matchesConfigured = false;
};

ModelFacts modelFacts(const Amplifiers &a)
{
    ModelFacts f;
    if (!a.deviceModel)
        return f;
    const ModelType &m = *a.deviceModel;
    f.description = m.Description();
    f.channels = m.Channels();
    f.rSeries = m.AmIRSeries();
    f.canBeSolo = m.CanBeSolo();
    f.canHaveMains = m.CanHaveMains();
    // False also when either model object is missing, and the alarm tick then raises nothing for
    // that amplifier.
    f.matchesConfigured = a.uiDeviceModel && m.IsEqual(*a.uiDeviceModel);
    return f;
}

} // namespace

// ---- set-up --------------------------------------------------------------------

void frmGroup::setUpMonitoring()
{
    // The output keeps this logger for as long as it lives, so the control is held by a guarded
    // pointer: once it is gone, messages are dropped instead of reaching a deleted object.
    const QPointer<ocxTeranox> control(ocxTeranox1);
    m_parallelOutput = std::make_unique<ParallelAlarmOutput>([control](const QString &text) {
        if (control)
            control->AddLog(text, LogLevels::Errors);
    });
    AlertTimer->setInterval(AlertTickMs);
    connect(AlertTimer, &platform::Timer::timeout, this, &frmGroup::AlertTimer_Timer);
    Timer1->setInterval(MainTickMs);
    connect(Timer1, &platform::Timer::timeout, this, &frmGroup::Timer1_Timer);
}

// Comes after setUpMonitoring(), which gives both timers their intervals and handlers. Each
// handler switches its own timer off while it works and on again at its end.
void frmGroup::startMonitoringTimers()
{
    AlertTimer->setEnabled(true);
    Timer1->setEnabled(true);
}

void frmGroup::logError(const char *procedure, const QString &description)
{
    ocxTeranox1->AddLog(QStringLiteral("Errore in ") + QLatin1String(procedure) + QLatin1Char(':') + description,
                        LogLevels::Errors);
}

// ---- status evaluation -----------------------------------------------------------

void frmGroup::UpdateAmpStatus(qint16 intIdDevice, const Amplifiers &udtAmp, bool blnChangedOnlyReadable)
{
    const qint16 id = udtAmp.intIdDevice;
    // An id the control does not find is dropped before any row, window or alarm is touched; the
    // alarm tick skips such ids by the same test.
    if (ocxTeranox1->intFindDevice(id) < 1)
        return;
    // Raising an alarm can open a window and run other handlers, in which this window may be
    // destroyed. After such calls self is tested before any member is used again.
    const QPointer<frmGroup> self(this);
    const ModelFacts model = modelFacts(udtAmp);

    // An average the operator's settings hold wins over the one learned.
    if (validAlertId(id)) {
        const std::array<const std::array<float, 100> *, 2> stored{&Monitoring.Ch1Average, &Monitoring.Ch2Average};
        for (int channel = 0; channel <= 1; ++channel) {
            // -1 means that no average is stored. The comparison is made in float, the type of the
            // stored value: 8.1 as a float differs from 8.1 as a double, so a comparison in double
            // would send the same average again at every report.
            const float value = (*stored[channel])[id];
            if (value != -1.0f && static_cast<float>(udtAmp.dblZOutAverage[channel]) != value)
                ocxTeranox1->SetAverage(id, static_cast<qint16>(channel), value);
        }
    }

    // First report of an amplifier the group control does not list yet: marks left under this id
    // by an earlier device are wiped before the new item is made, so they cannot show up on it.
    if (GroupAdministrator1->FindIndex(QStringLiteral("A") + QString::number(intIdDevice)) == -1) {
        ResetAllAlert(intIdDevice);
        GroupAdministrator1->NewAmp(intIdDevice,
                                    QStringLiteral("Amp Id") + QString::number(intIdDevice) + QLatin1Char(' ')
                                        + model.description,
                                    false, false, true, false, model.channels, model.description);
        if (!self)
            return;
    }

    const bool online = ocxTeranox1->OnLine();
    // Off line the record's values are shown as they stand; on line they count only while the
    // amplifier is connected. On line with intConnected at 0 therefore takes the branch for the
    // lost link.
    const bool live = !online || udtAmp.intConnected > 0;
    ItemStatus row;
    row.intNumCanali = udtAmp.intNChannel;
    // The range test comes first, as it guards the index into the 100 entries of ParallelPortAmp.
    row.blnEnableParallel =
        validAlertId(intIdDevice) && Monitoring.ParallelPortAmp[intIdDevice] && Monitoring.UseParallel;
    row.strModelDesc = model.description;
    row.blnIdle = model.rSeries;
    row.blnCanZ = model.rSeries;
    row.intOrId = udtAmp.intOriginalIdDevice;
    row.blnEthernet = udtAmp.blnEthernet;
    row.strIpAddress = udtAmp.strIpAddress;
    row.blnShowSolo = model.canBeSolo;
    row.blnShowMains = model.canHaveMains;
    if (live) {
        row.blnOnOff = udtAmp.blnOn;
        row.blnReady = udtAmp.blnReady0 && udtAmp.blnReady1;
        row.blnOk = (udtAmp.blnProtection0 || udtAmp.blnProtection1 || udtAmp.blnProtection2 || udtAmp.blnProtection3)
            && udtAmp.blnMains;
        row.blnConnection = udtAmp.intConnected > 0;
        row.blnMains = udtAmp.blnMains;
        for (int channel = 1; channel <= 6; ++channel)
            row.blnMute[channel - 1] = ocxTeranox1->MuteStatus(static_cast<qint16>(channel), intIdDevice);
        row.intTemperature = std::max({udtAmp.intTemp0, udtAmp.intTemp1, udtAmp.intTemp2});
        row.sngLoadCh1 = static_cast<float>(udtAmp.dblZOut[0]);
        row.sngLoadCh2 = static_cast<float>(udtAmp.dblZOut[1]);
        row.sngAverageLoadCh1 = static_cast<float>(udtAmp.dblZOutAverage[0]);
        row.sngAverageLoadCh2 = static_cast<float>(udtAmp.dblZOutAverage[1]);
        row.sngPercentageLoad = Monitoring.LimitPercentage;
        row.blnIdleCh1 = udtAmp.blnIdleCh1;
        row.blnIdleCh2 = udtAmp.blnIdleCh2;
        for (int channel = 1; channel <= 6; ++channel)
            row.blnChPres[channel - 1] = udtAmp.Signal(channel);
        row.blnMismatch = !(udtAmp.deviceModel && udtAmp.uiDeviceModel
                            && udtAmp.deviceModel->IsEqual(*udtAmp.uiDeviceModel));
    } else {
        // The link is lost: nothing live is shown, and the unknown averages
        // close the load window, which keeps the load alarms quiet.
        row.blnOnOff = udtAmp.blnOn && !GroupAdministrator1->OnLine();
        row.sngLoadCh1 = row.sngLoadCh2 = group::NoLoadValue;
        row.sngAverageLoadCh1 = row.sngAverageLoadCh2 = group::NoLoadValue;
    }
    // The row must be in the group control before GetDeviceLoadParameter() is asked further down,
    // since the load windows judged there are derived from the averages handed over here.
    GroupAdministrator1->SetItemStatus(intIdDevice, row);
    GroupAdministrator1->setActiveSolo(ocxTeranox1->ActiveSolo());
    GroupAdministrator1->RefreshList();
    const QString ampName = GroupAdministrator1->GetDeviceName(intIdDevice);
    const QString groupName = GroupAdministrator1->GetDeviceParent(intIdDevice);

    // The open windows of the amplifier, looked up afresh: a push may close one.
    const QList<QWidget *> windows = platform::OpenWindows::list();
    for (const QPointer<QWidget> window : windows) {
        if (!window)
            continue;
        if (ampwindow::hasKind(window, "frmAmp")) {
            if (AmplifierWindowId(window) == intIdDevice && ocxTeranox1->OnLine()) {
                if (AmpInterf *a = ampwindows::ampInterf(window))
                    ampwindows::SetAmpInterface(udtAmp, a, blnChangedOnlyReadable);
            }
        } else if (ampwindow::hasKind(window, "frmOut")) {
            // Channels count from 1 and dblZOut from 0. A window without the property, or with a
            // channel other than 1 or 2, gets nothing.
            const auto channel = ampwindow::shortProperty(window, "Channel");
            if (ampwindow::shortProperty(window, "AmplifierId") == intIdDevice && channel
                && (*channel == 1 || *channel == 2))
                ampwindow::setZOut(window, udtAmp.dblZOut[*channel - 1]);
        }
        if (!self)
            return;
    }

    // The alarm conditions, in the order they are judged.
    const auto judge = [&](int kind, bool condition) {
        // Called for every condition at every report, whether it changed or not: RaiseAlert()
        // ignores one already marked, and ClearAlert() on an unmarked one changes nothing. The
        // result is false once this window is gone, which ends the chains of tests below at that
        // point.
        if (condition)
            RaiseAlert(AlertText(ampName, udtAmp.intIdDevice, groupName, kind), udtAmp, static_cast<qint16>(kind));
        else
            ClearAlert(udtAmp, static_cast<qint16>(kind));
        return static_cast<bool>(self);
    };
    const bool linkLost = udtAmp.intConnected <= 0;
    // With the alarm for a lost link switched off, a lost link counts as "not ready" and as "no
    // mains" instead, so it can still be told through those two alarms.
    const bool lostUnswitched = linkLost && !Monitoring.AlertOn[Kind::LinkLost];
    const bool hot = udtAmp.intTemp0 > kAlarmTemperature || udtAmp.intTemp1 > kAlarmTemperature
        || udtAmp.intTemp2 > kAlarmTemperature || udtAmp.intTemp3 > kAlarmTemperature
        || udtAmp.intTemp4 > kAlarmTemperature || udtAmp.intTemp5 > kAlarmTemperature;
    const bool protection =
        udtAmp.blnProtection0 || udtAmp.blnProtection1 || udtAmp.blnProtection2 || udtAmp.blnProtection3;
    if (!judge(Kind::LinkLost, linkLost)
        || !judge(Kind::Ready,
                  (udtAmp.blnOn && !(udtAmp.blnReady0 && udtAmp.blnReady1 && udtAmp.blnReady2)) || lostUnswitched)
        || !judge(Kind::Temp, hot) || !judge(Kind::Protection, protection)
        || !judge(Kind::Mains, !udtAmp.blnMains || lostUnswitched))
        return;
    LoadWindow w;
    GroupAdministrator1->GetDeviceLoadParameter(intIdDevice, w.load1, w.load2, w.max1, w.min1, w.max2, w.min2);
    // The bounds themselves are still good: with a window of 6 to 10, loads of 6 and 10 are quiet,
    // 5.9 is low and 10.1 is high. With either bound unknown the condition is false, which also
    // clears an alarm marked earlier.
    if (!judge(Kind::LoadLow1, windowKnown(w.max1, w.min1) && w.load1 < w.min1)
        || !judge(Kind::LoadHigh1, windowKnown(w.max1, w.min1) && w.load1 > w.max1)
        || !judge(Kind::LoadLow2, windowKnown(w.max2, w.min2) && w.load2 < w.min2)
        || !judge(Kind::LoadHigh2, windowKnown(w.max2, w.min2) && w.load2 > w.max2))
        return;

    // Done last, when all conditions of this report are judged. The alarm timer sets marks to
    // Raised without touching the line or the tree, so those marks show there from the next report
    // on.
    SetParallelAlarmOutput();
    UpdateTreeAlarmMarks();
}

// ---- alarm records ----------------------------------------------------------------

void frmGroup::RaiseAlert(const QString &strText, const Amplifiers &udtAmp, qint16 intKind)
{
    // Off line no new alarm is marked, but ClearAlert() has no such test, so marks can still go.
    if (!ocxTeranox1->OnLine())
        return;
    const qint16 id = udtAmp.intIdDevice;
    if (!validAlertId(id) || !validKind(intKind))
        return;
    AlertRecord &record = AlertTable[id];
    // A mark goes from None to Pending here and from Pending to Raised in the alarm tick. While it
    // is either of these, the time and text of the first report stay, so a lasting condition is
    // not timed afresh by each report and is shown once.
    if (record.AlertState[intKind] != AlertRecord::None)
        return;
    record.AlertState[intKind] = AlertRecord::Pending;
    record.AlertTime[intKind] = platform::currentDateTime();
    // The alarm tick measures the age from this monotonic start and not from AlertTime, so setting
    // the computer's clock neither hurries nor delays an alarm.
    record.AlertStartMs[intKind] = platform::monotonicMs();
    record.AlertText[intKind] = strText;
    // Without a waiting time the alarm is shown at once instead of at the next tick. If a tick is
    // already running, the call returns and the mark waits for a later one.
    if (Monitoring.UseAlert && Monitoring.MinuteAttivation == 0)
        AlertTimer_Timer();
}

// A condition that goes away while Pending is never shown, and its next appearance starts the
// waiting time from zero. An alarm window already open is not closed.
void frmGroup::ClearAlert(const Amplifiers &udtAmp, qint16 intKind)
{
    const qint16 id = udtAmp.intIdDevice;
    if (validAlertId(id) && validKind(intKind))
        AlertTable[id].AlertState[intKind] = AlertRecord::None;
}

// Takes id 0 as well, unlike the other alarm methods, because RestartAlerts() wipes the whole
// table from 0 to 99.
void frmGroup::ResetAllAlert(qint16 intIdDevice)
{
    if (intIdDevice >= 0 && intIdDevice <= 99)
        AlertTable[intIdDevice] = AlertRecord{};
}

// Forgets every alarm, shown or waiting. Conditions that still hold are marked Pending again by
// the next reports, with a new start, and so are shown once more after the full waiting time.
void frmGroup::RestartAlerts()
{
    AlertTimer->setEnabled(false);
    for (qint16 id = 0; id <= 99; ++id)
        ResetAllAlert(id);
    AlertTimer->setEnabled(true);
}

void frmGroup::UpdateTreeAlarmMarks()
{
    // The protection kind is shown by the list's own protection mark.
    for (qint16 id = 1; id <= 99; ++id) {
        const AlertRecord &record = AlertTable[id];
        bool raised = false;
        // Starts at 1 to leave out kind 0, the protection. Only Raised counts: an alarm still
        // waiting does not mark the tree.
        for (int kind = 1; kind < AlertRecord::Kinds; ++kind)
            raised = raised || record.AlertState[kind] == AlertRecord::Raised;
        GroupAdministrator1->SetAlertOnItem(id, raised);
    }
}

// ---- alarm timer and alarm windows ---------------------------------------------------

void frmGroup::AlertTimer_Timer()
{
    // Raising may run from within a status report while a tick shows its
    // windows; one tick at a time.
    if (m_inAlertTick)
        return;
    m_inAlertTick = true;
    // The frmAlert constructor waits for its tone, so a tick can last longer than the timer's
    // interval.
    AlertTimer->setEnabled(false);
    const QPointer<frmGroup> self(this);
    if (ocxTeranox1->OnLine() && Monitoring.UseAlert) {
        for (qint16 id = 1; id <= 99; ++id) {
            if (ocxTeranox1->intFindDevice(id) < 1)
                continue;
            Amplifiers record;
            ocxTeranox1->ReadStatus(id, record);
            // An amplifier that is not the model it was set up as raises nothing.
            if (!modelFacts(record).matchesConfigured)
                continue;
            const qint64 now = platform::monotonicMs();
            AlertRecord &alerts = AlertTable[id];
            QString message;
            for (int kind = 0; kind < AlertRecord::Kinds; ++kind) {
                // The age is counted in whole minutes: with MinuteAttivation at 2, an alarm 119
                // seconds old still waits and one of 120 seconds is raised. A kind that is
                // switched off stays Pending with its start, so switching it on later can raise it
                // at the next tick.
                if (alerts.AlertState[kind] == AlertRecord::Pending
                    && WholeMinutesSince(alerts.AlertStartMs[kind], now) >= Monitoring.MinuteAttivation
                    && Monitoring.AlertOn[kind]) {
                    // Set before the window opens, so the next tick does not show the same alarm
                    // again. Only ClearAlert(), a reset or switching the alarms off brings it back
                    // to None.
                    alerts.AlertState[kind] = AlertRecord::Raised;
                    message += alerts.AlertText[kind] + QStringLiteral("\r\n");
                }
            }
            if (message.isEmpty())
                continue;
            // One window takes all alarms of this amplifier that came due in this tick. The text
            // has to be set before show(), whose event copies it into the text box; the window
            // deletes itself when closed.
            auto *alert = new frmAlert(this);
            alert->mTestoLabel = message;
            // Comes before show(), since a modal dialog left open would keep the operator from
            // pressing OK in the alarm window.
            CloseModalForm();
            alert->show();
            if (!self)
                return;
        }
    }
    m_inAlertTick = false;
    AlertTimer->setEnabled(true);
}

// ---- parallel alarm line ----------------------------------------------------------------

void frmGroup::SetParallelAlarmOutput()
{
    if (!Monitoring.UseParallel)
        return;
    for (int id = 0; id <= 99; ++id) {
        if (!Monitoring.ParallelPortAmp[id])
            continue;
        // One raised alarm on one amplifier assigned to the port is enough to drive the line, so
        // the search ends there; the line goes to 0 only when the whole table has been passed
        // without one. Running this at each report is cheap, as write() skips a value the line
        // already holds.
        for (const quint8 state : AlertTable[id].AlertState) {
            if (state == AlertRecord::Raised) {
                m_parallelOutput->write(ParallelAlarmOutput::AlarmOn);
                return;
            }
        }
    }
    m_parallelOutput->write(ParallelAlarmOutput::AlarmOff);
}

void frmGroup::ResetParallelAlarmOutput()
{
    m_parallelOutput->reset();
}

bool frmGroup::IsParallelDriverInstalled()
{
    return m_parallelOutput->available();
}

// The marks are cleared before the line is set, because SetParallelAlarmOutput() reads those same
// marks: with the alarms off it finds none raised and writes 0.
void frmGroup::applyAlarmSwitches()
{
    // Alarms switched off end now: what was raised is cleared (the tree
    // marks with it), instead of staying on until some amplifier's condition
    // clears. A condition still present is marked again by the next report.
    if (!Monitoring.UseAlert) {
        bool anyRaised = false;
        for (AlertRecord &record : AlertTable) {
            for (quint8 &state : record.AlertState) {
                // Pending marks stay and keep their start, so after the alarms are switched on
                // again a condition that has waited long enough is raised at the next tick.
                if (state == AlertRecord::Raised) {
                    state = AlertRecord::None;
                    anyRaised = true;
                }
            }
        }
        if (anyRaised)
            UpdateTreeAlarmMarks();
    }
    // A switched-off output leaves the line at 0, not at its last value.
    if (Monitoring.UseParallel)
        SetParallelAlarmOutput();
    else
        ResetParallelAlarmOutput();
}

// ---- event list and event log ---------------------------------------------------------

void frmGroup::SetEvents(const Amplifiers &udtAmp, QWidget *window)
{
    // Held by a guarded pointer, so the filling stops if the window is closed between two rows.
    const QPointer<QWidget> target(window);
    ampwindow::clearList(target);
    for (const EventRow &row : EventRows(udtAmp)) {
        if (!target)
            return;
        ampwindow::addEvent(target, row.text, row.dateText, row.type);
    }
}

// Sets up one notice per log, both owned by this window. The event log's results are handed over
// directly by LogAmpEvents() and AppendLogLine(), those of the communication log come by its
// signals. The event notice is made first, so it exists even when there is no communication log.
void frmGroup::connectLogNotices()
{
    m_eventLogNotice = new LogNotice(
        {[](const QString &reason) {
             return QStringLiteral("Events are not being logged: ") + QDir::toNativeSeparators(EventLogPath())
                 + QStringLiteral(" cannot be written (") + reason
                 + QStringLiteral(").\r\nThey will be logged again as soon as the file can be written.");
         },
         QStringLiteral("Events are being logged again in ") + QDir::toNativeSeparators(EventLogPath())
             + QStringLiteral(".")},
        this);
    CLogFile *comm = ocxTeranox1 ? ocxTeranox1->CommLog() : nullptr;
    if (!comm)
        return;
    const QString commPath = QDir::toNativeSeparators(QDir::cleanPath(comm->filePath()));
    m_commLogNotice = new LogNotice({[commPath](const QString &reason) {
                                         return QStringLiteral("The communication log ") + commPath
                                             + QStringLiteral(" cannot be written (") + reason
                                             + QStringLiteral(").\r\nIt will be written again as soon as the "
                                                              "file can be written.");
                                     },
                                     QStringLiteral("The communication log ") + commPath
                                         + QStringLiteral(" is being written again.")},
                                    this);
    connect(comm, &CLogFile::writeFailed, m_commLogNotice, &LogNotice::failed);
    connect(comm, &CLogFile::writeResumed, m_commLogNotice, &LogNotice::resumed);
}

// Successful writes are reported too, since a success after a failure is what ends an outage and
// brings the resumed message.
void frmGroup::LogAmpEvents(const Amplifiers &udtAmp)
{
    QString error;
    const bool written = LogNewestEvent(udtAmp, &error);
    if (m_eventLogNotice)
        m_eventLogNotice->report(written, error);
}

void frmGroup::AppendLogLine(const QString &strLine)
{
    QString error;
    const bool written = AppendEventLogLine(strLine, &error);
    if (m_eventLogNotice)
        m_eventLogNotice->report(written, error);
}

// ---- fault durations and main tick -----------------------------------------------------

void frmGroup::Timer1_Timer()
{
    // Off for the whole tick: the steps run the event loop and can take longer than the interval,
    // and a second tick would otherwise start inside the first.
    Timer1->setEnabled(false);
    const QPointer<frmGroup> self(this);
    platform::processPendingEvents();
    if (!self)
        return;
    // Each step may wait (a modem, a mail server) with the event loop
    // running: nothing is touched once the window is gone.
    const auto run = [&](const char *name, void (frmGroup::*step)()) {
        // A copy is called, so a probe that replaces or removes itself during the call does not
        // destroy the function being run.
        if (const std::function<void(const char *)> probe = tickStepProbe) {
            probe(name);
            if (!self)
                return false;
        }
        (this->*step)();
        return static_cast<bool>(self);
    };
    // The durations come before the notification steps, which thus go by this tick's marks. An
    // exception skips the steps that are left, but the timer is switched on again below, so the
    // next tick tries them all.
    try {
        if (!run("RunSchedule", &frmGroup::RunSchedule) || !run("CheckFaultDurations", &frmGroup::CheckFaultDurations)
            || !run("CheckSMS", &frmGroup::CheckSMS) || !run("CheckPeriodicEMail", &frmGroup::CheckPeriodicEMail))
            return;
    } catch (const std::exception &e) {
        if (!self)
            return;
        logError("Timer1_Timer", QString::fromLocal8Bit(e.what()));
    }
    Timer1->setEnabled(true);
}

void frmGroup::CheckFaultDurations()
{
    // A failure ends this round for the ids not yet seen; the notifications
    // of the tick still run on what was updated.
    try {
        // Taken once, so all faults that appear in this round get the same start.
        const qint64 now = platform::monotonicMs();
        for (qint16 id = 1; id <= 99; ++id) {
            Amplifiers record;
            ocxTeranox1->ReadStatus(id, record);
            LoadWindow loads;
            // Without a link the loads stay at NoLoadValue, and UpdateFaultRecord() clears the
            // marks of such an amplifier anyway.
            if (record.intConnected > 0)
                GroupAdministrator1->GetDeviceLoadParameter(id, loads.load1, loads.load2, loads.max1, loads.min1,
                                                            loads.max2, loads.min2);
            UpdateFaultRecord(FaultDurations[id], record, loads, now);
        }
    } catch (const std::exception &e) {
        logError("CheckFaultDurations", QString::fromLocal8Bit(e.what()));
    }
}

// ---- notification settings --------------------------------------------------------------

void frmGroup::GetFaultEMailSettings()
{
    QStringList refused;
    LoadFaultNotificationSettings(SettingsFile(), NoticeChannel::EMail, EMailSendOn, EMailFaultDelay, &refused);
    for (const QString &key : refused)
        logError("GetFaultEMailSettings", key + QStringLiteral(" is negative or too large; the delay stays"));
}

// Reads the settings file anew at each call. A refused key costs one line in the log and leaves
// its old delay in force, while the other kinds are still loaded.
void frmGroup::GetFaultSMSSettings()
{
    QStringList refused;
    LoadFaultNotificationSettings(SettingsFile(), NoticeChannel::Sms, SMSSendOn, SMSFaultDelay, &refused);
    for (const QString &key : refused)
        logError("GetFaultSMSSettings", key + QStringLiteral(" is negative or too large; the delay stays"));
}

// Worked out from the settings file at each call, so a changed programme counts from the next call
// on; the result is a null date-time when nothing is programmed.
QDateTime frmGroup::GetNextPeriodicEMail()
{
    return NextPeriodicEMail(SettingsFile(), platform::currentDateTime());
}
