// The board's object and erase records read as the view reads them.
#include "view/board_records.h"

#include <gtest/gtest.h>

namespace {

// Literal XML fragments go through the four record readers, and what comes back is compared with
// values written beside them. No board, window or file is needed, since the readers take text and
// give back plain values.
TEST(BoardRecords, TheBoardNumberReadsInsideQuotesAndBare) {
  struct Case {
    const char* text;
    int number;
  };
  // A record without a board number and one with an unreadable number both give 0, so a caller
  // cannot tell the two apart by the result.
  const Case cases[] = {
      {R"(<polyline points="1,2" /><board-number "3" />)", 3},
      {R"(<polyline points="1,2" /><board-number 4 />)", 4},
      {R"(<polyline points="1,2" /><board-number value="12"/>)", 12},
      {R"(<polyline points="1,2" />)", 0},
      {R"(<polyline points="1,2" /><board-number "x" />)", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadBoardNumber(c.text), c.number) << c.text;
}

TEST(BoardRecords, SplitsTheObjectFromItsBoardAndKnowsAnErase) {
  const CBoardRecord ink = SplitBoardRecord(R"(<polyline points="1,2 3,4" /><board-number "2" />)");
  EXPECT_FALSE(ink.erase);
  EXPECT_EQ(ink.objectXml, R"(<polyline points="1,2 3,4" />)");
  EXPECT_EQ(ink.boardNumber, 2);
  EXPECT_TRUE(SplitBoardRecord(R"(<ERASE stroke-width="9" points="1,1" />)").erase);
}

TEST(BoardRecords, PointsAreMovedAndWrittenBack) {
  // The callback changes each pair in place: 10,20 becomes 0,40 and 30.5,40 becomes 20.5,80. The
  // list is written with one decimal and a space after each pair, the last included.
  const std::optional<std::string> moved =
      TransformBoardPoints(R"(<polyline stroke="#ff0000" points="10,20 30.5,40" />)", [](float* x, float* y) {
        *x -= 10;
        *y *= 2;
      });
  ASSERT_TRUE(moved);
  EXPECT_NE(moved->find(R"(points="0.0,40.0 20.5,80.0 ")"), std::string::npos) << *moved;
  EXPECT_NE(moved->find(R"(stroke="#ff0000")"), std::string::npos);
  auto same = [](float*, float*) {};
  EXPECT_FALSE(TransformBoardPoints("<polyline points=", same)) << "not XML";
  EXPECT_FALSE(TransformBoardPoints(R"(<polyline stroke="red" />)", same)) << "no point list";
}

TEST(BoardRecords, AnEraseGivesItsWidthAndPoints) {
  const CEraseStroke stroke = ReadEraseStroke(R"(<erase stroke-width="15" points="1.5,2 3,4 5,6" />)");
  EXPECT_EQ(stroke.strokeWidth, 15);
  ASSERT_EQ(stroke.points.size(), 3u);
  EXPECT_FLOAT_EQ(stroke.points[0].first, 1.5f);
  EXPECT_FLOAT_EQ(stroke.points[2].second, 6.0f);
  // A missing width reads as -1.
  EXPECT_EQ(ReadEraseStroke(R"(<erase points="1,2" />)").strokeWidth, -1);
}

}  // namespace
