/*
 * Checks the helpers that draw preview images: check marks, cell and menu backgrounds, fading
 * frames, sine strokes and pen previews. Some tests draw into a bitmap and sample its pixels,
 * others compare the graphics calls recorded as text, and the stroke tests use an ink object that
 * logs how it was created. Where a bitmap is sampled, its context sits in a block of its own, so
 * that drawing is finished before a pixel is read.
 */
#include "dialogs/preview_images.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "annotations/annotation_base.h"
#include "annotations/annotation_props.h"
#include "fakes/recording_graphics_context.h"
#include "platform/win/gdi.h"

using Gdiplus::PointF;

namespace {

// An ink object that keeps the points of its creation and the width it had when it was drawn.
class CStrokeRecorder final : public CAnnotationBase {
 public:
  explicit CStrokeRecorder(LONG kind, LONG width) : CAnnotationBase(nullptr), m_kind(kind), m_width(width) {}
  LONG GetKind() override { return m_kind; }
  HRESULT WriteSvg(int, IKAVRAXMLWriter*, int) override { return E_NOTIMPL; }
  HRESULT Draw(ZDGraphicsContext*, float, float, float, float, bool, float) override { return S_OK; }
  // Notes the width at the moment of drawing. A preview may change the width for the drawing and
  // put it back, and then the final width alone would not show what was used.
  HRESULT DrawClipped(ZDGraphicsContext*, const RECT*, bool, float) override {
    drawnWidth = m_width;
    return S_OK;
  }
  // The id decides the type to cast to: the width comes in a CLongProp and the colour in a
  // CColorProp, and other ids go to the base class. The fixed blue is the colour expected of the
  // dot in the pen preview.
  HRESULT GetProperty(CAnnProp& value) override {
    if (value.GetId() == ANNPROP_LINE_WIDTH) {
      static_cast<CLongProp&>(value).SetValue(m_width);
      return S_OK;
    }
    if (value.GetId() == ANNPROP_COLOR) {
      static_cast<CColorProp&>(value).SetValue(RGB(0, 0, 255));
      return S_OK;
    }
    return CAnnotationBase::GetProperty(value);
  }
  // The line width is the one property kept here, which is what lets a preview thin the stroke and
  // restore it.
  HRESULT SetProperty(const CAnnProp& value) override {
    if (value.GetId() == ANNPROP_LINE_WIDTH) {
      m_width = static_cast<const CLongProp&>(value).Value();
      return S_OK;
    }
    return CAnnotationBase::SetProperty(value);
  }
  HRESULT BeginCreate(ZDGraphicsContext*, float x, float y, LONG, LONG) override {
    calls += "B";
    // Assigning instead of appending drops the points of an earlier stroke, while the log of calls
    // keeps growing.
    points.assign(1, PointF(x, y));
    return S_OK;
  }
  HRESULT ContinueCreate(ZDGraphicsContext*, float x, float y, LONG, LONG, RECT*) override {
    calls += "C";
    points.emplace_back(x, y);
    return S_OK;
  }
  HRESULT EndCreate(ZDGraphicsContext*, float x, float y, LONG) override {
    calls += "E";
    points.emplace_back(x, y);
    return S_OK;
  }
  LONG Width() const { return m_width; }

  std::string calls;
  std::vector<PointF> points;
  // -1 stands for not drawn yet, as no test gives a stroke that width.
  LONG drawnWidth = -1;

 private:
  LONG m_kind, m_width;
};

// Looks at alpha alone, so black ink counts and an untouched transparent pixel does not. The pixel
// starts at 0, so a failed read also answers false.
bool Inked(ZDBitmap& bitmap, int x, int y) {
  Gdiplus::ARGB pixel = 0;
  bitmap.GetPixel(x, y, &pixel);
  return (pixel >> 24) != 0;
}

TEST(PreviewImages, CheckMarkIsThreePixelsThick) {
  ZDBitmap bitmap(20, 20);
  {
    ZDGraphicsContext context(&bitmap);
    DrawCheckMark(&context, 0, 0, 20, 20, CHECK_MODE_CHECKED, 0xFF000000);
  }
  // The centre is (10, 10): the stroke runs (6, 11) - (8, 13) - (14, 7), three rows deep.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(Inked(bitmap, 8, 13 + i)) << i;
    // Halfway up the long arm, from (8, 13) to (14, 7), x = 11 is reached at y = 10. Testing there
    // as well as at the corner shows that the thickness holds along the arm.
    EXPECT_TRUE(Inked(bitmap, 11, 10 + i)) << i;
  }
  // Rows 13 to 15 are inked at x = 8, so the rows just above and below must be clear; a thicker
  // stroke would fail here.
  EXPECT_FALSE(Inked(bitmap, 8, 12));
  EXPECT_FALSE(Inked(bitmap, 8, 16));
  EXPECT_FALSE(Inked(bitmap, 3, 3));

