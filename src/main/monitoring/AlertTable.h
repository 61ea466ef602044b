#pragma once
// The alarm state of every amplifier: nine alarm kinds per device id, each
// none, pending (its condition was seen) or raised (it stayed pending for the
// activation time and was shown). The main window marks and clears the kinds
// from the status reports; its alarm timer raises them.
#include "app/SettingsFile.h"

#include <QDateTime>
#include <QString>

#include <array>

struct AlertRecord
{
    static constexpr int Kinds = MonitoringSettings::AlarmKinds;
    enum State : quint8 { None = 0, Pending = 1, Raised = 2 };

    std::array<quint8, Kinds> AlertState{};
    // Local date and time at which the kind became pending.
    std::array<QDateTime, Kinds> AlertTime{};
    std::array<QString, Kinds> AlertText{};
    // The same moment on the monotonic clock: the activation delay is measured
    // on it, so that a change of the wall clock (daylight saving, a time
    // server) neither raises an alarm early nor holds it back.
    std::array<qint64, Kinds> AlertStartMs{};
};

// Indexed by device id 0 to 99; entry 0 is not used.
using AlertTableType = std::array<AlertRecord, 100>;

// The suffix of an alarm kind's text (" MAINS LOST!").
QString AlertSuffix(int kind);

// "Amp. <name> ID <id> Group <group><suffix>".
QString AlertText(const QString &ampName, qint16 id, const QString &groupName, int kind);

// Whole minutes from the start to now, fractions dropped.
qint64 WholeMinutesSince(qint64 startMs, qint64 nowMs);
