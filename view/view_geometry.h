// CViewGeometry: the arithmetic between the window and the page — client and page points, page
// rectangles on the window, scroll positions by scroll code and the mouse wheel.
//
// Rules: plain values, no window and no page object, so every rule is tested without either.
// The zoom is the page object's factor (window pixels per page unit); the view never computes it.
// Integer results truncate toward zero, as the page's own arithmetic does.
#pragma once

#include <optional>

#include "platform/win/types.h"

class CViewGeometry {
 public:
  CViewGeometry(const RECT& visible, float zoom) : m_visible(visible), m_zoom(zoom > 0 ? zoom : 1.0f) {}

  POINT ClientToPage(LONG x, LONG y) const;
  void ClientToPageF(float* x, float* y) const;
  POINT PageToClient(LONG x, LONG y) const;
  // Scaled by the client size over the visible size (a visible extent of 0 counts as 1).
  RECT PageRectToClient(const RECT& page, LONG clientWidth, LONG clientHeight) const;

  // The cursor clip of a clipped capture: the client area on screen, narrowed to the page when
  // the page is narrower than the window (the visible left is negative then).
  RECT CaptureClip(const RECT& clientOnScreen) const;

 private:
  RECT m_visible;
  float m_zoom;
};

// One scroll message on one axis of the window's scroll bar.
struct CScrollRequest {
  UINT code = 0;      // SB_LINEUP ... SB_ENDSCROLL
  LONG thumb = 0;     // SB_THUMBPOSITION, SB_THUMBTRACK
  LONG start = 0;     // the visible rectangle's top (left)
  LONG end = 0;       // its bottom (right)
  LONG rangeMax = 0;  // the scroll bar's maximum
  LONG line = 10;     // page units per line
  LONG page = 200;    // page units per page
};

// The new visible start, or nothing for SB_ENDSCROLL and unknown codes (the view then only
// updates its bars). Clamped to rangeMax - visible extent; a result below 1 is 0.
std::optional<LONG> ScrolledStart(const CScrollRequest& request);

// The thumb position the wheel asks for: 20 units per notch of 120, not above the range maximum;
// nothing for less than a notch.
std::optional<LONG> WheelScrollPosition(short delta, LONG position, LONG rangeMax);
