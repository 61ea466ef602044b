#pragma once
// How long each amplifier's faults have lasted: six fault classes per device
// id, each present or not and since when, with the e-mail and SMS of the
// present occurrence marked once sent. The main tick updates the table from
// the network control's records; the notifications read it.
#include "Albero.h"
#include "app/SettingsFile.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>

struct Amplifiers;

struct FaultMark
{
    bool Active = false;
    bool EMailSent = false;
    // Set once every SMS receiver has this occurrence; until then
    // SmsReceivers names those that already have it, so that none of them
    // gets it twice while another is still being tried.
    bool SmsSent = false;
    QStringList SmsReceivers;
    // When Active became true, in milliseconds of the monotonic clock: a
    // 64-bit count that never wraps, so a fault that lasts weeks is measured
    // as right as one that lasts seconds.
    qint64 StartTick = 0;

    // The fault is present from now (an active mark keeps its start).
    void mark(qint64 nowMs);
    // The fault is gone: the next occurrence is notified again. The start stays.
    void clear();
};

// The six classes in the order of the notification settings' fault kinds.
struct FaultRecord
{
    FaultMark Protection;
    FaultMark Temperature;
    FaultMark Voltage;
    FaultMark Clock;
    FaultMark Mains;
    FaultMark Load;

    FaultMark &of(FaultNotice kind);
    const FaultMark &of(FaultNotice kind) const;
    void clearAll();
};

// The loads and load windows of an amplifier's two channels, as the group
// control derives them (NoLoadValue: no value).
struct LoadWindow
{
    float load1 = group::NoLoadValue;
    float load2 = group::NoLoadValue;
    float max1 = group::NoLoadValue;
    float min1 = group::NoLoadValue;
    float max2 = group::NoLoadValue;
    float min2 = group::NoLoadValue;
};

// Indexed by device id 1 to 99; entry 0 is not used. All clear at start.
extern std::array<FaultRecord, 100> FaultDurations;

// Brings one amplifier's marks up to date with its record: a lost link (or no
// amplifier) clears them all; otherwise each class is marked when its fault
// appears and cleared when it is gone.
void UpdateFaultRecord(FaultRecord &faults, const Amplifiers &udtAmp, const LoadWindow &loads, qint64 nowMs);

// Whether a notification of a fault is due: it is wanted, the fault is
// present, this channel has not told of it yet, and it has lasted longer than
// the delay (exactly the delay is not yet due).
bool FaultNotificationDue(const FaultMark &mark, bool sendOn, bool alreadySent, qint32 delaySeconds, qint64 nowMs);

// When a receiver that could not be told (an SMS number the modem refused, a
// mail server that is down) is tried again: after a pause that doubles with
// every further failure, up to the longest, so a lasting failure costs one try
// now and then instead of one at every check. A success ends the pauses.
class NoticeRetry
{
public:
    static constexpr qint64 FirstPauseMs = 60 * 1000;
    static constexpr qint64 LongestPauseMs = 16 * 60 * 1000;

    bool mayTry(const QString &receiver, qint64 nowMs) const;
    void reached(const QString &receiver);
    // Returns the pause before the next try.
    qint64 missed(const QString &receiver, qint64 nowMs);

private:
    struct Pause
    {
        qint64 lengthMs = 0;
        qint64 untilMs = 0;
    };
    QHash<QString, Pause> m_pauses;
};
