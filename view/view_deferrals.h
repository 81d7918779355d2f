// CViewDeferrals: the view's page-change and script-execution counters with the work they hold
// back — one deferred rebuild, and the scripts queued in arrival order.
//
// Rules: a rebuild asked for while the page-change count is above 0 runs once, at the last
// unlock; scripts queued while the script count is above 0 run, in order, at its last unlock,
// and at once otherwise. The work itself is the owner's (the two callbacks). UI thread only.
#pragma once

#include <QString>
#include <functional>
#include <vector>

class CViewDeferrals {
 public:
  CViewDeferrals(std::function<void()> rebuild, std::function<void(const std::vector<QString>&)> runScripts)
      : m_rebuild(std::move(rebuild)), m_runScripts(std::move(runScripts)) {}

  void LockPageChanges() { ++m_pageLocks; }
  void UnlockPageChanges();
  // True when the rebuild may run now; otherwise it is noted for the last unlock.
  bool BeginRebuild();

  void LockScripts() { ++m_scriptLocks; }
  void UnlockScripts();
  void QueueScript(const QString& script);
  // Hands every pending script to the runner and empties the list.
  void RunPendingScripts();

  int PageLockCount() const { return m_pageLocks; }
  int ScriptLockCount() const { return m_scriptLocks; }

 private:
  std::function<void()> m_rebuild;
  std::function<void(const std::vector<QString>&)> m_runScripts;
  int m_pageLocks = 0;
  bool m_rebuildDeferred = false;
  int m_scriptLocks = 0;
  std::vector<QString> m_pendingScripts;
};

// Holds a lock for a scope.
template <class Lock>
class CScopedViewLock {
 public:
  explicit CScopedViewLock(Lock* lock) : m_lock(lock) { m_lock->Lock(); }
  ~CScopedViewLock() { m_lock->Unlock(); }
  CScopedViewLock(const CScopedViewLock&) = delete;
  CScopedViewLock& operator=(const CScopedViewLock&) = delete;

 private:
  Lock* m_lock;
};
