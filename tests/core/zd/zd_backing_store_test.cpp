/*
 * Checks off-screen drawing surfaces: pixel format, size, clipping and scaling, and how their
 * pixels reach files, device contexts, graphics contexts and other stores. Most tests draw through
 * the context a store hands out and then read single pixels back, from the store's own bitmap or
 * from the target. Drawing coordinates and store sizes are in units while the pixels read back are
 * device pixels, so the tests with a device pixel ratio multiply by it to find where ink should
 * be. The screen depth is shared by the whole process, so the test that changes it puts it back.
 * The double-buffering and recording contexts are checked in the same way.
 */
#include "core/zd/zd_backing_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QImageReader>
#include <set>

#include "fakes/memory_dc.h"
#include "fakes/recording_graphics_context.h"
#include "support/environment.h"
#include "zd_test_support.h"

using namespace Gdiplus;
using namespace zd_test;
using ::testing::ElementsAre;

namespace {

QString TempPath(const char* name) {
  return QString::fromStdString(testing_support::MakeTempFolder("store")) + u'/' + QLatin1String(name);
}

using Target = CMemoryDC;

// Sets the screen depth for one test.
struct ScreenDepth {
  // The old depth is read in the initializer, before the body sets the new one. The destructor
  // restores it even when a failed ASSERT leaves the test early, so later tests see the depth they
  // expect.
  explicit ScreenDepth(int bits) : saved(platform::ScreenBitsPerPixel()) { platform::SetScreenBitsPerPixel(bits); }
  ~ScreenDepth() { platform::SetScreenBitsPerPixel(saved); }
  int saved;
};

TEST(ZDBackingStore, DepthFollowsTheScreenUnless32BitIsAsked) {
  struct Case {
    int screen;
    bool is32;
    PixelFormat format;
  };
  for (Case c : {Case{24, false, PixelFormat24bppRGB}, Case{8, false, PixelFormat16bppRGB555},
                 Case{32, false, PixelFormat32bppRGB}, Case{8, true, PixelFormat32bppARGB}}) {
    // Declared before the store, so the depth is in force when the store is made and is restored
    // only after the store is gone.
    ScreenDepth depth(c.screen);
    ZDBackingStore store(3, 2, c.is32);
    ASSERT_NE(store.GetContext(), nullptr);
    ZDSolidBrush red(kRed);
    store.GetContext()->FillRectangleI(&red, 0, 0, 3, 2);
    ZDBitmap* bitmap = store.GetBitmap();
    EXPECT_EQ(bitmap->GetPixelFormat(), c.format) << c.screen;
    // Pure red also survives the 16-bit format with its 5 bits a channel: 255 is stored as 31, the
    // largest value, and reads back as 255.
    EXPECT_EQ(Pixel(*bitmap, 2, 1), kRed) << c.screen;
  }
}

TEST(ZDBackingStore, AThirtyTwoBitStoreStartsTransparentAndKeepsAlpha) {
  ZDBackingStore store(4, 4, true);
  ZDSolidBrush half(0x80FF0000);
  // Only the upper left 2 x 2 pixels are filled, so the pixel at 3, 3 still shows how the store
  // began.
  store.GetContext()->FillRectangleI(&half, 0, 0, 2, 2);
  ZDBitmap* bitmap = store.GetBitmap();
  EXPECT_EQ(Pixel(*bitmap, 3, 3), 0u);
  EXPECT_NEAR(static_cast<int>(Pixel(*bitmap, 1, 1) >> 24), 0x80, 1);
  EXPECT_EQ(store.GetBitmap(), bitmap) << "cached";
  // The pointer fetched earlier is not used after this call. The store has to supply a bitmap
  // again on the next request.
  store.ReleaseBitmap();
  EXPECT_NE(store.GetBitmap(), nullptr);
}

TEST(ZDBackingStore, CanHoldLooksAtTheFarEdgesOnly) {
  ZDBackingStore store(640, 480, false);
  EXPECT_TRUE(store.CanHold(RECT{10, 10, 640, 480}));
  EXPECT_FALSE(store.CanHold(RECT{10, 10, 641, 480}));
  EXPECT_TRUE(store.CanHold(RECT{-50, -50, 1, 1}));
  // The far edge is position plus size: 600 + 40 = 640 still fits. In the next check 600 + 40.5 =
  // 640.5 does not, so the fraction must not be dropped.
  EXPECT_TRUE(store.CanHoldRect(600, 400, 40, 80));
  EXPECT_FALSE(store.CanHoldRect(600, 400, 40.5f, 80));
}

TEST(ZDBackingStore, BlitToNeverReadsBeyondTheStore) {
  ZDBackingStore store(10, 10, false);
  store.FillRect(kRed);
  Target target(30, 20);
  // The temporary context and brush live until the end of this statement, so the context is gone
  // before the blit writes to the same device context.
  ZDGraphicsContext(target.dc).FillRectangleI(std::make_unique<ZDSolidBrush>(kWhite).get(), 0, 0, 30, 20);
  // The rectangle is the target's and the last two arguments are the source point. The left of -5
  // is taken as 0 while the source column stays 0, so target columns 0 to 9 receive the store's
  // ten. The bottom of 5 is exclusive, which leaves row 5 white.
  store.BlitTo(target.dc, -5, 0, 25, 5, 0, 0);
  EXPECT_EQ(target.At(0, 0), kRed) << "a negative left copies from 0";
  EXPECT_EQ(target.At(9, 4), kRed);
  EXPECT_EQ(target.At(10, 4), kWhite) << "cut at the store's right edge";
  EXPECT_EQ(target.At(5, 5), kWhite);
}

TEST(ZDBackingStore, SaveToFileChoosesTheEncoderByExtension) {
  ZDBackingStore store(8, 8, false);
  store.FillRect(kBlue);
  struct Case {
    const char* file;
    const char* format;
  };
  for (Case c : {Case{"picture.JPEG", "jpeg"}, Case{"picture.xyz", "png"}, Case{"picture.bmp", "bmp"}}) {
    const QString path = TempPath(c.file);
    store.SaveToFile(path, QString());
    QImageReader reader(path);
    // Without this the file name's extension would have a say in the detection, and the test is
    // about the bytes written.
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format(), QByteArray(c.format)) << c.file;
  }
  // A MIME type that is given outranks the extension: GIF data goes into a file named .png.
  const QString forced = TempPath("forced.png");
  store.SaveToFile(forced, QStringLiteral("image/gif"));
  QImageReader reader(forced);
  reader.setDecideFormatFromContent(true);
  EXPECT_EQ(reader.format(), QByteArray("gif"));
  store.SaveToFile(TempPath("none.png"), QStringLiteral("image/none"));
  EXPECT_FALSE(QFile::exists(TempPath("none.png")));
}

