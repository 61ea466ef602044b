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

#include <exception>
#include <utility>
#include <vector>

namespace {

// The order in which both checks look at an amplifier's faults.
constexpr FaultNotice kNoticeOrder[] = {FaultNotice::Protection, FaultNotice::HighTemperature,
                                        FaultNotice::MainsLost,  FaultNotice::InternalVoltage,
                                        FaultNotice::ClockFault, FaultNotice::LoadFault};

using DueFault = std::pair<qint16, FaultNotice>;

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
                due.emplace_back(id, kind);
        }
    return due;
}

// After the message went out: the faults that are still present are told.
// One that ended meanwhile was cleared and will be told when it comes back.
void markSent(const std::vector<DueFault> &due, NoticeChannel channel)
{
    for (const auto &[id, kind] : due) {
        FaultMark &mark = FaultDurations[id].of(kind);
        if (!mark.Active)
            continue;
        (channel == NoticeChannel::Sms ? mark.SmsSent : mark.EMailSent) = true;
    }
}

} // namespace

void frmGroup::CheckSMS()
{
    const QPointer<frmGroup> self(this);
    try {
        const std::vector<DueFault> due = dueFaults(NoticeChannel::Sms);
        if (due.empty())
            return;
        platform::processPendingEvents();
        if (!self)
            return;
        QString message;
        const bool sent = SendSMS(message);
        if (!self)
            return;
        if (sent)
            markSent(due, NoticeChannel::Sms);
        else
            logError("CheckSMS", QStringLiteral("Fault SMS not sent; it is tried again at the next check"));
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
        platform::processPendingEvents();
        if (!self)
            return;
        if (SendStatusEMail() && self)
            markSent(faults, NoticeChannel::EMail);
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
