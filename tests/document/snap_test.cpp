// Snap guides: the catch geometry of the three kinds, names, the nearest guide, and the page-file
// form.
#include "document/snap.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"

namespace {

// The guides come straight from new and no test deletes one, so each pointer belongs to the list
// once Add has it. Returning the list by value is fine because copied lists share their guides.
CSnapGuideList ListOf(std::initializer_list<CSnap*> guides) {
  CSnapGuideList list;
  for (CSnap* guide : guides) list.Add(guide);
  return list;
}

}  // namespace

// Each row puts one guide into a list of its own and asks FindNearest, so the geometry is checked
// through the same path the lookup by name uses.
TEST(SnapTest, HitTable) {
  // The limit itself is outside: (120, 100) lies exactly 20 from the centre and is missed, while
  // (110, 110) is about 14.1 away and caught. Past a segment's end the distance runs to the end
  // point: from (150, 52) to (100, 50) it is the root of 2504, about 50.04, so a catch distance of
  // 51 catches and 50 does not. Beside the segment only the perpendicular distance counts, 3 for
  // (40, 53).
  const struct {
    const char* what;
    CSnap* guide;
    float x, y;
    bool caught;
    float cx, cy;
  } cases[] = {
      {"point inside", new CPointSnap("a", 100, 100, 20), 110, 110, true, 100, 100},
      {"point on the circle is out", new CPointSnap("a", 100, 100, 20), 120, 100, false, 0, 0},
      {"segment end, distance 51", new CHLineSnap("a", 0, 100, 50, 51), 150, 52, true, 100, 50},
      {"segment end, distance 50", new CHLineSnap("a", 0, 100, 50, 50), 150, 52, false, 0, 0},
      {"segment middle", new CHLineSnap("a", 0, 100, 50, 5), 40, 53, true, 40, 50},
      {"vertical segment", new CVLineSnap("a", 10, 0, 100, 5), 12, 150, false, 0, 0},
      {"vertical segment inside", new CVLineSnap("a", 10, 0, 100, 5), 12, 60, true, 10, 60},
  };
  for (const auto& c : cases) {
    const CSnapGuideList list = ListOf({c.guide});
    // No row expects a catch at (-1, -1), so a write to the output on a miss shows up below.
    Gdiplus::PointF caught(-1, -1);
    EXPECT_EQ(list.FindNearest(c.x, c.y, "a", &caught), c.caught) << c.what;
    if (c.caught) {
      EXPECT_FLOAT_EQ(caught.X, c.cx) << c.what;
      EXPECT_FLOAT_EQ(caught.Y, c.cy) << c.what;
    } else {
      EXPECT_FLOAT_EQ(caught.X, -1) << c.what;  // left alone when nothing caught
    }
  }
}

// The name string is split at commas and each piece trimmed, so the guide answers to "a" and to
// "b" but not to the whole string, nor to another letter case.
TEST(SnapTest, NamesAreTrimmedPiecesAndCompareExactly) {
  const CSnapGuideList list = ListOf({new CPointSnap("a, b", 0, 0, 10)});
  Gdiplus::PointF caught;
  EXPECT_TRUE(list.FindNearest(1, 1, "a", &caught));
  EXPECT_TRUE(list.FindNearest(1, 1, "b", &caught));
  EXPECT_FALSE(list.FindNearest(1, 1, "a, b", &caught));
  EXPECT_FALSE(list.FindNearest(1, 1, "A", &caught));
  EXPECT_TRUE(SplitSnapNames("").empty());
  // An empty piece between two commas is kept, though a wholly empty string gives no pieces.
  EXPECT_EQ(SplitSnapNames("x,,y"), (std::vector<std::string>{"x", "", "y"}));
  // A guide without names catches nothing.
  EXPECT_FALSE(ListOf({new CPointSnap("", 0, 0, 10)}).FindNearest(1, 1, "", &caught));
}

