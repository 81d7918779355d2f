// The creative pen: the stamp layout, its SVG forms (page files and the HTML export), drawing of
// solid, tiled and stamped layers on pixels, erasing stamps and splitting with shared layers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "annotations/annotation_factory.h"
#include "annotations/ink/annotation_fancy_pen.h"
#include "annotations/ink/ink_test_support.h"
#include "core/xml/xml_reader.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_image.h"
#include "core/zd/zd_native.h"

namespace {

// Builds creative pens from SVG text, drives them through stamping, writing, drawing and erasing,
// and checks the outcome in their points, their written text or their pixels. A pen holds a list
// of points and a list of layers; the layers hold the templates that give the line its look, and
// they are reference-counted so that several pens can share one. Tests that need pixels draw over
// a white bitmap and end the graphics context before reading it. Written text is parsed again to
// show that nothing was lost.
std::string Write(IAnnotation4Base* object, int mode) {
  std::string text;
  EXPECT_EQ(WriteAnnotationToSvgString(object, &text, mode), S_OK);
  return text;
}

// Gives null for a refused parse or another kind of object, so tests assert it before use. The
// pointer is borrowed and adds no reference.
CoAnnotationFancyPen* Pen(const Object& object) { return dynamic_cast<CoAnnotationFancyPen*>(object.get()); }

// Three layers: a solid red stroke, a tile of a blue square, and black dots stamped.
const char* const kThreeLayers =
    "<g class=\"fancypen\" pentype=\"3\" image_size=\"2\" points=\"10.0,50.0 20.0,50.0 30.0,50.0 \" "
    "stroke-width=\"8\">"
    "<g class=\"penink\" inkstyle=\"1\" order=\"0\">"
    "<polyline points=\"0,0 10,10\" stroke=\"#ff0000\" stroke-width=\"2\"/></g>"
    "<g class=\"penink\" inkstyle=\"2\" order=\"1\" tiled_size=\"8\">"
    "<rect x=\"0\" y=\"0\" width=\"8\" height=\"8\" stroke-width=\"1\" stroke=\"#0000ff\" fill=\"#0000ff\"/></g>"
    "<g class=\"penink\" inkstyle=\"3\" order=\"2\">"
    "<g class=\"imageink\" anno_num=\"0\">"
    "<ellipse cx=\"5\" cy=\"5\" rx=\"5\" ry=\"5\" stroke-width=\"1\" stroke=\"#000000\" fill=\"#000000\"/></g></g>"
    "</g>";

// A stamp-type pen with one stamped layer of a black dot, drawn width w and image gap g.
Object StampPen(int width, int gap) {
  // The points are left empty for the caller to add. Stamps then lie width plus gap apart, which
  // makes 10 for StampPen(8, 2).
  const std::string text =
      "<g class=\"fancypen\" pentype=\"3\" image_size=\"" + std::to_string(gap) + "\" points=\"\" stroke-width=\"" +
      std::to_string(width) +
      "\"><g class=\"penink\" inkstyle=\"3\" order=\"0\"><g class=\"imageink\" anno_num=\"0\">"
      "<ellipse cx=\"5\" cy=\"5\" rx=\"5\" ry=\"5\" stroke-width=\"1\" stroke=\"#000000\" fill=\"#000000\"/>"
      "</g></g></g>";
  return Parse(text);
}

// Refers to the bitmap's own image, so it is valid only while the bitmap lives.
QImage& PixelsOf(ZDBitmap& bitmap) { return bitmap.GetNativeImage()->image; }

void Fill(ZDBitmap& bitmap, Gdiplus::ARGB colour) {
  ZDGraphicsContext context(&bitmap);
  ZDSolidBrush brush(colour);
  context.FillRectangle(&brush, -1, -1, 10000, 10000);
}

TEST(FancyPenStamps, PointsLieOneSpacingApart) {
  struct Case {
    const char* name;
    int width, gap;
    Gdiplus::PointF to;
    std::vector<Gdiplus::PointF> expected;
  } cases[] = {
      {"horizontal", 8, 2, {35, 0}, {{0, 0}, {10, 0}, {20, 0}, {30, 0}}},
      {"leftwards", 8, 2, {-25, 0}, {{0, 0}, {-10, 0}, {-20, 0}}},
      {"vertical", 8, 2, {0, 25}, {{0, 0}, {0, 10}, {0, 20}}},
      {"diagonal", 3, 2, {-15, 20}, {{0, 0}, {-3, 4}, {-6, 8}, {-9, 12}, {-12, 16}, {-15, 20}}},
      {"closer than a spacing", 8, 2, {6, 6}, {{0, 0}}},
      {"spacing at least 1", 0, 0, {2.5f, 0}, {{0, 0}, {1, 0}, {2, 0}}},
  };
  for (const Case& c : cases) {
    Object object = StampPen(c.width, c.gap);
    ASSERT_TRUE(Pen(object)) << c.name;
    Pen(object)->AddStampPoint(0, 0);
    Pen(object)->AddStampPoint(c.to.X, c.to.Y);
    const auto& points = Pen(object)->Points();
    ASSERT_EQ(points.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_NEAR(points[i].x, c.expected[i].X, 1e-3) << c.name << " " << i;
      EXPECT_NEAR(points[i].y, c.expected[i].Y, 1e-3) << c.name << " " << i;
      // The flag says that a point is joined to the next one, so the last point has 0.
      EXPECT_EQ(points[i].connected, i + 1 < points.size() ? 1 : 0) << c.name << " " << i;
    }
  }
}

// Moves come in steps of (7, 3.5), about 7.8 long and thus shorter than the spacing of 10. Stamps
// must be measured from the last stamp and not from the last move, or the distances would not come
// out equal.
TEST(FancyPenStamps, CreationLaysOutEqualSteps) {
  Object object = StampPen(8, 2);
  ASSERT_EQ(object->BeginCreate(nullptr, 0, 0, 0, 100), S_OK);
  RECT repaint{};
  // A missing repaint rectangle is refused without ending the creation, which goes on below.
  EXPECT_EQ(object->ContinueCreate(nullptr, 5, 0, 0, 100, nullptr), E_INVALIDARG);
  for (int x = 7; x <= 140; x += 7)
    ASSERT_EQ(object->ContinueCreate(nullptr, float(x), float(x) / 2, 0, 100, &repaint), S_OK);
  EXPECT_LT(repaint.left, repaint.right);
  ASSERT_EQ(object->EndCreate(nullptr, 150, 75, 100), S_OK);
  const auto& points = Pen(object)->Points();
  ASSERT_GT(points.size(), 10u);
  for (size_t i = 1; i < points.size(); ++i) {
    EXPECT_NEAR(std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y), 10.0, 1e-3) << i;
  }
}