TEST(ZDBackingStore, DrawsIntoAContextAndDetaches) {
  ZDBackingStore store(10, 10, true);
  store.FillRect(kRed);
  auto target = FilledBitmap(20, 20, kWhite);
  {
    ZDGraphicsContext context(target.get());
    // Covers columns and rows 5 to 8 only, so the pixel at 9, 9 stays white.
    store.DrawToContext(&context, 5, 5, 4, 4, 0, 0, false);
    // With the last argument true, the store's 10 columns have to fill all 20 of the rectangle.
    store.DrawToContext(&context, 0, 10, 20, 10, 0, 0, true);
  }
  EXPECT_EQ(Pixel(*target, 6, 6), kRed);
  EXPECT_EQ(Pixel(*target, 9, 9), kWhite);
  EXPECT_EQ(Pixel(*target, 19, 19), kRed);
  // Detaching makes the caller the owner of the bitmap and leaves the store without a context.
  std::unique_ptr<ZDBitmap> detached(store.DetachBitmap());
  EXPECT_EQ(Pixel(*detached, 5, 5), kRed);
  EXPECT_EQ(store.GetContext(), nullptr);
  // With its bitmap given away the store has nothing to copy, and the call must simply return,
  // even for a null device context.
  store.BlitTo(nullptr, 0, 0, 1, 1, 0, 0);
}

