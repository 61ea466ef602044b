#pragma once
// The program's notion of time. Everything that counts milliseconds or reads
// the date goes through clock(), so tests can install a FakeClock and advance
// time instead of sleeping.
#include <QDateTime>
#include <QObject>
#include <QtGlobal>
#include <vector>

namespace platform {

class Timer;

class Clock
{
public:
    virtual ~Clock() = default;
    // Milliseconds on a 64-bit monotonic scale; never wraps, never goes back.
    virtual qint64 monotonicMs() const = 0;
    // The 32-bit millisecond tick of the original platform: wraps after ~49.7 days.
    virtual quint32 tickCount() const = 0;
    // Local wall-clock date and time.
    virtual QDateTime now() const = 0;
    virtual bool isFake() const { return false; }
};

// The clock in force (the system clock unless a test installed another).
Clock &clock();
// Installs a clock; nullptr restores the system clock. The caller keeps ownership.
void setClock(Clock *c);

// Shortcuts on the clock in force.
quint32 GetTickCount();
inline qint64 monotonicMs() { return clock().monotonicMs(); }
inline QDateTime currentDateTime() { return clock().now(); }

// Elapsed milliseconds between two ticks, correct across one wrap of the counter.
inline quint32 tickElapsed(quint32 start, quint32 now) { return now - start; }

// A clock that only moves when told to. Installs itself on construction and
// restores the system clock on destruction. Timers started while it is installed
// run on it: advance() fires every timer that falls due, in time order.
class FakeClock : public Clock
{
public:
    explicit FakeClock(quint32 tickBase = 1000,
                       const QDateTime &start = QDateTime(QDate(2024, 3, 8), QTime(14, 5, 7)));
    ~FakeClock() override;

    qint64 monotonicMs() const override { return m_ms; }
    quint32 tickCount() const override { return static_cast<quint32>(m_tickBase + static_cast<quint64>(m_ms)); }
    QDateTime now() const override { return m_start.addMSecs(m_ms); }
    bool isFake() const override { return true; }

    // Moves time forward, firing due timers (and processing posted events after each).
    void advance(qint64 ms);
    // Sets the wall-clock date-time that corresponds to the current moment.
    void setDateTime(const QDateTime &dt);
    // Sets the tick counter's value at the current moment (to test wrap-around).
    void setTickCount(quint32 tick);
    // When true (the default), message-pumping waits move this clock forward
    // themselves, so code under test that waits does not hang the test.
    bool autoAdvance() const { return m_autoAdvance; }
    void setAutoAdvance(bool on) { m_autoAdvance = on; }

    // Earliest due time of an armed timer, or -1.
    qint64 nextDue() const;

    // Timer bookkeeping, used by platform::Timer.
    void arm(Timer *t, qint64 dueMs);
    void disarm(Timer *t);

private:
    qint64 m_ms = 0;
    quint64 m_tickBase;
    QDateTime m_start;
    bool m_autoAdvance = true;
    struct Armed { Timer *timer; qint64 due; quint64 seq; };
    std::vector<Armed> m_armed;
    quint64 m_seq = 0;
    Clock *m_previous = nullptr;
};

} // namespace platform
