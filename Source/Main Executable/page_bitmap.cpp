// CPageBitmap: the memory device context, the DIB section and the page drawn into it.
#include "Source/Main Executable/page_bitmap.h"

#include <cstring>

#include "core/zd/zd_graphics.h"
#include "document/page_model.h"

// Construction stops at the first failure and leaves the remaining members null, which the
// destructor and ToImage test for. A null page or a height of zero or less makes nothing.
CPageBitmap::CPageBitmap(INotePageModel* page, LONG height) : m_height(height) {
  if (!page || height <= 0) return;
  m_dc = CreateCompatibleDC(nullptr);
  if (!m_dc) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kPrintPageWidth;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  // Three bytes a pixel: a height of 600 gives 600 x 800 x 3 = 1,440,000 bytes.
  info.bmiHeader.biSizeImage = static_cast<DWORD>(height) * kPrintPageWidth * 3;
  m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
  if (!m_bitmap) return;
  m_old = SelectObject(m_dc, m_bitmap);
  ZDGraphicsContext context(m_dc);
  page->DrawPage(&context, 0, 0, kPrintPageWidth, height);
}

CPageBitmap::~CPageBitmap() {
  // The old bitmap goes back into the device context first, because a bitmap must not be deleted
  // while it is selected.
  if (m_dc && m_old) SelectObject(m_dc, m_old);
  if (m_bitmap) DeleteObject(m_bitmap);
  if (m_dc) DeleteDC(m_dc);
}

QImage CPageBitmap::ToImage() const {
  if (!m_bits) return QImage();
  QImage image(kPrintPageWidth, m_height, QImage::Format_RGB888);
  const auto* source = static_cast<const uchar*>(m_bits);
  // 2400 is a multiple of four, so the DIB's rows need no padding and this is their true distance.
  const int stride = kPrintPageWidth * 3;
  for (int y = 0; y < m_height; ++y) {
    const uchar* row = source + static_cast<size_t>(y) * stride;
    uchar* out = image.scanLine(y);
    // The DIB's pixels are blue, green, red.
    for (int x = 0; x < kPrintPageWidth; ++x) {
      out[3 * x] = row[3 * x + 2];
      out[3 * x + 1] = row[3 * x + 1];
      out[3 * x + 2] = row[3 * x];
    }
  }
  return image;
}