TEST(ZDBackingStore, SameDrawingGivesTheSameBytes) {
  // Mixes antialiased lines, a hatch and text, then compares whole files, so a single pixel or
  // header byte that varies between two runs fails the test.
  auto draw = [](const QString& path) {
    ZDBackingStore store(200, 120, true);
    ZDGraphicsContext* context = store.GetContext();
    context->SetSmoothingMode(SmoothingModeAntiAlias);
    ZDSolidBrush white(kWhite);
    context->FillRectangleI(&white, 0, 0, 200, 120);
    ZDPen pen(0xC0336699, 3.5f, false);
    pen.SetStartCap(LineCapRound);
    pen.SetEndCap(LineCapRound);
    const PointF points[] = {{10, 10}, {60, 90}, {120, 30}, {190, 100}};
    context->DrawLines(&pen, points, 4);
    ZDHatchBrush hatch(HatchStyleForwardDiagonal, kBlack, kWhite);
    context->FillEllipse(&hatch, 120, 60, 60, 40);
    ZDFont font(QStringLiteral("Arial"), 14, FontStyleBold, UnitPixel);
    ZDSolidBrush text(kRed);
    context->DrawStringAt(u"Pagora 1.5", -1, &font, PointF(20, 95), &text);
    store.SaveToFile(path, QStringLiteral("image/png"));
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  };
  const QByteArray first = draw(TempPath("one.png"));
  const QByteArray second = draw(TempPath("two.png"));
  // Two files that could not be read would both give empty arrays and compare equal, so the size
  // is checked first.
  ASSERT_GT(first.size(), 100);
  EXPECT_EQ(first, second);
}

TEST(ZDDoubleBuffering, DrawsIntoItsOwnBitmapThatCanBeTaken) {
  ZDBitmap* taken = nullptr;
  {
    ZDDoubleBufferingGraphicsContext context(6, 4, false);
    ZDSolidBrush red(kRed);
    context.FillRectangleI(&red, 0, 0, 3, 4);
    // The caller takes over this bitmap: it outlives the context and is deleted by the unique_ptr
    // after the block.
    taken = context.GetBackBuffer();
    // This GDI bitmap is separate from the one taken above, and the caller must free it with
    // DeleteObject.
    HBITMAP gdi = context.GetBackBufferHBITMAP();
    std::unique_ptr<ZDBitmap> copy(CreateBitmapFromHBITMAP(gdi));
    // The fill covers columns 0 to 2, so column 5 was never painted.
    EXPECT_EQ(Pixel(*copy, 5, 0), kBlack) << "transparent shows as opaque black";
    DeleteObject(gdi);
  }
  std::unique_ptr<ZDBitmap> owned(taken);
  EXPECT_EQ(Pixel(*owned, 1, 1), kRed);
}

TEST(ZDDoubleBuffering, DrawImageOnHDCFillsItsRectangleOnPlainAndMirroredDeviceContexts) {
  // The picture fills the rectangle (one drawn for a finer screen has more pixels than units) and
  // nothing outside it is touched.
  auto picture = FilledBitmap(20, 20, kRed);
  // The rectangle is 30 wide and the picture 20, so an unscaled copy would end at column 29 and
  // leave 35 unpainted.
  const RECT rect{10, 10, 40, 40};
  {
    Target plain(100, 50);
    DrawImageOnHDC(plain.dc, &rect, picture.get(), RGB(0, 0, 255));
    EXPECT_EQ(plain.At(15, 15), kRed);
    EXPECT_EQ(plain.At(35, 15), kRed);
    EXPECT_EQ(plain.At(45, 15), 0u);
  }
  {
    Target mirrored(100, 50);
    // Mirroring counts x from the right of the 100-wide surface: the edges 10 and 40 become 100 -
    // 10 = 90 and 100 - 40 = 60. The check at 15 would find red if the layout were ignored.
    SetLayout(mirrored.dc, LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED);
    DrawImageOnHDC(mirrored.dc, &rect, picture.get(), RGB(0, 0, 255));
    // The rectangle is mirrored to 60 ... 90.
    EXPECT_EQ(mirrored.At(65, 15), kRed);
    EXPECT_EQ(mirrored.At(85, 15), kRed);
    EXPECT_EQ(mirrored.At(15, 15), 0u);
  }
}

TEST(ZDRecordingContext, RecordsCallsOnceWithTheirArguments) {
  CRecordingGraphicsContext context(32, 32);
  ZDPen pen(kRed, 3, false);
  ZDSolidBrush brush(kBlue);
  context.TranslateTransform(2, 1.5f);
  context.DrawEllipseRect(&pen, RectF(1, 2, 10, 5));
  context.FillRectangleI(&brush, 0, 0, 4, 4);
  ZDFont font(QStringLiteral("Arial"), 10, 0, UnitPixel);
  context.DrawStringAt(u"hi", -1, &font, PointF(3, 4), &brush);
  // The list must match exactly, so a drawing method that works through another one may not add a
  // second entry. Coordinates are logged as passed, without the translation.
  EXPECT_THAT(context.Calls(), ElementsAre("TranslateTransform(2,1.5)", "DrawEllipseRect(pen(#FFFF0000 w3) 1,2,10,5)",
                                           "FillRectangleI(solid(#FF0000FF) 0,0,4,4)",
                                           "DrawStringAt(\"hi\" 3,4 solid(#FF0000FF))"));
  // The translation by 2, 1.5 moves the 4 x 4 square to columns 2 to 5 and to heights 1.5 to 5.5,
  // which takes in this pixel.
  EXPECT_EQ(Pixel(*context.Surface(), 3, 2), kBlue) << "and draws as well";
}

