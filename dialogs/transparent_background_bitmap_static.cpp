#include "dialogs/transparent_background_bitmap_static.h"

#include "core/zd/region_fill.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_pen.h"
#include "platform/ui/app.h"
#include "platform/ui/resources.h"

CTransparentBackgroundBitmapStatic::CTransparentBackgroundBitmapStatic(const QString& picturePath) {
  if (picturePath.isEmpty()) return;
  auto source = std::make_unique<ZDBitmap>(picturePath);
  const int width = static_cast<int>(source->GetWidth()), height = static_cast<int>(source->GetHeight());
  if (width <= 0 || height <= 0) return;
  auto working = std::make_unique<ZDBitmap>(width, height, Gdiplus::PixelFormat32bppARGB);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      Gdiplus::ARGB pixel = 0;
      source->GetPixel(x, y, &pixel);
      working->SetPixel(x, y, pixel);
    }
  m_source = std::move(source);
  m_working = std::move(working);
  m_width = width, m_height = height, m_pixelCount = width * height;
  m_labels.assign(static_cast<size_t>(m_pixelCount), 0);
}

CTransparentBackgroundBitmapStatic::~CTransparentBackgroundBitmapStatic() = default;

CRect CTransparentBackgroundBitmapStatic::PictureRect() const {
  CRect client;
  GetClientRect(&client);
  int w = m_width, h = m_height;
  if (w <= 0 || h <= 0) return CRect();
  if (client.Width() < w) {
    h = MulDiv(h, client.Width(), w);
    w = client.Width();
  }
  if (client.Height() < h) {
    w = MulDiv(w, client.Height(), h);
    h = client.Height();
  }
  const CPoint centre = client.CenterPoint();
  const int left = centre.x - w / 2, top = centre.y - h / 2;
  return CRect(left, top, left + w, top + h);
}

void CTransparentBackgroundBitmapStatic::DrawItem(LPDRAWITEMSTRUCT dis) {
  ZDGraphicsContext context(dis->hDC);
  CRect client;
  GetClientRect(&client);
  ZDSolidBrush background(m_background);
  context.FillRectangleI(&background, client.left, client.top, client.Width(), client.Height());
  if (!m_working) return;
  const CRect picture = PictureRect();
  ZDPen frame(0xFF7F7F7F, 1, false);
  context.DrawRectangleI(&frame, picture.left - 1, picture.top - 1, picture.Width() + 1, picture.Height() + 1);
  context.DrawImageRectI(m_working.get(), picture.left, picture.top, picture.Width(), picture.Height());
}

BOOL CTransparentBackgroundBitmapStatic::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
  POINT at;
  ::GetCursorPos(&at);
  ScreenToClient(&at);
  if (hitTest == HTCLIENT && m_working && PictureRect().PtInRect(at)) {
    ::SetCursor(LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kCursorResource)));
    return TRUE;
  }
  return CStatic::OnSetCursor(window, hitTest, message);
}

void CTransparentBackgroundBitmapStatic::OnLButtonUp(UINT flags, CPoint point) {
  const CRect picture = PictureRect();
  if (m_working && picture.PtInRect(point)) {
    m_lastPixel.x = static_cast<int>(m_width * (point.x - picture.left) / static_cast<double>(picture.Width()) + 0.5);
    m_lastPixel.y = static_cast<int>(m_height * (point.y - picture.top) / static_cast<double>(picture.Height()) + 0.5);
    // A pixel rounded past the last column or row is outside the picture and fills nothing.
    RegionFillFromPoint(m_source.get(), m_working.get(), m_labels.data(), m_lastPixel.x, m_lastPixel.y, &m_smoothed);
  }
  Invalidate();
  UpdateWindow();
  CStatic::OnLButtonUp(flags, point);
}
