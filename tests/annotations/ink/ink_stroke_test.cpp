// Pen and highlighter strokes: creation from pointer points, reduction, SVG, erasing and splits,
// stroke attributes and the factory's refusal of malformed points.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>

#include "annotations/annotation_factory.h"
#include "annotations/ink/annotation_pen.h"
#include "annotations/ink/path_data.h"
#include "core/xml/xml_reader.h"

namespace {

// Gives the reference back through Release, so an Object owns exactly one reference and nothing
// here deletes an annotation directly.
struct Released {
  void operator()(IAnnotation4Base* a) const {
    if (a) a->Release();
  }
};
using Object = std::unique_ptr<IAnnotation4Base, Released>;

// The pointer is borrowed from the Object. The cast gives null for an annotation that is not ink,
// and the tests use the result unchecked, so pass only pens and highlighters.
CAnnotationInkbased* Ink(const Object& o) { return dynamic_cast<CAnnotationInkbased*>(o.get()); }

Object NewPen() { return Object(CreateAnnotationOfKind(ANNKIND_PEN, nullptr)); }

// A failed write is recorded but does not stop the test; the caller then compares whatever text
// was left.
std::string Svg(IAnnotation4Base* object, int mode) {
  std::string text;
  EXPECT_EQ(WriteAnnotationToSvgString(object, &text, mode), S_OK);
  return text;
}

// The result code is dropped: refused text shows as an empty Object, so callers that go on to use
// the stroke must assert it first.
Object Parse(const std::string& text) {
  IAnnotation4Base* object = nullptr;
  ParseAnnotationFromSvgText(text, nullptr, &object);
  return Object(object);
}

// Returns the property as a number. The value is passed as a temporary, filled by GetProperty and
// then read back; -99 stands if the read stores nothing. Pass hr to check for a refusal, as
// otherwise the result code goes unnoticed.
LONG GetLong(IAnnotation4Base* object, CAnnProp&& value, HRESULT* hr = nullptr) {
  const HRESULT result = object->GetProperty(value);
  if (hr) *hr = result;
  LONG number = -99;
  ReadLongProp(value, &number);
  return number;
}

// Plays a whole pointer gesture: the first point begins the stroke, the last ends it, and those
// between continue it. Callers give at least two points; with exactly two, as in the tap,
// ContinueCreate is not called at all.
void Draw(IAnnotation4Base* pen, std::initializer_list<Gdiplus::PointF> pointer) {
  auto it = pointer.begin();
  // With no context the stroke is built without a surface to draw on.
  pen->BeginCreate(nullptr, it->X, it->Y, 0, 100);
  RECT repaint;
  for (++it; it + 1 < pointer.end(); ++it) pen->ContinueCreate(nullptr, it->X, it->Y, 0, 100, &repaint);
  pen->EndCreate(nullptr, (pointer.end() - 1)->X, (pointer.end() - 1)->Y, 100);
}

TEST(PenStroke, FromPointerPoints) {
  struct Case {
    const char* name;
    std::initializer_list<Gdiplus::PointF> pointer;
    std::vector<Gdiplus::PointF> reduced;
    Gdiplus::RectF frame;
    const char* points;
  } cases[] = {
      {"straight",
       {{10, 10}, {20, 10}, {30, 10}, {40, 10}, {50, 10}, {60, 10}, {100, 10}},
       {{10, 10}, {100, 10}},
       {10, 10, 90, 1},
       "10.0,10.0 100.0,10.0 "},
      {"tap", {{5, 7}, {5, 7}}, {{5, 7}}, {5, 7, 1, 1}, "5.0,7.0 "},
      {"back and forth over one place", {{5, 7}, {5, 7}, {5, 7}, {5, 7}}, {{5, 7}}, {5, 7, 1, 1}, "5.0,7.0 "},
      {"diagonal",
       {{0, 0}, {10, 10}, {20, 20}, {30, 30}, {40, 40}},
       {{0, 0}, {40, 40}},
       {0, 0, 40, 40},
       "0.0,0.0 40.0,40.0 "},
  };
  for (const Case& c : cases) {
    Object pen = NewPen();
    ASSERT_TRUE(pen);
    Draw(pen.get(), c.pointer);
    const CInkPointList& points = Ink(pen)->Points();
    // Must stop the test on a mismatch, because the loop below indexes the expected points by the
    // actual count.
    ASSERT_EQ(points.size(), c.reduced.size()) << c.name;
    // The block reserved while writing is not kept by the finished stroke.
    EXPECT_EQ(points.capacity(), points.size()) << c.name;
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_NEAR(points[i].x, c.reduced[i].X, 1e-4) << c.name;
      EXPECT_NEAR(points[i].y, c.reduced[i].Y, 1e-4) << c.name;
    }
    float l, t, r, b;
    // The frame has no empty side: the flat line from 10 to 100 is 90 wide and 1 high, and a tap
    // is 1 by 1.
    pen->GetRect(&l, &t, &r, &b);
    EXPECT_FLOAT_EQ(l, c.frame.X) << c.name;
    EXPECT_FLOAT_EQ(t, c.frame.Y) << c.name;
    EXPECT_FLOAT_EQ(r - l, c.frame.Width) << c.name;
    EXPECT_FLOAT_EQ(b - t, c.frame.Height) << c.name;
    const std::string svg = Svg(pen.get(), SVGMODE_DOCUMENT);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. Attributes after the width are left open.
    EXPECT_EQ(svg.rfind(std::string("<polyline fill=\"none\" points=\"") + c.points +
                            "\" stroke-linecap=\"round\" stroke-linejoin=\"round\" stroke=\"none\" stroke-width=\"3\"",
                        0),
              0u)
        << c.name << ": " << svg;
  }
}

