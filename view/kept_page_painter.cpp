// The view's painting through the kept page images: stale tiles drawn through the page within a
// time budget, the image's pixels copied into the back buffer as they are.
#include "view/kept_page_painter.h"

#include <algorithm>
#include <cmath>

#include "core/zd/zd_backing_store.h"
#include "document/page_controller.h"
#include "document/page_model.h"
#include "page/interfaces/whiteboard_page3.h"

namespace {

QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

}  // namespace

std::uint64_t CKeptPagePainter::Versions(const CShown& shown) {
  if (!shown.model) return 0;
  // The change counts, and what tells a page from one made later at the same address.
  const std::uint64_t order = shown.model->GetOrderVersion();
  const std::uint64_t geometry = shown.controller ? shown.controller->GetGeometryVersion() : 0;
  const std::uint64_t count = static_cast<std::uint64_t>(shown.model->GetAnnotationCount());
  return ((order << 32) | geometry) ^ (count * 0x9E3779B97F4A7C15ull);
}

QRect CKeptPagePainter::ImagePixels(const CShown& shown, const RECT& client) {
  const RECT device = shown.geometry.ClientToDevice(client);
  const POINT origin = shown.geometry.ImageOrigin();
  return ToQRect(device).translated(origin.x, origin.y);
}

RECT CKeptPagePainter::ClientOver(const CShown& shown, const QRect& pixels) {
  if (pixels.isEmpty()) return RECT{};
  const POINT origin = shown.geometry.ImageOrigin();
  const QRect device = pixels.translated(-origin.x, -origin.y);
  const double r = shown.ratio;
  return RECT{static_cast<LONG>(std::floor(device.left() / r)), static_cast<LONG>(std::floor(device.top() / r)),
              static_cast<LONG>(std::ceil((device.left() + device.width()) / r)),
              static_cast<LONG>(std::ceil((device.top() + device.height()) / r))};
}

void CKeptPagePainter::Damage(const INotePageModel* model, const CViewGeometry& geometry, const RECT& pageRect,
                              const RECT& client) {
  ShowAgain(client);
  if (CKeptPageImages::CImage* image = m_images.Find(model)) image->drawn -= ToQRect(geometry.ImageDamage(pageRect));
}

CKeptPageImages::CImage* CKeptPagePainter::Image(const CShown& shown) {
  if (!shown.page || !shown.model || !shown.page->DrawsContentApart()) return nullptr;
  const CKeptPageImages::CKey key{shown.model, shown.zoom, shown.ratio, shown.model->GetPageHeight(),
                                  shown.model->GetBackgroundColor()};
  CKeptPageImages::CImage* image = m_images.Obtain(key, kPageWidth);
  if (!image) return nullptr;
  const std::uint64_t versions = Versions(shown);
  // Changes made while another page was shown were never told to this image.
  if (image->versions != versions && shown.model != m_lastShown) image->drawn = QRegion();
  image->versions = versions;
  m_lastShown = shown.model;
  return image;
}

void CKeptPagePainter::Clear() {
  m_images.Clear();
  m_accounted = QRegion();
  m_lastShown = nullptr;
}

void CKeptPagePainter::PageGoing(IWhiteboardPage3* page) {
  if (page && m_lastShown && page->DrawsPassingMarks()) m_images.Drop(m_lastShown);
}

bool CKeptPagePainter::DrawStale(const CShown& shown, CKeptPageImages::CImage* image, const QRect& within,
                                 std::chrono::steady_clock::duration budget) {
  const QRegion stale = QRegion(within & image->bounds) - image->drawn;
  if (stale.isEmpty()) return true;
  // A request that reaches into a cell of the image's tile grid takes that cell's other stale
  // pixels along: a paint grown by its edge, or a rectangle rounded out to units, reaches a pixel
  // into a part not drawn yet, and drawing that sliver now and the rest later costs twice (on a
  // dense page each call visits every stroke that crosses its box). A change inside a drawn part
  // adds nothing.
  QRegion todo = stale;
  const QRect asked = stale.boundingRect();
  for (int top = asked.top() / kTileHeight * kTileHeight; top < asked.top() + asked.height(); top += kTileHeight)
    for (int left = asked.left() / kTileWidth * kTileWidth; left < asked.left() + asked.width(); left += kTileWidth) {
      const QRect cell(left, top, kTileWidth, kTileHeight);
      if (!(stale & cell).isEmpty()) todo += QRegion(cell & image->bounds) - image->drawn;
    }
  const auto start = std::chrono::steady_clock::now();
  ZDGraphicsContext* context = image->pixels->GetContext();
  const QRect box = todo.boundingRect();
  for (int top = box.top(); top < box.top() + box.height(); top += kTileHeight) {
    for (int left = box.left(); left < box.left() + box.width(); left += kTileWidth) {
      const QRegion part = todo & QRect(left, top, kTileWidth, kTileHeight);
      if (part.isEmpty()) continue;
      const QRect tile = part.boundingRect();
      shown.page->DrawContent(context, shown.geometry.PageOfImagePixels(ToRect(tile)));
      image->drawn += tile;
      if (std::chrono::steady_clock::now() - start >= budget) return (stale - image->drawn).isEmpty();
    }
  }
  return true;
}

bool CKeptPagePainter::Paint(const CShown& shown, ZDBackingStore* backBuffer, const RECT& area, const RECT& paintRect,
                             bool* more) {
  *more = false;
  const QRegion unaccounted = QRegion(ToQRect(paintRect)) - m_accounted;
  m_accounted = QRegion();
  CKeptPageImages::CImage* image = backBuffer ? Image(shown) : nullptr;
  if (!image) return false;
  // Asked past the view: taken as a change of what lies there.
  if (!unaccounted.isEmpty()) image->drawn -= ImagePixels(shown, ToRect(unaccounted.boundingRect()));
  const QRect wanted = ImagePixels(shown, area);
  const QRect shownPixels = wanted & image->bounds;
  *more = !DrawStale(shown, image, shownPixels, kPaintBudget);
  ZDGraphicsContext* context = backBuffer->GetContext();
  const RECT pageRect = shown.geometry.PageOfImagePixels(ToRect(wanted));
  // Beyond the page's edges (a page narrower than the window) nothing is kept: drawn directly.
  for (const QRect& beyond : QRegion(wanted) - image->bounds)
    shown.page->Draw(context, shown.geometry.PageOfImagePixels(ToRect(beyond)));
  const POINT origin = shown.geometry.ImageOrigin();
  image->pixels->CopyPixelsTo(backBuffer, ToRect(shownPixels),
                              POINT{shownPixels.left() - origin.x, shownPixels.top() - origin.y});
  shown.page->DrawOverContent(context, pageRect);
  return true;
}

RECT CKeptPagePainter::Continue(const CShown& shown, const RECT& client, bool* more) {
  *more = false;
  CKeptPageImages::CImage* image = Image(shown);
  if (!image) return RECT{};
  const QRect visible = ImagePixels(shown, client) & image->bounds;
  const QRegion staleBefore = QRegion(visible) - image->drawn;
  if (!staleBefore.isEmpty()) {
    DrawStale(shown, image, visible, kStepBudget);
  } else {
    DrawStale(shown, image, image->bounds, kStepBudget);
  }
  *more = !(QRegion(image->bounds) - image->drawn).isEmpty();
  const QRegion shownNow = staleBefore - image->drawn;
  return ClientOver(shown, (staleBefore - shownNow).boundingRect());
}
