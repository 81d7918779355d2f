// Painting a window's back buffer: 1,000 antialiased polylines of 100 points, 3 pixels wide, on a
// 1600 x 1200 store, and the copy of the store to the window's device context. The same strokes on
// a 32-bit bitmap, which holds its pixels unpremultiplied (ARGB) or premultiplied (PARGB), and that
// bitmap drawn onto the store.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/zd/zd_backing_store.h"
#include "core/zd/zd_image.h"
#include "fakes/memory_dc.h"

using namespace Gdiplus;

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

// Strokes that wander over the page, turning back at its edges, the same in every run.
std::vector<std::vector<PointF>> Strokes() {
  std::vector<std::vector<PointF>> strokes(1000);
  unsigned seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f;
  };
  for (auto& stroke : strokes) {
    float x = next() * kWidth, y = next() * kHeight, angle = next() * 6.2832f;
    for (int i = 0; i < 100; ++i) {
      angle += (next() - 0.5f) * 0.6f;
      x += std::cos(angle) * 6;
      y += std::sin(angle) * 6;
      if (x < 0 || x > kWidth) {
        angle = 3.14159265f - angle;
        x = std::clamp(x, 0.0f, static_cast<float>(kWidth));
      }
      if (y < 0 || y > kHeight) {
        angle = -angle;
        y = std::clamp(y, 0.0f, static_cast<float>(kHeight));
      }
      stroke.emplace_back(x, y);
    }
  }
  return strokes;
}

void PaintAndBlit(benchmark::State& state) {
  const auto strokes = Strokes();
  ZDBackingStore store(kWidth, kHeight, false);
  CMemoryDC window(kWidth, kHeight);  // the window the store is copied to

  ZDGraphicsContext* context = store.GetContext();
  context->SetSmoothingMode(SmoothingModeAntiAlias);
  ZDPen pen(0xFF1F4E9A, 3, false);
  pen.SetStartCap(LineCapRound);
  pen.SetEndCap(LineCapRound);
  pen.SetLineJoin(LineJoinRound);
  for (auto _ : state) {
    store.FillRect(0xFFFFFFFF);
    for (const auto& stroke : strokes) context->DrawLines(&pen, stroke.data(), static_cast<INT>(stroke.size()));
    store.BlitTo(window.dc, 0, 0, kWidth, kHeight, 0, 0);
    benchmark::DoNotOptimize(window.bits);
  }
  state.counters["strokes/s"] = benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(PaintAndBlit)->Unit(benchmark::kMillisecond);

void BlitOnly(benchmark::State& state) {
  ZDBackingStore store(kWidth, kHeight, false);
  store.FillRect(0xFF808080);
  CMemoryDC window(kWidth, kHeight);  // the window the store is copied to
  for (auto _ : state) {
    store.BlitTo(window.dc, 0, 0, kWidth, kHeight, 0, 0);
    benchmark::DoNotOptimize(window.bits);
  }
}
BENCHMARK(BlitOnly)->Unit(benchmark::kMillisecond);

// The strokes on a bitmap of the pixel format, then the bitmap drawn on the store.
void PaintOnBitmap(benchmark::State& state) {
  const auto strokes = Strokes();
  const auto format = static_cast<PixelFormat>(state.range(0));
  ZDBitmap bitmap(kWidth, kHeight, format);
  ZDBackingStore store(kWidth, kHeight, false);
  ZDPen pen(0xFF1F4E9A, 3, false);
  pen.SetStartCap(LineCapRound);
  pen.SetEndCap(LineCapRound);
  pen.SetLineJoin(LineJoinRound);
  for (auto _ : state) {
    {
      ZDGraphicsContext context(&bitmap);
      context.SetSmoothingMode(SmoothingModeAntiAlias);
      for (const auto& stroke : strokes) context.DrawLines(&pen, stroke.data(), static_cast<INT>(stroke.size()));
    }
    store.FillRect(0xFFFFFFFF);
    store.GetContext()->DrawImageAtI(&bitmap, 0, 0);
    benchmark::DoNotOptimize(store.GetContext());
  }
  state.counters["strokes/s"] = benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(PaintOnBitmap)
    ->Arg(PixelFormat32bppARGB)
    ->Arg(PixelFormat32bppPARGB)
    ->ArgName("format")
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
