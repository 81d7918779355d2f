#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QImageReader>

#include "core/zd/zd_backing_store.h"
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
    ScreenDepth depth(c.screen);
    ZDBackingStore store(3, 2, c.is32);
    ASSERT_NE(store.GetContext(), nullptr);
    ZDSolidBrush red(kRed);
    store.GetContext()->FillRectangleI(&red, 0, 0, 3, 2);
    ZDBitmap* bitmap = store.GetBitmap();
    EXPECT_EQ(bitmap->GetPixelFormat(), c.format) << c.screen;
    EXPECT_EQ(Pixel(*bitmap, 2, 1), kRed) << c.screen;
  }
}

TEST(ZDBackingStore, AThirtyTwoBitStoreStartsTransparentAndKeepsAlpha) {
  ZDBackingStore store(4, 4, true);
  ZDSolidBrush half(0x80FF0000);
  store.GetContext()->FillRectangleI(&half, 0, 0, 2, 2);
  ZDBitmap* bitmap = store.GetBitmap();
  EXPECT_EQ(Pixel(*bitmap, 3, 3), 0u);
  EXPECT_NEAR(static_cast<int>(Pixel(*bitmap, 1, 1) >> 24), 0x80, 1);
  EXPECT_EQ(store.GetBitmap(), bitmap) << "cached";
  store.ReleaseBitmap();
  EXPECT_NE(store.GetBitmap(), nullptr);
}

TEST(ZDBackingStore, CanHoldLooksAtTheFarEdgesOnly) {
  ZDBackingStore store(640, 480, false);
  EXPECT_TRUE(store.CanHold(RECT{10, 10, 640, 480}));
  EXPECT_FALSE(store.CanHold(RECT{10, 10, 641, 480}));
  EXPECT_TRUE(store.CanHold(RECT{-50, -50, 1, 1}));
  EXPECT_TRUE(store.CanHoldRect(600, 400, 40, 80));
  EXPECT_FALSE(store.CanHoldRect(600, 400, 40.5f, 80));
}

TEST(ZDBackingStore, BlitToNeverReadsBeyondTheStore) {
  ZDBackingStore store(10, 10, false);
  store.FillRect(kRed);
  Target target(30, 20);
  ZDGraphicsContext(target.dc).FillRectangleI(std::make_unique<ZDSolidBrush>(kWhite).get(), 0, 0, 30, 20);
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
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format(), QByteArray(c.format)) << c.file;
  }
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
    store.DrawToContext(&context, 5, 5, 4, 4, 0, 0, false);
    store.DrawToContext(&context, 0, 10, 20, 10, 0, 0, true);
  }
  EXPECT_EQ(Pixel(*target, 6, 6), kRed);
  EXPECT_EQ(Pixel(*target, 9, 9), kWhite);
  EXPECT_EQ(Pixel(*target, 19, 19), kRed);
  std::unique_ptr<ZDBitmap> detached(store.DetachBitmap());
  EXPECT_EQ(Pixel(*detached, 5, 5), kRed);
  EXPECT_EQ(store.GetContext(), nullptr);
  store.BlitTo(nullptr, 0, 0, 1, 1, 0, 0);
}

TEST(ZDBackingStore, SameDrawingGivesTheSameBytes) {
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
  ASSERT_GT(first.size(), 100);
  EXPECT_EQ(first, second);
}

TEST(ZDDoubleBuffering, DrawsIntoItsOwnBitmapThatCanBeTaken) {
  ZDBitmap* taken = nullptr;
  {
    ZDDoubleBufferingGraphicsContext context(6, 4, false);
    ZDSolidBrush red(kRed);
    context.FillRectangleI(&red, 0, 0, 3, 4);
    taken = context.GetBackBuffer();
    HBITMAP gdi = context.GetBackBufferHBITMAP();
    std::unique_ptr<ZDBitmap> copy(CreateBitmapFromHBITMAP(gdi));
    EXPECT_EQ(Pixel(*copy, 5, 0), kBlack) << "transparent shows as opaque black";
    DeleteObject(gdi);
  }
  std::unique_ptr<ZDBitmap> owned(taken);
  EXPECT_EQ(Pixel(*owned, 1, 1), kRed);
}

TEST(ZDDoubleBuffering, DrawImageOnHDCFillsTheBackgroundOnMirroredDeviceContextsOnly) {
  auto picture = FilledBitmap(20, 20, kRed);
  const RECT rect{10, 10, 40, 40};
  {
    Target plain(100, 50);
    DrawImageOnHDC(plain.dc, &rect, picture.get(), RGB(0, 0, 255));
    EXPECT_EQ(plain.At(15, 15), kRed);
    EXPECT_EQ(plain.At(35, 15), 0u) << "no background";
  }
  {
    Target mirrored(100, 50);
    SetLayout(mirrored.dc, LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED);
    DrawImageOnHDC(mirrored.dc, &rect, picture.get(), RGB(0, 0, 255));
    // The rectangle is mirrored to 60 ... 90; the picture keeps its orientation at its left.
    EXPECT_EQ(mirrored.At(65, 15), kRed);
    EXPECT_EQ(mirrored.At(85, 15), kBlue) << "the background fills the rest";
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
  EXPECT_THAT(context.Calls(), ElementsAre("TranslateTransform(2,1.5)", "DrawEllipseRect(pen(#FFFF0000 w3) 1,2,10,5)",
                                           "FillRectangleI(solid(#FF0000FF) 0,0,4,4)",
                                           "DrawStringAt(\"hi\" 3,4 solid(#FF0000FF))"));
  EXPECT_EQ(Pixel(*context.Surface(), 3, 2), kBlue) << "and draws as well";
}

}  // namespace
