// The one way a gallery wait keeps its thread's events running: the lock, the converter run and
// the background tasks all wait through it, so the UI thread keeps painting, its timers fire and
// queued calls from the gallery's workers reach it while it waits.
//
// Rules: on a thread with an event loop (the UI thread) the wait alternates short blocking steps
// with dispatching that thread's pending events; events handled meanwhile may start gallery work
// of their own, which may wait in turn (the waits nest). On a thread without one it simply blocks.
#pragma once

#include <functional>

// Blocks for at most the given milliseconds waiting for the condition; true once it holds.
using GalleryWaitStep = std::function<bool(unsigned milliseconds)>;

// The longest a step blocks between two rounds of event dispatching.
inline constexpr unsigned kGalleryEventPollMs = 5;

// Returns once a step answers true.
void WaitDispatchingEvents(const GalleryWaitStep& step);
// Whether the calling thread runs an event loop whose events a wait must dispatch.
bool ThreadDispatchesEvents();
