#include "Wait.h"
#include "Clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <thread>

namespace platform {
namespace {
int g_depth = 0;

struct DepthGuard
{
    DepthGuard() { ++g_depth; }
    ~DepthGuard() { --g_depth; }
};
} // namespace

int waitDepth() { return g_depth; }

void processPendingEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool waitUntil(const std::function<bool()> &done, qint64 timeoutMs)
{
    DepthGuard depth;
    Clock &c = clock();
    const qint64 start = c.monotonicMs();
    const bool limited = timeoutMs >= 0;
    const qint64 deadline = start + (limited ? timeoutMs : 0);

    if (c.isFake() && static_cast<FakeClock &>(c).autoAdvance()) {
        auto &fake = static_cast<FakeClock &>(c);
        for (;;) {
            processPendingEvents();
            if (done())
                return true;
            const qint64 now = fake.monotonicMs();
            if (limited && now >= deadline)
                return false;
            qint64 next = fake.nextDue();
            qint64 target = limited ? deadline : (next >= 0 ? next : now + 1);
            if (next >= 0 && next < target)
                target = next;
            fake.advance(std::max<qint64>(target - now, 1));
        }
    }

    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    // The first turn handles what is pending; after that each turn sleeps in
    // the event loop until something happens (which it then handles) or the
    // single-shot timer wakes it: one pass per turn, not two. done() is asked
    // once per turn (it may take something, as a reply line).
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    for (;;) {
        if (done())
            return true;
        const qint64 now = clock().monotonicMs();
        if (limited && now >= deadline) {
            // One last look at what is already waiting: on a busy machine the
            // process may be paused past the deadline with the answer unread
            // in its socket, and that answer is no time-out.
            processPendingEvents();
            return done();
        }
        if (!QCoreApplication::instance()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // Without a limit, wake up now and then to look at the condition again.
        const qint64 remaining = limited ? deadline - now : 50;
        wake.start(static_cast<int>(std::min<qint64>(remaining, 1000)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void waitMs(qint64 ms)
{
    if (ms <= 0) {
        processPendingEvents();
        return;
    }
    waitUntil([] { return false; }, ms);
}

} // namespace platform
