// Icons, DrawState and the screen overlay.
#include <QPainter>
#include <algorithm>
#include <mutex>

#include "platform/win/display_facts.h"
#include "platform/win/errors.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_objects.h"

using platform::gdi_detail::ColorOf;
using platform::gdi_detail::GdiTransform;
using platform::gdi_detail::Mirrored;
using platform::gdi_detail::Space;
using platform::gdi_detail::WithPainter;

namespace {

// The front image is the largest, because CreateIconFromImages sorts by width. Icons made by
// CreateDrawnIcon hold no images and take the system icon size.
QSize OwnSize(HICON icon) {
  if (!icon->images.empty()) return icon->images.front().size();
  return QSize(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
}

// Guards both the shapes and the listener below. It is not recursive, so it must be released
// before NotifyOverlay is called.
std::mutex g_overlayMutex;
std::vector<platform::COverlayShape> g_overlay;
std::function<void()> g_overlayListener;

// Copies the listener under the lock and calls it after the lock is released, so that a listener
// may call ScreenOverlayShapes, which takes the same mutex, without a deadlock.
void NotifyOverlay() {
  std::function<void()> listener;
  {
    std::lock_guard lock(g_overlayMutex);
    listener = g_overlayListener;
  }
  if (listener) listener();
}

}  // namespace

namespace platform {

HICON CreateIconFromImage(const QImage& image) {
  if (image.isNull()) return nullptr;
  return CreateIconFromImages({image});
}

// Null images are dropped, and when none is left there is no icon. IconImageOfSize relies on this:
// without a draw function it takes the front image unchecked.
HICON CreateIconFromImages(const std::vector<QImage>& images, QPoint hotSpot, bool cursor, bool shared) {
  std::vector<QImage> kept;
  for (const QImage& i : images)
    if (!i.isNull()) kept.push_back(i.convertToFormat(QImage::Format_ARGB32));
  if (kept.empty()) return nullptr;
  // Largest first: the first image is the icon's own size.
  std::stable_sort(kept.begin(), kept.end(), [](const QImage& a, const QImage& b) { return a.width() > b.width(); });
  auto* icon = new HICON__;
  icon->images = std::move(kept);
  icon->hotSpot = hotSpot;
  icon->cursor = cursor;
  icon->shared = shared;
  return icon;
}

// The function must be callable, since the image list stays empty and IconImageOfSize has nothing
// else to draw from.
HICON CreateDrawnIcon(std::function<QImage(int size)> draw, bool shared) {
  auto* icon = new HICON__;
  icon->draw = std::move(draw);
  icon->shared = shared;
  return icon;
}

// The pointer belongs to the icon and ends with it. A drawn icon is rendered once at its own size
// and kept for later calls.
const QImage* IconImage(HICON icon) {
  if (!icon) return nullptr;
  if (!icon->images.empty()) return &icon->images.front();
  if (icon->drawn.isNull()) icon->drawn = IconImageOfSize(icon, 0, 0);
  return &icon->drawn;
}

QImage IconImageOfSize(HICON icon, int width, int height) {
  if (!icon) return {};
  const QSize own = OwnSize(icon);
  const QSize wanted(width > 0 ? width : own.width(), height > 0 ? height : own.height());
  QImage image;
  if (icon->draw) {
    // The function takes one size, so it gets the longer side: for 32 x 16 it is asked for 32, and
    // the result is scaled to 32 x 16 below.
    image = icon->draw(std::max(wanted.width(), wanted.height()));
  } else {
    // The smallest image at least as large as asked, else the largest.
    image = icon->images.front();
    // The images run from wide to narrow and each fit replaces the one before, so the last fit
    // wins. With 48, 32 and 16 stored, 24 x 24 picks 32; 64 x 64 fits none and keeps 48.
    for (const QImage& i : icon->images)
      if (i.width() >= wanted.width() && i.height() >= wanted.height()) image = i;
  }
  if (image.size() != wanted) image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return image.convertToFormat(QImage::Format_ARGB32);
}

// Answers for icons as well as cursors; the hot spot is (0, 0) unless one was given.
bool IconHotSpot(HICON icon, QPoint* hotSpot) {
  if (!icon || !hotSpot) return false;
  *hotSpot = icon->hotSpot;
  return true;
}

std::vector<COverlayShape> ScreenOverlayShapes() {
  std::lock_guard lock(g_overlayMutex);
  return g_overlay;
}

void ClearScreenOverlay() {
  {
    std::lock_guard lock(g_overlayMutex);
    g_overlay.clear();
  }
  NotifyOverlay();
}

void SetScreenOverlayListener(std::function<void()> listener) {
  std::lock_guard lock(g_overlayMutex);
  g_overlayListener = std::move(listener);
}

void gdi_detail::ToggleOverlayShape(COverlayShape shape) {
  {
    std::lock_guard lock(g_overlayMutex);
    // Shapes match only with equal width, colour and points in the same order; the same line drawn
    // from its other end is a second shape.
    auto it = std::find(g_overlay.begin(), g_overlay.end(), shape);
    if (it != g_overlay.end())
      g_overlay.erase(it);
    else
      g_overlay.push_back(std::move(shape));
  }
  NotifyOverlay();
}

}  // namespace platform

BOOL DestroyIcon(HICON icon) {
  if (!icon) return FALSE;
  if (!icon->shared) delete icon;
  return TRUE;
}

namespace {

// The image at (x, y), mirrored with the device context unless it preserves bitmaps.
BOOL DrawImage(HDC hdc, int x, int y, QImage image) {
  return WithPainter(hdc, [&](QPainter* p) {
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setTransform(GdiTransform(hdc, Space::Edges));
    // Flipping the image first cancels the flip of the mirrored transform: the position is
    // mirrored but the picture keeps its orientation.
    if (Mirrored(hdc) && (hdc->layout & LAYOUT_BITMAPORIENTATIONPRESERVED)) image = image.mirrored(true, false);
    p->drawImage(QRect(x, y, image.width(), image.height()), image);
  });
}

}  // namespace

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH background, UINT flags) {
  if (!hdc || !icon) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const QSize own = OwnSize(icon);
  if (width == 0) width = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : own.width();
  if (height == 0) height = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : own.height();
  // The brush goes down first so that it shows through the icon's transparent pixels.
  if (background) {
    const RECT r{x, y, x + width, y + height};
    FillRect(hdc, &r, background);
  }
  QImage image = platform::IconImageOfSize(icon, width, height);
  if ((flags & DI_NORMAL) == DI_MASK) {
    // The mask alone: black where the icon is opaque.
    QPainter m(&image);
    // SourceIn keeps the image's alpha and replaces its colour, so transparent parts stay
    // transparent.
    m.setCompositionMode(QPainter::CompositionMode_SourceIn);
    m.fillRect(image.rect(), Qt::black);
  }
  // The screen's device context is no target for drawing, so a failed draw there still answers
  // TRUE.
  if (!DrawImage(hdc, x, y, image) && !hdc->screen) return FALSE;
  return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
  return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

BOOL DrawStateW(HDC hdc, HBRUSH, DRAWSTATEPROC, LPARAM data, WPARAM wData, int x, int y, int cx, int cy, UINT flags) {
  if (!hdc) return FALSE;
  // The low four bits hold the type and the state bits lie above them: 0x0023 is DST_ICON with
  // DSS_DISABLED.
  const UINT type = flags & 0x000F;
  // Disabled: the picture in the highlight colour one pixel down and right, then in the shadow.
  auto draw = [&](int dx, int dy, const COLORREF* color) -> BOOL {
    if (type == DST_ICON) {
      auto icon = reinterpret_cast<HICON>(data);
      if (!color) return DrawIconEx(hdc, x + dx, y + dy, icon, cx, cy, 0, nullptr, DI_NORMAL);
      QImage image = platform::IconImageOfSize(icon, cx, cy);
      QPainter m(&image);
      m.setCompositionMode(QPainter::CompositionMode_SourceIn);
      m.fillRect(image.rect(), ColorOf(*color));
      // Painting ends before the image is passed by value, as QImage makes a deep copy of an image
      // still being painted on.
      m.end();
      return DrawImage(hdc, x + dx, y + dy, image);
    }
    if (type == DST_PREFIXTEXT) {
      auto text = reinterpret_cast<LPCWSTR>(data);
      // Without a size the rectangle is made 10000 wide or high, so that it does not cut off
      // ordinary text.
      RECT r{x + dx, y + dy, x + dx + (cx > 0 ? cx : 10000), y + dy + (cy > 0 ? cy : 10000)};
      const COLORREF old = color ? SetTextColor(hdc, *color) : 0;
      // An opaque background in the second, shadow pass would wipe out the highlight drawn before
      // it.
      const int oldMode = SetBkMode(hdc, TRANSPARENT);
      DrawTextW(hdc, text, wData ? static_cast<int>(wData) : -1, &r, DT_LEFT | DT_TOP);
      SetBkMode(hdc, oldMode);
      if (color) SetTextColor(hdc, old);
      return TRUE;
    }
    return FALSE;
  };
  if (!(flags & DSS_DISABLED)) return draw(0, 0, nullptr);
  const COLORREF light = GetSysColor(COLOR_3DHILIGHT), shadow = GetSysColor(COLOR_3DSHADOW);
  // The order matters: the shadow must cover the highlight, leaving only a light rim. At x = 10
  // the highlight starts at 11 and the shadow at 10. If the first pass fails, the second is not
  // drawn.
  return draw(1, 1, &light) && draw(0, 0, &shadow);
}
