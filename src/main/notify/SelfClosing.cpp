/*
 * Polls a window's age on a repeating timer and closes it once its lifetime is over and the
 * caller's check agrees.
 */
#include "SelfClosing.h"

#include <Clock.h>
#include <Timer.h>

#include <QPointer>
#include <QWidget>

platform::Timer *closeAfter(QWidget *window, qint64 lifetimeMs, std::function<bool()> mayClose)
{
    auto *timer = new platform::Timer(window);
    timer->setObjectName(QStringLiteral("tmrShutDown"));
    timer->setInterval(5000);
    const qint64 loadedMs = platform::monotonicMs();
    // With the window as context, its destruction drops the connection, so the captured raw
    // pointer is not used afterwards.
    QObject::connect(timer, &platform::Timer::timeout, window,
                     [window, lifetimeMs, loadedMs, mayClose = std::move(mayClose)] {
                         // Age is tested only at ticks, so 12000 ms closes at about 15 s; mayClose
                         // is not asked before then.
                         if (platform::monotonicMs() - loadedMs > lifetimeMs && (!mayClose || mayClose()))
                             window->close();
                     });
    timer->setEnabled(true);
    return timer;
}
