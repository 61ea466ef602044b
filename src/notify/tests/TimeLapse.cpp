#include "TimeLapse.h"

TimeLapse::TimeLapse(qint64 stepMs) : m_clock(std::make_unique<platform::FakeClock>()), m_step(stepMs)
{
    m_clock->setAutoAdvance(false);
    m_tick.setTimerType(Qt::PreciseTimer);
    m_tick.setInterval(1);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        if (m_inTick || (m_gate && !m_gate()))
            return;
        m_inTick = true;
        m_clock->advance(m_step);
        m_inTick = false;
    });
    m_tick.start();
}

TimeLapse::~TimeLapse()
{
    m_tick.stop();
}
