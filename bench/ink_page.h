// The realistic ink page the benchmarks share: a 1600 x 1200 pixel page with 300 pen strokes of
// 50 to 400 points (widths 2 to 8, with their screen halo) and 20 translucent highlighter strokes
// of width 20, the same in every run, and cairo drawing it as the baseline of our drawing.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/zd/zd_types.h"
#include "platform/win/types.h"

namespace ink_page {

using Gdiplus::PointF;

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

struct Stroke {
  std::vector<PointF> points;
  int width;
  bool highlighter;
  LONG colour;
};

// The same strokes in every run: wandering lines that turn back at the page's edges.
inline std::vector<Stroke> PageStrokes() {
  unsigned seed = 4711;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f;
  };
  std::vector<Stroke> strokes;
  for (int s = 0; s < 320; ++s) {
    const bool highlighter = s >= 300;
    Stroke stroke{{},
                  highlighter ? 20 : 2 + static_cast<int>(next() * 6.99f),
                  highlighter,
                  highlighter ? 0x00FFFF : static_cast<LONG>(next() * 0xFFFFFF)};
    const int count = highlighter ? 120 : 50 + static_cast<int>(next() * 350);
    float x = next() * kWidth, y = next() * kHeight, angle = next() * 6.2832f;
    for (int i = 0; i < count; ++i) {
      angle += (next() - 0.5f) * 0.5f;
      x = std::clamp(x + std::cos(angle) * 4, 0.0f, static_cast<float>(kWidth));
      y = std::clamp(y + std::sin(angle) * 4, 0.0f, static_cast<float>(kHeight));
      if (x <= 0 || x >= kWidth || y <= 0 || y >= kHeight) angle += 3.14159265f;
      stroke.points.emplace_back(x, y);
    }
    strokes.push_back(std::move(stroke));
  }
  return strokes;
}

inline void StrokeCairo(cairo_t* cr, const std::vector<PointF>& points) {
  cairo_move_to(cr, points[0].X, points[0].Y);
  for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].X, points[i].Y);
  cairo_stroke(cr);
}

inline void PaintCairo(cairo_t* cr, const std::vector<Stroke>& strokes, const Gdiplus::RectF& area) {
  cairo_save(cr);
  cairo_rectangle(cr, area.X, area.Y, area.Width, area.Height);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (const Stroke& s : strokes) {
    const double r = (s.colour & 0xFF) / 255.0, g = ((s.colour >> 8) & 0xFF) / 255.0,
                 b = ((s.colour >> 16) & 0xFF) / 255.0;
    if (s.highlighter) {
      // Darkens what lies beneath, as the mask pen does.
      cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
      cairo_set_source_rgba(cr, r, g, b, 1);
      cairo_set_line_width(cr, s.width);
      StrokeCairo(cr, s.points);
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
      continue;
    }
    cairo_set_source_rgba(cr, r, g, b, 0.5);  // the halo
    cairo_set_line_width(cr, s.width + 1);
    StrokeCairo(cr, s.points);
    cairo_set_source_rgba(cr, r, g, b, 1);
    cairo_set_line_width(cr, std::max(s.width - 1, 1));
    StrokeCairo(cr, s.points);
  }
  cairo_restore(cr);
}

}  // namespace ink_page
