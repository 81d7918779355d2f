// The rectangle tracker: hit tests, handles, drawing and the tracking loop.
#include "platform/ui/rect_tracker.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ui/resources.h"
#include "platform/win/display_facts.h"
#include "platform/win/gdi.h"

namespace {

bool HasHandles(UINT style) { return (style & (CRectTracker::resizeInside | CRectTracker::resizeOutside)) != 0; }

// How each handle moves the edges: -1 the left or top, 1 the right or bottom, 0 neither.
struct CHandleEdges {
  int x;
  int y;
};
// Indexed by handle number: 0 to 3 are the corners clockwise from the top left, 4 to 7 the sides
// clockwise from the top. The bits of GetHandleMask and the cursors in SetCursor follow the same
// order.
constexpr CHandleEdges kEdges[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};

}  // namespace

int CRectTracker::GetHandleSize(LPCRECT rect) const {
  CRect r = rect ? CRect(*rect) : m_rect;
  int size = m_nHandleSize;
  // Inside handles of a small rectangle shrink to half its shorter side.
  if (!(m_nStyle & resizeOutside)) {
    int shorter = std::min(std::abs(r.Width()), std::abs(r.Height()));
    // A handle size of 6 in a rectangle 8 wide and 40 high gives min(6, 4) = 4. The floor of 1
    // keeps handles from vanishing in an empty rectangle.
    size = std::min(size, std::max(1, shorter / 2));
  }
  return size;
}

// How far the tracker reaches beyond its rectangle. For outside handles it equals the inflation in
// GetHandleRect, so GetTrueRect encloses them and HitTest's first check does not lose them.
int CRectTracker::Border() const {
  if (m_nStyle & (resizeOutside | hatchedBorder)) return m_nHandleSize - 1;
  return (m_nStyle & (solidLine | dottedLine)) ? 1 : 0;
}

void CRectTracker::GetTrueRect(LPRECT rect) const {
  CRect r = m_rect;
  r.NormalizeRect();
  int b = Border();
  r.InflateRect(b, b);
  *rect = r;
}

UINT CRectTracker::GetHandleMask() const {
  UINT mask = 0x0F;
  int room = m_nHandleSize * 3;
  // Middle handles appear only where three handles and more than 4 pixels fit: with size 6 a width
  // of 22 shows none, 23 does. 0x50 is bits 4 and 6, 0xA0 bits 5 and 7.
  if (std::abs(m_rect.Width()) - room > 4) mask |= 0x50;   // top and bottom
  if (std::abs(m_rect.Height()) - room > 4) mask |= 0xA0;  // right and left
  return mask;
}

void CRectTracker::GetHandleRect(int handle, CRect* out) const {
  CRect r = m_rect;
  r.NormalizeRect();
  const int size = GetHandleSize();
  // Outside handles sit on the border ring, inside ones within the rectangle.
  if (m_nStyle & resizeOutside) r.InflateRect(size - 1, size - 1);
  // Clamped so that a number out of range cannot read past the table.
  const CHandleEdges e = kEdges[std::clamp(handle, 0, 7)];
  // With outside handles of size 6 and a rectangle from x 10 to 110, the inflated one runs from 5
  // to 115: left handles start at 5, right ones at 109, middle ones at 5 + (110 - 6) / 2 = 57.
  int x = e.x < 0 ? r.left : e.x > 0 ? r.right - size : r.left + (r.Width() - size) / 2;
  int y = e.y < 0 ? r.top : e.y > 0 ? r.bottom - size : r.top + (r.Height() - size) / 2;
  out->SetRect(x, y, x + size, y + size);
}

int CRectTracker::HitTest(CPoint point) const {
  CRect outer;
  GetTrueRect(&outer);
  if (!outer.PtInRect(point)) return hitNothing;
  // Handles go before the body, and the lowest number wins where they overlap. The number tells
  // the place on the screen, because handles are laid on the normalized rectangle; NormalizeHit
  // turns it into the edge of m_rect.
  if (HasHandles(m_nStyle)) {
    const UINT mask = GetHandleMask();
    for (int i = 0; i < 8; ++i) {
      CRect h;
      GetHandleRect(i, &h);
      if ((mask & (1u << i)) && h.PtInRect(point)) return i;
    }
  }
  // Between outside handles a plain border is no part of the tracker; a hatched one is.
  if (!(m_nStyle & hatchedBorder)) {
    CRect inner = m_rect;
    inner.NormalizeRect();
    if (m_nStyle & (solidLine | dottedLine)) inner.InflateRect(1, 1);
    if (!inner.PtInRect(point)) return hitNothing;
  }
  return hitMiddle;
}

// Mirrors the handle on each axis where m_rect is inverted: with a negative width handle 0 (left,
// top) becomes 1 (right, top). Misses and the middle pass through unchanged.
int CRectTracker::NormalizeHit(int handle) const {
  if (handle < 0 || handle == hitMiddle) return handle;
  CHandleEdges e = kEdges[handle];
  if (m_rect.Width() < 0) e.x = -e.x;
  if (m_rect.Height() < 0) e.y = -e.y;
  for (int i = 0; i < 8; ++i)
    if (kEdges[i].x == e.x && kEdges[i].y == e.y) return i;
  return handle;
}

