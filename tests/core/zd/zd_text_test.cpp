/*
 * Measures and draws text through the graphics wrapper and checks how layout reacts to alignment
 * and reading direction. Direction comes from two sources: a process-wide query, which RightToLeft
 * installs and which steers the mirror helpers and default formats, and the direction flag of a
 * single ZDStringFormat. The measuring tests use a tiny bitmap only to obtain a context, because
 * their results are rectangles and not pixels. Since the query is global, a test that sets it has
 * to put it back before it ends.
 */
#include <gtest/gtest.h>

#include "core/zd/zd_text.h"
#include "platform/win/text.h"
#include "zd_test_support.h"

using namespace Gdiplus;
using namespace zd_test;

namespace {

// Sets the language direction for one test.
class RightToLeft {
 public:
  explicit RightToLeft(bool rtl) : m_rtl(std::make_shared<bool>(rtl)) {
    // The query holds its own reference to the flag, so it never reads a dead object, and Set can
    // change the answer without installing a new query.
    auto flag = m_rtl;
    SetZDRightToLeftQuery([flag] { return *flag; });
  }
  // Removes the query so that later tests see the default direction, left to right.
  ~RightToLeft() { SetZDRightToLeftQuery(nullptr); }
  void Set(bool rtl) { *m_rtl = rtl; }

