#include "TimeLapse.h"

#include <gtest/gtest.h>

TimeLapse::TimeLapse(qint64 stepMs) : m_clock(std::make_unique<platform::FakeClock>()), m_step(stepMs)
{
    m_clock->setAutoAdvance(false);
    ensureTimer(0);
}

TimeLapse::~TimeLapse()
{
    for (auto &t : m_timers)
        t->stop();
}

void TimeLapse::ensureTimer(size_t level)
{
    while (m_timers.size() <= level) {
        const size_t l = m_timers.size();
        auto t = std::make_unique<QTimer>();
        t->setTimerType(Qt::PreciseTimer);
        t->setInterval(1);
        connect(t.get(), &QTimer::timeout, this, [this, l] { tick(l); });
        t->start();
        m_timers.push_back(std::move(t));
    }
}

void TimeLapse::tick(size_t level)
{
    if (level != m_depth)
        return;
    if (m_gate && !m_gate()) {
        if (!m_gateShut.isValid())
            m_gateShut.start();
        if (m_gateShut.elapsed() < m_gateLimit)
            return;
        if (!m_gateFailed)
            ADD_FAILURE() << "the line never went quiet: the clock stood still for " << m_gateShut.elapsed()
                          << " ms of real time";
        m_gateFailed = true; // once; the clock runs on until the gate opens again
    } else {
        m_gateShut.invalidate();
        m_gateFailed = false;
    }
    ensureTimer(level + 1);
    ++m_depth;
    m_clock->advance(m_step);
    // An advance that ran nested waits ends by setting the clock to its own
    // target, behind where the nested ones took it: put it forward again.
    m_high = std::max(m_high, m_clock->monotonicMs());
    if (m_clock->monotonicMs() < m_high)
        m_clock->advance(m_high - m_clock->monotonicMs());
    --m_depth;
}
