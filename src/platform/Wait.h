#pragma once
// Waits that keep the program alive. The original waited by "processing pending
// window messages" in a loop; here a wait runs the Qt event loop until its
// condition holds or its time is up, so replies, timers and user input are
// handled inside it, and it sleeps in between instead of spinning a core.
#include <functional>
#include <QtGlobal>

namespace platform {

// Handles every event that is pending now, without blocking (DoEvents).
void processPendingEvents();

// Runs the event loop until done() returns true or timeoutMs milliseconds have
// passed on the platform clock. Returns done()'s last value. A negative timeout
// waits without limit.
bool waitUntil(const std::function<bool()> &done, qint64 timeoutMs);

// Runs the event loop for ms milliseconds.
void waitMs(qint64 ms);

// Nesting depth of waits in progress, for diagnostics and tests.
int waitDepth();

} // namespace platform
