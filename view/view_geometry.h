// CViewGeometry: the arithmetic between the window and the page — client and page points, the
// damage a page rectangle does on the window and in the kept page image, scroll positions by
// scroll code and the mouse wheel.
//
// Rules: plain values, no window and no page object, so every rule is tested without either.
// The zoom is the page object's factor (window units per page unit); the view never computes it.
// The device pixel ratio is the window's screen's (device pixels per unit, fractional too). Point
// results truncate toward zero, as the page's own arithmetic does. Damage is computed here and
// nowhere else: from page units through the zoom (as the page draws) into device pixels, rounded
// outward and widened for antialiased edges, so that a damaged rectangle always covers every
// device pixel its drawing touched, whatever the ratio.
#pragma once

#include <optional>

#include "platform/win/types.h"

class CViewGeometry {
 public:
  CViewGeometry(const RECT& visible, float zoom, double ratio = 1.0)
      : m_visible(visible), m_zoom(zoom > 0 ? zoom : 1.0f), m_ratio(ratio > 0 ? ratio : 1.0) {}

  // Device pixels widened on each side of a damaged rectangle: a soft stroke edge reaches past
  // the bounds the page reports by up to a unit.
  static constexpr int kDamageMarginUnits = 2;

  POINT ClientToPage(LONG x, LONG y) const;
  void ClientToPageF(float* x, float* y) const;
  POINT PageToClient(LONG x, LONG y) const;
  // The device pixels of the window's client area that drawing the page rectangle touches
  // (origin: the client's top left), widened by the margin.
  RECT DeviceDamage(const RECT& page) const;
  // The client units that cover DeviceDamage: what the window is invalidated with.
  RECT ClientDamage(const RECT& page) const;
  // The same pixels in a kept image of the whole page (origin: the page's top left).
  RECT ImageDamage(const RECT& page) const;
  // The page units that cover a rectangle of the kept image's pixels (for drawing it).
  RECT PageOfImagePixels(const RECT& pixels) const;
  // The kept image's pixel under the client's top left: the visible rectangle's corner through
  // the zoom, to the nearest device pixel.
  POINT ImageOrigin() const;
  // A rectangle of client units as the device pixels it covers.
  RECT ClientToDevice(const RECT& client) const;

  // The cursor clip of a clipped capture: the client area on screen, narrowed to the page when
  // the page is narrower than the window (the visible left is negative then).
  RECT CaptureClip(const RECT& clientOnScreen) const;

 private:
  // Page units (relative to the origin, in page units) to device pixels, rounded outward.
  RECT ToDevice(const RECT& page, double originX, double originY) const;

  RECT m_visible;
  float m_zoom;
  double m_ratio;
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