TEST(PenStroke, CornerKeepsEndsAndFewPoints) {
  Object pen = NewPen();
  Draw(pen.get(), {{0, 0}, {0, 10}, {0, 20}, {0, 30}, {0, 40}, {10, 40}, {20, 40}, {30, 40}, {40, 40}});
  const CInkPointList& points = Ink(pen)->Points();
  // Two ends alone would mean that the reduction had cut straight across the corner.
  ASSERT_GE(points.size(), 3u);
  // The straight part of the first leg collapses; the smoothed corner keeps its bend points.
  EXPECT_LE(std::count_if(points.begin(), points.end(), [](const CInkPoint& p) { return p.x < 0.01f && p.y < 30; }), 2);
  // Smoothing must not pull in the ends: the stroke starts and stops exactly where the pointer
  // did.
  EXPECT_FLOAT_EQ(points.front().x, 0);
  EXPECT_FLOAT_EQ(points.front().y, 0);
  EXPECT_FLOAT_EQ(points.back().x, 40);
  EXPECT_FLOAT_EQ(points.back().y, 40);
}

TEST(PenStroke, NotLiveGivesTheBoxOfTheLastPoints) {
  Object pen = NewPen();
  // A dashed pen is not drawn live, so ContinueCreate reports a box to repaint instead.
  pen->SetProperty(CDashStyleProp(ANNPROP_DASH_STYLE, 1));
  pen->BeginCreate(nullptr, 0, 0, 0, 100);
  RECT repaint{};
  pen->ContinueCreate(nullptr, 30, 0, 0, 100, &repaint);
  // q1..q3 of the first step lie between 0 and 30 * 8 / 27; grown by width 3 + 2.
  EXPECT_EQ(repaint.left, -5);
  EXPECT_EQ(repaint.top, -5);
  // 30 * 8 / 27 is about 8.89, which goes outward to 9 before the 5 is added, giving 14. The y
  // values stay at 0, so top and bottom are the growth alone.
  EXPECT_EQ(repaint.right, 9 + 5);
  EXPECT_EQ(repaint.bottom, 5);
  EXPECT_EQ(pen->ContinueCreate(nullptr, 1, 1, 0, 100, nullptr), E_INVALIDARG);

  Object live = NewPen();
  live->BeginCreate(nullptr, 0, 0, 0, 100);
  live->ContinueCreate(nullptr, 30, 0, 0, 100, &repaint);
  // The rectangle still held the dashed pen's box from the earlier call, so an empty width shows
  // that the live pen overwrote it.
  EXPECT_EQ(repaint.right - repaint.left, 0);
}

