// The "points", "d", dash and marker attribute codecs.
#include "annotations/ink/svg_point_attributes.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "core/xml/xml_writer.h"

namespace {

// Checks the codecs that turn point lists, path data, dash patterns and marker references into SVG
// attributes and back. Each reading case puts its text on a bare element, calls the reader and
// compares the result code with the decoded value. Outputs are often filled beforehand, so that
// leftovers from an earlier value would be noticed. Writers of points and paths change a TiXml
// element directly, whereas dashes go through the XML writer.
TiXmlElement ElementWith(const char* name, const char* value) {
  TiXmlElement element("e");
  if (value) element.SetAttribute(name, value);
  return element;
}

// Pairs are separated by blanks, and repeated or trailing blanks do no harm. A piece with no comma
// is skipped, but one with a comma must hold exactly two finite numbers or the whole read fails.
// The range is that of a float: 1e77 would fit a double and is still refused.
TEST(PointsAttribute, ReadTable) {
  struct Case {
    const char* text;
    HRESULT result;
    PointFList points;
  } cases[] = {
      {"1,2 3,4", S_OK, {{1, 2}, {3, 4}}},
      {"1,2 3 4,5", S_OK, {{1, 2}, {4, 5}}},  // a piece without a comma is skipped
      {"1.5,-2.25 ", S_OK, {{1.5f, -2.25f}}},
      {"1,2  3,4", S_OK, {{1, 2}, {3, 4}}},
      {"", S_OK, {}},
      {"1,x", E_FAIL, {}},
      {"1,2,3", E_FAIL, {}},
      {"a,2", E_FAIL, {}},
      {",2", E_FAIL, {}},
      {"1,nan", E_FAIL, {}},
      {"1,1e999", E_FAIL, {}},
      {"1e77,4", E_FAIL, {}},  // finite as a double, infinite as a float
      {"1,-3.5e38", E_FAIL, {}},
  };
  for (const Case& c : cases) {
    const TiXmlElement element = ElementWith("points", c.text);
    // The stale point must disappear in every case, including the failing ones, whose expected
    // list is empty.
    PointFList points{{7, 7}};
    EXPECT_EQ(ReadPointsAttribute(&element, points), c.result) << c.text;
    // Stops the test on a length mismatch, because the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(points.size(), c.points.size()) << c.text;
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_FLOAT_EQ(points[i].X, c.points[i].X) << c.text;
      EXPECT_FLOAT_EQ(points[i].Y, c.points[i].Y) << c.text;
    }
  }
  // An absent attribute is a failure, unlike an empty one, which reads as an empty list.
  const TiXmlElement missing = ElementWith("points", nullptr);
  PointFList points;
  EXPECT_TRUE(FAILED(ReadPointsAttribute(&missing, points)));
}

TEST(PointsAttribute, WriteAndBounds) {
  TiXmlElement element("polygon");
  WritePointsAttribute(&element, {{1, 2}, {3.5f, 4}, {-5, 6}});
  // Two decimals per number and a blank after each pair, the last one included.
  EXPECT_STREQ(element.Attribute("points"), "1.00,2.00 3.50,4.00 -5.00,6.00 ");
  CFloatBounds bounds;
  ASSERT_EQ(ReadPointsBounds(&element, bounds), S_OK);
  // The third point supplies both values: -5 is the smallest X and 6 the largest Y.
  EXPECT_FLOAT_EQ(bounds.MinX(), -5);
  EXPECT_FLOAT_EQ(bounds.MaxY(), 6);
  element.SetAttribute("points", "1,q");
  // A failed read must not add the points it managed to parse, here none, so the box stays empty.
  CFloatBounds untouched;
  EXPECT_EQ(ReadPointsBounds(&element, untouched), E_FAIL);
  EXPECT_TRUE(untouched.IsEmpty());
}

TEST(PathDataAttribute, ReadTable) {
  struct Case {
    const char* text;
    HRESULT result;
    const char* written;  // the path as written back
  } cases[] = {
      {"M10.00 20.00 L30.50 40.00 ", S_OK, "M10.00 20.00 L30.50 40.00 "},
      {"M0 0 L10 0 L10 10 Z ", S_OK, "M0.00 0.00 L10.00 0.00 L10.00 10.00 Z "},
      {"M1 2 L3", S_OK, "M1.00 2.00 "},  // a last piece without its partner
      {"M1 2 C3 4", E_INVALIDARG, ""},
      {"M1 y", E_FAIL, ""},
      {"Mx 2", E_FAIL, ""},
      {"M 2", E_FAIL, ""},
      {"", S_OK, ""},
  };
  for (const Case& c : cases) {
    TiXmlElement element = ElementWith("d", c.text);
    // Starts with a move to (9, 9), so the text written back shows whether the reader cleared the
    // old path, on failure as well.
    CPathData path{CPathSegment('M', 9, 9)};
    EXPECT_EQ(ReadPathData(&element, path), c.result) << c.text;
    // Writing the path back allows a comparison with one string: "M0 0" returns as "M0.00 0.00 ",
    // and an empty path as "".
    WritePathData(&element, path);
    EXPECT_STREQ(element.Attribute("d"), c.written) << c.text;
  }
}

