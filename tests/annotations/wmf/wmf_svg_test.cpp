// WMF pictures as SVG groups: scaling to page units, each shape's element, paint and dashes, the
// polygon form, the reduction of imported paths and the import's failures.
#include "annotations/wmf/wmf_svg.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <QTemporaryDir>

#include "annotations/wmf/wmf_fixture.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "platform/com/com_ptr.h"

using namespace wmf;

namespace {

// Saves a built picture as a file, converts it through an XML string writer and returns the text,
// so a test can compare the whole group at once.
class WmfSvg : public ::testing::Test {
 protected:
  // The group written for the picture, or the error text.
  std::string Svg(const CWmfBuilder& picture, bool asPolygons = false, int groupFlag = 0) {
    // The name is the same for each call, so a second conversion in one test replaces the first
    // picture.
    const QString path = m_dir.filePath("p.wmf");
    // This text differs from the "error" of a failed conversion, so a test that expects a refusal
    // can't pass because the file wasn't written.
    if (!picture.Save(path)) return "not saved";
    CComPtr<IKAVRAXMLWriter> writer;
    CreateXmlStringWriter(&writer);
    const HRESULT hr = asPolygons ? ConvertWmfToSvgAsPolygons(CFilePath(path), writer, groupFlag)
                                  : ConvertWmfToSvg(CFilePath(path), writer, groupFlag);
    return FAILED(hr) ? "error" : writer->GetString();
  }
  QTemporaryDir m_dir;
};

// Page units are 96 per inch, so 1440 units per inch scale by 96 / 1440 = 1/15: the right edge
// 1440 becomes 96 and the bottom 720 becomes 48. With nothing selected the shape is filled black
// and has no stroke. The group flag changes only the class name.
TEST_F(WmfSvg, PlaceableRectangleInPageUnitsWithInitialPaint) {
  CWmfBuilder b;
  b.Placeable(1440).Record(kRectangle, {720, 1440, 0, 0});
  EXPECT_EQ(Svg(b), R"(<g class="metafile"><rect x="0.00" y="0.00" width="96.00" height="48.00" fill="#000000"/></g>)");
  EXPECT_EQ(Svg(b, false, 1),
            R"(<g class="group"><rect x="0.00" y="0.00" width="96.00" height="48.00" fill="#000000"/></g>)");
}

// The scale comes from the units per inch alone, 96 / 192 = 0.5; of the extent only the sign
// matters here. The left edge gives (20 - 10) * 0.5 = 5 and the top (200 - 100) * -0.5 = -50. The
// radii are half the scaled corner sizes, 6 * 0.5 / 2 = 1.5 and 8 * 0.5 / 2 = 2, and stay positive
// despite the flip.
TEST_F(WmfSvg, WindowOriginFlipAndPenWidth) {
  CWmfBuilder b;
  b.Placeable(192)
      .Record(kSetWindowOrg, {100, 10})
      .Record(kSetWindowExt, {-1000, 1000})
      .Record(kCreatePen, {0, 3, 0, 0x3412, 0x0056})
      .Record(kSelectObject, {0})
      .Record(kRoundRect, {8, 6, 300, 30, 200, 20});
  // s = 0.5, vertical -0.5; pen 3 * 0.5 truncated is 1.
  EXPECT_EQ(Svg(b), R"(<g class="metafile"><rect x="5.00" y="-50.00" width="5.00" height="-50.00" rx="1.50" )"
                    R"(ry="2.00" fill="#000000" stroke-width="1" stroke="#123456"/></g>)");
}

// Style 5 is the pen that draws nothing, so its width 3 is ignored. Width 0 leaves out the stroke
// and its width, but not the dashes. The dash lengths depend on the style alone: the dotted pen of
// width 2 still gets "1, 2". Without a placeable header the scale is 1, so the coordinates and
// widths appear unchanged.
TEST_F(WmfSvg, PensAndDashes) {
  struct Case {
    int style, width;
    const char* paint;
  };
  const Case cases[] = {
      {0, 0, R"(fill="#000000")"},
      {5, 3, R"(fill="#000000")"},
      {1, 0, R"(fill="#000000" stroke-dasharray="4, 2")"},
      {2, 2, R"(fill="#000000" stroke-width="2" stroke="#000000" stroke-dasharray="1, 2")"},
      {3, 1, R"(fill="#000000" stroke-width="1" stroke="#000000" stroke-dasharray="4, 4, 1, 4")"},
      {4, 1, R"(fill="#000000" stroke-width="1" stroke="#000000")"},
  };
  for (const Case& c : cases) {
    CWmfBuilder b;
    b.Record(kCreatePen, {c.style, c.width, 0, 0, 0}).Record(kSelectObject, {0}).Record(kEllipse, {4, 6, 0, 2});
    EXPECT_EQ(Svg(b), std::string(R"(<g class="metafile"><ellipse cx="4.00" cy="2.00" rx="2.00" ry="2.00" )") +
                          c.paint + "/></g>")
        << c.style << " " << c.width;
  }
}

// Brush style 1 is the hollow brush, hence fill "none". A polyline of two points becomes a line
// element, and the polygon form leaves it so; only the polyline with three points turns into a
// polygon there. The points appear in the reader's reversed order.
TEST_F(WmfSvg, LinesPolylinesAndPolygons) {
  CWmfBuilder b;
  b.Record(kCreateBrush, {1, 0, 0, 0})
      .Record(kSelectObject, {0})
      .Record(kPolyline, {2, 1, 2, 3, 4})
      .Record(kPolyline, {3, 1, 1, 2, 2, 3, 3})
      .Record(kPolygon, {3, 0, 0, 4, 0, 4, 4});
  EXPECT_EQ(Svg(b), R"(<g class="metafile"><line x1="3.00" y1="4.00" x2="1.00" y2="2.00" fill="none"/>)"
                    R"(<polyline points="3.00,3.00 2.00,2.00 1.00,1.00 " fill="none"/>)"
                    R"(<polygon points="4.00,4.00 4.00,0.00 0.00,0.00 " fill="none"/></g>)");
  EXPECT_EQ(Svg(b, true), R"(<g class="metafile"><line x1="3.00" y1="4.00" x2="1.00" y2="2.00" fill="none"/>)"
                          R"(<polygon points="3.00,3.00 2.00,2.00 1.00,1.00 " fill="none"/>)"
                          R"(<polygon points="4.00,4.00 4.00,0.00 0.00,0.00 " fill="none"/></g>)");
}

// The reader lists the polygons last first, and the path goes back to the record's order of
// polygons while the points inside each stay reversed. For the pie and the arc the box 0 to 20
// gives centre (10, 10) and radius 10, with a quarter turn counter-clockwise from (20, 10) to (10,
// 0). The pie adds the centre and closes the path; the arc begins at its start point. The clip
// rectangle writes no element.
TEST_F(WmfSvg, PolyPolygonPieArcAndClip) {
  CWmfBuilder b;
  b.Record(kCreateBrush, {0, 0x00FF, 0, 0})
      .Record(kSelectObject, {0})
      .Record(kPolyPolygon, {2, 2, 3, 0, 0, 1, 1, 5, 5, 6, 6, 7, 7})
      .Record(kPie, {0, 10, 10, 20, 20, 20, 0, 0})
      .Record(kArc, {0, 10, 10, 20, 20, 20, 0, 0})
      .Record(kIntersectClipRect, {1, 1, 0, 0});
  EXPECT_EQ(Svg(b), R"(<g class="metafile"><path fill-rule="evenodd" d="M1.00 1.00 L0.00 0.00 M7.00 7.00 L6.00 6.00 )"
                    R"(L5.00 5.00 " fill="#ff0000"/>)"
                    R"(<path d="M10.00,10.00 L20.00,10.00 A10.00,10.00 0 0,0 10.00,0.00 z" fill="#ff0000"/>)"
                    R"(<path d="M20.00,10.00 A10.00,10.00 0 0,0 10.00,0.00 " fill="#ff0000"/></g>)");
}

// The first picture fails at a record, the second already at its header.
TEST_F(WmfSvg, RefusedPictureWritesNothing) {
  EXPECT_EQ(Svg(CWmfBuilder().Record(kSetStretchBltMode, {3})), "error");
  EXPECT_EQ(Svg(CWmfBuilder().Placeable(1440, false)), "error");
}

// Points on a straight run between two kept points are dropped, and so is (10, 0.001), since so
// small a deviation counts as straight. The corner (40, 0) has to stay. Changed elements are
// written again with two decimals, while the rectangle keeps its "5".
TEST_F(WmfSvg, SimplifiedPathsKeepTheirEnds) {
  TiXmlDocument document;
  ASSERT_EQ(ParseXmlString(document, R"(<g class="metafile"><rect x="0" y="0" width="5" height="5"/>)"
                                     R"(<polyline points="0,0 10,0.001 20,0 30,0 40,0 40,40 "/>)"
                                     R"(<path d="M0.00 40.00 L10.00 40.00 L20.00 40.00 L40.00 40.00 "/></g>)"),
            S_OK);
  EXPECT_EQ(SimplifyImportedPaths(document.RootElement()), S_OK);
  const TiXmlElement* polyline = document.RootElement()->FirstChildElement("polyline");
  const TiXmlElement* path = document.RootElement()->FirstChildElement("path");
  EXPECT_STREQ(polyline->Attribute("points"), "0.00,0.00 40.00,0.00 40.00,40.00 ");
  EXPECT_STREQ(path->Attribute("d"), "M0.00 40.00 L40.00 40.00 ");
  EXPECT_STREQ(document.RootElement()->FirstChildElement("rect")->Attribute("width"), "5");
}

TEST_F(WmfSvg, ImportFailures) {
  const QString clipOnly = m_dir.filePath("clip.wmf"), refused = m_dir.filePath("refused.wmf");
  ASSERT_TRUE(CWmfBuilder().Record(kIntersectClipRect, {1, 1, 0, 0}).Save(clipOnly));
  ASSERT_TRUE(CWmfBuilder().Record(kSelectObject, {200}).Save(refused));
  // Starts as a non-null dummy, so the null check after the first call proves that a failed import
  // clears the output pointer. The dummy must never be used as an object.
  IAnnotation4Base* made = reinterpret_cast<IAnnotation4Base*>(1);
  // This file reads without error but holds only a clip rectangle, so there is nothing to draw and
  // the import reports E_FAIL. The other file fails in the reader, whose own error code is passed
  // on.
  EXPECT_EQ(ImportWmfFile(nullptr, CFilePath(clipOnly), &made, 0), E_FAIL);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(ImportWmfFile(nullptr, CFilePath(refused), &made, 0), E_INVALIDARG);
  EXPECT_EQ(made, nullptr);
}

}  // namespace
