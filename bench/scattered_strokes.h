// Strokes the page and view benchmarks place on their pages: the same wandering strokes from the
// same seed in every benchmark, so their figures compare.
//
// Rules: one process-wide pseudo-random sequence (not thread-safe; the benchmarks run on one
// thread); ScatteredStrokes starts it again from its seed, so it always gives the same strokes.
#pragma once

#include <cmath>
#include <vector>

#include "core/zd/zd_types.h"

namespace bench_support {

inline unsigned g_seed = 4711;

inline float Next() {
  g_seed = g_seed * 1103515245u + 12345u;
  return static_cast<float>((g_seed >> 8) & 0xFFFF) / 65535.0f;
}

// N short wandering strokes over the page's visible part, 20 points each.
inline std::vector<std::vector<Gdiplus::PointF>> ScatteredStrokes(int count) {
  g_seed = 4711;
  std::vector<std::vector<Gdiplus::PointF>> strokes;
  for (int s = 0; s < count; ++s) {
    float x = Next() * 760 + 20, y = Next() * 560 + 20, angle = Next() * 6.2832f;
    std::vector<Gdiplus::PointF> points;
    for (int i = 0; i < 20; ++i) {
      angle += (Next() - 0.5f) * 0.6f;
      x += std::cos(angle) * 2;
      y += std::sin(angle) * 2;
      points.emplace_back(x, y);
    }
    strokes.push_back(std::move(points));
  }
  return strokes;
}

}  // namespace bench_support
