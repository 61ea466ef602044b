/*
 * Raises timeout() from a QTimer or from an installed FakeClock. Arming goes through rearm(),
 * which drops the old arming and picks the clock anew, and both kinds of expiry end in fire().
 */
#include "Timer.h"
#include "Clock.h"

namespace platform {

Timer::Timer(QObject *parent) : QObject(parent)
{
    m_qtimer.setTimerType(Qt::PreciseTimer);
    connect(&m_qtimer, &QTimer::timeout, this, &Timer::fire);
}

Timer::~Timer() { disarm(); }

void Timer::setInterval(int ms)
{
    m_interval = ms < 0 ? 0 : ms;
    if (m_enabled)
        rearm();
}

void Timer::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    if (on)
        rearm();
    else
        disarm();
}

void Timer::disarm()
{
    m_qtimer.stop();
    if (m_fake)
        m_fake->disarm(this);
    m_fake = nullptr;
}

void Timer::rearm()
{
    disarm();
    if (!m_enabled || m_interval <= 0)
        return;
    Clock &c = clock();
    if (c.isFake()) {
        m_fake = static_cast<FakeClock *>(&c);
        m_fake->arm(this, m_fake->monotonicMs() + m_interval);
    } else {
        m_qtimer.start(m_interval);
    }
}

void Timer::fireFromClock()
{
    m_fake = nullptr;
    fire();
}

void Timer::fire()
{
    if (!m_enabled)
        return;
    if (m_singleShot) {
        m_enabled = false;
        disarm();
    } else if (m_fake == nullptr && !m_qtimer.isActive()) {
        // A QTimer repeats by itself; a fake-clock expiry has cleared m_fake and is armed again
        // here, before the emit, so that a handler's stop() holds.
        rearm();
    }
    emit timeout();
}

} // namespace platform