TEST(PenStroke, EraseThroughTheMiddleSplitsAndRestores) {
  Object pen = NewPen();
  std::vector<Gdiplus::PointF> line;
  for (int x = 0; x <= 100; x += 10) line.emplace_back(static_cast<float>(x), 0.0f);
  pen->SetPoints(line);
  pen->SetProperty(CLineCapProp(ANNPROP_START_CAP, 20));
  pen->SetProperty(CLineCapProp(ANNPROP_END_CAP, 20));
  // Starts as true so that the failing call is seen to clear it.
  bool split = true;
  EXPECT_EQ(pen->SplitStrokes(&split, 0), E_FAIL);  // no erase yet
  EXPECT_FALSE(split);

  RECT changed{};
  ASSERT_EQ(pen->EraseAtPoint(50, 0, 5, &changed), S_OK);
  EXPECT_LT(changed.left, changed.right);
  const CInkPointList& erased = Ink(pen)->Points();
  // Eleven points lose the one at 50 and gain two cuts, 50 - 5 and 50 + 5, which makes twelve.
  // These checks come before SplitStrokes because that call puts the old points back.
  ASSERT_EQ(erased.size(), 12u);  // 0..40, the cut at 45, the cut at 55, 60..100
  EXPECT_FLOAT_EQ(erased[5].x, 45);
  // The flag speaks of the line to the next point: 0 on the cut at 45 opens the gap up to 55.
  EXPECT_EQ(erased[5].connected, 0);
  EXPECT_FLOAT_EQ(erased[6].x, 55);

  ASSERT_EQ(pen->SplitStrokes(&split, 0), S_OK);
  EXPECT_TRUE(split);
  // The caller takes over the pieces and has to release each one, as the loop further down does.
  CAnnotationArray pieces = Ink(pen)->TakeSplitPieces();
  ASSERT_EQ(pieces.size(), 2u);
  std::vector<Gdiplus::PointF> first, second;
  pieces[0]->GetPoints(0, &first, 1);
  pieces[1]->GetPoints(0, &second, 1);
  // The first piece is 0 to 40 plus the cut at 45, the second the cut at 55 plus 60 to 100, six
  // points each.
  ASSERT_EQ(first.size(), 6u);
  EXPECT_FLOAT_EQ(first.back().X, 45);
  ASSERT_EQ(second.size(), 6u);
  EXPECT_FLOAT_EQ(second.front().X, 55);
  // Only the outer ends keep the cap of 20. The two ends made by the cut report 16, the value of a
  // stroke end without a cap.
  EXPECT_EQ(GetLong(pieces[0], CLineCapProp(ANNPROP_START_CAP)), 20);
  EXPECT_EQ(GetLong(pieces[0], CLineCapProp(ANNPROP_END_CAP)), 16);
  EXPECT_EQ(GetLong(pieces[1], CLineCapProp(ANNPROP_START_CAP)), 16);
  EXPECT_EQ(GetLong(pieces[1], CLineCapProp(ANNPROP_END_CAP)), 20);
  for (IAnnotation4Base* piece : pieces) piece->Release();

  // The erased object is as it was before the erase, for the undo record.
  ASSERT_EQ(Ink(pen)->Points().size(), line.size());
  for (size_t i = 0; i < line.size(); ++i) EXPECT_FLOAT_EQ(Ink(pen)->Points()[i].x, line[i].X);
  // The split used up the erase, so a second one fails just as it did before any erase.
  EXPECT_EQ(pen->SplitStrokes(&split, 0), E_FAIL);
}

TEST(PenStroke, ErasingTheFirstPointHidesTheStartCap) {
  Object pen = NewPen();
  pen->SetPoints({{0, 0}, {10, 0}, {20, 0}, {30, 0}});
  pen->SetProperty(CLineCapProp(ANNPROP_START_CAP, 20));
  RECT changed{};
  // The radius of 4 around 0 covers the first point, so the original start of the stroke is gone.
  // The cap then reads as 16 although 20 was set.
  pen->EraseAtPoint(0, 0, 4, &changed);
  EXPECT_TRUE(Ink(pen)->StartErased());
  EXPECT_EQ(GetLong(pen.get(), CLineCapProp(ANNPROP_START_CAP)), 16);
}

// The cases fit a division by 30 with the fraction dropped: 29 gives 0, 30 gives 1, and 95 gives 3
// rather than 3.17.
TEST(LineBased, InkStyleWidths) {
  struct Case {
    float thickness;
    LONG width;
  } cases[] = {{29, 0}, {30, 1}, {95, 3}};
  for (const Case& c : cases) {
    Object pen = NewPen();
    pen->SetInkStyle(0, 0, 0x123456, c.thickness, 0);
    EXPECT_EQ(GetLong(pen.get(), CLongProp(ANNPROP_LINE_WIDTH)), c.width) << c.thickness;
    EXPECT_EQ(GetLong(pen.get(), CLongProp(ANNPROP_OPACITY)), 255);
    EXPECT_EQ(GetLong(pen.get(), CColorProp(ANNPROP_COLOR)), 0x123456);
  }
}

