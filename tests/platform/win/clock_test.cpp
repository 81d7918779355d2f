/*
 * Checks the clock functions against a clock moved by hand, then the conversions between calendar
 * fields, FILETIME and Unix time. The scope object puts the manual clock behind the ordinary
 * calls, so sleeping advances time without waiting. The conversion tests need no clock; they
 * concentrate on the edges, where impossible dates are refused and times out of range are clamped.
 */
#include "platform/win/clock.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(Clock, ManualClockDrivesTicksSleepsAndTime) {
  // The tick count starts 16 below 2^32, so sleeping 32 ms crosses the wrap: the 32-bit count
  // restarts at 16 while the 64-bit one carries on.
  platform::CManualClock clock(0xFFFFFFF0ull, 0);
  platform::CClockScope scope(clock);
  EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
  Sleep(0x20);  // does not wait, moves the clock
  EXPECT_EQ(GetTickCount(), 0x10u) << "the 32-bit count wraps";
  EXPECT_EQ(GetTickCount64(), 0x100000010ull);

  // The remainder after 365 whole days is 3,600,000 + 120,000 + 3,456 ms.
  clock.SetUnixTimeMilliseconds(86'400'000LL * 365 + 3'723'456);  // 1971-01-01 01:02:03.456 UTC
  SYSTEMTIME st;
  GetSystemTime(&st);
  EXPECT_EQ(st.wYear, 1971);
  EXPECT_EQ(st.wMonth, 1);
  EXPECT_EQ(st.wDay, 1);
  EXPECT_EQ(st.wHour, 1);
  EXPECT_EQ(st.wMinute, 2);
  EXPECT_EQ(st.wSecond, 3);
  EXPECT_EQ(st.wMilliseconds, 456);
  EXPECT_EQ(st.wDayOfWeek, 5) << "a Friday";
}

TEST(Clock, FileTimesConvertBothWays) {
  // The third field is the day of the week, which the conversion ignores; the day of the month
  // comes fourth.
  SYSTEMTIME st{2024, 2, 0, 29, 23, 59, 58, 7};
  FILETIME ft;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
  SYSTEMTIME back;
  ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
  EXPECT_EQ(back.wYear, 2024);
  EXPECT_EQ(back.wMonth, 2);
  EXPECT_EQ(back.wDay, 29);
  EXPECT_EQ(back.wSecond, 58);
  EXPECT_EQ(back.wMilliseconds, 7);
  // The epoch of FILETIME is 1601-01-01.
  FILETIME epoch{};
  ASSERT_TRUE(FileTimeToSystemTime(&epoch, &back));
  EXPECT_EQ(back.wYear, 1601);
  SYSTEMTIME bad{2024, 13, 0, 1, 0, 0, 0, 0};
  EXPECT_FALSE(SystemTimeToFileTime(&bad, &ft));
}

TEST(Clock, DaysAMonthDoesNotHaveAreRefused) {
  // 2100 is divisible by 100 but not by 400 and so has no 29 February, while 2000 has one.
  const struct {
    WORD year, month, day;
    bool valid;
  } cases[] = {
      {2024, 4, 31, false}, {2023, 2, 29, false}, {2100, 2, 29, false}, {2024, 6, 31, false},
      {2024, 4, 30, true},  {2024, 2, 29, true},  {2000, 2, 29, true},  {2023, 12, 31, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << '-' << c.month << '-' << c.day);
    SYSTEMTIME st{c.year, c.month, 0, c.day, 12, 0, 0, 0};
    FILETIME ft{};
    ASSERT_EQ(SystemTimeToFileTime(&st, &ft), c.valid ? TRUE : FALSE);
    if (!c.valid) continue;
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wMonth, c.month) << "not carried into the next month";
    EXPECT_EQ(back.wDay, c.day);
  }
}

TEST(Clock, TimesBeyondWhatFileTimeHoldsSaturate) {
  constexpr LONGLONG kMax = std::numeric_limits<LONGLONG>::max();
  constexpr LONGLONG kMin = std::numeric_limits<LONGLONG>::min();
  auto value = [](const FILETIME& ft) { return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; };
  const ULONGLONG last = static_cast<ULONGLONG>(kMax);
  EXPECT_EQ(value(platform::FileTimeFromUnixMilliseconds(kMax)), last);
  // In units of 100 ns this value alone would still fit; adding the distance from 1601 to 1970
  // takes it over the limit.
  EXPECT_EQ(value(platform::FileTimeFromUnixMilliseconds(kMax / 10000)), last) << "just past the last instant";
  EXPECT_EQ(value(platform::FileTimeFromUnixMilliseconds(kMin)), 0u);
  EXPECT_EQ(value(platform::FileTimeFromUnixMilliseconds(-11644473600001LL)), 0u) << "before 1601";
  EXPECT_EQ(value(platform::FileTimeFromUnixTime(kMax, 999999999)), last);
  EXPECT_EQ(value(platform::FileTimeFromUnixTime(kMin, 0)), 0u);
  // The part below a millisecond is dropped: 123,456,789 ns count as 123 ms.
  EXPECT_EQ(platform::FileTimeFromUnixTime(1'700'000'000, 123456789),
            platform::FileTimeFromUnixMilliseconds(1'700'000'000'123));
  // The last instant is still a time, in the year 30828.
  const FILETIME lastTime = platform::FileTimeFromUnixMilliseconds(kMax);
  SYSTEMTIME st;
  ASSERT_TRUE(FileTimeToSystemTime(&lastTime, &st));
  EXPECT_EQ(st.wYear, 30828);
  // As an unsigned number this is above the largest signed 64-bit value, and it is treated like
  // the last valid instant.
  FILETIME notATime{0xFFFFFFFFu, 0xFFFFFFFFu};
  EXPECT_EQ(platform::UnixMillisecondsFromFileTime(notATime), platform::UnixMillisecondsFromFileTime(lastTime));
}

}  // namespace
