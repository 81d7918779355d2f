/*
 * Checks the conversion of calendar times to DATE, a count of days from 30 December 1899, and the
 * refusal of impossible times.
 */
#include <gtest/gtest.h>

#include "platform/com/variant_time.h"

namespace {

SYSTEMTIME Time(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0) {
  SYSTEMTIME t;
  t.wYear = year;
  t.wMonth = month;
  t.wDay = day;
  t.wHour = hour;
  t.wMinute = minute;
  t.wSecond = second;
  // The expected values hold no milliseconds, so the conversion must ignore these: noon still
  // gives exactly .5.
  t.wMilliseconds = 999;
  return t;
}

TEST(VariantTime, DaysSinceTheEndOf1899WithTheTimeAsFraction) {
  const struct {
    SYSTEMTIME time;
    DATE expected;
  } cases[] = {
      {Time(1899, 12, 30), 0.0},
      {Time(1900, 1, 1), 2.0},
      {Time(2000, 1, 1, 12), 36526.5},
      {Time(2000, 2, 29, 6), 36585.25},
      // Before day 0 the fraction is taken away.
      {Time(1899, 12, 29, 6), -1.25},
  };
  for (const auto& c : cases) {
    // No case expects 123, so a call that stores nothing fails.
    DATE date = 123;
    EXPECT_TRUE(SystemTimeToVariantTime(&c.time, &date));
    EXPECT_DOUBLE_EQ(date, c.expected);
  }
}

TEST(VariantTime, TimesOutOfRangeAreRefused) {
  DATE date = 0;
  for (const SYSTEMTIME& t : {Time(99, 12, 31), Time(2001, 2, 29), Time(2000, 13, 1), Time(2000, 1, 1, 24)}) {
    EXPECT_FALSE(SystemTimeToVariantTime(&t, &date));
  }
}

}  // namespace