// The rows of a column that hold opaque ink.
std::set<int> InkRows(const QImage& image, int x) {
  // Alpha has to exceed 0x80, so a faint antialiased edge does not count as a row.
  std::set<int> rows;
  for (int y = 0; y < image.height(); ++y)
    if (qAlpha(image.pixel(x, y)) > 0x80) rows.insert(y);
  return rows;
}

TEST(ZDBackingStore, AtADevicePixelRatioOneUnitIsThatManyPixels) {
  struct Case {
    double ratio;
    int pixels;  // of 10 units
    std::set<int> lineRows;
  };
  // A pen 1 unit wide at 5.5 covers units 5 to 6: rows 10 and 11 at ratio 2, rows 15 to 17 at
  // ratio 3. At 1.5 it covers 7.5 to 9, which splits a pixel row, so the empty set skips that
  // check.
  for (const Case& c : {Case{1.0, 10, {5}}, Case{2.0, 20, {10, 11}}, Case{3.0, 30, {15, 16, 17}}, Case{1.5, 15, {}}}) {
    ZDBackingStore store(10, 10, true, c.ratio);
    EXPECT_EQ(store.GetWidth(), 10) << c.ratio;
    EXPECT_EQ(store.GetPixelWidth(), c.pixels) << c.ratio;
    EXPECT_TRUE(store.CanHold(RECT{0, 0, 10, 10})) << "sizes stay in units";
    ZDPen pen(kBlack, 1, false);
    store.GetContext()->DrawLine(&pen, 0, 5.5f, 10, 5.5f);
    QImage pixels = Pixels(*store.GetBitmap());
    EXPECT_EQ(pixels.width(), c.pixels) << c.ratio;
    if (!c.lineRows.empty()) EXPECT_EQ(InkRows(pixels, c.pixels / 2), c.lineRows) << c.ratio;
  }
  ZDBackingStore odd(10, 10, true, 0.0);
  EXPECT_EQ(odd.GetDevicePixelRatio(), 1.0) << "no screen has that ratio";
}

// Ink (an antialiased round-capped polyline, which has a rasterizer of its own) under a clip at
// each device pixel ratio: inked wherever the clip lets it through, however far from the origin,
// and nowhere outside the clip. A clip taken in units for pixels cut strokes short at pen-up.
TEST(ZDBackingStore, ClippedInkReachesTheClipsFarEdgeAtEveryRatio) {
  for (double ratio : {1.0, 1.25, 1.5, 2.0}) {
    ZDBackingStore store(200, 100, true, ratio);
    ZDGraphicsContext* context = store.GetContext();
    context->SetSmoothingMode(SmoothingModeAntiAlias);
    // The clip runs from 20 to 190 units. At ratio 2 its right edge is pixel 380; taken as pixel
    // 190 it would end at unit 95, and the check at 185 would find no ink.
    context->SetClipRect(RectF(20, 10, 170, 80));
    ZDPen pen(kBlack, 4, false);
    pen.SetStartCap(LineCapRound);
    pen.SetEndCap(LineCapRound);
    pen.SetLineJoin(LineJoinRound);
    // The line runs past both sides of the clip, so missing ink at 10 and 195 is the work of the
    // clip alone.
    const PointF line[] = {PointF(0, 50), PointF(100, 50), PointF(200, 50)};
    context->DrawLines(&pen, line, 3);
    const QImage pixels = Pixels(*store.GetBitmap());
    // Takes units and converts them to device pixels.
    auto inked = [&](double x, double y) { return qAlpha(pixels.pixel(int(x * ratio), int(y * ratio))) > 0x80; };
    EXPECT_TRUE(inked(25, 50)) << ratio;
    EXPECT_TRUE(inked(185, 50)) << ratio << ": the clip's far edge";
    EXPECT_FALSE(inked(10, 50)) << ratio;
    EXPECT_FALSE(inked(195, 50)) << ratio;
  }
}