 private:
  std::shared_ptr<bool> m_rtl;
};

TEST(ZDRightToLeft, MatrixAndMirrorsFollowTheLanguage) {
  const RECT area{10, 0, 110, 50};
  {
    RightToLeft rtl(true);
    // The matrix mirrors x within the area: x becomes left + right - x, here 120 - x, so 10 maps
    // to 110 and 30 to 90. The y values stay as they are.
    std::unique_ptr<CZDMatrix> m(CreateRightToLeftMatrix(area));
    PointF points[] = {{10, 5}, {30, 5}};
    m->TransformPoints(points, 2);
    EXPECT_EQ(points[0], PointF(110, 5));
    EXPECT_EQ(points[1], PointF(90, 5));

    RECT r{20, 5, 50, 9};
    // Mirroring swaps the edges, so the new left comes from the old right: 101 - 50 = 51 and 101 -
    // 20 = 81. The width of 30 is kept and left stays below right.
    MirrorIntRectForRightToLeft(&r, RECT{0, 0, 101, 10});
    EXPECT_EQ(r, (RECT{51, 5, 81, 9}));
    RectF f(20, 5, 30, 4);
    // A RectF stores a width, so the new X is 100 - 20 - 30 = 50.
    MirrorRectForRightToLeft(&f, RECT{0, 0, 100, 10});
    EXPECT_EQ(f, RectF(50, 5, 30, 4));
    PointF p(3, 1);
    // The last argument is the axis and not a width: 2 * 10 - 3 = 17.
    MirrorPointsForRightToLeft(&p, 1, 10);
    EXPECT_EQ(p, PointF(17, 1));
  }
  // The guard has gone out of scope, so the same helpers must now leave coordinates unchanged.
  // Callers can therefore use them without checking the direction first.
  std::unique_ptr<CZDMatrix> m(CreateRightToLeftMatrix(area));
  PointF p(30, 5);
  m->TransformPoints(&p, 1);
  EXPECT_EQ(p, PointF(30, 5));
  RECT r{20, 5, 50, 9};
  MirrorIntRectForRightToLeft(&r, RECT{0, 0, 101, 10});
  EXPECT_EQ(r, (RECT{20, 5, 50, 9}));
}

TEST(ZDRightToLeft, DefaultFormatsAreSharedAndFollowTheLanguage) {
  RightToLeft direction(false);
  // The returned pointers are shared and not owned by the caller, so the test never deletes them.
  ZDStringFormat* ltr = GetDefaultStringFormat();
  EXPECT_EQ(GetDefaultStringFormat(), ltr);
  EXPECT_EQ(ltr->GetLineAlignment(), StringAlignmentCenter);
  EXPECT_EQ(ltr->GetAlignment(), StringAlignmentNear);
  EXPECT_EQ(ltr->GetFormatFlags(), 0);
  direction.Set(true);
  ZDStringFormat* rtl = GetDefaultStringFormat();
  // Each direction has its own object. A pointer fetched earlier keeps its old direction after a
  // switch, so code has to ask again.
  EXPECT_NE(rtl, ltr);
  EXPECT_EQ(rtl->GetFormatFlags(), StringFormatFlagsDirectionRightToLeft);
  direction.Set(false);
  EXPECT_EQ(GetDefaultStringFormat(), ltr) << "no new formats are made";
  // Comes last because ltr and rtl must not be used once the shared formats are released.
  ReleaseDefaultStringFormats();
}

TEST(ZDStringFormat, SettersCheckTheirArguments) {
  ZDStringFormat format;
  // A count of 2 without an array is refused before anything is read.
  EXPECT_EQ(format.SetTabStops(0, 2, nullptr), E_INVALIDARG);
  const REAL stops[] = {20, 30};
  ASSERT_EQ(format.SetTabStops(5, 2, stops), S_OK);
  REAL first = 0, back[2] = {};
  INT count = 0;
  ASSERT_EQ(format.GetTabStops(&first, &count, back), S_OK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(first, 5);
  EXPECT_EQ(back[1], 30);
  // StringAlignment ends at 2 (far), so 3 is the first invalid value.
  EXPECT_EQ(format.SetAlignment(static_cast<StringAlignment>(3)), E_FAIL);
  // GDI+ accepts at most 32 measurable ranges. One more is refused as a whole, and the count stays
  // 0 instead of being cut to 32.
  std::vector<CharacterRange> ranges(33);
  EXPECT_EQ(format.SetMeasurableCharacterRanges(33, ranges.data()), E_FAIL);
  EXPECT_EQ(format.GetMeasurableCharacterRangeCount(), 0);
}

TEST(ZDFont, UnknownFacesFallBackAndWindowsFacesMeasureAlike) {
  auto bitmap = FilledBitmap(4, 4, kWhite);
  ZDGraphicsContext context(bitmap.get());
  // An unknown face name is not an error: the font falls back to a generic face and reports Ok.
  ZDFont unknown(QStringLiteral("No Such Face 12345"), 20, FontStyleRegular, UnitPixel);
  ZDFont arial(QStringLiteral("Arial"), 20, FontStyleRegular, UnitPixel);
  ZDFont points(QStringLiteral("Arial"), 15, FontStyleRegular, UnitPoint);
  EXPECT_EQ(unknown.GetNativeFont()->GetLastStatus(), Ok);
  RectF a, b, c;
  // A length of -1 means that the string runs up to its terminating null.
  ASSERT_EQ(context.MeasureString(u"Whiteboard", -1, &unknown, PointF(0, 0), &a), S_OK);
  ASSERT_EQ(context.MeasureString(u"Whiteboard", -1, &arial, PointF(0, 0), &b), S_OK);
  ASSERT_EQ(context.MeasureString(u"Whiteboard", -1, &points, PointF(0, 0), &c), S_OK);
  EXPECT_GT(b.Width, 80);
  EXPECT_FLOAT_EQ(a.Width, b.Width) << "the generic face is the stand-in of Arial";
  // 15 * 96 / 72 = 20, so both units must lead to the same width.
  EXPECT_NEAR(c.Width, b.Width, 0.01) << "15 points are 20 pixels at 96 dots per inch";
  EXPECT_NEAR(b.Height, 20 * 1.149, 1.0);
  EXPECT_EQ(ZDFont(QStringLiteral("Arial"), 0, 0, UnitPixel).GetNativeFont()->GetLastStatus(), InvalidParameter);
  EXPECT_EQ(context.MeasureString(u"x", 1, nullptr, PointF(0, 0), &a), E_INVALIDARG);
}

TEST(ZDText, AlignmentAndLayoutRectangles) {
  auto bitmap = FilledBitmap(4, 4, kWhite);
  ZDGraphicsContext context(bitmap.get());
  ZDFont font(QStringLiteral("Arial"), 16, FontStyleRegular, UnitPixel);
  ZDStringFormat format;
  format.SetAlignment(StringAlignmentCenter);
  RectF left, centred;
  context.MeasureString(u"abc", 3, &font, PointF(100, 10), &left);
  context.MeasureStringWithFormat(u"abc", 3, &font, PointF(100, 10), &format, &centred);
  // Without a format the origin is the left edge of the text. Centring makes it the midpoint, and
  // the right to left flag makes it the right edge.
  EXPECT_EQ(left.X, 100);
  EXPECT_NEAR(centred.X + centred.Width / 2, 100, 0.01) << "centred on the origin";

  ZDStringFormat rtl(StringFormatFlagsDirectionRightToLeft);
  RectF right;
  context.MeasureStringWithFormat(u"abc", 3, &font, PointF(100, 10), &rtl, &right);
  EXPECT_NEAR(right.X + right.Width, 100, 0.01) << "right to left text ends at the origin";
  EXPECT_EQ(context.MeasureStringWithFormat(u"abc", 3, &font, PointF(0, 0), nullptr, &right), E_INVALIDARG);
}

TEST(ZDText, CharacterRangesAreTheRegionsOfTheirGlyphs) {
  auto bitmap = FilledBitmap(4, 4, kWhite);
  ZDGraphicsContext context(bitmap.get());
  ZDFont font(QStringLiteral("Arial"), 20, FontStyleRegular, UnitPixel);
  ZDStringFormat format;
  // Each range is a start and a length: {0, 1} is the first "M" and {2, 2} is the final "Mi".
  const CharacterRange ranges[] = {{0, 1}, {2, 2}};
  format.SetMeasurableCharacterRanges(2, ranges);
  ZDRegion regions[2];
  ASSERT_EQ(context.MeasureCharacterRanges(u"MiMi", 4, &font, RectF(10, 10, 300, 50), &format, 2, regions), S_OK);
  RectF first, second;
  regions[0].GetBounds(&first, &context);
  regions[1].GetBounds(&second, &context);
  EXPECT_NEAR(first.X, 10, 0.5);
  EXPECT_GT(first.Width, 10);
  // The "i" at index 1 belongs to neither range, so a real gap has to lie between the two regions.
  EXPECT_GT(second.X, first.X + first.Width);
  // The region count is checked as well: 0 is refused although the format holds two ranges.
  EXPECT_EQ(context.MeasureCharacterRanges(u"MiMi", 4, &font, RectF(10, 10, 300, 50), &format, 0, regions), E_FAIL);
  EXPECT_EQ(context.MeasureCharacterRanges(u"MiMi", 4, &font, RectF(10, 10, 300, 50), nullptr, 2, regions), E_INVALIDARG);
}

TEST(ZDText, DrawsInsideItsRectangleOnly) {
  auto bitmap = FilledBitmap(60, 30, kWhite);
  ZDGraphicsContext context(bitmap.get());
  ZDFont font(QStringLiteral("Arial"), 28, FontStyleBold, UnitPixel);
  ZDSolidBrush black(kBlack);
  ZDStringFormat format;
  // Eight bold 28 pixel letters are far wider than the 20 pixel rectangle, so the text is bound to
  // overflow unless it is wrapped or clipped.
  ASSERT_EQ(context.DrawStringInRect(u"WWWWWWWW", -1, &font, RectF(10, 0, 20, 30), &format, &black), S_OK);
  const QImage pixels = Pixels(*bitmap);
  int inside = 0, outside = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) (x >= 10 && x < 30 ? inside : outside) += pixels.pixel(x, y) != kWhite;
  // Guards against an empty pass: drawing nothing would also leave no pixels outside. Partly
  // covered edge pixels count too, as anything not pure white is included.
  EXPECT_GT(inside, 20);
  EXPECT_EQ(outside, 0);
}

}  // namespace
