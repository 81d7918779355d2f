/*
 * Draws off screen into a memory DC over a DIB section, and carries the result to contexts, device
 * contexts, other stores, bitmaps or files. A ZDBackingStore measures itself in units, while its
 * DIB has units times the ratio in pixels; CopyPixelsTo works in pixels, BlitTo and DrawToContext
 * in units. GetBitmap keeps the bitmap it makes, and methods that need one briefly drop it again.
 * The second half draws into a back buffer instead: CSafeZDGraphicsAndHDCTranslator copies it to
 * its target on destruction, which DrawImageOnHDC uses for mirrored device contexts.
 */
#include "core/zd/zd_backing_store.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/zd/zd_internal.h"
#include "platform/win/gdi.h"

using namespace Gdiplus;

// --- ZDBackingStore ---

ZDBackingStore::ZDBackingStore(INT width, INT height, bool is32Bit, double devicePixelRatio)
    : m_width(width), m_height(height), m_is32Bit(is32Bit) {
  // Ratios outside what screens have are taken as 1.
  m_ratio = devicePixelRatio >= 0.5 && devicePixelRatio <= 8 ? devicePixelRatio : 1.0;
  // Rounding up keeps room for the last, partly covered pixel: 101 units at ratio 1.5 are 151.5
  // and take 152 pixels.
  m_pixelWidth = static_cast<INT>(std::ceil(width * m_ratio));
  m_pixelHeight = static_cast<INT>(std::ceil(height * m_ratio));
  m_dc = CreateCompatibleDC(nullptr);
  if (!m_dc) return;
  int bits = 32;
  if (!is32Bit) {
    bits = GetDeviceCaps(m_dc, BITSPIXEL);
    if (bits <= 15) bits = 16;
  }
  m_bytesPerPixel = bits / 8;
  // DIB rows are padded to a multiple of four bytes: 101 pixels of 2 bytes are 202 bytes and give
  // a stride of 204.
  m_stride = ((m_pixelWidth * m_bytesPerPixel + 3) / 4) * 4;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = m_pixelWidth;
  // The negative height puts the top row first in memory, which the row offsets in CopyPixelsTo
  // rely on.
  info.bmiHeader.biHeight = -m_pixelHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(bits);
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = static_cast<DWORD>(m_pixelHeight) * static_cast<DWORD>(m_stride);
  m_dib = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
  if (!m_dib) return;
  if (is32Bit) {
    // GDI may batch its calls, so it is flushed before the bits are written directly.
    GdiFlush();
    std::memset(m_bits, 0, static_cast<size_t>(m_stride) * static_cast<size_t>(m_pixelHeight));
    GdiFlush();
  }
  m_previousBitmap = SelectObject(m_dc, m_dib);
  // With the ratio on the surface, drawing takes units, which is why FillRect passes m_width and
  // not m_pixelWidth.
  if (QImage* pixels = platform::DCSurface(m_dc)) pixels->setDevicePixelRatio(m_ratio);
  GdiFlush();
  m_context = std::make_unique<ZDGraphicsContext>(m_dc);
}

ZDBackingStore::~ZDBackingStore() { Release(); }

// The context goes first because it draws into the DC. The DIB is then selected out, since GDI
// does not delete a bitmap that is still selected. The nulled handles make a second call do
// nothing; the size stays as it was.
void ZDBackingStore::ReleaseSurface() {
  m_context.reset();
  if (m_dc) {
    if (m_previousBitmap) SelectObject(m_dc, m_previousBitmap);
    DeleteDC(m_dc);
  }
  if (m_dib) DeleteObject(m_dib);
  m_dc = nullptr;
  m_dib = nullptr;
  m_bits = nullptr;
  m_previousBitmap = nullptr;
}

void ZDBackingStore::Release() {
  m_context.reset();
  m_bitmap.reset();
  m_width = m_height = 0;
  ReleaseSurface();
}

bool ZDBackingStore::CanHold(const RECT& rect) const { return rect.right <= m_width && rect.bottom <= m_height; }

bool ZDBackingStore::CanHoldRect(REAL x, REAL y, REAL width, REAL height) const {
  return x + width <= m_width && y + height <= m_height;
}

// The bitmap is made once, kept, and remains the store's own. With 32 bits it is a copy, so later
// drawing does not show in it until ReleaseBitmap drops it.
ZDBitmap* ZDBackingStore::GetBitmap() {
  GdiFlush();
  if (m_bitmap) return m_bitmap.get();
  if (!m_dib) return nullptr;
  if (m_is32Bit) {
    auto bitmap = std::make_unique<ZDBitmap>(m_pixelWidth, m_pixelHeight);
    const RectF all(0, 0, static_cast<REAL>(m_pixelWidth), static_cast<REAL>(m_pixelHeight));
    BitmapData data;
    // The store's bytes are premultiplied: written through a PARGB lock, the bitmap takes them
    // over in its own layout.
    if (SUCCEEDED(bitmap->LockBits(&all, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppPARGB, &data))) {
      // The pixels go over as one block, which needs the locked rows to be as long as m_stride.
      std::memcpy(data.Scan0, m_bits, static_cast<size_t>(m_stride) * static_cast<size_t>(m_pixelHeight));
      bitmap->UnlockBits(&data);
    }
    m_bitmap = std::move(bitmap);
  } else {
    m_bitmap = std::make_unique<ZDBitmap>(m_dib);
  }
  return m_bitmap.get();
}

