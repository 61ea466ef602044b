// The fault SMS and the status e-mail of the main tick.
#include "window/frmGroup.h"

#include "monitoring/EventLog.h"
#include "monitoring/FaultDurations.h"
#include "app/Globals.h"
#include "monitoring/NotificationSettings.h"
#include "ctlGSM.h"
#include "frmMessage.h"
#include "frmReport.h"
#include "ocxTeranox.h"

#include <Clock.h>
#include <OpenWindows.h>
#include <Wait.h>

#include <QPointer>

#include <algorithm>
#include <array>
#include <exception>
#include <vector>

namespace {

// The order in which both checks look at an amplifier's faults.
constexpr FaultNotice kNoticeOrder[] = {FaultNotice::Protection, FaultNotice::HighTemperature,
                                        FaultNotice::MainsLost,  FaultNotice::InternalVoltage,
                                        FaultNotice::ClockFault, FaultNotice::LoadFault};

// A fault that is due, and the occurrence it was due for.
struct DueFault
{
    qint16 id;
    FaultNotice kind;
    qint64 startTick;
};

// How long the status e-mail waits for the report window to find the e-mail
// settings usable.
constexpr qint64 kReportReadyMs = 5000;

// How the settings mark that no periodic e-mail is programmed.
const QDateTime kNoPeriodicEMail(QDate(2000, 1, 1), QTime(0, 0));

template <typename Window>
Window *openWindow()
{
    for (QWidget *w : platform::OpenWindows::list())
        if (auto *window = qobject_cast<Window *>(w))
            return window;
    return nullptr;
}

// The faults of every amplifier that one channel has to tell of now. Nothing
// is marked here: a fault counts as told only once its message went out.
std::vector<DueFault> dueFaults(NoticeChannel channel)
{
    const bool sms = channel == NoticeChannel::Sms;
    const FaultSendFlags &sendOn = sms ? SMSSendOn : EMailSendOn;
    const FaultDelays &delay = sms ? SMSFaultDelay : EMailFaultDelay;
    const qint64 now = platform::monotonicMs();
    std::vector<DueFault> due;
    for (qint16 id = 1; id <= 99; ++id)
        for (const FaultNotice kind : kNoticeOrder) {
            const FaultMark &mark = FaultDurations[id].of(kind);
            const int k = static_cast<int>(kind);
            if (FaultNotificationDue(mark, sendOn[k], sms ? mark.SmsSent : mark.EMailSent, delay[k], now))
                due.push_back({id, kind, mark.StartTick});
        }
    return due;
}

// The mark of a due fault while it is still the occurrence that was due; one
// that ended meanwhile was cleared and will be told when it comes back.
FaultMark *stillDue(const DueFault &fault)
{
    FaultMark &mark = FaultDurations[fault.id].of(fault.kind);
    return mark.Active && mark.StartTick == fault.startTick ? &mark : nullptr;
}

// After the e-mail went out: the faults that are still present are told.
void markEMailSent(const std::vector<DueFault> &due)
{
    for (const DueFault &fault : due)
        if (FaultMark *mark = stillDue(fault))
            mark->EMailSent = true;
}

QString seconds(qint64 ms)
{
    return QString::number(ms / 1000);
}

} // namespace

