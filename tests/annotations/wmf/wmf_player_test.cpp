// Playing Windows metafiles through the WMF reader: the picture's window onto the viewport, and a
// damaged picture drawing nothing.
#include "annotations/wmf/wmf_player.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstring>

#include "annotations/annotation_factory.h"
#include "annotations/wmf/wmf_fixture.h"
#include "core/win/bitmap_blits.h"
#include "core/win/dib.h"
#include "platform/win/global_memory.h"
#include "platform/win/metafiles.h"

using namespace wmf;

namespace {

// A 40 by 40 white surface whose viewport is the whole surface, in the anisotropic mode.
struct CSurface {
  CSurface() {
    QImage white(40, 40, QImage::Format_RGB32);
    white.fill(Qt::white);
    bitmap = platform::CreateBitmapFromImage(white);
    old = SelectObject(dc, bitmap);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetViewportExtEx(dc, 40, 40, nullptr);
  }
  ~CSurface() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  QRgb Pixel(int x, int y) { return platform::DCSurface(dc)->pixel(x, y) | 0xFF000000; }
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
};

// Without a placeable header, as metafile handles hold them.
CWmfBuilder RedSquare() {
  return CWmfBuilder()
      .Record(kSetWindowExt, {20, 20})
      .Record(kCreateBrush, {0, 0x00FF, 0, 0})
      .Record(kCreatePen, {5, 0, 0, 0, 0})
      .Record(kSelectObject, {0})
      .Record(kSelectObject, {1})
      .Record(kRectangle, {10, 10, 0, 0});
}

TEST(WmfPlayer, PlaysThroughMetafileHandles) {
  const platform::MetafilePlayers before = platform::SetMetafilePlayers({});
  platform::SetMetafilePlayers(before);
  InstallWmfMetafilePlayer();

  const QByteArray records = RedSquare().Bytes();
  HMETAFILE metafile =
      SetMetaFileBitsEx(static_cast<UINT>(records.size()), reinterpret_cast<const BYTE*>(records.data()));
  ASSERT_NE(metafile, nullptr);
  CSurface surface;
  EXPECT_TRUE(PlayMetaFile(surface.dc, metafile));
  DeleteMetaFile(metafile);
  // The picture's 20 units span the 40 pixels of the viewport.
  EXPECT_EQ(surface.Pixel(5, 5), qRgb(255, 0, 0));
  EXPECT_EQ(surface.Pixel(18, 18), qRgb(255, 0, 0));
  EXPECT_EQ(surface.Pixel(25, 25), qRgb(255, 255, 255));

  const platform::MetafilePlayers installed = platform::SetMetafilePlayers(before);
  EXPECT_TRUE(installed.windows);
  EXPECT_EQ(static_cast<bool>(installed.enhanced), static_cast<bool>(before.enhanced));
}

// The core library renders a metafile picture into a bitmap once any page object has been made:
// that is where programs start the annotation layer.
TEST(WmfPlayer, AnnotationLayerInstallsItForCoreRendering) {
  IAnnotation4Base* object = CreateAnnotationOfKind(ANNKIND_PEN, nullptr);
  ASSERT_NE(object, nullptr);
  object->Release();
  const QByteArray records = RedSquare().Bytes();
  HMETAFILE metafile =
      SetMetaFileBitsEx(static_cast<UINT>(records.size()), reinterpret_cast<const BYTE*>(records.data()));
  ASSERT_NE(metafile, nullptr);
  const METAFILEPICT picture{MM_ANISOTROPIC, 0, 0, metafile};
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof picture);
  {
    CGlobalLock lock(memory);
    std::memcpy(lock.Get(), &picture, sizeof picture);
  }
  HGLOBAL dib = RenderOldMetafileToBitmap(memory);
  ASSERT_NE(dib, nullptr);
  {
    CGlobalLock lock(dib);
    const auto* header = lock.Get<BITMAPINFOHEADER>();
    ASSERT_GE(header->biWidth, 4);
    ASSERT_TRUE(header->biBitCount == 24 || header->biBitCount == 32);
    ASSERT_EQ(header->biCompression, static_cast<DWORD>(BI_RGB));
    // The square fills the top-left quarter of the picture's window (BGR in the DIB).
    const auto* pixels = reinterpret_cast<const BYTE*>(header) + header->biSize;
    const LONG width = header->biWidth, height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    const size_t bytes = header->biBitCount / 8, stride = (width * bytes + 3) & ~size_t{3};
    auto at = [&](LONG x, LONG y) {
      const LONG row = header->biHeight > 0 ? height - 1 - y : y;
      return pixels + static_cast<size_t>(row) * stride + static_cast<size_t>(x) * bytes;
    };
    const BYTE* inside = at(width / 4, height / 4);
    const BYTE* outside = at(width * 3 / 4, height * 3 / 4);
    EXPECT_EQ(outside[0], 255);
    const size_t middle = static_cast<size_t>(inside - pixels);
    EXPECT_EQ(pixels[middle + 2], 255);
    EXPECT_EQ(pixels[middle + 1], 0);
    EXPECT_EQ(pixels[middle], 0);
  }
  GlobalFree(dib);
  GlobalFree(memory);
  DeleteMetaFile(metafile);
}

TEST(WmfPlayer, DamagedPictureDrawsNothing) {
  const QByteArray records = RedSquare().RawRecord(1, kLineTo, {}).Bytes();  // a record of 1 word
  CSurface surface;
  EXPECT_FALSE(PlayWmfRecords(surface.dc, records));
  EXPECT_EQ(surface.Pixel(5, 5), qRgb(255, 255, 255));
  EXPECT_FALSE(PlayWmfRecords(nullptr, RedSquare().Bytes()));
}

}  // namespace