void ZDBackingStore::ReleaseBitmap() { m_bitmap.reset(); }

ZDBitmap* ZDBackingStore::DetachBitmap() {
  // Must come before ReleaseSurface, which deletes the DIB that the bitmap is made from. The
  // result may be null; otherwise the caller owns it.
  GetBitmap();
  ZDBitmap* bitmap = m_bitmap.release();
  ReleaseSurface();
  return bitmap;
}

void ZDBackingStore::DrawToContext(ZDGraphicsContext* context, REAL x, REAL y, REAL width, REAL height, REAL sourceX,
                                   REAL sourceY, bool stretch) {
  // A bitmap made just for this call is dropped at the end, so the next call sees newer drawing.
  // One that was already there stays, because a caller may hold its pointer.
  const bool temporary = !m_bitmap;
  ZDBitmap* bitmap = GetBitmap();
  if (context && bitmap && m_ratio != 1.0) {
    // The pixels of the units asked for, into units of the context.
    const REAL r = static_cast<REAL>(m_ratio);
    const REAL w = stretch ? static_cast<REAL>(m_width) : width, h = stretch ? static_cast<REAL>(m_height) : height;
    // At ratio 2, a source of 50 by 20 units at (10, 5) is read as 100 by 40 pixels at (20, 10);
    // the destination stays in units.
    context->DrawImageRectRect(bitmap, RectF(x, y, width, height), sourceX * r, sourceY * r, w * r, h * r, UnitPixel,
                               nullptr);
  } else if (context && bitmap) {
    if (stretch)
      context->DrawImageRectRect(bitmap, RectF(x, y, width, height), sourceX, sourceY, static_cast<REAL>(m_width),
                                 static_cast<REAL>(m_height), UnitPixel, nullptr);
    else
      context->DrawImagePointRect(bitmap, static_cast<INT>(x), static_cast<INT>(y), static_cast<INT>(sourceX),
                                  static_cast<INT>(sourceY), static_cast<INT>(width), static_cast<INT>(height), UnitPixel);
  }
  if (temporary) m_bitmap.reset();
}

void ZDBackingStore::BlitTo(HDC hdc, INT left, INT top, INT right, INT bottom, INT sourceX, INT sourceY) {
  if (sourceX < 0) sourceX = 0;
  if (sourceY < 0) sourceY = 0;
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  // The far edges are cut to what the store has beyond the source point: with a width of 100,
  // sourceX 30, left 0 and right 90, right becomes 70.
  if (right - left > m_width - sourceX) right = left + (m_width - sourceX);
  if (bottom - top > m_height - sourceY) bottom = top + (m_height - sourceY);
  if (!m_dc) return;
  BitBlt(hdc, left, top, right - left, bottom - top, m_dc, sourceX, sourceY, SRCCOPY);
  GdiFlush();
}

void ZDBackingStore::CopyPixelsTo(ZDBackingStore* target, const RECT& pixels, POINT at) {
  // Raw bytes are copied without conversion, so both stores need the same pixel size.
  if (!target || !m_bits || !target->m_bits || target->m_bytesPerPixel != m_bytesPerPixel) return;
  // Clipped to this store, then to the target, moving the target point along.
  LONG left = std::max<LONG>(pixels.left, 0), top = std::max<LONG>(pixels.top, 0);
  LONG right = std::min<LONG>(pixels.right, m_pixelWidth), bottom = std::min<LONG>(pixels.bottom, m_pixelHeight);
  // What is clipped off at the left or top moves the target point: pixels.left -5 with at.x 2
  // gives left 0 and x 7. A target still negative moves the source instead: x -3 becomes 0 and
  // left grows by 3.
  LONG x = at.x + (left - pixels.left), y = at.y + (top - pixels.top);
  if (x < 0) {
    left -= x;
    x = 0;
  }
  if (y < 0) {
    top -= y;
    y = 0;
  }
  right = std::min<LONG>(right, left + (target->m_pixelWidth - x));
  bottom = std::min<LONG>(bottom, top + (target->m_pixelHeight - y));
  if (right <= left || bottom <= top) return;
  GdiFlush();
  const size_t bytes = static_cast<size_t>(right - left) * static_cast<size_t>(m_bytesPerPixel);
  const auto* from = static_cast<const unsigned char*>(m_bits);
  auto* to = static_cast<unsigned char*>(target->m_bits);
  for (LONG row = top; row < bottom; ++row) {
    std::memcpy(to + static_cast<size_t>(y + row - top) * static_cast<size_t>(target->m_stride) +
                    static_cast<size_t>(x) * static_cast<size_t>(m_bytesPerPixel),
                from + static_cast<size_t>(row) * static_cast<size_t>(m_stride) +
                    static_cast<size_t>(left) * static_cast<size_t>(m_bytesPerPixel),
                bytes);
  }
  // The target's kept bitmap may predate these pixels, so it is dropped; pointers from its
  // GetBitmap are invalid after this.
  target->m_bitmap.reset();
}

