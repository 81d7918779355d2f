// Icons and the screen overlay.
#include <QPainter>
#include <algorithm>
#include <mutex>

#include "platform/win/display_facts.h"
#include "platform/win/errors.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_objects.h"
#include "platform/win/live_set.h"

namespace {

struct CIcon {
  std::vector<QImage> images;
  std::function<QImage(int)> draw;
  QImage drawn;  // a drawn icon at its own size, once asked for
  QPoint hotSpot;
  bool cursor = false;
  bool shared = false;
};

platform::CLiveSet<CIcon>& LiveIcons() {
  static auto* live = new platform::CLiveSet<CIcon>();
  return *live;
}

CIcon* IconOf(HICON handle) { return LiveIcons().Find(handle); }

HICON Register(CIcon* icon) { return reinterpret_cast<HICON>(LiveIcons().Insert(icon)); }

QSize OwnSize(const CIcon* icon) {
  if (!icon->images.empty()) return icon->images.front().size();
  return QSize(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
}

std::mutex g_overlayMutex;
std::vector<platform::COverlayShape> g_overlay;
std::function<void()> g_overlayListener;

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

HICON CreateIconFromImages(const std::vector<QImage>& images, QPoint hotSpot, bool cursor, bool shared) {
  if (images.empty()) return nullptr;
  auto* icon = new CIcon();
  for (const QImage& i : images) icon->images.push_back(i.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  // Largest first, so the first image is the icon's own size only when no better one is asked for.
  std::stable_sort(icon->images.begin(), icon->images.end(),
                   [](const QImage& a, const QImage& b) { return a.width() > b.width(); });
  icon->hotSpot = hotSpot;
  icon->cursor = cursor;
  icon->shared = shared;
  return Register(icon);
}

HICON CreateDrawnIcon(std::function<QImage(int size)> draw, bool shared) {
  auto* icon = new CIcon();
  icon->draw = std::move(draw);
  icon->shared = shared;
  return Register(icon);
}

HICON CreateIconFromImage(const QImage& image) {
  if (image.isNull()) return nullptr;
  return CreateIconFromImages({image});
}

const QImage* IconImage(HICON handle) {
  CIcon* icon = IconOf(handle);
  if (!icon) return nullptr;
  if (!icon->images.empty()) return &icon->images.front();
  if (icon->drawn.isNull()) icon->drawn = IconImageOfSize(handle, 0, 0);
  return &icon->drawn;
}

QImage IconImageOfSize(HICON handle, int width, int height) {
  CIcon* icon = IconOf(handle);
  if (!icon) return {};
  QSize own = OwnSize(icon);
  QSize want(width > 0 ? width : own.width(), height > 0 ? height : own.height());
  QImage image;
  if (icon->draw) {
    image = icon->draw(std::max(want.width(), want.height()));
  } else {
    // The smallest image at least as large as asked, else the largest.
    image = icon->images.front();
    for (const QImage& i : icon->images)
      if (i.width() >= want.width() && i.height() >= want.height()) image = i;
  }
  if (image.size() != want) image = image.scaled(want, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool IconHotSpot(HICON handle, QPoint* hotSpot) {
  CIcon* icon = IconOf(handle);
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

}  // namespace platform

namespace platform::gdi {

void ToggleOverlayShape(COverlayShape shape) {
  {
    std::lock_guard lock(g_overlayMutex);
    auto it = std::find(g_overlay.begin(), g_overlay.end(), shape);
    if (it != g_overlay.end())
      g_overlay.erase(it);
    else
      g_overlay.push_back(std::move(shape));
  }
  NotifyOverlay();
}

}  // namespace platform::gdi

using namespace platform::gdi;

BOOL DrawIconEx(HDC handle, int x, int y, HICON iconHandle, int width, int height, UINT, HBRUSH background,
                UINT flags) {
  CDeviceContext* dc = Context(handle);
  CIcon* icon = IconOf(iconHandle);
  if (!dc || !icon) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  QSize own = OwnSize(icon);
  if (width == 0) width = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : own.width();
  if (height == 0) height = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : own.height();
  if (background) {
    RECT r{x, y, x + width, y + height};
    FillRect(handle, &r, background);
  }
  COperation op(dc);
  QPainter* p = op.painter();
  if (!p) return TRUE;
  QImage image = platform::IconImageOfSize(iconHandle, width, height);
  if (op.Mirrored() && !(dc->state.layout & LAYOUT_BITMAPORIENTATIONPRESERVED)) image = image.mirrored(true, false);
  if ((flags & DI_NORMAL) == DI_MASK) {
    // The mask alone: black where the icon is opaque.
    QImage mask = image;
    QPainter m(&mask);
    m.setCompositionMode(QPainter::CompositionMode_SourceIn);
    m.fillRect(mask.rect(), Qt::black);
    m.end();
    image = mask;
  }
  QRect target = op.Map(x, y, x + width, y + height);
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  p->drawImage(target.topLeft(), image);
  op.Changed(target);
  return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE); }

BOOL DestroyIcon(HICON handle) {
  CIcon* icon = IconOf(handle);
  if (!icon) return FALSE;
  if (icon->shared) return TRUE;
  LiveIcons().Erase(icon);
  delete icon;
  return TRUE;
}

BOOL GetIconInfo(HICON handle, ICONINFO* info) {
  CIcon* icon = IconOf(handle);
  if (!icon || !info) return FALSE;
  QImage image = platform::IconImageOfSize(handle, 0, 0);
  info->fIcon = icon->cursor ? FALSE : TRUE;
  info->xHotspot = static_cast<DWORD>(icon->cursor ? icon->hotSpot.x() : image.width() / 2);
  info->yHotspot = static_cast<DWORD>(icon->cursor ? icon->hotSpot.y() : image.height() / 2);
  // The colour on black, and the mask: white where the icon is transparent.
  QImage color(image.size(), QImage::Format_RGB32);
  color.fill(Qt::black);
  {
    QPainter p(&color);
    p.drawImage(0, 0, image);
  }
  info->hbmColor = platform::CreateBitmapFromImage(color);
  info->hbmMask = CreateBitmap(image.width(), image.height(), 1, 1, nullptr);
  QImage* mask = platform::BitmapImage(info->hbmMask);
  for (int row = 0; row < image.height(); ++row)
    for (int col = 0; col < image.width(); ++col)
      mask->setPixel(col, row, qAlpha(image.pixel(col, row)) == 0 ? 0xFFFFFFFF : 0xFF000000);
  return TRUE;
}

BOOL DrawStateW(HDC handle, HBRUSH, DRAWSTATEPROC, LPARAM lData, WPARAM wData, int x, int y, int cx, int cy,
                UINT flags) {
  CDeviceContext* dc = Context(handle);
  if (!dc) return FALSE;
  const UINT type = flags & 0x000F;
  const bool disabled = (flags & DSS_DISABLED) != 0;
  // Disabled: the picture in the highlight colour one pixel down and right, then in the shadow.
  auto draw = [&](int dx, int dy, COLORREF* color) -> BOOL {
    if (type == DST_ICON) {
      HICON icon = reinterpret_cast<HICON>(lData);
      if (!color) return DrawIconEx(handle, x + dx, y + dy, icon, cx, cy, 0, nullptr, DI_NORMAL);
      QImage image = platform::IconImageOfSize(icon, cx, cy);
      QPainter m(&image);
      m.setCompositionMode(QPainter::CompositionMode_SourceIn);
      m.fillRect(image.rect(), ToQColor(*color));
      m.end();
      COperation op(dc);
      if (QPainter* p = op.painter()) {
        QRect target = op.Map(x + dx, y + dy, x + dx + image.width(), y + dy + image.height());
        p->drawImage(target.topLeft(), image);
        op.Changed(target);
      }
      return TRUE;
    }
    if (type == DST_PREFIXTEXT) {
      auto text = reinterpret_cast<LPCWSTR>(lData);
      RECT r{x + dx, y + dy, x + dx + (cx > 0 ? cx : 10000), y + dy + (cy > 0 ? cy : 10000)};
      COLORREF old = color ? SetTextColor(handle, *color) : 0;
      int oldMode = SetBkMode(handle, TRANSPARENT);
      DrawTextW(handle, text, wData ? static_cast<int>(wData) : -1, &r, DT_LEFT | DT_TOP);
      SetBkMode(handle, oldMode);
      if (color) SetTextColor(handle, old);
      return TRUE;
    }
    return FALSE;
  };
  if (!disabled) return draw(0, 0, nullptr);
  COLORREF light = GetSysColor(COLOR_3DHILIGHT), shadow = GetSysColor(COLOR_3DSHADOW);
  return draw(1, 1, &light) && draw(0, 0, &shadow);
}
