#pragma once
// A timer in the manner of the original platform's timer control: an interval
// in milliseconds and an enabled switch; while enabled it raises timeout() every
// interval. An interval of 0 means stopped. On the system clock it runs on a
// QTimer; while a FakeClock is installed it runs on that clock.
#include <QObject>
#include <QTimer>

namespace platform {

class FakeClock;

class Timer : public QObject
{
    Q_OBJECT
public:
    explicit Timer(QObject *parent = nullptr);
    ~Timer() override;

    int interval() const { return m_interval; }
    void setInterval(int ms);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    bool singleShot() const { return m_singleShot; }
    void setSingleShot(bool on) { m_singleShot = on; }

    // Shortcuts: start() enables (restarting the interval), stop() disables.
    void start() { setEnabled(false); setEnabled(true); }
    void start(int ms) { setInterval(ms); start(); }
    void stop() { setEnabled(false); }
    bool isActive() const { return m_enabled && m_interval > 0; }

    // Called by FakeClock.
    void fireFromClock();
    void clockGone() { m_fake = nullptr; }

signals:
    void timeout();

private:
    void rearm();
    void disarm();
    void fire();

    int m_interval = 0;
    bool m_enabled = false;
    bool m_singleShot = false;
    QTimer m_qtimer;
    FakeClock *m_fake = nullptr;
};

} // namespace platform
