#include <gtest/gtest.h>

#include "platform/win/clock.h"

namespace {

TEST(Clock, ManualClockDrivesTicksSleepsAndTime) {
  platform::CManualClock clock(0xFFFFFFF0ull, 0);
  platform::CClockScope scope(clock);
  EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
  Sleep(0x20);  // does not wait, moves the clock
  EXPECT_EQ(GetTickCount(), 0x10u) << "the 32-bit count wraps";
  EXPECT_EQ(GetTickCount64(), 0x100000010ull);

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

}  // namespace