// All three guides reach the origin; their distances are 10, 10 and 3, so the last one added wins
// by being nearest.
TEST(SnapTest, NearestWinsAndTiesKeepTheEarlierGuide) {
  const CSnapGuideList list =
      ListOf({new CPointSnap("a", 10, 0, 50), new CPointSnap("a", -10, 0, 50), new CPointSnap("a", 0, 3, 50)});
  Gdiplus::PointF caught;
  ASSERT_TRUE(list.FindNearest(0, 0, "a", &caught));
  EXPECT_FLOAT_EQ(caught.Y, 3);
  // Both guides are 10 away, so only the order of adding decides, and X stays 10.
  const CSnapGuideList tie = ListOf({new CPointSnap("a", 10, 0, 50), new CPointSnap("a", -10, 0, 50)});
  ASSERT_TRUE(tie.FindNearest(0, 0, "a", &caught));
  EXPECT_FLOAT_EQ(caught.X, 10);
}

// The original list is deleted before the copy is asked, so the lookup works only if the guide
// lives as long as some list still holds it.
TEST(SnapTest, CopiesShareGuidesAndOutliveTheOriginal) {
  auto* original = new CSnapGuideList(ListOf({new CPointSnap("a", 5, 5, 10)}));
  CSnapGuideList copy;
  copy.CopyFrom(*original);
  delete original;
  Gdiplus::PointF caught;
  EXPECT_TRUE(copy.FindNearest(5, 5, "a", &caught));
  copy.CopyFrom(copy);  // copying a list onto itself keeps its guides
  EXPECT_EQ(copy.GetCount(), 1u);
}

TEST(SnapTest, PageFileFormRoundTrips) {
  IKAVRAXMLWriter* writer = nullptr;
  ASSERT_EQ(CreateXmlStringWriter(&writer), S_OK);
  CSnapGuideList().WriteSvg(writer);
  EXPECT_EQ(writer->GetString(), "");  // an empty list writes no element
  ListOf({new CPointSnap("a,b", 1, 2, 12.5f), new CHLineSnap("h", 0, 100, 50, 3), new CVLineSnap("v", 7, 10, 20, 4)})
      .WriteSvg(writer);
  const std::string text = writer->GetString();
  writer->Release();
  // Numbers are written with two decimals, and the catch distance and names come before the
  // coordinates. The searches stop before the end of the tag, so whatever follows the last
  // coordinate is left open.
  EXPECT_NE(text.find("<snappoint distance=\"12.50\" name=\"a,b\" x=\"1.00\" y=\"2.00\""), std::string::npos) << text;
  EXPECT_NE(text.find("<snaplinex distance=\"3.00\" name=\"h\" x1=\"0.00\" x2=\"100.00\" y=\"50.00\""),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("<snapliney distance=\"4.00\" name=\"v\" y1=\"10.00\" y2=\"20.00\" x=\"7.00\""),
            std::string::npos)
      << text;

  TiXmlDocument document;
  ASSERT_EQ(ParseXmlString(document, text), S_OK);
  std::vector<TiXmlElement*> children;
  GetXmlChildElements(GetXmlRootElement(&document), children);
  CSnapGuideList read;
  // A vector of plain pointers does not convert to one of const pointers, so a new one is built
  // from the range.
  read.ReadSvg(std::vector<const TiXmlElement*>(children.begin(), children.end()));
  ASSERT_EQ(read.GetCount(), 3u);
  EXPECT_FLOAT_EQ(read.GetAt(0)->CatchDistance(), 12.5f);
  EXPECT_EQ(read.GetAt(0)->Names(), (std::vector<std::string>{"a", "b"}));
}

TEST(SnapTest, ReadingFallsBackToTheHintAndSkipsOtherElements) {
  TiXmlDocument document;
  ASSERT_EQ(ParseXmlString(document, "<snapto><snappoint snaptohint=\"h\" x=\"3\"/><circle/></snapto>"), S_OK);
  std::vector<TiXmlElement*> children;
  GetXmlChildElements(GetXmlRootElement(&document), children);
  // The caller owns the guide that ReadSnapElement returns. With no name attribute the names come
  // from snaptohint, and a missing distance reads as 0; an element of another kind gives null.
  std::unique_ptr<CSnap> guide(ReadSnapElement(children[0]));
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(guide->Names(), std::vector<std::string>{"h"});
  EXPECT_FLOAT_EQ(guide->CatchDistance(), 0);
  EXPECT_EQ(ReadSnapElement(children[1]), nullptr);
}
