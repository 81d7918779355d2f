// The view's deferral counters.
#include "view/view_deferrals.h"

void CViewDeferrals::UnlockPageChanges() {
  if (m_pageLocks > 0) --m_pageLocks;
  if (m_pageLocks == 0 && m_rebuildDeferred) m_rebuild();
}

bool CViewDeferrals::BeginRebuild() {
  if (m_pageLocks > 0) {
    m_rebuildDeferred = true;
    return false;
  }
  m_rebuildDeferred = false;
  return true;
}

void CViewDeferrals::UnlockScripts() {
  if (m_scriptLocks > 0) --m_scriptLocks;
  if (m_scriptLocks == 0) RunPendingScripts();
}

void CViewDeferrals::QueueScript(const QString& script) {
  m_pendingScripts.push_back(script);
  if (m_scriptLocks == 0) RunPendingScripts();
}

void CViewDeferrals::RunPendingScripts() {
  if (m_pendingScripts.empty()) return;
  // Taken first, so a script that queues another one meanwhile does not see its own list change.
  std::vector<QString> scripts;
  scripts.swap(m_pendingScripts);
  m_runScripts(scripts);
}
