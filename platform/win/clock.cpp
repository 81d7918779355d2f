/*
 * Reads time from one replaceable clock and converts it between Unix milliseconds, FILETIME and
 * SYSTEMTIME. The tick, sleep and current-time calls go through platform::Clock(), while the
 * conversions work on their arguments alone. Conversions meet in signed Unix milliseconds, which
 * the C library splits into calendar fields after a division to seconds. Times before 1970 are
 * negative there, so those divisions go through FloorDiv. SetClock keeps only a pointer, so an
 * installed clock must live until it is replaced.
 */
#include "platform/win/clock.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>
#include <thread>

namespace {

class CSystemClock final : public platform::IClock {
 public:
  ULONGLONG TickCount64() override {
    using namespace std::chrono;
    // The steady clock never runs backwards, so tick differences survive a change of the system's
    // wall-clock time.
    return static_cast<ULONGLONG>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  void Sleep(DWORD milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
  LONGLONG UnixTimeMilliseconds() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
};

CSystemClock g_systemClock;
// Null stands for g_systemClock. The pointer is atomic because one thread may read the time while
// another installs a clock.
std::atomic<platform::IClock*> g_clock{nullptr};

constexpr LONGLONG kEpochDifference100ns = 116444736000000000LL;  // 1601 to 1970

// tm counts years from 1900 and months from 0, SYSTEMTIME from year 0 and month 1: tm_year 124 and
// tm_mon 1 become February 2024.
SYSTEMTIME FromTm(const std::tm& tm, int ms) {
  SYSTEMTIME st;
  st.wYear = static_cast<WORD>(tm.tm_year + 1900);
  st.wMonth = static_cast<WORD>(tm.tm_mon + 1);
  st.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  st.wDay = static_cast<WORD>(tm.tm_mday);
  st.wHour = static_cast<WORD>(tm.tm_hour);
  st.wMinute = static_cast<WORD>(tm.tm_min);
  st.wSecond = static_cast<WORD>(tm.tm_sec);
  st.wMilliseconds = static_cast<WORD>(ms);
  return st;
}

// The month must be 1 to 12, as it indexes the array. Century years are leap only when 400 divides
// them: 2000 has a February 29, 1900 has none.
int DaysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Rounds towards minus infinity where C++ rounds towards zero. For -1 ms, FloorDiv(-1, 1000) is
// -1, and the rest is -1 + 1000 = 999 ms, so the millisecond field never turns negative.
LONGLONG FloorDiv(LONGLONG a, LONGLONG b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

namespace platform {

IClock& Clock() {
  IClock* c = g_clock.load();
  return c ? *c : g_systemClock;
}
void SetClock(IClock* clock) { g_clock = clock; }

FILETIME FileTimeFromUnixMilliseconds(LONGLONG ms) {
  // Times before 1601 become its first instant, times past the last one FILETIME holds
  // (0x7FFFFFFFFFFFFFFF, in the year 30828) that one.
  constexpr LONGLONG kFirst = -kEpochDifference100ns / 10000;
  // The largest input for which ms * 10000 plus the epoch difference still fits a signed 64-bit
  // number; the comparison has to come before the multiplication.
  constexpr LONGLONG kLast = (std::numeric_limits<LONGLONG>::max() - kEpochDifference100ns) / 10000;
  ULONGLONG v;
  if (ms <= kFirst)
    v = 0;
  else if (ms > kLast)
    v = static_cast<ULONGLONG>(std::numeric_limits<LONGLONG>::max());
  else
    v = static_cast<ULONGLONG>(ms * 10000 + kEpochDifference100ns);
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(v);
  ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
  return ft;
}

FILETIME FileTimeFromUnixTime(LONGLONG seconds, long nanoseconds) {
  // Keeps seconds * 1000 from overflowing. Values at or beyond the limit are passed on as the
  // extreme millisecond counts, which the millisecond version clamps to the ends of the FILETIME
  // range.
  constexpr LONGLONG kLimit = std::numeric_limits<LONGLONG>::max() / 1000;
  if (seconds >= kLimit) return FileTimeFromUnixMilliseconds(std::numeric_limits<LONGLONG>::max());
  if (seconds <= -kLimit) return FileTimeFromUnixMilliseconds(std::numeric_limits<LONGLONG>::min());
  return FileTimeFromUnixMilliseconds(seconds * 1000 + nanoseconds / 1000000);
}

LONGLONG UnixMillisecondsFromFileTime(const FILETIME& ft) {
  // FILETIME values with the top bit set are not times; they are read as the last one.
  const ULONGLONG raw = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  const LONGLONG v = static_cast<LONGLONG>(std::min<ULONGLONG>(raw, std::numeric_limits<LONGLONG>::max()));
  // Rounds down to a whole millisecond, before 1970 too: one 100 ns unit before the epoch gives
  // -1, not 0.
  return FloorDiv(v - kEpochDifference100ns, 10000);
}

}  // namespace platform

DWORD GetTickCount() { return static_cast<DWORD>(platform::Clock().TickCount64()); }
ULONGLONG GetTickCount64() { return platform::Clock().TickCount64(); }
void Sleep(DWORD milliseconds) { platform::Clock().Sleep(milliseconds); }

void GetSystemTimeAsFileTime(FILETIME* time) {
  if (time) *time = platform::FileTimeFromUnixMilliseconds(platform::Clock().UnixTimeMilliseconds());
}

void GetSystemTime(SYSTEMTIME* time) {
  if (!time) return;
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  // The result needs no check for the top bit, since FileTimeFromUnixMilliseconds never sets it.
  FileTimeToSystemTime(&ft, time);
}

void GetLocalTime(SYSTEMTIME* time) {
  if (!time) return;
  LONGLONG ms = platform::Clock().UnixTimeMilliseconds();
  std::time_t secs = static_cast<std::time_t>(FloorDiv(ms, 1000));
  std::tm tm{};
  localtime_r(&secs, &tm);
  *time = FromTm(tm, static_cast<int>(ms - FloorDiv(ms, 1000) * 1000));
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime) {
  if (!fileTime || !systemTime) return FALSE;
  // Checked here because UnixMillisecondsFromFileTime would quietly read such a value as the last
  // time instead of failing.
  if (fileTime->dwHighDateTime & 0x80000000u) return FALSE;
  LONGLONG ms = platform::UnixMillisecondsFromFileTime(*fileTime);
  std::time_t secs = static_cast<std::time_t>(FloorDiv(ms, 1000));
  std::tm tm{};
  if (!gmtime_r(&secs, &tm)) return FALSE;
  *systemTime = FromTm(tm, static_cast<int>(ms - FloorDiv(ms, 1000) * 1000));
  return TRUE;
}

// Checks the fields, then builds the time from them as UTC. wDayOfWeek is not read, so a wrong
// weekday does no harm. The month is tested before DaysInMonth is called, which keeps its array
// index in range.
BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* fileTime) {
  if (!st || !fileTime) return FALSE;
  // A day the month does not have (April 31, February 29 of a common year) is refused, not
  // carried into the next month.
  if (st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 || st->wDay > DaysInMonth(st->wYear, st->wMonth) ||
      st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999 || st->wYear < 1601 ||
      st->wYear > 30827)
    return FALSE;
  std::tm tm{};
  tm.tm_year = st->wYear - 1900;
  tm.tm_mon = st->wMonth - 1;
  tm.tm_mday = st->wDay;
  tm.tm_hour = st->wHour;
  tm.tm_min = st->wMinute;
  tm.tm_sec = st->wSecond;
  // timegm takes the fields as UTC; mktime would shift them by the process's time zone.
  std::time_t secs = timegm(&tm);
  *fileTime = platform::FileTimeFromUnixMilliseconds(static_cast<LONGLONG>(secs) * 1000 + st->wMilliseconds);
  return TRUE;
}

// Adds the zone's offset at the given time, not the present one, so a summer date gets summer time
// even when converted in winter. At one hour east of UTC, tm_gmtoff is 3600 and 3,600,000 ms are
// added.
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime) {
  if (!fileTime || !localFileTime) return FALSE;
  LONGLONG ms = platform::UnixMillisecondsFromFileTime(*fileTime);
  std::time_t secs = static_cast<std::time_t>(FloorDiv(ms, 1000));
  std::tm tm{};
  localtime_r(&secs, &tm);
  *localFileTime = platform::FileTimeFromUnixMilliseconds(ms + static_cast<LONGLONG>(tm.tm_gmtoff) * 1000);
  return TRUE;
}

// Joins both halves first, because the high parts decide and the low parts count only when those
// are equal. Neither pointer may be null.
LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  ULONGLONG x = (static_cast<ULONGLONG>(a->dwHighDateTime) << 32) | a->dwLowDateTime;
  ULONGLONG y = (static_cast<ULONGLONG>(b->dwHighDateTime) << 32) | b->dwLowDateTime;
  return x < y ? -1 : (x > y ? 1 : 0);
}
