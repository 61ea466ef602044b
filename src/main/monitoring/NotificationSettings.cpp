#include "NotificationSettings.h"

#include <QStringList>

#include <limits>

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
        const std::optional<qint32> minutes = file.readMinutes(delayKey);
        if (!minutes)
            continue;
        const qint64 seconds = static_cast<qint64>(*minutes) * 60;
        if (seconds < 0 || seconds > std::numeric_limits<qint32>::max()) {
            if (refused)
                refused->append(settingKeyName(delayKey));
            continue;
        }
        delay[k] = static_cast<qint32>(seconds);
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
    for (int pass = 0; pass < 8; ++pass) {
        if (candidate >= from && days[candidate.date().dayOfWeek() % 7])
            return candidate;
        candidate = candidate.addDays(1);
    }
    return candidate;
}
