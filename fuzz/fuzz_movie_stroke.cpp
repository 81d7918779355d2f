// Feeds a movie's stroke to the reader that turns it into ink for the recognizer: the first four
// bytes are the count of points the movie claims, the rest the points text (UTF-8). Checks that
// reading never keeps more points than the claim or than the text holds pairs, and that every
// kept point is a whole 16-bit number.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "flash/player/enhanced_flash_container.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  int count = 0;
  std::memcpy(&count, data, sizeof count);
  const QString points = QString::fromUtf8(reinterpret_cast<const char*>(data + 4), static_cast<qsizetype>(size - 4));
  const std::vector<Gdiplus::PointF> stroke = ReadMovieStroke(points, count);
  const auto pairs = static_cast<size_t>(points.count(u',') / 2 + 1);
  if (stroke.size() > static_cast<size_t>(std::max(count, 0)) || stroke.size() > pairs) std::abort();
  for (const Gdiplus::PointF& p : stroke) {
    if (p.X != std::trunc(p.X) || p.Y != std::trunc(p.Y) || std::fabs(p.X) > 32768 || std::fabs(p.Y) > 32768)
      std::abort();
  }
  return 0;
}