void frmGroup::CheckSMS()
{
    const QPointer<frmGroup> self(this);
    try {
        const std::vector<DueFault> due = dueFaults(NoticeChannel::Sms);
        if (due.empty())
            return;
        const std::array<QString, 2> receivers = smsReceiverNumbers();
        // One SMS tells of every due fault, so it goes to each receiver that
        // lacks any of them and is not pausing after a failure.
        std::array<QString, 2> sendTo;
        bool anyone = false;
        const qint64 now = platform::monotonicMs();
        for (size_t i = 0; i < receivers.size(); ++i) {
            const QString &number = receivers[i];
            if (number.isEmpty() || !m_smsRetry.mayTry(number, now))
                continue;
            const bool lacks = std::any_of(due.begin(), due.end(), [&](const DueFault &f) {
                return !FaultDurations[f.id].of(f.kind).SmsReceivers.contains(number);
            });
            if (lacks) {
                sendTo[i] = number;
                anyone = true;
            }
        }
        if (anyone) {
            platform::processPendingEvents();
            if (!self)
                return;
            QString message;
            const SmsOutcome outcome = sendSmsTo(message, sendTo);
            if (!self || !outcome.tried)
                return;
            for (const QString &number : outcome.reached) {
                m_smsRetry.reached(number);
                for (const DueFault &fault : due)
                    if (FaultMark *mark = stillDue(fault); mark && !mark->SmsReceivers.contains(number))
                        mark->SmsReceivers.append(number);
            }
            const qint64 failedAt = platform::monotonicMs();
            for (const QString &number : outcome.missed)
                logError("CheckSMS", QStringLiteral("Fault SMS to %1 not sent; tried again in %2 s")
                                         .arg(number, seconds(m_smsRetry.missed(number, failedAt))));
        }
        // Told once every receiver has it. Without a receiver nobody was told:
        // a number entered later still gets it.
        const bool anyReceiver =
            std::any_of(receivers.begin(), receivers.end(), [](const QString &n) { return !n.isEmpty(); });
        for (const DueFault &fault : due) {
            FaultMark *mark = stillDue(fault);
            if (anyReceiver && mark && std::all_of(receivers.begin(), receivers.end(), [&](const QString &number) {
                    return number.isEmpty() || mark->SmsReceivers.contains(number);
                }))
                mark->SmsSent = true;
        }
    } catch (const std::exception &e) {
        if (self)
            logError("CheckSMS", QString::fromLocal8Bit(e.what()));
    }
}

void frmGroup::CheckPeriodicEMail()
{
    const QPointer<frmGroup> self(this);
    try {
        if (!ocxTeranox1->OnLine())
            return;
        const QDateTime due = NextPeriodicEMailTime;
        if (due.isValid() && due != kNoPeriodicEMail && platform::currentDateTime() > due) {
            // Sent or not, the time moves on: a server that is down is not
            // tried again every tick until the next period.
            SendStatusEMail();
            if (!self)
                return;
            NextPeriodicEMailTime = GetNextPeriodicEMail();
        }
        // Without a sender or a server the fault e-mail cannot go out: the
        // faults stay untold, and are told once the settings allow it.
        const SettingsFile settings;
        if (settings.readText(Setting::EMailSenderAddress).isEmpty() || settings.readText(Setting::EMailSmtp).isEmpty())
            return;
        const std::vector<DueFault> faults = dueFaults(NoticeChannel::EMail);
        if (faults.empty())
            return;
        // A server that is down is not tried (plant test, three attempts, a
        // log line) at every check, but after a pause that grows.
        const QString server = settings.readText(Setting::EMailSmtp);
        if (!m_mailRetry.mayTry(server, platform::monotonicMs()))
            return;
        platform::processPendingEvents();
        if (!self)
            return;
        const bool sent = SendStatusEMail();
        if (!self)
            return;
        if (sent) {
            m_mailRetry.reached(server);
            markEMailSent(faults);
        } else {
            logError("CheckPeriodicEMail", QStringLiteral("Fault e-mail not sent; tried again in %1 s")
                                               .arg(seconds(m_mailRetry.missed(server, platform::monotonicMs()))));
        }
    } catch (const std::exception &e) {
        if (!self)
            return;
        NextPeriodicEMailTime = GetNextPeriodicEMail();
        logError("CheckPeriodicEMail", QString::fromLocal8Bit(e.what()));
    }
}

bool frmGroup::SendStatusEMail()
{
    const QPointer<frmGroup> self(this);
    bool sent = false;
    try {
        RunSystemTest(false);
        if (!self)
            return false;
        const QPointer<frmReport> report = openWindow<frmReport>();
        platform::waitUntil([&] { return !report || report->Ready(); }, kReportReadyMs);
        if (!self)
            return false;
        QPointer<frmMessage> composer;
        if (report && report->Ready()) {
            report->PrepareEMail();
            if (!self)
                return false;
            composer = report ? report->composer() : openWindow<frmMessage>();
            if (composer)
                sent = composer->SendEMail();
            if (!self)
                return false;
        }
        if (report)
            report->close();
        if (!composer)
            composer = openWindow<frmMessage>();
        if (composer)
            composer->close();
    } catch (const std::exception &e) {
        if (!self)
            return false;
        logError("SendStatusEMail", QString::fromLocal8Bit(e.what()));
    }
    AppendLogLine(EventDateText(platform::currentDateTime())
                  + (sent ? QStringLiteral("  Sent E-Mail of status plant")
                          : QStringLiteral("  E-Mail of status plant NOT sent")));
    return sent;
}
