// Repainting a page of ink, beside cairo drawing the same page in the same run: a 1600 x 1200
// page with 300 pen strokes of 50 to 400 points (widths 2 to 8, with their screen halo) and 20
// translucent highlighter strokes of width 20.
//   - FullRepaint: the whole page, every object;
//   - DamagedRepaint/0: only the rectangle of a newly finished stroke (the clip, 589 x 589 here),
//     every object asked; DamagedRepaint/200: a 200 x 200 rectangle at its centre, the damage of a
//     short stroke or an eraser touch, where the cost of asking every object weighs most;
//   - LiveInk/N: one pointer move while writing (three smoothed points added and their segments
//     drawn) with N points already on the page; the cost must not grow with N.
// Cairo draws single-threaded into an image surface of the same size. Qt's raster engine hands
// large fills to its global thread pool; the "_OneThread" runs paint from inside that pool, where
// Qt fills inline, for the single-threaded comparison (the plain runs are what the UI thread sees);
// they report the pool thread's processor time as thread_cpu_ms.
// The sides run in random interleaving, five repetitions each unless the command line says
// otherwise, so that a machine whose speed drifts during the run slows both sides alike; compare
// the medians.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <QGuiApplication>
#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "annotations/ink/annotation_pen.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_image.h"
#include "ink_page.h"

using Gdiplus::PointF;

namespace {

using namespace ink_page;

struct Released {
  void operator()(IAnnotation4Base* a) const { a->Release(); }
};
using Object = std::unique_ptr<IAnnotation4Base, Released>;

std::vector<Object> PageObjects(const std::vector<Stroke>& strokes) {
  std::vector<Object> objects;
  for (const Stroke& s : strokes) {
    Object o(s.highlighter ? CreateHighlighterAnnotation(nullptr) : CreatePenAnnotation(nullptr));
    o->SetPoints(s.points);
    o->SetProperty(CColorProp(ANNPROP_COLOR, s.colour));
    o->SetProperty(CLongProp(ANNPROP_LINE_WIDTH, s.width));
    objects.push_back(std::move(o));
  }
  return objects;
}

// The rectangle of a newly finished stroke: the box of the first pen stroke, grown by its width.
Gdiplus::RectF DamagedRect(const Stroke& s) {
  float l = s.points[0].X, t = s.points[0].Y, r = l, b = t;
  for (const PointF& p : s.points) {
    l = std::min(l, p.X), t = std::min(t, p.Y), r = std::max(r, p.X), b = std::max(b, p.Y);
  }
  return Gdiplus::RectF(std::floor(l) - 10, std::floor(t) - 10, std::ceil(r - l) + 20, std::ceil(b - t) + 20);
}

// The benchmark's damaged rectangle: the stroke's own (side 0), else a square of that side at its
// centre.
Gdiplus::RectF DamagedRect(const Stroke& s, int64_t side) {
  const Gdiplus::RectF stroke = DamagedRect(s);
  if (side == 0) return stroke;
  const float half = static_cast<float>(side) / 2;
  return Gdiplus::RectF(std::floor(stroke.X + stroke.Width / 2 - half), std::floor(stroke.Y + stroke.Height / 2 - half),
                        static_cast<float>(side), static_cast<float>(side));
}

void PaintOurs(ZDGraphicsContext& context, const std::vector<Object>& objects, const Gdiplus::RectF& area) {
  ZDSolidBrush white(0xFFFFFFFF);
  context.FillRectangleRect(&white, area);
  for (const Object& o : objects) o->Draw(&context, area.X, area.Y, area.Width, area.Height, false, 1);
}

struct OurPage {
  std::vector<Stroke> strokes = PageStrokes();
  std::vector<Object> objects = PageObjects(strokes);
  ZDBitmap surface{kWidth, kHeight};
  ZDGraphicsContext context{&surface};
  OurPage() { context.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias); }
};

struct CairoPage {
  std::vector<Stroke> strokes = PageStrokes();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  ~CairoPage() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
};

void FullRepaint_Ours(benchmark::State& state) {
  OurPage page;
  const Gdiplus::RectF all(0, 0, kWidth, kHeight);
  for (auto _ : state) PaintOurs(page.context, page.objects, all);
}
BENCHMARK(FullRepaint_Ours)->Unit(benchmark::kMillisecond);

double ThreadCpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Runs the call on a thread of Qt's global pool and waits for it; answers the processor time the
// call took on that thread (on a loaded machine the fairer figure beside cairo's CPU time).
template <class Call>
double OnPoolThread(Call call) {
  QSemaphore done;
  double used = 0;
  QThreadPool::globalInstance()->start([&] {
    const double start = ThreadCpuMilliseconds();
    call();
    used = ThreadCpuMilliseconds() - start;
    done.release();
  });
  done.acquire();
  return used;
}