  ZDBitmap unchecked(20, 20);
  {
    ZDGraphicsContext context(&unchecked);
    DrawCheckMark(&context, 0, 0, 20, 20, CHECK_MODE_UNCHECKED, 0xFF000000);
  }
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_FALSE(Inked(unchecked, x, y));
}

TEST(PreviewImages, CheckMarkIsMirroredForARightToLeftLanguage) {
  SetZDRightToLeftQuery([] { return true; });
  ZDBitmap bitmap(20, 20);
  {
    ZDGraphicsContext context(&bitmap);
    DrawCheckMark(&context, 0, 0, 20, 20, CHECK_MODE_CHECKED, 0xFF000000);
  }
  // The query is a setting shared by all drawing, so it is withdrawn right after the mark is drawn
  // and before any check; otherwise later tests would draw mirrored.
  SetZDRightToLeftQuery(nullptr);
  // (8, 13) mirrored about x = 10.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Inked(bitmap, 12, 13 + i)) << i;
  // An unmirrored mark would have ink here, in the middle of its three rows at x = 8.
  EXPECT_FALSE(Inked(bitmap, 8, 14));
}

TEST(PreviewImages, CellBackgroundsAndTheirTextColours) {
  struct Case {
    bool menu, buttonFace, highlighted, framed;
    int edgeFill, innerFill, text;
  };
  // Highlighting wins over the menu and button face colours. With a frame it colours just the
  // edge, so the inside keeps its normal colour and the text must match that, not the highlight.
  const Case cases[] = {
      {false, true, false, false, COLOR_BTNFACE, COLOR_BTNFACE, COLOR_BTNTEXT},
      {true, false, false, false, COLOR_MENU, COLOR_MENU, COLOR_MENUTEXT},
      {false, false, false, false, COLOR_WINDOW, COLOR_WINDOW, COLOR_WINDOWTEXT},
      {false, true, true, false, COLOR_HIGHLIGHT, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT},
      {false, true, true, true, COLOR_HIGHLIGHT, COLOR_BTNFACE, COLOR_BTNTEXT},
  };
  // COLORREF holds red in the lowest byte and ARGB holds blue there, so the channels are put
  // together afresh: RGB(255, 0, 0) is 0x0000FF as a COLORREF and becomes 0xFF0000. Alpha stays 0,
  // which is why the pixels are masked before comparing.
  auto rgb = [](int index) {
    const COLORREF c = GetSysColor(index);
    return static_cast<Gdiplus::ARGB>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
  };
  for (const Case& c : cases) {
    ZDBitmap bitmap(32, 27);
    COLORREF text = 0;
    {
      ZDGraphicsContext context(&bitmap);
      text = DrawCellBackground(&context, 0, 0, 32, 27, c.menu, c.buttonFace, c.highlighted, c.framed);
    }
    Gdiplus::ARGB edge = 0, inner = 0;
    // In the framed case (2, 2) is the innermost frame pixel and (3, 3) the first one inside,
    // which fixes the frame at 3 pixels.
    bitmap.GetPixel(2, 2, &edge);
    bitmap.GetPixel(3, 3, &inner);
    EXPECT_EQ(edge & 0xFFFFFF, rgb(c.edgeFill));
    EXPECT_EQ(inner & 0xFFFFFF, rgb(c.innerFill));
    EXPECT_EQ(text, GetSysColor(c.text));
  }
}

TEST(PreviewImages, FadingFrameRingsGrowInAlpha) {
  CRecordingGraphicsContext context;
  DrawFadingFrame(&context, Gdiplus::RectF(10, 10, 20, 20), 0xFF336699, 4, 200);
  // Ring i of 4 has alpha 200 * i / 4, so 0, 50, 100 and 150, or 00, 32, 64 and 96 in hex; the
  // full 200 is not reached. The outermost ring lies 4 pixels out: 10 - 4 = 6, with a size of 20 +
  // 2 * 4 = 28.
  const std::vector<std::string> expected = {
      "DrawRectangleRect(pen(#00336699 w1) 6,6,28,28)", "DrawRectangleRect(pen(#32336699 w1) 7,7,26,26)",
      "DrawRectangleRect(pen(#64336699 w1) 8,8,24,24)", "DrawRectangleRect(pen(#96336699 w1) 9,9,22,22)"};
  EXPECT_EQ(context.Calls(), expected);

  context.Clear();
  // Half a pixel leaves no room for a whole ring, so nothing is drawn.
  DrawFadingFrame(&context, Gdiplus::RectF(10, 10, 20, 20), 0xFF336699, 0.5f, 200);
  EXPECT_TRUE(context.Calls().empty());
}

