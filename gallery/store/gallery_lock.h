// The gallery lock: one process-wide lock around every read-modify-write of the gallery model and
// every save of a gallery manifest, taken by the UI thread and by the gallery's tasks alike.
//
// Rules: the lock is recursive per thread (each LockGallery is paired with one UnlockGallery) and
// waits without a time-out. A thread with an event loop keeps dispatching its events while it
// waits (gallery_event_wait.h), so windows keep painting; handlers run during that wait may take
// the lock themselves and wait in a nested round. A thread that ends while it holds the lock
// gives it up, and the next taker owns it as after a normal release. Holders release it while they
// parse a manifest file and while they notify the gallery's observers.
#pragma once

void LockGallery();
void UnlockGallery();
// Whether the calling thread holds the lock (for assertions and tests).
bool GalleryLockHeldByThisThread();

// Holds the gallery lock for a scope.
class CGalleryLockHolder {
 public:
  CGalleryLockHolder() { LockGallery(); }
  ~CGalleryLockHolder() { UnlockGallery(); }
  CGalleryLockHolder(const CGalleryLockHolder&) = delete;
  CGalleryLockHolder& operator=(const CGalleryLockHolder&) = delete;
};

// Releases the held gallery lock for a scope (around a manifest parse or a notification) and
// takes it again at the end.
class CGalleryLockReleaser {
 public:
  CGalleryLockReleaser() { UnlockGallery(); }
  ~CGalleryLockReleaser() { LockGallery(); }
  CGalleryLockReleaser(const CGalleryLockReleaser&) = delete;
  CGalleryLockReleaser& operator=(const CGalleryLockReleaser&) = delete;
};
