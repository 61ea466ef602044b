/*
 * Reads the fault notification switches and delays into arrays indexed by fault kind, and works
 * out from the programmed week days and time when the next periodic e-mail falls due.
 */
#include "NotificationSettings.h"

#include <QStringList>

FaultSendFlags EMailSendOn{};
FaultDelays EMailFaultDelay{};
FaultSendFlags SMSSendOn{};
FaultDelays SMSFaultDelay{};

void LoadFaultNotificationSettings(const SettingsFile &file, NoticeChannel channel, FaultSendFlags &sendOn,
                                   FaultDelays &delay, QStringList *refused)
{
    const Setting master = channel == NoticeChannel::EMail ? Setting::EMailSendOnFault : Setting::SmsSendOnFault;
    if (!file.readFlag(master)) {
        sendOn.fill(false);
        return;
    }
    for (int k = 0; k < FaultNoticeKinds; ++k) {
        const auto kind = static_cast<FaultNotice>(k);
        sendOn[k] = file.readFlag(sendOnSetting(channel, kind));
        const Setting delayKey = faultTimeSetting(channel, kind);
        bool outOfRange = false;
        // Only a value flagged as out of range is listed in refused; any other failed read leaves
        // the old delay without a word.
        if (const std::optional<qint32> seconds = file.readDelaySeconds(delayKey, &outOfRange))
            delay[k] = *seconds;
        else if (outOfRange && refused)
            refused->append(settingKeyName(delayKey));
    }
}

QDateTime NextPeriodicEMail(const SettingsFile &file, const QDateTime &now)
{
    if (!file.readFlag(Setting::EMailPeriodically))
        return QDateTime();
    std::array<bool, 7> days{}; // 0 Sunday to 6 Saturday
    bool anyDay = false;
    for (int day = 0; day < 7; ++day) {
        days[day] = file.readFlag(periodicDaySetting(day));
        anyDay = anyDay || days[day];
    }
    const std::optional<QTime> time = file.readTimeOfDay(Setting::EMailTime);
    if (!anyDay || !time)
        return QDateTime();
    // The due test compares whole seconds: at 08:00:00.4 the e-mail of 08:00
    // is still today's.
    const QDateTime from = now.addMSecs(-now.time().msec());
    QDateTime candidate = from;
    candidate.setTime(*time);
    // Eight passes and not seven: on a Monday at 09:00, with only Monday on and the time 08:00,
    // pass 0 is already over, passes 1 to 6 are other days and pass 7 is next Monday. Qt counts
    // Monday as 1 and Sunday as 7, so the remainder by 7 makes Sunday 0.
    for (int pass = 0; pass < 8; ++pass) {
        if (candidate >= from && days[candidate.date().dayOfWeek() % 7])
            return candidate;
        candidate = candidate.addDays(1);
    }
    return candidate;
}
