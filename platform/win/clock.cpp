#include "platform/win/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace {

class CSystemClock final : public platform::IClock {
 public:
  ULONGLONG TickCount64() override {
    using namespace std::chrono;
    return static_cast<ULONGLONG>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  void Sleep(DWORD milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
  LONGLONG UnixTimeMilliseconds() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
};

CSystemClock g_systemClock;
std::atomic<platform::IClock*> g_clock{nullptr};

constexpr LONGLONG kEpochDifference100ns = 116444736000000000LL;  // 1601 to 1970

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

LONGLONG FloorDiv(LONGLONG a, LONGLONG b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

namespace platform {

IClock& Clock() {
  IClock* c = g_clock.load();
  return c ? *c : g_systemClock;
}
void SetClock(IClock* clock) { g_clock = clock; }

FILETIME FileTimeFromUnixMilliseconds(LONGLONG ms) {
  ULONGLONG v = static_cast<ULONGLONG>(ms * 10000 + kEpochDifference100ns);
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(v);
  ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
  return ft;
}

LONGLONG UnixMillisecondsFromFileTime(const FILETIME& ft) {
  LONGLONG v = static_cast<LONGLONG>((static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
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
  if (fileTime->dwHighDateTime & 0x80000000u) return FALSE;
  LONGLONG ms = platform::UnixMillisecondsFromFileTime(*fileTime);
  std::time_t secs = static_cast<std::time_t>(FloorDiv(ms, 1000));
  std::tm tm{};
  if (!gmtime_r(&secs, &tm)) return FALSE;
  *systemTime = FromTm(tm, static_cast<int>(ms - FloorDiv(ms, 1000) * 1000));
  return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* fileTime) {
  if (!st || !fileTime) return FALSE;
  if (st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 || st->wDay > 31 || st->wHour > 23 || st->wMinute > 59 ||
      st->wSecond > 59 || st->wMilliseconds > 999 || st->wYear < 1601 || st->wYear > 30827)
    return FALSE;
  std::tm tm{};
  tm.tm_year = st->wYear - 1900;
  tm.tm_mon = st->wMonth - 1;
  tm.tm_mday = st->wDay;
  tm.tm_hour = st->wHour;
  tm.tm_min = st->wMinute;
  tm.tm_sec = st->wSecond;
  std::time_t secs = timegm(&tm);
  *fileTime = platform::FileTimeFromUnixMilliseconds(static_cast<LONGLONG>(secs) * 1000 + st->wMilliseconds);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime) {
  if (!fileTime || !localFileTime) return FALSE;
  LONGLONG ms = platform::UnixMillisecondsFromFileTime(*fileTime);
  std::time_t secs = static_cast<std::time_t>(FloorDiv(ms, 1000));
  std::tm tm{};
  localtime_r(&secs, &tm);
  *localFileTime = platform::FileTimeFromUnixMilliseconds(ms + static_cast<LONGLONG>(tm.tm_gmtoff) * 1000);
  return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  ULONGLONG x = (static_cast<ULONGLONG>(a->dwHighDateTime) << 32) | a->dwLowDateTime;
  ULONGLONG y = (static_cast<ULONGLONG>(b->dwHighDateTime) << 32) | b->dwLowDateTime;
  return x < y ? -1 : (x > y ? 1 : 0);
}