void FullRepaint_OursOneThread(benchmark::State& state) {
  OurPage page;
  const Gdiplus::RectF all(0, 0, kWidth, kHeight);
  double cpu = 0;
  for (auto _ : state) cpu += OnPoolThread([&] { PaintOurs(page.context, page.objects, all); });
  state.counters["thread_cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(FullRepaint_OursOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void FullRepaint_Cairo(benchmark::State& state) {
  CairoPage page;
  const Gdiplus::RectF all(0, 0, kWidth, kHeight);
  for (auto _ : state) {
    PaintCairo(page.cr, page.strokes, all);
    cairo_surface_flush(page.surface);
  }
}
BENCHMARK(FullRepaint_Cairo)->Unit(benchmark::kMillisecond);

void DamagedRepaint_Ours(benchmark::State& state) {
  OurPage page;
  const Gdiplus::RectF area = DamagedRect(page.strokes[0], state.range(0));
  for (auto _ : state) {
    page.context.SetClipRect(area);
    PaintOurs(page.context, page.objects, area);
    page.context.ResetClip();
  }
  state.counters["area_px"] = area.Width * area.Height;
}
BENCHMARK(DamagedRepaint_Ours)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond);

void DamagedRepaint_OursOneThread(benchmark::State& state) {
  OurPage page;
  const Gdiplus::RectF area = DamagedRect(page.strokes[0], state.range(0));
  double cpu = 0;
  for (auto _ : state) {
    cpu += OnPoolThread([&] {
      page.context.SetClipRect(area);
      PaintOurs(page.context, page.objects, area);
      page.context.ResetClip();
    });
  }
  state.counters["thread_cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(DamagedRepaint_OursOneThread)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void DamagedRepaint_Cairo(benchmark::State& state) {
  CairoPage page;
  const Gdiplus::RectF area = DamagedRect(page.strokes[0], state.range(0));
  for (auto _ : state) {
    PaintCairo(page.cr, page.strokes, area);
    cairo_surface_flush(page.surface);
  }
}
BENCHMARK(DamagedRepaint_Cairo)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond);

// One pointer move while writing, with N points already on the page (here all in the stroke
// being written, the worst case for anything that walks the stroke). The stroke is begun anew,
// outside the timing, whenever it has grown a quarter (at least 3,000 points) past N, so every
// figure is taken near its own N. A move that makes the point list move to a larger block is
// timed on its own: "regrowths" counts them and "regrowth_us" is their share of each move.
void LiveInk(benchmark::State& state) {
  const auto existing = static_cast<size_t>(state.range(0));
  const size_t limit = existing + std::max<size_t>(existing / 4, 3000);
  ZDBitmap surface(kWidth, kHeight);
  ZDGraphicsContext context(&surface);
  context.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  Object pen;
  CAnnotationInkbased* ink = nullptr;
  RECT repaint;
  float angle = 0;
  float x = 800, y = 600;
  auto move = [&](ZDGraphicsContext* target) {
    angle += 0.05f;
    x = 800 + 500 * std::cos(angle) * std::sin(angle * 0.31f);
    y = 600 + 400 * std::sin(angle * 0.7f);
    pen->ContinueCreate(target, x, y, 0, 100, &repaint);
  };
  auto begin = [&] {
    pen = Object(CreatePenAnnotation(nullptr));
    pen->SetProperty(CColorProp(ANNPROP_COLOR, 0x202020));
    angle = 0;
    pen->BeginCreate(nullptr, 800, 600, 0, 100);
    ink = dynamic_cast<CAnnotationInkbased*>(pen.get());
    while (ink->Points().size() < existing) move(nullptr);
    // The timed moves trace the same stretch of the curve at every N: how long the segments
    // are, and so what drawing them costs, must not depend on how far the filling went.
    angle = 0;
  };
  begin();
  double regrowths = 0, regrowthNs = 0;
  for (auto _ : state) {
    if (ink->Points().size() >= limit) {
      state.PauseTiming();
      begin();
      state.ResumeTiming();
    }
    const size_t capacity = ink->Points().capacity();
    if (capacity - ink->Points().size() >= 3) {
      move(&context);
    } else {
      const auto start = std::chrono::steady_clock::now();
      move(&context);
      regrowthNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
      regrowths += ink->Points().capacity() != capacity ? 1 : 0;
    }
    benchmark::DoNotOptimize(ink->TakeLiveDamage());
  }
  state.counters["points"] = static_cast<double>(ink->Points().size());
  state.counters["regrowths"] = regrowths;
  state.counters["regrowth_us"] =
      regrowthNs / 1000 / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}
BENCHMARK(LiveInk)->Arg(100)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The command line with the interleaving and repetitions put first, so that flags given later win.
std::vector<char*> WithInterleaving(int argc, char** argv) {
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  static char repetitions[] = "--benchmark_repetitions=5";
  std::vector<char*> args{argv[0], interleave, repetitions};
  args.insert(args.end(), argv + 1, argv + argc);
  args.push_back(nullptr);
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  std::vector<char*> args = WithInterleaving(argc, argv);
  int count = static_cast<int>(args.size()) - 1;
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