// The first output, not the source text, is the reference: reading it and writing again must give
// the same bytes. The source may therefore differ from it in details of form.
TEST(FancyPenSvg, PageFormReadsBackByteForByte) {
  Object first = Parse(kThreeLayers);
  ASSERT_TRUE(Pen(first));
  EXPECT_EQ(Pen(first)->PenType(), 3);
  EXPECT_EQ(Pen(first)->ImageGap(), 2);
  ASSERT_EQ(Pen(first)->Layers().size(), 3u);
  for (LONG style = 1; style <= 3; ++style) EXPECT_EQ(Pen(first)->Layers()[style - 1]->GetInkStyle(), style);
  EXPECT_EQ(Pen(first)->Layers()[1]->TileSize(), 8);
  EXPECT_EQ(Pen(first)->Layers()[0]->Templates()[0]->GetKind(), ANNKIND_PEN);  // not wrapped in a group

  const std::string written = Write(first.get(), SVGMODE_DOCUMENT);
  // A search limited to position 0 tests whether the text starts with this tag.
  EXPECT_EQ(written.rfind("<g class=\"fancypen\" pentype=\"3\" image_size=\"2\"", 0), 0u) << written;
  EXPECT_NE(written.find("points=\"10.0,50.0 20.0,50.0 30.0,50.0 \""), std::string::npos);
  EXPECT_NE(written.find("class=\"imageink\" anno_num=\"0\""), std::string::npos);
  Object second = Parse(written);
  ASSERT_TRUE(second);
  EXPECT_EQ(Write(second.get(), SVGMODE_DOCUMENT), written);
}

// A missing pentype refuses the whole pen, while a damaged layer costs just that layer: the first
// has no inkstyle, the second holds an empty image, and the third is kept.
TEST(FancyPenSvg, DamagedLayersAreDroppedAndMissingPenTypeRefused) {
  EXPECT_FALSE(Parse("<g class=\"fancypen\" points=\"1,1 2,2\" stroke-width=\"3\"/>"));
  Object object = Parse(
      "<g class=\"fancypen\" pentype=\"0\" points=\"1,1 2,2\" stroke-width=\"3\">"
      "<g class=\"penink\"><polyline points=\"0,0 1,1\" stroke-width=\"1\"/></g>"
      "<g class=\"penink\" inkstyle=\"3\"><g class=\"imageink\"/></g>"
      "<g class=\"penink\" inkstyle=\"1\"><polyline points=\"0,0 1,1\" stroke-width=\"1\"/></g></g>");
  ASSERT_TRUE(Pen(object));
  ASSERT_EQ(Pen(object)->Layers().size(), 1u);
  EXPECT_EQ(Pen(object)->Layers()[0]->GetInkStyle(), PENINK_SOLID);
}

