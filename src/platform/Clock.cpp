/*
 * Holds the pointer to the clock in force, which clock() and GetTickCount() read, and the workings
 * of a fake clock that can take the system clock's place. FakeClock keeps its own list of armed
 * timers; advance() takes them out one by one and sets the time to each due moment before firing.
 * Its tick count and date both derive from the same elapsed milliseconds, so they move together.
 */
#include "Clock.h"
#include "Timer.h"

#include <QCoreApplication>
#include <algorithm>
#include <time.h>

namespace platform {
namespace {

class SystemClock final : public Clock
{
public:
    qint64 monotonicMs() const override
    {
        timespec ts{};
        ::clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<qint64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }
    quint32 tickCount() const override { return static_cast<quint32>(monotonicMs()); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

SystemClock g_system;
Clock *g_clock = &g_system;

} // namespace

Clock &clock() { return *g_clock; }
void setClock(Clock *c) { g_clock = c ? c : &g_system; }
quint32 GetTickCount() { return g_clock->tickCount(); }

FakeClock::FakeClock(quint32 tickBase, const QDateTime &start)
    : m_tickBase(tickBase), m_start(start)
{
    m_previous = g_clock;
    setClock(this);
}

FakeClock::~FakeClock()
{
    // Timers still armed fall back to nothing; they re-arm on the next clock when restarted.
    for (auto &a : m_armed)
        a.timer->clockGone();
    // Only the clock in force hands back to the one it replaced; if another was installed since,
    // that one stays.
    if (g_clock == this)
        setClock(m_previous == this ? nullptr : m_previous);
}

void FakeClock::setDateTime(const QDateTime &dt) { m_start = dt.addMSecs(-m_ms); }

void FakeClock::setTickCount(quint32 tick)
{
    // The unsigned wrap is wanted: for tick 100 at 500 ms the base is 2^64 - 400, and tickCount()
    // adds the 500 and gets 100 again.
    m_tickBase = static_cast<quint64>(tick) - static_cast<quint64>(m_ms);
}

qint64 FakeClock::nextDue() const
{
    qint64 best = -1;
    for (const auto &a : m_armed)
        if (best < 0 || a.due < best)
            best = a.due;
    return best;
}

void FakeClock::arm(Timer *t, qint64 dueMs)
{
    disarm(t);
    m_armed.push_back({t, dueMs, m_seq++});
}

void FakeClock::disarm(Timer *t)
{
    m_armed.erase(std::remove_if(m_armed.begin(), m_armed.end(),
                                 [t](const Armed &a) { return a.timer == t; }),
                  m_armed.end());
}

void FakeClock::advance(qint64 ms)
{
    const qint64 target = m_ms + std::max<qint64>(ms, 0);
    for (;;) {
        auto it = std::min_element(m_armed.begin(), m_armed.end(), [](const Armed &a, const Armed &b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        if (it == m_armed.end() || it->due > target)
            break;
        Timer *t = it->timer;
        m_ms = std::max(m_ms, it->due);
        // Taken off the list before it fires, because the handler may arm timers and so invalidate
        // the iterator.
        m_armed.erase(it);
        t->fireFromClock(); // may re-arm or delete timers
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
    // A timer that waited inside (a nested advance) may have moved time past
    // the target already; the monotonic clock never goes back.
    m_ms = std::max(m_ms, target);
}

} // namespace platform
