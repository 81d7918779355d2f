// The recursive gallery lock with an event-dispatching wait.
#include "gallery/store/gallery_lock.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "gallery/store/gallery_event_wait.h"

namespace {

// The mutex guards owner and depth and is held only briefly; the gallery lock itself is a depth
// above 0. owner means something only then.
struct CGalleryLockState {
  std::mutex mutex;
  std::condition_variable released;
  std::thread::id owner;
  int depth = 0;
};

// Made by the first use and never destroyed: tasks may still release it while the process ends.
CGalleryLockState& State() {
  static CGalleryLockState* state = new CGalleryLockState;
  return *state;
}

// Gives up the lock when its owner thread ends without releasing it.
struct CAbandonGuard {
  bool armed = false;
  ~CAbandonGuard() {
    if (!armed) return;
    CGalleryLockState& state = State();
    const std::lock_guard guard(state.mutex);
    // The guard stays armed after a normal release, so it must check that this thread is still the
    // owner before clearing anything.
    if (state.owner != std::this_thread::get_id()) return;
    state.owner = {};
    state.depth = 0;
    state.released.notify_all();
  }
};

void TakeOwnership(CGalleryLockState& state) {
  state.owner = std::this_thread::get_id();
  state.depth = 1;
  thread_local CAbandonGuard guard;
  guard.armed = true;
}

}  // namespace

void LockGallery() {
  CGalleryLockState& state = State();
  std::unique_lock lock(state.mutex);
  if (state.depth > 0 && state.owner == std::this_thread::get_id()) {
    ++state.depth;
    return;
  }
  if (state.depth == 0) {
    TakeOwnership(state);
    return;
  }
  // The mutex must be free during the wait: the owner needs it to release, and the callback locks
  // it again.
  lock.unlock();
  WaitDispatchingEvents([&state](unsigned milliseconds) {
    std::unique_lock inner(state.mutex);
    if (!state.released.wait_for(inner, std::chrono::milliseconds(milliseconds), [&state] { return state.depth == 0; }))
      return false;
    // Ownership is taken under the same hold of the mutex that saw depth 0, so no other thread can
    // get in between.
    TakeOwnership(state);
    return true;
  });
}

void UnlockGallery() {
  CGalleryLockState& state = State();
  const std::lock_guard lock(state.mutex);
  // A call from a thread that does not own the lock changes nothing.
  if (state.depth == 0 || state.owner != std::this_thread::get_id()) return;
  // An inner release only lowers the count: from depth 2 to 1 the thread keeps the lock and no
  // waiter is woken.
  if (--state.depth > 0) return;
  state.owner = {};
  state.released.notify_all();
}

bool GalleryLockHeldByThisThread() {
  CGalleryLockState& state = State();
  const std::lock_guard lock(state.mutex);
  return state.depth > 0 && state.owner == std::this_thread::get_id();
}
