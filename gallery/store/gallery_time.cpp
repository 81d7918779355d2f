// Creation-time texts.
#include "gallery/store/gallery_time.h"

#include <cstdio>
#include <ctime>

#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_text.h"
#include "platform/win/clock.h"

namespace {
// Local times within these years fit a non-negative 32-bit time in every time zone: the count
// starts at 1970 and ends in January 2038.
constexpr int kFirstYear = 1971, kLastYear = 2037;
constexpr int kFieldsDate = 3, kFieldsDateTime = 6;
// February has 29 here; IsValidDate refuses the 29th separately outside leap years.
constexpr int kDaysInMonth[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kMillisecondsPerSecond = 1000;

bool IsValidDate(int year, int month, int day) {
  if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1) return false;
  // The month has been checked above, so the index stays within 0 to 11.
  if (day > kDaysInMonth[month - 1]) return false;
  // Every year divisible by 4 in the accepted range is a leap year of the Gregorian calendar.
  return !(month == 2 && day == 29 && year % 4 != 0);
}
}  // namespace

int32_t GetGalleryTime() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return static_cast<int32_t>(platform::UnixMillisecondsFromFileTime(now) / kMillisecondsPerSecond);
}

std::u16string FormatGalleryTime(int32_t time, bool withTimeOfDay) {
  const std::time_t value = time;
  std::tm local{};
  if (!localtime_r(&value, &local)) return {};
  char text[64];
  if (withTimeOfDay) {
    // tm_year counts from 1900 and tm_mon from 0: March 2024 is held as 124 and 2.
    std::snprintf(text, sizeof text, "%d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  } else {
    std::snprintf(text, sizeof text, "%d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  }
  return Utf8ToWideString(text);
}

std::u16string FormatCurrentGalleryTime(bool withTimeOfDay) {
  return FormatGalleryTime(GetGalleryTime(), withTimeOfDay);
}

int32_t ParseGalleryTime(const char16_t* text) {
  if (IsEmptyGalleryText(text)) return 0;
  const std::string bytes = WideToUtf8String(GalleryTextView(text));
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // sscanf stops at the first mismatch, so the count tells the form: "2024-03-05" gives 3 and
  // leaves the time at midnight, while "2024-03-05T10:20" gives 5 and is refused.
  const int fields = std::sscanf(bytes.c_str(), "%d-%2d-%2dT%2d:%2d:%2d", &year, &month, &day, &hour, &minute, &second);
  if (fields != kFieldsDate && fields != kFieldsDateTime) return 0;
  // The fields are checked before mktime, which would otherwise normalize them silently, turning
  // 31 April into 1 May.
  if (!IsValidDate(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    return 0;
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // The formatter used the library's summer-time decision; so does the reader (a fixed "not in
  // effect" made every summer text an hour off on each round trip).
  local.tm_isdst = -1;
  const std::time_t value = std::mktime(&local);
  // mktime reports failure as -1; that and values outside the 32-bit range become 0, the unknown
  // time.
  if (value == static_cast<std::time_t>(-1) || value > INT32_MAX || value < 0) return 0;
  return static_cast<int32_t>(value);
}
