#pragma once
// Which amplifier faults are reported by e-mail and by SMS, how long each
// must last first, and when the next periodic status e-mail is due, as the
// main window loads them from settings.ini (sections "E-MAIL" and "SMS").
#include "app/SettingsFile.h"

#include <QDateTime>

#include <array>

inline constexpr int FaultNoticeKinds = 6;

// One flag and one delay per fault kind, in FaultNotice order. The delays are
// seconds, kept in 32 bits so that any delay an operator may type (hours,
// days) is honoured instead of wrapping.
using FaultSendFlags = std::array<bool, FaultNoticeKinds>;
using FaultDelays = std::array<qint32, FaultNoticeKinds>;

extern FaultSendFlags EMailSendOn;
extern FaultDelays EMailFaultDelay;
extern FaultSendFlags SMSSendOn;
extern FaultDelays SMSFaultDelay;

// Loads one section's send flags and delays. With the section's master switch
// off every flag goes off and the delays stay. A delay key that is missing,
// not numeric, negative or too large for 32-bit seconds keeps its previous
// value; the keys refused that way are listed in *refused (for the log).
void LoadFaultNotificationSettings(const SettingsFile &file, NoticeChannel channel, FaultSendFlags &sendOn,
                                   FaultDelays &delay, QStringList *refused = nullptr);

// The next moment, at or after now (taken to the whole second), at which the
// periodic e-mail is due: today or one of the next seven days at "TIME", on a
// week day that is switched on. A null date-time when none is programmed (the
// switch is off, no week day is on, or "TIME" is not a time of day).
QDateTime NextPeriodicEMail(const SettingsFile &file, const QDateTime &now);