TEST(LineBased, ReadAndWriteStrokeAttributes) {
  Object pen = Parse(
      "<polyline points=\"0,0 10,10\" stroke=\"#ff0000\" stroke-width=\"2.7\" "
      "stroke-dasharray=\"6,2\" marker-start=\"url(#ArrowStart5)\" marker-end=\"url(#Circle1)\"/>");
  ASSERT_TRUE(pen);
  // The fraction is cut off, not rounded: 2.7 reads as 2.
  EXPECT_EQ(GetLong(pen.get(), CLongProp(ANNPROP_LINE_WIDTH)), 2);
  EXPECT_EQ(GetLong(pen.get(), CDashStyleProp(ANNPROP_DASH_STYLE)), 1);
  EXPECT_EQ(GetLong(pen.get(), CLineCapProp(ANNPROP_START_CAP)), 20);
  EXPECT_EQ(GetLong(pen.get(), CLineCapProp(ANNPROP_END_CAP)), 18);
  // Red is the low byte of the colour number, the reverse of the order in the SVG text, so #ff0000
  // reads as 0x0000FF.
  EXPECT_EQ(GetLong(pen.get(), CColorProp(ANNPROP_COLOR)), 0x0000FF);

  // Marker names are numbered by a running counter, not by the 5 that was read. The first write
  // uses the number peeked here and the second the one after it, so another write of this stroke
  // in between would break the checks below.
  const int start = PeekMarkerNumber("marker-start", 20);
  const std::string plain = Svg(pen.get(), SVGMODE_DOCUMENT);
  EXPECT_NE(plain.find("marker-start=\"url(#ArrowStart" + std::to_string(start) + ")\""), std::string::npos) << plain;
  EXPECT_EQ(plain.find("stroke-linecap"), std::string::npos);  // dashed
  // Document text only refers to the marker; HTML text also defines it, directly after the
  // polyline.
  EXPECT_EQ(plain.find("<marker"), std::string::npos);
  const std::string html = Svg(pen.get(), SVGMODE_HTML);
  EXPECT_NE(html.find("marker-start=\"url(#ArrowStart" + std::to_string(start + 1) + ")\""), std::string::npos);
  EXPECT_NE(html.find("/><marker id=\"ArrowStart" + std::to_string(start + 1) + "\""), std::string::npos) << html;

  pen->SetProperty(CLineCapProp(ANNPROP_START_CAP, 16));
  // Setting 16 removes the cap object itself, and the property still answers 16 without one.
  EXPECT_EQ(Ink(pen)->StartCap(), nullptr);
  EXPECT_EQ(GetLong(pen.get(), CLineCapProp(ANNPROP_START_CAP)), 16);
}

TEST(InkSvg, WidthsAndMalformedPoints) {
  Object pen = Parse("<polyline points=\"0,0 10,10\" stroke-width=\"8\" OrigWidth=\"4\"/>");
  ASSERT_TRUE(pen);
  // OrigWidth gives the line width and stroke-width the width as drawn, so the factor is 8 / 4 =
  // 2. Writing puts out both again.
  EXPECT_EQ(GetLong(pen.get(), CLongProp(ANNPROP_LINE_WIDTH)), 4);
  EXPECT_FLOAT_EQ(Ink(pen)->ThicknessFactor(), 2);
  EXPECT_NE(Svg(pen.get(), 0).find("OrigWidth=\"4\" thicknessMultiplier=\"2.00\""), std::string::npos);
  EXPECT_NE(Svg(pen.get(), 0).find("stroke-width=\"8\""), std::string::npos);

  Object zero = Parse("<polyline points=\"0,0 10,10\" stroke-width=\"8\" OrigWidth=\"0\"/>");
  ASSERT_TRUE(zero);
  // An original width of 0 cannot be divided by, so the factor falls back to 1.
  EXPECT_FLOAT_EQ(Ink(zero)->ThicknessFactor(), 1);

  // Widths past the whole-number range stand at its ends; what is no number is 0.
  const struct {
    const char* written;
    // The lowest value is spelled as a subtraction because 2147483648 does not fit a 32-bit LONG.
    LONG width;
  } far[] = {{"37777777777", 2147483647}, {"-37777777777", -2147483647 - 1}, {"nan", 0}};
  for (const auto& c : far) {
    Object wide =
        Parse(std::string("<polyline points=\"0,0 10,10\" stroke-width=\"8\" OrigWidth=\"") + c.written + "\"/>");
    ASSERT_TRUE(wide) << c.written;
    EXPECT_EQ(GetLong(wide.get(), CLongProp(ANNPROP_LINE_WIDTH)), c.width) << c.written;
  }

  Object plain = Parse("<polyline points=\"-5,-5 -1,-2\" stroke-width=\"3\"/>");
  ASSERT_TRUE(plain);
  // With no separate original width the attribute stays out of the text.
  EXPECT_EQ(Svg(plain.get(), 0).find("OrigWidth"), std::string::npos);
  Object again = Parse(Svg(plain.get(), 0));
  ASSERT_TRUE(again);
  float l, t, r, b;
  again->GetRect(&l, &t, &r, &b);
  // Negative coordinates must survive the round trip: the points span -5 to -1 across and -5 to -2
  // down.
  EXPECT_FLOAT_EQ(l, -5);
  EXPECT_FLOAT_EQ(b, -2);

  // One bad point refuses the whole stroke, even when the points before it were readable, as in
  // the first text.
  for (const char* bad : {"0,0 1,x", "0,0 ,1", "a,b"}) {
    EXPECT_FALSE(Parse(std::string("<polyline stroke-width=\"3\" points=\"") + bad + "\"/>")) << bad;
  }
}