TEST(FancyPenSvg, HtmlExportIsPlainSvg) {
  Object object = Parse(kThreeLayers);
  ASSERT_TRUE(object);
  const std::string html = Write(object.get(), SVGMODE_HTML);
  EXPECT_EQ(html.find("fancypen"), std::string::npos);
  EXPECT_EQ(html.find("penink"), std::string::npos);
  TiXmlDocument document;
  // The export has several top-level elements and XML needs a single root, so it is wrapped before
  // parsing.
  ASSERT_EQ(ParseXmlString(document, "<svg>" + html + "</svg>"), S_OK) << html;
  const TiXmlElement* root = GetXmlRootElement(&document);
  int patterns = 0, uses = 0, polylines = 0;
  std::string patternId;
  // Visits direct children only, so shapes nested inside other elements do not add to the counts.
  for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    const std::string name = e->Value();
    if (name == "use") ++uses;
    if (name == "polyline") ++polylines;
    if (name == "defs" && e->FirstChildElement("pattern")) {
      ++patterns;
      patternId = e->FirstChildElement("pattern")->Attribute("id");
      EXPECT_STREQ(e->FirstChildElement("pattern")->Attribute("width"), "8");
    }
  }
  EXPECT_EQ(patterns, 1);
  EXPECT_EQ(uses, 3);       // one stamp per point
  EXPECT_EQ(polylines, 2);  // the solid layer's copy and the tiled stroke
  EXPECT_NE(html.find("stroke=\"url(#" + patternId + ")\""), std::string::npos);
  // Half the width of 8 is taken off the first point (10, 50), which centres its stamp there.
  EXPECT_NE(html.find("transform=\"translate(6.00,46.00)\""), std::string::npos);
  // Ids never repeat between two exports.
  const std::string again = Write(object.get(), SVGMODE_HTML);
  // In a page holding both exports, a shared id could make a stroke pick up the other one's
  // pattern.
  EXPECT_EQ(again.find("id=\"" + patternId + "\""), std::string::npos);
}

TEST(FancyPenDrawing, LayersOnPixels) {
  // A solid layer only, a tiled layer only and a stamped layer only, each over the same points.
  Object object = Parse(kThreeLayers);
  ASSERT_TRUE(Pen(object));
  const std::string written = Write(object.get(), SVGMODE_DOCUMENT);
  struct Case {
    LONG style;
    QPoint point;
    QRgb expected;
  } cases[] = {
      {PENINK_SOLID, {20, 50}, qRgb(255, 0, 0)},
      {PENINK_TILED, {20, 50}, qRgb(0, 0, 255)},
      {PENINK_STAMPED, {20, 50}, qRgb(0, 0, 0)},
      // Between two touching round stamps, off the line, nothing is drawn.
      {PENINK_STAMPED, {25, 45}, qRgb(255, 255, 255)},
      {PENINK_SOLID, {20, 44}, qRgb(255, 255, 255)},
  };
  for (const Case& c : cases) {
    Object copy = Parse(written);
    auto* pen = Pen(copy);
    ASSERT_TRUE(pen);
    // Keep only the layer of the case's style.
    Object single = Parse(
        "<g class=\"fancypen\" pentype=\"3\" image_size=\"2\" points=\"10.0,50.0 20.0,50.0 30.0,50.0 \" "
        "stroke-width=\"8\"/>");
    // Two pens hold this layer from here on, so it gets a second reference before it is added. The
    // index works because the three layers stand in the order of styles 1 to 3.
    pen->Layers()[c.style - 1]->AddRef();
    Pen(single)->AddLayer(pen->Layers()[c.style - 1]);
    ZDBitmap bitmap(60, 100);
    Fill(bitmap, 0xFFFFFFFF);
    {
      ZDGraphicsContext context(&bitmap);
      ASSERT_EQ(single->Draw(&context, 0, 0, 60, 100, true, 1), S_OK);
    }
    const QRgb got = PixelsOf(bitmap).pixel(c.point);
    // The tolerance allows for blended edges. The stroke of 8 around y 50 covers 46 to 54, so the
    // point at y 44 lies outside it.
    EXPECT_NEAR(qRed(got), qRed(c.expected), 40) << c.style << " " << c.point.x();
    EXPECT_NEAR(qGreen(got), qGreen(c.expected), 40) << c.style << " " << c.point.x();
    EXPECT_NEAR(qBlue(got), qBlue(c.expected), 40) << c.style << " " << c.point.x();
  }
}

