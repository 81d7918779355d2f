/*
 * Checks RoundToInt on single values and ParsePageRangeList on a ten-page document, whose page
 * flags Selected turns into a readable list of numbers.
 */
#include <gtest/gtest.h>

#include "core/files/rounding.h"

namespace {

TEST(Rounding, AddsHalfAndTruncatesTowardZero) {
  EXPECT_EQ(RoundToInt(2.5f), 3.0f);
  EXPECT_EQ(RoundToInt(2.49f), 2.0f);
  EXPECT_EQ(RoundToInt(-0.4f), 0.0f);
  // -1.6 + 0.5 is -1.1, which is cut to -1, so negative values do not go to the nearest number.
  EXPECT_EQ(RoundToInt(-1.6f), -1.0f);
  EXPECT_EQ(RoundToInt(-2.5f), -2.0f);
}

std::string Selected(const std::vector<bool>& pages) {
  std::string out;
  for (size_t i = 0; i < pages.size(); ++i)
    if (pages[i]) out += (out.empty() ? "" : ",") + std::to_string(i + 1);
  return out;
}

TEST(PageRanges, TenPageDocumentTable) {
  struct Case {
    const char16_t* text;
    bool result;
    const char* selected;
  } cases[] = {
      {u"1,3-5", true, "1,3,4,5"}, {u"12", false, ""},         {u"5-3", false, ""},    {u"3-12", false, ""},
      {u"3-10", true, "3,4,5,6,7,8,9,10"}, {u",5", true, "5"}, {u" 2", true, "2"},     {u"a", false, ""},
      {u"0", false, ""},           {u"2,,4,", true, "2,4"},    {u"1-2,0-3", false, ""}, {u"8, 3- 4", true, "3,4,8"},
      // Pieces are read from the right: a backward range stops the parse, keeping what came after it.
      {u"5-3,7", false, "7"},
  };
  for (const Case& c : cases) {
    // All flags start as true, so an empty expected list proves that the parser cleared them.
    std::vector<bool> pages(10, true);
    EXPECT_EQ(ParsePageRangeList(QString::fromUtf16(c.text), pages), c.result) << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(Selected(pages), c.selected) << QString::fromUtf16(c.text).toStdString();
  }
  std::vector<bool> untouched(3, true);
  // An empty text also fails, but unlike a bad range it leaves the flags alone.
  EXPECT_FALSE(ParsePageRangeList(QString(), untouched));
  EXPECT_EQ(Selected(untouched), "1,2,3");
}

}  // namespace
