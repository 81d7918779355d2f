// Painting: each window draws into a surface image of its client area; WM_PAINT fills what is
// invalid and Qt's paint events copy the surface to the screen. Device contexts of windows draw
// into the surface too; XOR outlines on the screen show in the overlay window.
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <cmath>

#include "platform/ui/window_impl.h"
#include "platform/win/display_facts.h"
#include "platform/win/gdi.h"

namespace platform::ui::detail {
namespace {

QImage::Format SurfaceFormat(const CWindow* w) {
  return w->control ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

DWORD LayoutOf(const CWindow* w) { return (w->exStyle & WS_EX_LAYOUTRTL) ? LAYOUT_RTL : 0; }

// A logical client rectangle as a physical one (mirrored for right-to-left windows).
QRect Physical(const CWindow* w, QRect r) {
  if (w->exStyle & WS_EX_LAYOUTRTL) r.moveLeft(ClientRectInWidget(w).width() - r.left() - r.width());
  return r;
}

QRect FromRect(const RECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

// The device pixel ratio of the window's monitor (fractional too): the surface holds that many
// pixels a unit, so that what the window draws is drawn at the screen's resolution.
qreal SurfaceRatio(CWindow* w) {
  HMONITOR monitor = MonitorFromWindow(w->handle, MONITOR_DEFAULTTONEAREST);
  return platform::MonitorDevicePixelRatio(monitor);
}

QSize Units(const QImage& surface) { return surface.deviceIndependentSize().toSize(); }

// The screen overlay: the outlines XOR drawing left on the screen's device context.
class COverlayWidget final : public QWidget {
 public:
  COverlayWidget()
      : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
  }
  void Refresh() {
    auto shapes = platform::ScreenOverlayShapes();
    if (shapes.empty()) {
      hide();
      return;
    }
    QRect all;
    for (QScreen* s : QGuiApplication::screens()) all |= s->geometry();
    setGeometry(all);
    show();
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.translate(-geometry().topLeft());
    for (const auto& shape : platform::ScreenOverlayShapes()) {
      // White drawn in XOR mode inverts; shown over anything as a grey outline.
      QColor c(GetRValue(shape.color), GetGValue(shape.color), GetBValue(shape.color));
      if (shape.color == 0xFFFFFF) c = QColor(0x80, 0x80, 0x80);
      p.setPen(QPen(c, shape.width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
      p.drawPolyline(shape.points.data(), static_cast<int>(shape.points.size()));
    }
  }
};

// The device contexts of a window draw through one painter on its surface, which lasts while
// any of them does (a QImage takes one painter at a time).
QPainter* AcquireSurfacePainter(CWindow* w) {
  if (w->surface.isNull()) SurfaceResized(w);
  if (!w->surfacePainter) w->surfacePainter = std::make_unique<QPainter>(&w->surface);
  ++w->surfacePainterUsers;
  return w->surfacePainter.get();
}

void ReleaseSurfacePainter(CWindow* w) {
  if (--w->surfacePainterUsers > 0) return;
  w->surfacePainter.reset();
  // A size change waited for the painter.
  SurfaceResized(w);
}

HDC SurfaceDC(CWindow* w) {
  HDC dc = platform::CreatePainterDC(AcquireSurfacePainter(w), Units(w->surface));
  SetLayout(dc, LayoutOf(w));
  return dc;
}

HDC GetWindowClientDC(HWND window) {
  CWindow* w = Find(window);
  return w ? SurfaceDC(w) : nullptr;
}

void ReleaseWindowClientDC(HWND window, HDC dc) {
  if (!DeleteDC(dc)) return;
  CWindow* w = Find(window);
  if (!w) return;
  ReleaseSurfacePainter(w);
  // What was drawn shows at Qt's next paint.
  if (w->widget) w->widget->update(ClientRectInWidget(w));
}

void InstallProviders() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  platform::SetWindowDCProvider({GetWindowClientDC, ReleaseWindowClientDC});
  static COverlayWidget* overlay = nullptr;
  platform::SetScreenOverlayListener([] {
    if (!OnUiThread() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (!overlay) overlay = new COverlayWidget();
    overlay->Refresh();
  });
}

// Borders of child windows are the non-client area the layer draws itself.
void PaintNonClient(CWindow* w, QPainter& p) {
  if (IsTopLevel(w)) return;
  QRect outer = w->widget->rect();
  int x = 0;
  if (w->style & WS_BORDER) {
    p.setPen(QColor(GetRValue(GetSysColor(6)), GetGValue(GetSysColor(6)), GetBValue(GetSysColor(6))));
    p.drawRect(outer.adjusted(0, 0, -1, -1));
    x = 1;
  }
  if (w->exStyle & WS_EX_CLIENTEDGE) {
    auto color = [](int index) {
      COLORREF c = GetSysColor(index);
      return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
    };
    QRect r = outer.adjusted(x, x, -x - 1, -x - 1);
    p.setPen(color(COLOR_BTNSHADOW));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(color(COLOR_BTNHIGHLIGHT));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
  }
  // The corner between two scroll bars.
  if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL) && w->scroll[0].shown && w->scroll[1].shown) {
    QRect client = ClientRectInWidget(w);
    int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
    int left = (w->exStyle & WS_EX_LEFTSCROLLBAR) ? client.left() - cx : client.right() + 1;
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    p.fillRect(QRect(left, client.bottom() + 1, cx, cy), QColor(GetRValue(face), GetGValue(face), GetBValue(face)));
  }
}

}  // namespace

void SurfaceResized(CWindow* w) {
  InstallProviders();
  QSize size = ClientRectInWidget(w).size().expandedTo(QSize(1, 1));
  const qreal ratio = SurfaceRatio(w);
  if ((Units(w->surface) == size && w->surface.devicePixelRatio() == ratio) || w->surfacePainter) return;
  QImage surface(QSizeF(QSizeF(size) * ratio).toSize(), SurfaceFormat(w));
  surface.setDevicePixelRatio(ratio);
  surface.fill(w->control ? Qt::transparent : Qt::white);
  const bool rescaled = !w->surface.isNull() && w->surface.devicePixelRatio() != ratio;
  if (!w->surface.isNull()) {
    QPainter p(&surface);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, w->surface);
  }
  w->surface = surface;
  // A new resolution is drawn afresh rather than shown scaled.
  if (rescaled) {
    w->invalid = QRegion(0, 0, size.width(), size.height());
    w->erase = true;
  }
  if (!w->control) {
    w->invalid = QRegion(0, 0, size.width(), size.height());
    w->erase = true;
  }
}

// Sends WM_PAINT when something is invalid; false when the window went meanwhile.
bool SendPaint(CWindow* w) {
  if (w->invalid.isEmpty() || w->inPaint) return true;
  w->inPaint = true;
  HWND h = w->handle;
  Dispatch(h, WM_PAINT, 0, 0);
  w = Find(h);
  if (!w) return false;
  w->inPaint = false;
  return true;
}

void PaintInvalidWindows() {
  std::vector<HWND> windows;
  EnumWindows(
      [](HWND top, LPARAM list) {
        auto* all = reinterpret_cast<std::vector<HWND>*>(list);
        all->push_back(top);
        // Parents before their children, as the screen shows them.
        for (size_t i = all->size() - 1; i < all->size(); ++i)
          for (HWND c = GetWindow((*all)[i], GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) all->push_back(c);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  for (HWND h : windows) {
    CWindow* w = Find(h);
    if (!w || w->control || w->invalid.isEmpty() || !IsWindowVisible(h)) continue;
    QRegion shown = w->invalid.translated(ClientRectInWidget(w).topLeft());
    if (SendPaint(w) && w->widget) w->widget->update(shown);
  }
}

bool PaintWindow(CWindow* w, QWidget* widget, QPaintEvent* e) {
  // A window moved to a screen of another resolution gets a surface of that resolution.
  if (w->surface.isNull() || w->surface.devicePixelRatio() != SurfaceRatio(w)) SurfaceResized(w);
  QRect client = ClientRectInWidget(w);
  HWND h = w->handle;
  if (!SendPaint(w)) return true;
  w = Find(h);
  QPainter p(widget);
  PaintNonClient(w, p);
  p.setClipRegion(e->region() & QRegion(client));
  p.drawImage(client.topLeft(), w->surface);
  return true;
}

}  // namespace platform::ui::detail

using namespace platform::ui::detail;

HDC BeginPaint(HWND window, LPPAINTSTRUCT ps) {
  CWindow* w = Find(window);
  if (!w || !ps) return nullptr;
  if (w->surface.isNull()) SurfaceResized(w);
  QRegion region = w->invalid;
  bool erase = w->erase;
  w->invalid = QRegion();
  w->erase = false;
  w->paintRegion = region;
  *ps = PAINTSTRUCT();
  // The painting is clipped to the invalid region.
  QPainter* painter = AcquireSurfacePainter(w);
  painter->save();
  painter->setClipRegion(region);
  ps->hdc = platform::CreatePainterDC(painter, Units(w->surface));
  SetLayout(ps->hdc, LayoutOf(w));
  QRect box = region.boundingRect();
  if (w->exStyle & WS_EX_LAYOUTRTL) box.moveLeft(ClientRectInWidget(w).width() - box.left() - box.width());
  ps->rcPaint = RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
  if (erase) ps->fErase = SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ps->hdc), 0) ? FALSE : TRUE;
  return ps->hdc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* ps) {
  if (!ps || !DeleteDC(ps->hdc)) return FALSE;
  CWindow* w = Find(window);
  if (!w || !w->surfacePainter) return TRUE;
  w->surfacePainter->restore();
  ReleaseSurfacePainter(w);
  // Painting outside a paint event shows at the next one.
  if (!w->inPaint && w->widget) w->widget->update(w->paintRegion.translated(ClientRectInWidget(w).topLeft()));
  return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  CWindow* w = Find(window);
  if (!w) return FALSE;
  if (!w->widget) return TRUE;
  QRect client(QPoint(0, 0), ClientRectInWidget(w).size());
  QRect r = rect ? Physical(w, FromRect(*rect)) & client : client;
  if (r.isEmpty()) return TRUE;
  if (w->control) {
    w->widget->update();
    return TRUE;
  }
  w->invalid += r;
  if (erase) w->erase = true;
  w->widget->update(r.translated(ClientRectInWidget(w).topLeft()));
  return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
  CWindow* w = Find(window);
  if (!w) return FALSE;
  if (rect)
    w->invalid -= Physical(w, FromRect(*rect));
  else
    w->invalid = QRegion();
  if (w->invalid.isEmpty()) w->erase = false;
  return TRUE;
}

BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL) {
  CWindow* w = Find(window);
  if (!w) return FALSE;
  QRect box = Physical(w, w->invalid.boundingRect());
  if (rect) *rect = box.isEmpty() ? RECT{} : RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
  return box.isEmpty() ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND window) {
  CWindow* w = Find(window);
  if (!w) return FALSE;
  // WM_PAINT goes to the window at once; the screen shows the result at Qt's next paint.
  if (w->control) {
    if (w->widget && w->widget->isVisible()) w->widget->repaint();
    return TRUE;
  }
  if (w->invalid.isEmpty() || !IsWindowVisible(window)) return TRUE;
  QRegion shown = w->invalid.translated(ClientRectInWidget(w).topLeft());
  if (SendPaint(w) && w->widget) w->widget->update(shown);
  return TRUE;
}