TEST(FancyPenDrawing, OnePointStampIsCentredAndTileDefaultsTo20) {
  Object object = StampPen(8, 2);
  Pen(object)->SetPoints({{30, 30}});
  ZDBitmap bitmap(60, 60);
  Fill(bitmap, 0xFFFFFFFF);
  {
    ZDGraphicsContext context(&bitmap);
    ASSERT_EQ(object->Draw(&context, 0, 0, 60, 60, true, 1), S_OK);
  }
  Gdiplus::RectF square = Pen(object)->Frame();
  object->InflateByStroke(&square, 1);
  // The stamp is a square on the shorter side of the inflated frame. Its middle has to be dark,
  // and a point one full side to the right lies half a side beyond its edge and stays white.
  const float side = std::min(square.Width, square.Height);
  const int cx = static_cast<int>(square.X + side / 2), cy = static_cast<int>(square.Y + side / 2);
  EXPECT_LT(qRed(PixelsOf(bitmap).pixel(cx, cy)), 60);
  EXPECT_EQ(qRed(PixelsOf(bitmap).pixel(cx + static_cast<int>(side), cy)), 255);

  Object tiled = Parse(
      "<g class=\"fancypen\" pentype=\"0\" points=\"0,0 40,0\" stroke-width=\"8\">"
      "<g class=\"penink\" inkstyle=\"2\"><rect x=\"0\" y=\"0\" width=\"4\" height=\"4\" stroke-width=\"1\"/></g></g>");
  ASSERT_TRUE(Pen(tiled));
  // Asking for a pen comes before reading the tile, which has to exist afterwards. Without a
  // tiled_size, the 4 by 4 template gets a tile of 20 by 20.
  Pen(tiled)->Layers()[0]->GetPen(8);
  ASSERT_TRUE(Pen(tiled)->Layers()[0]->Tile());
  EXPECT_EQ(PixelsOf(*Pen(tiled)->Layers()[0]->Tile()).size(), QSize(20, 20));
}

TEST(FancyPenErasing, ErasedStampSplitsIntoPensSharingLayers) {
  Object object = StampPen(8, 2);
  Pen(object)->AddStampPoint(0, 0);
  Pen(object)->AddStampPoint(60, 0);  // stamps at 0, 10, ..., 60
  RECT changed{};
  // Of the seven stamps just the one at 30 is hit, which leaves 0 to 20 and 40 to 60 as two runs
  // of three.
  ASSERT_EQ(object->EraseAtPoint(30, 0, 2, &changed), S_OK);
  EXPECT_LT(changed.left, changed.right);
  EXPECT_EQ(Pen(object)->Points().size(), 6u);
  bool split = false;
  CAnnotationArray pieces;
  ASSERT_EQ(Pen(object)->SplitStrokesInto(&split, &pieces), S_OK);
  EXPECT_TRUE(split);
  ASSERT_EQ(pieces.size(), 2u);
  for (IAnnotation4Base* piece : pieces) {
    auto* p = dynamic_cast<CoAnnotationFancyPen*>(piece);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Points().size(), 3u);
    EXPECT_EQ(p->PenType(), 3);
    ASSERT_EQ(p->Layers().size(), 1u);
    // The same layer object, not a copy, so changing it through one piece would show in the other.
    EXPECT_EQ(p->Layers()[0], Pen(object)->Layers()[0]);
    // The array holds bare pointers, so the reference that came with each piece is given back
    // here.
    piece->Release();
  }
  // Nothing near: nothing changes and the rectangle stays empty.
  Object far = StampPen(8, 2);
  Pen(far)->AddStampPoint(0, 0);
  Pen(far)->AddStampPoint(20, 0);
  ASSERT_EQ(far->EraseAtPoint(300, 300, 2, &changed), S_OK);
  EXPECT_EQ(Pen(far)->Points().size(), 3u);
}

// These ids are refused for reading as well as for setting, while the line width belongs to the
// pen itself and can be changed.
TEST(FancyPenProperties, TemplateOwnedPropertiesAreRefused) {
  Object object = StampPen(8, 2);
  for (LONG id : {ANNPROP_COLOR, ANNPROP_OPACITY, ANNPROP_START_CAP, ANNPROP_END_CAP, ANNPROP_DASH_STYLE}) {
    CLongProp value(id, 1);
    EXPECT_EQ(object->SetProperty(value), E_NOTIMPL) << id;
    EXPECT_EQ(object->GetProperty(value), E_NOTIMPL) << id;
  }
  EXPECT_EQ(object->SetProperty(CLongProp(ANNPROP_LINE_WIDTH, 12)), S_OK);
  CLongProp width(ANNPROP_LINE_WIDTH);
  ASSERT_EQ(object->GetProperty(width), S_OK);
  EXPECT_EQ(width.Value(), 12);
  // Whether the pen is written as a picture depends on the mode; the document mode keeps it as a
  // pen that can be read back.
  EXPECT_TRUE(object->MustWriteAsPicture(SVGMODE_LEGACY_2));
  EXPECT_FALSE(object->MustWriteAsPicture(SVGMODE_DOCUMENT));
}

}  // namespace
