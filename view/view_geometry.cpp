// The view's coordinate and scroll arithmetic.
#include "view/view_geometry.h"

#include <algorithm>

#include "platform/win/window_constants.h"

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

RECT CViewGeometry::PageRectToClient(const RECT& page, LONG clientWidth, LONG clientHeight) const {
  const LONG visibleWidth = std::max<LONG>(1, m_visible.right - m_visible.left);
  const LONG visibleHeight = std::max<LONG>(1, m_visible.bottom - m_visible.top);
  auto sx = [&](LONG v) {
    return static_cast<LONG>(static_cast<long long>(v - m_visible.left) * clientWidth / visibleWidth);
  };
  auto sy = [&](LONG v) {
    return static_cast<LONG>(static_cast<long long>(v - m_visible.top) * clientHeight / visibleHeight);
  };
  return RECT{sx(page.left), sy(page.top), sx(page.right), sy(page.bottom)};
}

RECT CViewGeometry::CaptureClip(const RECT& clientOnScreen) const {
  RECT clip = clientOnScreen;
  if (m_visible.left < 0) {
    clip.left += static_cast<LONG>(m_zoom * static_cast<float>(-m_visible.left));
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
    case SB_BOTTOM: start = r.start + r.rangeMax - r.end; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: start = r.thumb; break;
    default: return std::nullopt;
  }
  start = std::min(start, r.rangeMax - (r.end - r.start));
  if (start < 1) start = 0;
  return start;
}

std::optional<LONG> WheelScrollPosition(short delta, LONG position, LONG rangeMax) {
  const int steps = delta / 120;
  if (steps == 0) return std::nullopt;
  return std::min<LONG>(position - 20 * steps, rangeMax);
}
