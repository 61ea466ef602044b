#pragma once
// Windows that close themselves a while after they were loaded (the report
// and the composer of the status e-mail). The time is the monotonic clock's,
// so a change of the wall clock or midnight does not move it.
#include <QtGlobal>

#include <functional>

class QWidget;

namespace platform {
class Timer;
}

// A timer of the window, named "tmrShutDown" and running every 5 s from now,
// that closes the window at its first tick after lifetimeMs, unless mayClose
// (when given) says no at that tick; it then tries again at the next one.
platform::Timer *closeAfter(QWidget *window, qint64 lifetimeMs, std::function<bool()> mayClose = {});
