/*
 * Pins the table behind CursorForType: for types 0 to 16 the kind of cursor and its id, which for
 * a few types depends on the colour depth. Type 17 is a valid answer meaning no cursor, while
 * numbers outside the table make the call return false.
 */
#include "Source/Main Executable/cursor_table.h"

#include <gtest/gtest.h>

namespace {

constexpr auto S = CCursorChoice::System;
constexpr auto R = CCursorChoice::Resource;

TEST(CursorTable, EveryTypeAtTheThreeDepths) {
  struct Case {
    int type;
    CCursorChoice::Kind kind;
    WORD deep, mid, low;  // above 16, 5 to 16, below 5 bits per pixel
  };
  // Only types 8 to 11 change with the depth, and 9 and 11 share their ids.
  const Case cases[] = {
      {0, S, 32512, 32512, 32512}, {1, R, 775, 775, 775},  {2, R, 154, 154, 154},   {3, S, 32648, 32648, 32648},
      {4, R, 154, 154, 154},       {5, R, 774, 774, 774},  {6, R, 776, 776, 776},   {7, R, 159, 159, 159},
      {8, R, 151, 1207, 169},      {9, R, 155, 1206, 168}, {10, R, 152, 1205, 170}, {11, R, 155, 1206, 168},
      {12, R, 156, 156, 156},      {13, R, 160, 160, 160}, {14, R, 153, 153, 153},  {15, S, 32642, 32642, 32642},
      {16, R, 158, 158, 158},
  };
  for (const Case& c : cases) {
    // The depths sit on both sides of each limit: 17 and 16, then 5 and 4.
    const std::pair<int, WORD> depths[] = {{32, c.deep}, {17, c.deep}, {16, c.mid}, {8, c.mid}, {5, c.mid}, {4, c.low}};
    for (const auto& [bits, id] : depths) {
      // A fresh object for each depth, so that a value left by the previous call cannot pass the
      // checks.
      CCursorChoice choice;
      ASSERT_TRUE(CursorForType(c.type, bits, &choice)) << c.type;
      EXPECT_EQ(choice.kind, c.kind) << c.type;
      EXPECT_EQ(choice.id, id) << "type " << c.type << " at " << bits << " bits";
    }
  }
}

TEST(CursorTable, SeventeenHidesTheCursorAndLaterTypesNameNone) {
  CCursorChoice choice;
  ASSERT_TRUE(CursorForType(17, 32, &choice));
  EXPECT_EQ(choice.kind, CCursorChoice::NoCursor);
  EXPECT_FALSE(CursorForType(18, 32, &choice));
  EXPECT_FALSE(CursorForType(-1, 32, &choice));
}

}  // namespace
