// CScriptWatchdog: the clock of the script time budget. Armed when a script starts, it calls its
// expiry callback once the budget has passed, from a thread of its own, so that a script stuck in
// an endless loop is interrupted while the UI thread is busy running it.
//
// Rules: the callback runs on the watchdog's thread and must be safe there (the engine's request
// for an interrupt is). Arm and Disarm come from the UI thread; Expired may be read on either.
// Arming again restarts the budget and clears the expiry. The thread ends with the object.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class CScriptWatchdog {
 public:
  explicit CScriptWatchdog(std::function<void()> onExpiry);
  ~CScriptWatchdog();
  CScriptWatchdog(const CScriptWatchdog&) = delete;
  CScriptWatchdog& operator=(const CScriptWatchdog&) = delete;

  void Arm(std::chrono::milliseconds budget);
  void Disarm();
  // True once the armed budget has passed (until the next Arm).
  bool Expired() const { return m_expired.load(); }

 private:
  void Run();

  std::function<void()> m_onExpiry;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::optional<std::chrono::steady_clock::time_point> m_deadline;
  std::atomic<bool> m_expired{false};
  bool m_stopping = false;
  std::thread m_thread;
};