// A kept image shown through another store: its device pixels copied as they are, clipped to
// both stores.
TEST(ZDBackingStore, PixelsCopyIntoAnotherStoreOfTheSameDepthClippedToBoth) {
  ZDBackingStore image(20, 20, false, 2.0), window(10, 10, false, 2.0);
  image.FillRect(0xFF0000FF);
  window.FillRect(0xFFFFFFFF);
  // The rectangle and the point are in device pixels, not units. Source row 30 would land on -4,
  // so row 34 is the first one seen, and row 39, the last, lands on 5.
  image.CopyPixelsTo(&window, RECT{30, 30, 60, 60}, POINT{10, -4});
  const QImage pixels = Pixels(*window.GetBitmap());
  // The source's 40 x 40 pixels hold rows 34 to 39 of the rectangle (moved up by 4 onto the
  // target's top) and its columns 30 to 39, which reach the target's right edge.
  EXPECT_EQ(pixels.pixel(10, 0) & 0xFFFFFF, 0x0000FFu);
  // The stores were made without alpha, so the top byte is masked off before comparing.
  EXPECT_EQ(pixels.pixel(19, 5) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(pixels.pixel(9, 0) & 0xFFFFFF, 0xFFFFFFu) << "left of the target point";
  EXPECT_EQ(pixels.pixel(10, 6) & 0xFFFFFF, 0xFFFFFFu) << "below the source's last row";
  image.CopyPixelsTo(&window, RECT{0, 0, 5, 5}, POINT{100, 100});  // outside: nothing, no fault
}

TEST(ZDBackingStore, TextAtTwiceTheResolutionIsDrawnThereNotEnlarged) {
  ZDBackingStore store(40, 20, true, 2.0);
  ZDFont font(QStringLiteral("Liberation Sans"), 12, 0, UnitPixel);
  ZDSolidBrush ink(kBlack);
  store.GetContext()->DrawStringAt(u"Rg", -1, &font, PointF(2, 2), &ink);
  QImage pixels = Pixels(*store.GetBitmap());
  // Enlarged text would be made of 2 x 2 blocks of one colour.
  bool finer = false;
  // Steps of 2 keep x and y on the corner of a block. One block with two colours is proof enough
  // and ends both loops.
  for (int y = 0; y + 1 < pixels.height() && !finer; y += 2)
    for (int x = 0; x + 1 < pixels.width() && !finer; x += 2) {
      const QRgb a = pixels.pixel(x, y);
      finer = a != pixels.pixel(x + 1, y) || a != pixels.pixel(x, y + 1) || a != pixels.pixel(x + 1, y + 1);
    }
  EXPECT_TRUE(finer);
  // If no ink is found, these starting values give -1 - 40 = -41, so an empty picture fails the
  // height check.
  int top = pixels.height(), bottom = -1;
  for (int y = 0; y < pixels.height(); ++y)
    for (int x = 0; x < pixels.width(); ++x)
      if (qAlpha(pixels.pixel(x, y)) > 0x80) top = std::min(top, y), bottom = std::max(bottom, y);
  EXPECT_GT(bottom - top, 14) << "12-unit text is more than 14 pixels high";
}

TEST(ZDBackingStore, ABlitToABufferOfTheSameRatioCopiesItsPixels) {
  ZDBackingStore store(10, 10, true, 2.0);
  ZDPen pen(kBlack, 1, false);
  store.GetContext()->DrawLine(&pen, 0, 5.5f, 10, 5.5f);
  // The target: a 2x back buffer of another owner, 8 x 8 units.
  HDC target = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 16;
  // A negative height makes the bitmap top-down, with row 0 at the top as in the rows checked
  // below.
  info.bmiHeader.biHeight = -16;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(target, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(target, dib);
  // Marks the 16 pixels as 8 units, the same ratio as the store's.
  platform::DCSurface(target)->setDevicePixelRatio(2.0);
  // Source unit row 2 is pixel row 4 and target unit row 1 is pixel row 2, so the line's rows 10
  // and 11 land on 10 - 4 + 2 = 8 and on 9.
  store.BlitTo(target, 1, 1, 9, 9, 0, 2);  // units 0..8 of the store at 1, 1 of the target
  QImage copied = platform::DCSurface(target)->convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(InkRows(copied, 8), (std::set<int>{2 + 6, 2 + 7})) << "rows 10, 11 of the store, 4 rows up, 2 down";
  // GDI does not delete a bitmap that is still selected into a device context, so the previous one
  // goes back first.
  SelectObject(target, previous);
  DeleteObject(dib);
  DeleteDC(target);
}

}  // namespace