BOOL RedrawWindow(HWND window, const RECT* rect, HRGN, UINT flags) {
  CWindow* w = Find(window);
  if (!w) return FALSE;
  std::function<void(HWND)> apply = [&](HWND h) {
    if (flags & RDW_INVALIDATE) InvalidateRect(h, h == window ? rect : nullptr, (flags & RDW_ERASE) ? TRUE : FALSE);
    if (flags & RDW_VALIDATE) ValidateRect(h, h == window ? rect : nullptr);
    if ((flags & RDW_FRAME) && Find(h) && Find(h)->widget) Find(h)->widget->update();
    if (flags & RDW_ALLCHILDREN)
      for (HWND child = GetWindow(h, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) apply(child);
  };
  apply(window);
  if (flags & RDW_UPDATENOW) {
    std::function<void(HWND)> update = [&](HWND h) {
      UpdateWindow(h);
      if (flags & RDW_ALLCHILDREN)
        for (HWND child = GetWindow(h, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) update(child);
    };
    update(window);
    if (CWindow* still = Find(window); still && still->widget && still->widget->isVisible() && still->control)
      still->widget->repaint();
  }
  return TRUE;
}

HDC GetWindowDC(HWND window) { return GetDC(window); }

UINT GetDpiForWindow(HWND window) {
  if (!Find(window)) return 0;
  return static_cast<UINT>(
      std::lround(96 * platform::MonitorDevicePixelRatio(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST))));
}

int ScrollWindowEx(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN, LPRECT updateRect, UINT flags) {
  CWindow* w = Find(window);
  if (!w || w->surface.isNull()) return 0;
  QRect all(QPoint(0, 0), Units(w->surface));
  QRect area = scroll ? Physical(w, FromRect(*scroll)) & all : all;
  if (clip) area &= Physical(w, FromRect(*clip));
  if (w->exStyle & WS_EX_LAYOUTRTL) dx = -dx;
  const qreal ratio = w->surface.devicePixelRatio();
  QImage moved = w->surface.copy(QRectF(QRectF(area).topLeft() * ratio, QSizeF(area.size()) * ratio).toAlignedRect());
  moved.setDevicePixelRatio(ratio);
  {
    QPainter p(&w->surface);
    p.setClipRect(area);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(area.topLeft() + QPoint(dx, dy), moved);
  }
  QRegion uncovered = QRegion(area) - QRegion(area.translated(dx, dy) & area);
  if (updateRect) {
    QRect b = Physical(w, uncovered.boundingRect());
    *updateRect = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  }
  if (flags & SW_INVALIDATE) {
    w->invalid += uncovered;
    if (flags & SW_ERASE) w->erase = true;
  }
  if (w->widget) w->widget->update(area.translated(ClientRectInWidget(w).topLeft()));
  return uncovered.isEmpty() ? NULLREGION : SIMPLEREGION;
}