// A stroke's file text is stable after one round trip: what a read gives writes the same text
// again, for strokes made from points in any order and for texts already written.
TEST(InkSvg, FileTextIsStableAfterOneRoundTrip) {
  struct Case {
    const char* name;
    std::vector<Gdiplus::PointF> points;  // the stroke is made from these, or else read from the text
    const char* text;
    // Applied only to strokes made from points; the one read from text brings its own rotation.
    float rotation;
    const char* transform;  // as first written
  };
  // The centre of rotation is the middle of the frame, whatever the order of the points. In the
  // first case x runs from 30 to 52.5 and y from 20 to 65.5, giving 41.25 and 42.75. The narrow
  // stroke is 0.5 each way, but its frame is widened to 1 from the top-left 4.5, 7, so the centre
  // is 5, 7.5.
  const Case cases[] = {
      {"first point not the left-most", {{52.5f, 20}, {30, 40.5f}, {50, 65.5f}}, "", 0, "rotate(0.00,41.25,42.75)"},
      {"first point the bottom-right", {{40, 40}, {0, 0}}, "", 0, "rotate(0.00,20.00,20.00)"},
      {"first point the top-left", {{0, 0}, {40, 40}}, "", 0, "rotate(0.00,20.00,20.00)"},
      {"turned, first point the right-most", {{60, 10}, {20, 30}}, "", 30, "rotate(30.00,40.00,20.00)"},
      {"narrower than a unit, leftwards", {{5, 7}, {4.5f, 7.5f}}, "", 0, "rotate(0.00,5.00,7.50)"},
      {"read, turned",
       {},
       R"x(<polyline points="52.5,20 30,40.5 50,65.5" stroke-width="3" transform="rotate(30,41.25,42.75)"/>)x",
       0,
       "rotate(30.00,41.25,42.75)"},
  };
  for (const Case& c : cases) {
    Object pen = c.points.empty() ? Parse(c.text) : NewPen();
    ASSERT_TRUE(pen) << c.name;
    if (!c.points.empty()) {
      pen->SetPoints(c.points);
      pen->SetRotation(c.rotation);
    }
    const std::string first = Svg(pen.get(), SVGMODE_DOCUMENT);
    EXPECT_NE(first.find(std::string("transform=\"") + c.transform + "\""), std::string::npos)
        << c.name << ": " << first;
    Object again = Parse(first);
    ASSERT_TRUE(again) << c.name;
    // The whole text is compared, so a centre or point that drifted on reading would show here.
    EXPECT_EQ(Svg(again.get(), SVGMODE_DOCUMENT), first) << c.name;
  }
}

TEST(Highlighter, RefusesStyleProperties) {
  Object h(CreateAnnotationOfKind(ANNKIND_HIGHLIGHTER, nullptr));
  ASSERT_TRUE(h);
  HRESULT hr = S_OK;
  // Both reading and writing must be refused for each of these, so a caller cannot give a
  // highlighter a pen's style.
  for (LONG id : {ANNPROP_OPACITY, ANNPROP_START_CAP, ANNPROP_END_CAP, ANNPROP_DASH_STYLE}) {
    GetLong(h.get(), CLongProp(id), &hr);
    EXPECT_EQ(hr, E_NOTIMPL) << id;
    EXPECT_EQ(h->SetProperty(CLongProp(id, 1)), E_NOTIMPL) << id;
  }
  h->SetPoints({{0, 0}, {50, 0}});
  const std::string svg = Svg(h.get(), 0);
  EXPECT_NE(svg.find("hilighter=\"1\""), std::string::npos) << svg;
  Object back = Parse(svg);
  ASSERT_TRUE(back);
  // The kind has to survive the file text, or a saved highlighter would come back as another kind
  // of stroke.
  EXPECT_EQ(back->GetKind(), ANNKIND_HIGHLIGHTER);
}

}  // namespace