BOOL CRectTracker::SetCursor(CWnd* window, UINT hitTest) const {
  if (!window || hitTest != HTCLIENT) return FALSE;
  POINT p;
  ::GetCursorPos(&p);
  ::ScreenToClient(window->m_hWnd, &p);
  int hit = NormalizeHit(HitTest(p));
  // FALSE leaves the choice of cursor to the caller.
  if (hit < 0) return FALSE;
  static LPCWSTR const kCursors[] = {IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZENS,
                                     IDC_SIZEWE,   IDC_SIZENS,   IDC_SIZEWE,   IDC_SIZEALL};
  ::SetCursor(LoadCursorW(nullptr, kCursors[hit]));
  return TRUE;
}

void CRectTracker::Draw(CDC* dc) const {
  if (!dc) return;
  CRect r = m_rect;
  r.NormalizeRect();
  HDC h = dc->GetSafeHdc();
  // The empty brush makes Rectangle draw its outline only and leave the contents alone.
  HGDIOBJ oldBrush = SelectObject(h, GetStockObject(NULL_BRUSH));
  if (m_nStyle & (solidLine | dottedLine)) {
    HPEN pen = CreatePen((m_nStyle & dottedLine) ? PS_DOT : PS_SOLID, 0, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(h, pen);
    Rectangle(h, r.left, r.top, r.right, r.bottom);
    // The pen must leave the device context before it is deleted, since a selected object cannot
    // be.
    SelectObject(h, oldPen);
    DeleteObject(pen);
  }
  SelectObject(h, oldBrush);
  if (m_nStyle & (hatchedBorder | hatchInside)) {
    // The hatching shows as a mid grey, which reads as hatched at any resolution.
    HBRUSH hatch = CreateSolidBrush(RGB(128, 128, 128));
    CRect outer = r;
    const int b = m_nHandleSize - 1;
    if (m_nStyle & hatchedBorder) {
      outer.InflateRect(b, b);
      // The top and bottom bands take the corners and the side bands fill only the height between
      // them, so no part is painted twice.
      const RECT bands[] = {{outer.left, outer.top, outer.right, r.top},
                            {outer.left, r.bottom, outer.right, outer.bottom},
                            {outer.left, r.top, r.left, r.bottom},
                            {r.right, r.top, outer.right, r.bottom}};
      for (const RECT& band : bands) FillRect(h, &band, hatch);
    }
    if (m_nStyle & hatchInside) FillRect(h, &r, hatch);
    DeleteObject(hatch);
  }
  // Drawn last so that the handles lie on top of the hatching.
  if (HasHandles(m_nStyle)) {
    const UINT mask = GetHandleMask();
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    for (int i = 0; i < 8; ++i) {
      if (!(mask & (1u << i))) continue;
      CRect handle;
      GetHandleRect(i, &handle);
      FillRect(h, &handle, black);
    }
    DeleteObject(black);
  }
}

// Does nothing here. TrackHandle passes each proposed rectangle through it before storing it,
// which is the place to snap or limit a drag.
void CRectTracker::AdjustRect(int, LPRECT) {}
// Called with the previous rectangle once m_rect and the outline show the new one.
void CRectTracker::OnChangedRect(const CRect&) {}

void CRectTracker::DrawTrackerRect(LPCRECT rect, CWnd*, CDC* dc, CWnd* window) {
  // An XOR outline on the screen: drawn twice it is gone.
  CRect r = *rect;
  r.NormalizeRect();
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  // The device context covers the whole screen, so client coordinates must become screen
  // coordinates.
  if (window) ::MapWindowPoints(window->m_hWnd, nullptr, corners, 2);
  HDC h = dc->GetSafeHdc();
  int oldMode = SetROP2(h, R2_XORPEN);
  HGDIOBJ oldBrush = SelectObject(h, GetStockObject(NULL_BRUSH));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  HGDIOBJ oldPen = SelectObject(h, pen);
  Rectangle(h, corners[0].x, corners[0].y, corners[1].x, corners[1].y);
  SelectObject(h, oldPen);
  SelectObject(h, oldBrush);
  SetROP2(h, oldMode);
  DeleteObject(pen);
}

BOOL CRectTracker::Track(CWnd* window, CPoint point, BOOL allowInvert, CWnd* clipTo) {
  int hit = HitTest(point);
  if (hit < 0) return FALSE;
  m_bAllowInvert = allowInvert;
  return TrackHandle(hit, window, point, clipTo);
}

// Begins with an empty rectangle at the point and drags its bottom right corner; with allowInvert
// it can grow to the left and upwards too.
BOOL CRectTracker::TrackRubberBand(CWnd* window, CPoint point, BOOL allowInvert) {
  m_bAllowInvert = allowInvert;
  m_rect.SetRect(point.x, point.y, point.x, point.y);
  return TrackHandle(hitBottomRight, window, point, nullptr);
}

BOOL CRectTracker::TrackHandle(int handle, CWnd* window, CPoint point, CWnd* clipTo) {
  // A capture already held means another drag is under way, and two loops must not share the
  // mouse.
  if (!window || !window->m_hWnd || ::GetCapture()) return FALSE;
  const CRect original = m_rect;
  // The value 2 occurs nowhere in kEdges and marks a move of the whole rectangle.
  const CHandleEdges e = handle == hitMiddle ? CHandleEdges{2, 2} : kEdges[handle];
  CSize minimum = m_sizeMin;
  // The system's drag distance stands in only when neither side of m_sizeMin is set.
  if (minimum.cx <= 0 && minimum.cy <= 0) minimum = CSize(GetSystemMetrics(SM_CXDRAG), GetSystemMetrics(SM_CYDRAG));

  HWND captured = window->m_hWnd;
  ::SetCapture(captured);
  HDC screen = ::GetDC(nullptr);
  CDC dc(screen);
  // While tracking, m_rectLast is the outline now on the screen. Erasing works only by drawing
  // exactly that rectangle again.
  m_rectLast = m_rect;
  DrawTrackerRect(&m_rectLast, clipTo, &dc, window);
  m_bShown = true;

  BOOL accepted = FALSE;
  for (bool tracking = true; tracking;) {
    MSG msg;
    // The quit message was taken by this inner loop, so it is posted again for the outer one to
    // end too.
    if (!::GetMessageW(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    // The capture was lost to another window or released: the drag ends as cancelled.
    if (::GetCapture() != captured) break;
    switch (msg.message) {
      case WM_MOUSEMOVE:
      case WM_LBUTTONUP: {
        const int dx = GET_X_LPARAM(msg.lParam) - point.x;
        const int dy = GET_Y_LPARAM(msg.lParam) - point.y;
        // Each step starts from the original rectangle and the total mouse distance, so an edge
        // held at the minimum follows the mouse again once it comes back.
        CRect r = original;
        if (e.x == 2) {
          r.OffsetRect(dx, dy);
        } else {
          (e.x < 0 ? r.left : r.right) += e.x ? dx : 0;
          (e.y < 0 ? r.top : r.bottom) += e.y ? dy : 0;
          // Keep the smallest size; without inversion the moved edge stops there.
          auto hold = [&](LONG& moved, LONG fixed, int sign, int least) {
            if (sign == 0) return;
            LONG span = (moved - fixed) * sign;
            // With the left edge fixed at 100 and a minimum of 10, dragging the right edge to 104
            // gives 110. Dragging it to 70 gives 110 without inversion; with inversion the span of
            // -30 is large enough and 70 stands, while 95 still goes to 110.
            if (span < least && (!m_bAllowInvert || span > -least)) moved = fixed + sign * least;
          };
          if (e.x) hold(e.x < 0 ? r.left : r.right, e.x < 0 ? r.right : r.left, e.x < 0 ? -1 : 1, minimum.cx);
          if (e.y) hold(e.y < 0 ? r.top : r.bottom, e.y < 0 ? r.bottom : r.top, e.y < 0 ? -1 : 1, minimum.cy);
        }
        AdjustRect(handle, &r);
        const CRect old = m_rect;
        m_rect = r;
        // An unchanged rectangle is not redrawn, which avoids flicker; otherwise the old outline
        // is erased before the new one is drawn.
        if (!(m_rect == m_rectLast)) {
          DrawTrackerRect(&m_rectLast, clipTo, &dc, window);
          DrawTrackerRect(&m_rect, clipTo, &dc, window);
          m_rectLast = m_rect;
          OnChangedRect(old);
        }
        // The release was first handled as a move, so its position is the final one. The drag
        // counts only if the rectangle differs from the one at the start.
        if (msg.message == WM_LBUTTONUP) {
          accepted = !(m_rect == original);
          tracking = false;
        }
        break;
      }
      case WM_KEYDOWN:
        if (msg.wParam == VK_ESCAPE) tracking = false;
        break;
      case WM_RBUTTONDOWN: tracking = false; break;
      // Other messages are still delivered, so painting and timers go on during the drag.
      default: ::DispatchMessageW(&msg); break;
    }
  }
  if (m_bShown) DrawTrackerRect(&m_rectLast, clipTo, &dc, window);
  m_bShown = false;
  // The screen's device context belongs to GetDC and ReleaseDC, so the wrapper has to let go of it
  // first.
  dc.Detach();
  ::ReleaseDC(nullptr, screen);
  // Released only while it is still ours; another window may have taken it.
  if (::GetCapture() == captured) ::ReleaseCapture();
  if (!accepted) m_rect = original;
  // An inverted drag ends with left and right, or top and bottom, put in order. A cancelled one
  // gets its original rectangle back normalized as well.
  m_rect.NormalizeRect();
  return accepted;
}
