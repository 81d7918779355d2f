// The rectangle tracker in the manner of MFC's CRectTracker: a rectangle with a border and eight
// resize handles that a window draws over its content and the user drags with the mouse.
//
// Rules: the four corner handles always exist; the middle handles of the top and bottom edges
// exist only when the rectangle is wide enough for them (width - 3 handles > 4), those of the
// left and right edges only when it is high enough, so that handles never crowd each other.
// Handles (resizeInside / resizeOutside) lie inside or outside the rectangle; a hatched border
// lies outside it and counts as the rectangle for hits. Track runs its own message loop with the
// mouse captured until the button goes up (TRUE when the rectangle changed), Esc or the right
// button (FALSE, the rectangle as it was); the outline shows on the screen as XOR drawing, that
// is, in the layer's overlay.
#pragma once

#include "platform/ui/wnd.h"

class CRectTracker {
 public:
  enum StyleFlags : UINT {
    solidLine = 1,
    dottedLine = 2,
    hatchedBorder = 4,
    resizeInside = 8,
    resizeOutside = 16,
    hatchInside = 32,
  };
  enum TrackerHit : int {
    hitNothing = -1,
    hitTopLeft = 0,
    hitTopRight = 1,
    hitBottomRight = 2,
    hitBottomLeft = 3,
    hitTop = 4,
    hitRight = 5,
    hitBottom = 6,
    hitLeft = 7,
    hitMiddle = 8,
  };

  CRectTracker() = default;
  CRectTracker(LPCRECT rect, UINT style) : m_rect(*rect), m_nStyle(style) {}
  virtual ~CRectTracker() = default;

  void Draw(CDC* dc) const;
  // The rectangle with its border and outside handles.
  void GetTrueRect(LPRECT rect) const;
  // The cursor of what lies under the mouse (only when hitTest is HTCLIENT); TRUE when set.
  BOOL SetCursor(CWnd* window, UINT hitTest) const;
  // Drags the handle (or the whole rectangle) under the point; see Rules.
  BOOL Track(CWnd* window, CPoint point, BOOL allowInvert = FALSE, CWnd* clipTo = nullptr);
  // Draws a new rectangle from the point.
  BOOL TrackRubberBand(CWnd* window, CPoint point, BOOL allowInvert = TRUE);
  int HitTest(CPoint point) const;
  // The handle a hit means once the rectangle is inverted (a right-to-left drag).
  int NormalizeHit(int handle) const;
  // Which handles exist: bit i for TrackerHit i.
  virtual UINT GetHandleMask() const;
  // The rectangle of a handle (0 .. 7).
  void GetHandleRect(int handle, CRect* rect) const;

  CRect m_rect;
  CSize m_sizeMin{0, 0};  // the smallest size a drag leaves (0: GetSystemMetrics' drag size)
  int m_nHandleSize = 6;
  UINT m_nStyle = 0;

 protected:
  // Lets a class keep the rectangle within bounds while it is dragged.
  virtual void AdjustRect(int handle, LPRECT rect);
  // After each change of the rectangle while tracking.
  virtual void OnChangedRect(const CRect& old);
  virtual void DrawTrackerRect(LPCRECT rect, CWnd* clipTo, CDC* dc, CWnd* window);
  virtual int GetHandleSize(LPCRECT rect = nullptr) const;

 private:
  BOOL TrackHandle(int handle, CWnd* window, CPoint point, CWnd* clipTo);
  // The inflation of the true rectangle over m_rect.
  int Border() const;

  BOOL m_bAllowInvert = FALSE;
  CRect m_rectLast;
  bool m_bShown = false;
};