TEST(PreviewImages, SineStrokePoints) {
  CStrokeRecorder ink(ANNKIND_PEN, 3);
  AddSineWaveStroke(10, 20, 30, 40, &ink);
  // x = 0, 4, ... 16 across a width of 20: begin, three continuations, end.
  EXPECT_EQ(ink.calls, "BCCCE");
  ASSERT_EQ(ink.points.size(), 5u);
  for (size_t i = 0; i < ink.points.size(); ++i) {
    const double x = 4.0 * i;
    EXPECT_FLOAT_EQ(ink.points[i].X, static_cast<float>(10 + x));
    // The wave swings 10 pixels about the middle, y = 30, and turns through 9/4 pi over the width
    // of 20. The shift of pi / 2 makes the sine 1 at x = 0, which gives y = 40.
    EXPECT_NEAR(ink.points[i].Y, 30 + 10 * std::sin(x * 9 * M_PI / 4 / 20 + M_PI / 2), 1e-4);
  }
  EXPECT_FLOAT_EQ(ink.points[0].Y, 40);  // a stroke starts at the bottom

  CStrokeRecorder dot(ANNKIND_PEN, 3);
  AddSineWaveStroke(10, 20, 13, 40, &dot);  // narrower than one step: one point begins and ends it
  EXPECT_EQ(dot.calls, "BE");
}

TEST(PreviewImages, PenPreviewDrawsAThinStrokeAndTheRealWidthAsADot) {
  CRecordingGraphicsContext context(100, 41);
  CStrokeRecorder pen(ANNKIND_PEN, 30);
  DrawPenPreview(&context, &pen, nullptr, RECT{0, 0, 100, 41}, CHECK_MODE_CHECKED, PREVIEW_BACKGROUND_MENU);
  EXPECT_EQ(pen.drawnWidth, 3);
  EXPECT_EQ(pen.Width(), 30);  // given back
  float top = 1e9f, bottom = -1e9f;
  for (const PointF& p : pen.points) top = std::min(top, p.Y), bottom = std::max(bottom, p.Y);
  // Half the spread of the recorded points is the wave's height about its middle; it has an upper
  // limit, and the next check rules out a flat line.
  EXPECT_LE((bottom - top) / 2, 14.0f);
  EXPECT_GT(bottom - top, 0.0f);
  EXPECT_FLOAT_EQ(pen.points.front().X, 22);  // the check strip's 17 + 4 + 3 / 2
  bool dot = false, check = false;
  for (const std::string& call : context.Calls()) {
    // The dot has the pen's real width of 30 and is centred in the height: (41 - 30) / 2 = 5.5.
    dot |= call == "FillEllipseRect(solid(#FF0000FF) 61,5.5,30,30)";
    // The recorder's own draw methods draw nothing, so a DrawLines call cannot come from the
    // stroke.
    check |= call.rfind("DrawLines", 0) == 0;
  }
  EXPECT_TRUE(dot);
  EXPECT_TRUE(check);
}

TEST(PreviewImages, HighlightedMenuItemHasAFivePixelFrame) {
  ZDBitmap bitmap(40, 30);
  {
    ZDGraphicsContext context(&bitmap);
    DrawPreviewBackground(&context, 0, 0, 40, 30, PREVIEW_BACKGROUND_MENU_HIGHLIGHTED, true);
  }
  auto at = [&](int x, int y) {
    Gdiplus::ARGB pixel = 0;
    bitmap.GetPixel(x, y, &pixel);
    return pixel & 0xFFFFFF;
  };
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT), menu = GetSysColor(COLOR_MENU);
  auto rgb = [](COLORREF c) {
    return static_cast<Gdiplus::ARGB>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
  };
  // The points sit on both sides of the frame's inner edge: columns 5 to 34 of 40 and rows 5 to 24
  // of 30 are inside, so (4, 4) and (35, 25) are still highlighted.
  EXPECT_EQ(at(4, 4), rgb(highlight));
  EXPECT_EQ(at(5, 5), rgb(menu));
  EXPECT_EQ(at(34, 24), rgb(menu));
  EXPECT_EQ(at(35, 25), rgb(highlight));
}

}  // namespace
