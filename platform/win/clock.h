// Tick counts, sleeps and wall-clock time, through one clock that tests can replace.
#pragma once

#include <atomic>

#include "platform/win/types.h"

namespace platform {

class IClock {
 public:
  virtual ~IClock() = default;
  // Milliseconds since an arbitrary start, as a 64-bit count.
  virtual ULONGLONG TickCount64() = 0;
  virtual void Sleep(DWORD milliseconds) = 0;
  // Milliseconds since 1970-01-01 UTC.
  virtual LONGLONG UnixTimeMilliseconds() = 0;
};

// The clock in use: the system clock unless a test has installed its own.
IClock& Clock();
// Installs a clock (not owned); null restores the system clock.
void SetClock(IClock* clock);

// A clock that moves only when told to; Sleep advances it at once.
class CManualClock final : public IClock {
 public:
  explicit CManualClock(ULONGLONG ticks = 1000, LONGLONG unixMs = 1'700'000'000'000) : m_ticks(ticks), m_unixMs(unixMs) {}
  ULONGLONG TickCount64() override { return m_ticks.load(); }
  void Sleep(DWORD milliseconds) override { Advance(milliseconds); }
  LONGLONG UnixTimeMilliseconds() override { return m_unixMs.load(); }

  void Advance(ULONGLONG milliseconds) {
    m_ticks += milliseconds;
    m_unixMs += static_cast<LONGLONG>(milliseconds);
  }
  void SetTicks(ULONGLONG ticks) { m_ticks = ticks; }
  void SetUnixTimeMilliseconds(LONGLONG ms) { m_unixMs = ms; }

 private:
  std::atomic<ULONGLONG> m_ticks;
  std::atomic<LONGLONG> m_unixMs;
};

// Installs a clock for the lifetime of the scope.
class CClockScope {
 public:
  explicit CClockScope(IClock& clock) { SetClock(&clock); }
  ~CClockScope() { SetClock(nullptr); }
  CClockScope(const CClockScope&) = delete;
  CClockScope& operator=(const CClockScope&) = delete;
};

// FILETIME (100 ns since 1601) from and to Unix milliseconds. Times outside what FILETIME holds
// (before 1601, after 30828) become its first or last instant.
FILETIME FileTimeFromUnixMilliseconds(LONGLONG ms);
// The same from a file time as the file system gives it (seconds and nanoseconds since 1970).
FILETIME FileTimeFromUnixTime(LONGLONG seconds, long nanoseconds);
LONGLONG UnixMillisecondsFromFileTime(const FILETIME& ft);

}  // namespace platform

// The system calls of the same purpose, through the clock above. GetTickCount wraps after
// 49.7 days, as the system's does.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
void Sleep(DWORD milliseconds);
void GetSystemTime(SYSTEMTIME* time);  // UTC
void GetLocalTime(SYSTEMTIME* time);   // the process's time zone
void GetSystemTimeAsFileTime(FILETIME* time);
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime);
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime);
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);
