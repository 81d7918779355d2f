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

}  // namespace platform::ui
