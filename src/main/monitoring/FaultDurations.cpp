/*
 * Keeps the start of each fault and decides when a notice about it is due. UpdateFaultRecord
 * judges the amplifier's state and marks or clears the faults, and FaultNotificationDue compares a
 * mark's age with the delay. The sent flags are cleared with the mark, so a fault that returns is
 * timed and reported afresh. NoticeRetry separately spaces the attempts for each receiver.
 */
#include "FaultDurations.h"

#include "Amplifiers.h"

#include <algorithm>

std::array<FaultRecord, 100> FaultDurations{};

namespace {

constexpr qint16 kHighTemperature = 75;

// A channel's load outside a window both of whose bounds are known.
bool loadAtFault(float load, float max, float min)
{
    if (max == group::NoLoadValue || min == group::NoLoadValue)
        return false;
    // A load exactly on a bound is still inside the window.
    return load < min || load > max;
}

// Marks when the fault is there, clears when it is gone.
void follow(FaultMark &mark, bool atFault, qint64 nowMs)
{
    if (atFault)
        mark.mark(nowMs);
    else if (mark.Active)
        mark.clear();
}

bool clockAtFault(const Amplifiers &a)
{
    return !a.blnCk12 || (a.intNChannel >= 4 && !a.blnCk34);
}

bool supplyAtFault(const Amplifiers &a)
{
    // The limits themselves pass: 30 and -30 are accepted, 29 and -29 are faults.
    if (a.intP12p < 30 || a.intP12m > -30 || a.intA12p < 10 || a.intA12m > -10)
        return true;
    return a.intNChannel >= 4 && (a.intP34p < 30 || a.intP34m > -30 || a.intA34p < 10 || a.intA34m > -10);
}

} // namespace

void FaultMark::mark(qint64 nowMs)
{
    // A fault that lasts keeps its first start time. Restarting it on each update would keep the
    // delay from ever running out.
    if (Active)
        return;
    Active = true;
    StartTick = nowMs;
}

void FaultMark::clear()
{
    Active = false;
    EMailSent = false;
    SmsSent = false;
    SmsReceivers.clear();
}

FaultMark &FaultRecord::of(FaultNotice kind)
{
    return const_cast<FaultMark &>(static_cast<const FaultRecord *>(this)->of(kind));
}

const FaultMark &FaultRecord::of(FaultNotice kind) const
{
    switch (kind) {
    case FaultNotice::Protection:
        return Protection;
    case FaultNotice::HighTemperature:
        return Temperature;
    case FaultNotice::InternalVoltage:
        return Voltage;
    case FaultNotice::ClockFault:
        return Clock;
    case FaultNotice::MainsLost:
        return Mains;
    case FaultNotice::LoadFault:
        break;
    }
    return Load;
}

void FaultRecord::clearAll()
{
    for (FaultMark *m : {&Protection, &Temperature, &Voltage, &Clock, &Mains, &Load})
        m->clear();
}

void UpdateFaultRecord(FaultRecord &faults, const Amplifiers &a, const LoadWindow &w, qint64 nowMs)
{
    // A lost connection also clears the sent flags, so the delays start over once the amplifier is
    // back.
    if (a.intConnected <= 0) {
        faults.clearAll();
        return;
    }
    // Only the first three sensors count here.
    follow(faults.Temperature,
           a.intTemp0 >= kHighTemperature || a.intTemp1 >= kHighTemperature || a.intTemp2 >= kHighTemperature, nowMs);
    follow(faults.Load, loadAtFault(w.load1, w.max1, w.min1) || loadAtFault(w.load2, w.max2, w.min2), nowMs);
    follow(faults.Mains, !a.blnMains, nowMs);
    follow(faults.Protection,
           a.blnProtection0 || a.blnProtection1 || a.blnProtection2 || a.blnProtection3 || a.blnProtection4
               || a.blnProtection5,
           nowMs);
    // Clock and supply are only judged while the amplifier is switched on.
    follow(faults.Clock, a.blnSwitchOn && clockAtFault(a), nowMs);
    // Switching off makes the condition false, which clears the mark.
    follow(faults.Voltage, a.blnSwitchOn && supplyAtFault(a), nowMs);
}

bool FaultNotificationDue(const FaultMark &mark, bool sendOn, bool alreadySent, qint32 delaySeconds, qint64 nowMs)
{
    if (!sendOn || !mark.Active || alreadySent)
        return false;
    // With a start at 1000 and a delay of 60 s the notice is due from 61001. Widening before the
    // multiplication keeps long delays from overflowing.
    return nowMs > mark.StartTick + static_cast<qint64>(delaySeconds) * 1000;
}

bool NoticeRetry::mayTry(const QString &receiver, qint64 nowMs) const
{
    const auto it = m_pauses.constFind(receiver);
    return it == m_pauses.cend() || nowMs >= it->untilMs;
}

void NoticeRetry::reached(const QString &receiver)
{
    m_pauses.remove(receiver);
}

qint64 NoticeRetry::missed(const QString &receiver, qint64 nowMs)
{
    Pause &p = m_pauses[receiver];
    // The pause doubles with each miss up to LongestPauseMs. Since reached() removes the entry,
    // the next miss begins at FirstPauseMs again.
    p.lengthMs = p.lengthMs == 0 ? FirstPauseMs : std::min(2 * p.lengthMs, LongestPauseMs);
    p.untilMs = nowMs + p.lengthMs;
    return p.lengthMs;
}