TEST(PathDataAttribute, SimplifyInPlace) {
  TiXmlElement element = ElementWith("d", "M0 0 L5 0 L10 0 ");
  CFloatBounds box;
  box.Add(0, 0);
  box.Add(100, 100);
  ASSERT_EQ(SimplifyPathAttribute(&element, box), S_OK);
  EXPECT_STREQ(element.Attribute("d"), "M0.00 0.00 L10.00 0.00 ");
  // Reduction refuses a path with a close command. The attribute must then keep its exact text,
  // without even the reformatting to two decimals.
  element.SetAttribute("d", "M0 0 L5 0 Z ");
  EXPECT_EQ(SimplifyPathAttribute(&element, box), E_INVALIDARG);
  EXPECT_STREQ(element.Attribute("d"), "M0 0 L5 0 Z ");

  TiXmlElement points = ElementWith("points", "0,0 5,5 10,10");
  ASSERT_EQ(SimplifyPointsAttribute(&points, box), S_OK);
  EXPECT_STREQ(points.Attribute("points"), "0.00,0.00 10.00,10.00 ");
}

TEST(DashAttribute, ReadAndWrite) {
  struct Read {
    const char* text;
    HRESULT result;
    LONG code;
  } reads[] = {{"6,2", S_OK, 1}, {"2,2", S_OK, 2},     {"6,2,2,2", S_OK, 3}, {"6,2,2,2,2,2", S_OK, 4},
               {"6", E_FAIL, 0}, {"6,2,2", E_FAIL, 0}, {"", E_FAIL, 0}};
  for (const Read& r : reads) {
    const TiXmlElement element = ElementWith("stroke-dasharray", r.text);
    LONG code = 0;
    EXPECT_EQ(ReadDashStyleAttribute(&element, "stroke-dasharray", code), r.result) << r.text;
    // The code has a meaning only when the read succeeded.
    if (SUCCEEDED(r.result)) {
      EXPECT_EQ(code, r.code) << r.text;
    }
  }
  // The unit scales the pattern: code 1 is 3 and 1, so a unit of 2 gives "6,2", and code 4 with a
  // unit of 1 gives "3,1,1,1,1,1". Code 0 writes an empty value.
  struct Write {
    LONG code;
    int unit;
    const char* value;
  } writes[] = {{1, 2, "6,2"}, {2, 3, "3,3"}, {3, 2, "6,2,2,2"}, {4, 1, "3,1,1,1,1,1"}, {0, 2, ""}};
  for (const Write& w : writes) {
    CComPtr<IKAVRAXMLWriter> writer;
    ASSERT_EQ(CreateXmlStringWriter(&writer), S_OK);
    // The attribute needs an open element; closing it without content gives the short form
    // compared below.
    writer->StartElement("e");
    WriteDashStyleAttribute(writer, "stroke-dasharray", w.code, w.unit);
    writer->EndElement("e");
    EXPECT_EQ(writer->GetString(), std::string("<e stroke-dasharray=\"") + w.value + "\"/>");
  }
}

// The name before the number selects the style, and the number itself has no influence. Both arrow
// names give 20, so the direction is not part of the result. An unknown name or a value without an
// id fails.
TEST(MarkerAttribute, ReadTable) {
  struct Case {
    const char* text;
    HRESULT result;
    LONG style;
  } cases[] = {{"url(#ArrowEnd7)", S_OK, 20},
               {"url(#ArrowStart0)", S_OK, 20},
               {"url(#Circle2)", S_OK, 18},
               {"url(#Square0)", S_OK, 17},
               {"url(#Diamond9)", S_OK, 19},
               {"url(#Star1)", E_FAIL, 0},
               {"url", E_FAIL, 0}};
  for (const Case& c : cases) {
    const TiXmlElement element = ElementWith("marker-end", c.text);
    LONG style = 0;
    EXPECT_EQ(ReadLineEndMarkerAttribute(&element, "marker-end", style), c.result) << c.text;
    if (SUCCEEDED(c.result)) {
      EXPECT_EQ(style, c.style) << c.text;
    }
  }
}

}  // namespace
