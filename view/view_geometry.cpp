// The view's coordinate and scroll arithmetic.
#include "view/view_geometry.h"

#include <algorithm>
#include <cmath>

#include "platform/win/window_constants.h"

// Converts between window client units, page units and device pixels by way of the zoom, the
// device ratio and the visible rectangle's corner. Damage starts in ToDevice as pixels of the
// whole page image; DeviceDamage moves it to the client's corner by ImageOrigin, and ClientDamage
// divides by the ratio to get client units. The free functions at the end work out scroll
// positions on one axis from plain numbers and need no geometry object.
POINT CViewGeometry::ClientToPage(LONG x, LONG y) const {
  return POINT{static_cast<LONG>(x / m_zoom + m_visible.left), static_cast<LONG>(y / m_zoom + m_visible.top)};
}

void CViewGeometry::ClientToPageF(float* x, float* y) const {
  *x = *x / m_zoom + static_cast<float>(m_visible.left);
  *y = *y / m_zoom + static_cast<float>(m_visible.top);
}

POINT CViewGeometry::PageToClient(LONG x, LONG y) const {
  return POINT{static_cast<LONG>(m_zoom * static_cast<float>(x - m_visible.left)),
               static_cast<LONG>(m_zoom * static_cast<float>(y - m_visible.top))};
}

RECT CViewGeometry::ToDevice(const RECT& page, double originX, double originY) const {
  // In double, the zoom as the page's transform holds it: a float scale of page units.
  const double scale = static_cast<double>(m_zoom) * m_ratio;
  // The margin grows with the screen ratio and is rounded up: ratio 1 gives 2 pixels, 1.25 gives
  // 3.
  const LONG margin = static_cast<LONG>(std::ceil(kDamageMarginUnits * m_ratio));
  // Floor rather than a cast, because a cast would pull negative coordinates inward. At scale 1.5
  // and margin 2, a left edge of 3 becomes 4.5, then 4, then 2.
  auto down = [&](LONG v, double origin) { return static_cast<LONG>(std::floor((v - origin) * scale)) - margin; };
  auto up = [&](LONG v, double origin) { return static_cast<LONG>(std::ceil((v - origin) * scale)) + margin; };
  return RECT{down(page.left, originX), down(page.top, originY), up(page.right, originX), up(page.bottom, originY)};
}

RECT CViewGeometry::DeviceDamage(const RECT& page) const {
  // The client's device pixel 0 is the kept image's ImageOrigin, so both agree to the pixel.
  const RECT image = ImageDamage(page);
  const POINT origin = ImageOrigin();
  // Shifting by a whole-pixel origin keeps the size of the image damage; subtracting before
  // rounding could move an edge by one pixel against the kept image.
  return RECT{image.left - origin.x, image.top - origin.y, image.right - origin.x, image.bottom - origin.y};
}

RECT CViewGeometry::ClientDamage(const RECT& page) const {
  const RECT d = DeviceDamage(page);
  // At ratio 2 a device edge of -3 becomes -2 client units; truncating to -1 would leave a pixel
  // uncovered.
  auto down = [&](LONG v) { return static_cast<LONG>(std::floor(v / m_ratio)); };
  auto up = [&](LONG v) { return static_cast<LONG>(std::ceil(v / m_ratio)); };
  return RECT{down(d.left), down(d.top), up(d.right), up(d.bottom)};
}

RECT CViewGeometry::ImageDamage(const RECT& page) const { return ToDevice(page, 0, 0); }

RECT CViewGeometry::PageOfImagePixels(const RECT& pixels) const {
  // Never zero, since the constructor replaces a zoom or ratio that is not positive by 1.
  const double scale = static_cast<double>(m_zoom) * m_ratio;
  return RECT{static_cast<LONG>(std::floor(pixels.left / scale)), static_cast<LONG>(std::floor(pixels.top / scale)),
              static_cast<LONG>(std::ceil(pixels.right / scale)), static_cast<LONG>(std::ceil(pixels.bottom / scale))};
}

POINT CViewGeometry::ImageOrigin() const {
  const double scale = static_cast<double>(m_zoom) * m_ratio;
  return POINT{static_cast<LONG>(std::lround(m_visible.left * scale)),
               static_cast<LONG>(std::lround(m_visible.top * scale))};
}

RECT CViewGeometry::ClientToDevice(const RECT& client) const {
  return RECT{static_cast<LONG>(std::floor(client.left * m_ratio)), static_cast<LONG>(std::floor(client.top * m_ratio)),
              static_cast<LONG>(std::ceil(client.right * m_ratio)),
              static_cast<LONG>(std::ceil(client.bottom * m_ratio))};
}

RECT CViewGeometry::CaptureClip(const RECT& clientOnScreen) const {
  RECT clip = clientOnScreen;
  if (m_visible.left < 0) {
    clip.left += static_cast<LONG>(m_zoom * static_cast<float>(-m_visible.left));
    // Measured from the left edge already moved above, so the order matters. With a visible left
    // of -100 and zoom 1.5, left moves by 150 and right lies 1200 beyond it.
    clip.right = clip.left + static_cast<LONG>(m_zoom * 800.0f);
  }
  return clip;
}

std::optional<LONG> ScrolledStart(const CScrollRequest& r) {
  LONG start = r.start;
  switch (r.code) {
    case SB_LINEUP: start -= r.line; break;
    case SB_LINEDOWN: start += r.line; break;
    case SB_PAGEUP: start -= r.page; break;
    case SB_PAGEDOWN: start += r.page; break;
    case SB_TOP: start = 0; break;
    // Equals rangeMax less the visible extent: start 100, end 700 and maximum 1000 give 400.
    case SB_BOTTOM: start = r.start + r.rangeMax - r.end; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: start = r.thumb; break;
    default: return std::nullopt;
  }
  // The upper limit comes first. When the visible extent exceeds the range this limit is negative,
  // and the next line then brings the result to 0.
  start = std::min(start, r.rangeMax - (r.end - r.start));
  if (start < 1) start = 0;
  return start;
}

std::optional<LONG> WheelScrollPosition(short delta, LONG position, LONG rangeMax) {
  // Integer division drops a partial notch in both directions: 119 and -119 give no step, -240
  // gives -2 and so moves the position forward by 40.
  const int steps = delta / 120;
  if (steps == 0) return std::nullopt;
  return std::min<LONG>(position - 20 * steps, rangeMax);
}
