// The script time budget's clock thread.
#include "flash/script/script_watchdog.h"

CScriptWatchdog::CScriptWatchdog(std::function<void()> onExpiry)
    : m_onExpiry(std::move(onExpiry)), m_thread([this] { Run(); }) {}

CScriptWatchdog::~CScriptWatchdog() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Set under the mutex, so Run cannot miss it between testing m_stopping and starting to wait,
    // which would leave join hanging.
    m_stopping = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

void CScriptWatchdog::Arm(std::chrono::milliseconds budget) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_expired = false;
    m_deadline = std::chrono::steady_clock::now() + budget;
  }
  m_wake.notify_all();
}

void CScriptWatchdog::Disarm() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // m_expired is left alone, so Expired still answers for the run just ended.
    m_deadline.reset();
  }
  m_wake.notify_all();
}

void CScriptWatchdog::Run() {
  std::unique_lock<std::mutex> lock(m_mutex);
  while (!m_stopping) {
    if (!m_deadline) {
      m_wake.wait(lock);
      continue;
    }
    const auto deadline = *m_deadline;
    if (m_wake.wait_until(lock, deadline) == std::cv_status::no_timeout) continue;
    // Still the same budget: a Disarm or a new Arm meanwhile changed the deadline.
    if (!m_deadline || *m_deadline != deadline) continue;
    m_deadline.reset();
    m_expired = true;
    // Called with the mutex held: once Disarm has returned, its budget can no longer expire, and a
    // callback that called Arm or Disarm would deadlock.
    m_onExpiry();
  }
}
