// The fault SMS and the status e-mail of the main tick.
#include "frmGroup.h"

#include "FaultDurations.h"
#include "Globals.h"
#include "NotificationSettings.h"
#include "ctlGSM.h"
#include "ocxTeranox.h"

#include <Clock.h>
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
    // The status e-mail needs the plant report and the mail composer, which
    // this program does not have yet: no e-mail is sent and no fault is
    // marked as told by e-mail.
}
