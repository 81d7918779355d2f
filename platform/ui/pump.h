// The message pump: the Qt event loop of the UI thread delivers posted messages, timers and
// input; idle processing runs when the queue has become empty.
#pragma once

#include <functional>

namespace platform::ui {

// Delivers everything that is waiting (posted and sent messages, Qt events, timers that are due
// by platform::Clock(), deferred deletions) without waiting for more. Tests call it after
// posting, after moving a manual clock and after sending input events.
void PumpWaitingMessages();

// Runs the UI thread's event loop until PostQuitMessage; answers the exit code.
int RunMessageLoop();

// Called once each time the queue becomes empty after messages were handled.
void SetIdleHandler(std::function<void()> handler);

// A blocking call's wait on the UI thread: runs Qt's event loop until done() answers true or
// the milliseconds have passed, and answers done(). Qt's own events go on meanwhile (painting,
// sockets, Qt timers, messages sent from other threads); posted messages and input wait, as for a
// program that peeks at its queue, until the caller is back in the message loop, so nothing the
// user does re-enters the caller and a quit request stays queued. On another thread it runs that
// thread's events.
bool WaitWithEventsRunning(const std::function<bool()>& done, int milliseconds);

}  // namespace platform::ui
