#pragma once
// Runs the program's clock faster than real time while the event loop keeps
// doing real I/O: a FakeClock that a real 1 ms timer moves forward by a fixed
// step. Code that waits "10 seconds" on the platform clock then waits a fraction
// of that, while sockets and pseudo-terminals still get their turns in between
// (each step needs a pass of the event loop, and so does each hop of I/O).
// An optional gate holds the clock while I/O is still under way. A gate that
// stays shut for seconds of real time means bytes nobody will ever read (they
// landed on a closed port): that fails the test, and the clock moves on, so
// every wait on it still ends.
//
// Moving the clock fires the platform timers that fall due, and what they start
// may wait in turn (a reply arrives, its handler waits 100 ms). Qt never fires a
// timer inside its own handler, so each depth of such nesting has a timer of its
// own, and the innermost one moves the clock.
#include "Clock.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class TimeLapse : public QObject
{
    Q_OBJECT
public:
    explicit TimeLapse(qint64 stepMs = 20);
    ~TimeLapse() override;

    platform::FakeClock &clock() { return *m_clock; }
    qint64 elapsedMs() const { return m_clock->monotonicMs(); }
    // The clock moves only while gate() returns true.
    void setGate(std::function<bool()> gate) { m_gate = std::move(gate); }
    // How long (real time) the gate may hold the clock before the test fails.
    void setGateLimitMs(qint64 ms) { m_gateLimit = ms; }

private:
    void ensureTimer(size_t level);
    void tick(size_t level);

    std::unique_ptr<platform::FakeClock> m_clock;
    std::vector<std::unique_ptr<QTimer>> m_timers;
    qint64 m_step;
    qint64 m_high = 0;
    size_t m_depth = 0;
    std::function<bool()> m_gate;
    QElapsedTimer m_gateShut; // running while the gate holds the clock
    bool m_gateFailed = false;
    qint64 m_gateLimit = 10000;
};