void ZDBackingStore::FillRect(ARGB color) {
  if (!m_dc) return;
  const COLORREF c = zd_internal::ToColorRef(color);
  HBRUSH brush = CreateSolidBrush(c);
  // Rectangle draws its outline with the pen, so the pen needs the fill colour too.
  HPEN pen = CreatePen(PS_SOLID, 1, c);
  HGDIOBJ previousBrush = SelectObject(m_dc, brush);
  HGDIOBJ previousPen = SelectObject(m_dc, pen);
  Rectangle(m_dc, 0, 0, m_width, m_height);
  SelectObject(m_dc, previousBrush);
  SelectObject(m_dc, previousPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

void ZDBackingStore::SaveToFile(const QString& path, const QString& mimeType) {
  QString mime = mimeType;
  if (mime.isEmpty()) {
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == u"jpg" || extension == u"jpeg")
      mime = QStringLiteral("image/jpeg");
    else if (extension == u"bmp")
      mime = QStringLiteral("image/bmp");
    else if (extension == u"gif")
      mime = QStringLiteral("image/gif");
    else if (extension == u"tif" || extension == u"tiff")
      mime = QStringLiteral("image/tiff");
    else
      mime = QStringLiteral("image/png");
  }
  CLSID encoder;
  if (GetEncoderClsid(mime, &encoder) < 0) return;
  const bool temporary = !m_bitmap;
  if (ZDBitmap* bitmap = GetBitmap()) bitmap->SaveToFile(path, encoder);
  if (temporary) m_bitmap.reset();
}

// --- ZDDoubleBufferingGraphicsContext ---

ZDDoubleBufferingGraphicsContext::ZDDoubleBufferingGraphicsContext(INT width, INT height, bool ownsBackBuffer)
    : m_backBuffer(new ZDBitmap(width, height)), m_ownsBackBuffer(ownsBackBuffer) {
  DrawInto(m_backBuffer);
}

ZDDoubleBufferingGraphicsContext::~ZDDoubleBufferingGraphicsContext() {
  // The native side draws into the back buffer, so it is dropped before the buffer can be deleted.
  DropNative();
  if (m_ownsBackBuffer) delete m_backBuffer;
}

HBITMAP ZDDoubleBufferingGraphicsContext::GetBackBufferHBITMAP() {
  HBITMAP bitmap = nullptr;
  // Transparent parts are given an opaque black background. The caller must delete the handle.
  if (m_backBuffer) m_backBuffer->GetHBITMAP(0xFF000000, &bitmap);
  return bitmap;
}

// --- CSafeZDGraphicsAndHDCTranslator ---

CSafeZDGraphicsAndHDCTranslator::CSafeZDGraphicsAndHDCTranslator(const RECT& rect, bool ownsBackBuffer, HDC target,
                                                                 const COLORREF* background)
    : ZDDoubleBufferingGraphicsContext(rect.right - rect.left, rect.bottom - rect.top, ownsBackBuffer),
      m_target(target),
      m_rect(rect) {
  if (background) {
    const COLORREF c = *background;
    ZDSolidBrush brush(MakeARGB(255, GetRValue(c), GetGValue(c), GetBValue(c)));
    FillRectangleI(&brush, 0, 0, rect.right - rect.left, rect.bottom - rect.top);
  }
}

// The drawing reaches the target only here, so the object's scope must end while the target DC is
// still valid. The base destructor runs afterwards, so the back buffer still exists. It starts at
// (0, 0), whatever the rectangle's position on the target.
CSafeZDGraphicsAndHDCTranslator::~CSafeZDGraphicsAndHDCTranslator() {
  HDC memory = CreateCompatibleDC(nullptr);
  if (HBITMAP bitmap = GetBackBufferHBITMAP()) {
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(m_target, m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, memory, 0, 0, SRCCOPY);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
}

void DrawImageOnHDC(HDC hdc, const RECT* rect, ZDImage* image, COLORREF background) {
  if (!hdc || !rect || !image) return;
  // The image fills the rectangle: a picture drawn for a finer screen has more pixels than units.
  const INT width = rect->right - rect->left, height = rect->bottom - rect->top;
  // GDI_ERROR has every bit set and would pass the mask test, so it is excluded first. In the
  // mirrored case the image is drawn at (0, 0) of the buffer and copied when the translator leaves
  // the scope; only this branch uses the background.
  if (GetLayout(hdc) != GDI_ERROR && (GetLayout(hdc) & LAYOUT_RTL)) {
    CSafeZDGraphicsAndHDCTranslator translator(*rect, true, hdc, &background);
    translator.DrawImageRectI(image, 0, 0, width, height);
  } else {
    ZDGraphicsContext context(hdc);
    context.DrawImageRectI(image, rect->left, rect->top, width, height);
  }
}
