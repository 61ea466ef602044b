/*
 * Checks the tick counter, the timers and the waits, mostly under a FakeClock, where advancing the
 * clock or waiting moves the time and fires due timers without real delay. The last two tests use
 * the real clock and Qt's event loop, so they allow for timing slack. _GNU_SOURCE has to be
 * defined before the first system header, or RUSAGE_THREAD is not declared.
 */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include "Clock.h"
#include "Timer.h"
#include "Wait.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace platform;

TEST(TickCount, ElapsedSurvivesWrap)
{
    FakeClock fake;
    // 16 ms before the 32-bit counter wraps: 50 ms later it reads 34, and the unsigned difference
    // 34 - 0xFFFFFFF0 is still 50.
    fake.setTickCount(0xFFFFFFF0u);
    const quint32 start = GetTickCount();
    fake.advance(50);
    EXPECT_LT(GetTickCount(), start); // wrapped
    EXPECT_EQ(tickElapsed(start, GetTickCount()), 50u);
}

TEST(FakeClockTimers, FireInOrderAndRepeat)
{
    FakeClock fake;
    Timer fast, slow;
    std::vector<std::string> order;
    QObject::connect(&fast, &Timer::timeout, [&] { order.push_back("fast"); });
    QObject::connect(&slow, &Timer::timeout, [&] { order.push_back("slow"); });
    fast.start(100);
    slow.start(250);
    fake.advance(300);
    // fast is due at 100, 200 and 300, slow at 250. The last entry shows that a timer due exactly
    // at the end of the advance still fires.
    EXPECT_EQ(order, (std::vector<std::string>{"fast", "fast", "slow", "fast"}));
}

TEST(FakeClockTimers, SingleShotAndStopFromHandler)
{
    FakeClock fake;
    Timer once, self;
    int onceCount = 0, selfCount = 0;
    once.setSingleShot(true);
    QObject::connect(&once, &Timer::timeout, [&] { ++onceCount; });
    // Stopping a repeating timer from its own handler must cancel the next round; otherwise it
    // would fire about 100 times in the 1000 ms.
    QObject::connect(&self, &Timer::timeout, [&] { ++selfCount; self.stop(); });
    once.start(10);
    self.start(10);
    fake.advance(1000);
    EXPECT_EQ(onceCount, 1);
    EXPECT_EQ(selfCount, 1);
    EXPECT_FALSE(once.enabled());
}

TEST(FakeClockTimers, ZeroIntervalNeverFires)
{
    FakeClock fake;
    Timer t;
    int n = 0;
    QObject::connect(&t, &Timer::timeout, [&] { ++n; });
    // Enabled without ever being given an interval.
    t.setEnabled(true);
    fake.advance(10000);
    EXPECT_EQ(n, 0);
}

TEST(Wait, FakeClockWaitAdvancesAndRunsTimersInside)
{
    FakeClock fake;
    Timer t;
    int ticks = 0;
    QObject::connect(&t, &Timer::timeout, [&] { ++ticks; });
    t.start(40);
    const qint64 before = fake.monotonicMs();
    waitMs(100);
    EXPECT_EQ(fake.monotonicMs() - before, 100);
    // Due at 40 and 80; the third timeout, at 120, lies beyond the wait.
    EXPECT_EQ(ticks, 2);
}

TEST(Wait, ConditionEndsWaitEarly)
{
    FakeClock fake;
    Timer t;
    bool flag = false;
    t.setSingleShot(true);
    QObject::connect(&t, &Timer::timeout, [&] { flag = true; });
    t.start(30);
    EXPECT_TRUE(waitUntil([&] { return flag; }, 1000));
    // The clock stands where the condition came true, not at the 1000 ms limit.
    EXPECT_EQ(fake.monotonicMs(), 30);
}

TEST(Wait, RealClockRunsEventLoopAndDoesNotSpin)
{
    waitMs(5); // the first wait sets up the event dispatcher; keep that out of the measure
    bool fired = false;
    QTimer::singleShot(20, [&] { fired = true; });
    rusage before{}, after{};
    // Counts this thread only, so work in other threads does not blur the measure.
    getrusage(RUSAGE_THREAD, &before);
    QElapsedTimer el;
    el.start();
    waitMs(300);
    const qint64 wall = el.elapsed();
    getrusage(RUSAGE_THREAD, &after);
    auto cpuMs = [](const rusage &r) {
        return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000.0 + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000.0;
    };
    EXPECT_TRUE(fired);
    EXPECT_GE(wall, 299); // both clocks count whole milliseconds
    // A spinning wait would use about as much CPU as wall time.
    EXPECT_LT(cpuMs(after) - cpuMs(before), wall * 0.5) << "wall " << wall << " ms, cpu " << cpuMs(after) - cpuMs(before) << " ms";
}

TEST(Wait, NestedWaitsBothReturn)
{
    bool innerDone = false;
    // Fires inside the outer wait at about 5 ms, and its own 20 ms outlast the outer limit of 10.
    QTimer::singleShot(5, [&] {
        waitMs(20);
        innerDone = true;
    });
    waitMs(10);
    // The outer wait may return only after the inner one (it runs inside it).
    EXPECT_TRUE(waitUntil([&] { return innerDone; }, 1000));
}
