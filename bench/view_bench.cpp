// The whiteboard view's speed, beside cairo in the same run:
//   - ViewPenMove/N/repaint: one board-pen move of a stroke through the view window on the offscreen
//     platform (the view's handler, the page's live drawing and its damage, handed back to the
//     view as the main window does), then the repaint of the damage into the view's back buffer
//     and its one transfer to the window; a page of N objects. The figure must stay flat in N. (A mouse press on an
//     object first waits to see whether it is a drag, which a benchmark cannot answer; the pen takes the same road
//     after.) Each move is timed up to the repainted back buffer; the counters say how many repaints the moves caused
//     (one each) and how many pixels they drew, so the repaint is shown to be inside.
//   - CairoDamage200/N: cairo redrawing a 200 x 200 rectangle of the same page from scratch
//     (white, then every stroke whose box meets it). The view's move must not cost more.
//   - ViewScrollScreen: the realistic ink page at 200 % in an 800 x 600 window, scrolled by one
//     screen (down, then up again) through the scroll bar's message, up to the repainted back
//     buffer; CairoScrollScreen: cairo drawing the newly shown 800 x 600 pixels of the same page.
//   - ViewZoomStep: the realistic page going from 100 % to 125 % and back through the zoom
//     commands, up to the repainted back buffer; CairoZoomStep: cairo drawing the window's
//     800 x 600 pixels of the page from scratch.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "annotations/annotation_props.h"
#include "annotations/ink/annotation_inkbased.h"
#include "annotations/ink/annotation_pen.h"
#include "core/zd/zd_image.h"
#include "document/pagora_document.h"
#include "document/ui_state.h"
#include "fakes/document_parent_fake.h"
#include "ink_page.h"
#include "page/tools/tool_manager.h"
#include "placed_strokes.h"
#include "platform/ui/cmd_target.h"
#include "platform/ui/pump.h"
#include "platform/ui/winuser.h"
#include "scattered_strokes.h"
#include "view/whiteboard_view.h"

namespace {

using Gdiplus::PointF;

using bench_support::g_seed;
using bench_support::Next;
using bench_support::ScatteredStrokes;

constexpr int kStrokePoints = 200;
constexpr int kPen = 257;  // board 1, pen 1
POINT PathPoint(int i) { return POINT{100 + i * 3, 300 + static_cast<LONG>(60 * std::sin(i * 0.05))}; }

// The view that counts its repaints and the pixels they cover, so a benchmark can show that the
// repaint of the back buffer happened inside the timed step.
class CCountingView final : public CWhiteboardView {
 public:
  using CWhiteboardView::CWhiteboardView;
  long paints = 0;
  long long pixels = 0;

 protected:
  void OnPaint() override {
    RECT update{};
    if (::GetUpdateRect(m_hWnd, &update, FALSE)) {
      ++paints;
      pixels += static_cast<long long>(update.right - update.left) * (update.bottom - update.top);
    }
    CWhiteboardView::OnPaint();
  }
};

// The main window's part in a repaint: the document's redraw requests, a zoom change and a move
// of the visible part reach the view as the main window hands them on.
class CBenchFrame final : public CDocumentParentFake,
                          public IZoomChangedNotifier,
                          public IVisiblePartOfDocumentChangedNotifier {
 public:
  LONG RedrawPageRect(LONG left, LONG top, LONG right, LONG bottom) override {
    if (view) view->InvalidatePageRect(RECT{left, top, right, bottom});
    return 0;
  }
  void RelayoutView() override {
    if (view) view->RelayoutWhiteboard();
  }
  void OnZoomChanged(int) override {
    if (view && view->m_hWnd) view->Invalidate(FALSE);
  }
  void OnVisiblePartChanged(LONG, LONG, LONG, LONG) override {
    if (view) view->OnVisiblePartChanged();
  }
  CWhiteboardView* view = nullptr;
};

struct BenchView {
  // N scattered strokes, or (N = 0) the realistic ink page halved into page units.
  explicit BenchView(int objects, int zoom = 100, bool scrollBars = false) {
    document = std::make_unique<CPagoraDocument>(QStringLiteral("Untitled"), &parent, QString(), QString());
    document->InitializeNew();
    document->GetNotePageListModel()->GetPageNameAt(0, &parent.currentPage);
    document->GetUIState()->SetCurrentPage(parent.currentPage, false);
    document->GetUIState()->SetFullScreen(!scrollBars);
    document->GetUIState()->SetZoom(zoom);
    model = document->GetNotePageListModel()->GetNotePageModel(parent.currentPage);
    for (const auto& points : ScatteredStrokes(objects)) Place(points, 0x804020, 3, false);
    if (objects == 0) {
      for (const ink_page::Stroke& s : ink_page::PageStrokes()) {
        std::vector<PointF> units;
        for (const PointF& p : s.points) units.emplace_back(p.X / 2, p.Y / 2);
        // Widths are halved with the points, so at 200 % the pixels come out as wide as cairo's.
        Place(units, s.colour, std::max(1, s.width / 2), s.highlighter);
      }
    }
    std::vector<std::unique_ptr<ZDImage>> erasers;
    for (int i = 0; i < 3; ++i) erasers.push_back(std::make_unique<ZDBitmap>(48, 48));
    tools = std::make_unique<CToolManager>(CFilePath(QStringLiteral("/nonexistent/ToolsMenu.xml")),
                                           std::map<LONG, QString>{}, QStringLiteral("Customize..."), &penImage,
                                           &highlighterImage, std::move(erasers));
    // The view looks up the pointer's tool, the page the tool of the pointer's low byte.
    for (LONG contact : {kPen, kPen & 0xFF})
      tools->SetPenTool(contact, 0x202020, 3, 255, 0, LINECAP_NO_ANCHOR, LINECAP_NO_ANCHOR);
    CViewServices services;
    services.tools = tools.get();
    view = std::make_unique<CCountingView>(std::move(services));
    parent.view = view.get();
    document->GetUIState()->SetObservers(&parent, &parent, nullptr, nullptr, nullptr, nullptr);
    view->CreateView(nullptr, RECT{0, 0, 800, 600}, 0);
    view->ShowWindow(SW_SHOW);
    view->SetDocument(document.get(), nullptr);
    view->RebuildWhiteboard();
    view->UpdateWindow();
  }
  void Place(const std::vector<PointF>& points, LONG colour, LONG width, bool highlighter) {
    bench_support::PlaceStroke(model, points, colour, width, highlighter);
  }
  ~BenchView() {
    document->GetUIState()->SetObservers(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    parent.view = nullptr;
    view.reset();
    tools.reset();
    document.reset();
  }
  CBenchFrame parent;
  std::unique_ptr<CPagoraDocument> document;
  ZDBitmap penImage{24, 24}, highlighterImage{24, 24};
  std::unique_ptr<CToolManager> tools;
  CNotePageModel* model = nullptr;
  std::unique_ptr<CCountingView> view;
};

void ViewPenMove(benchmark::State& state) {
  BenchView bench(static_cast<int>(state.range(0)));
  const bool repaint = state.range(1) != 0;
  CCountingView& view = *bench.view;
  int i = kStrokePoints;
  bool started = false;
  long paints = 0;
  long long pixels = 0, moves = 0;
  for (auto _ : state) {
    if (i == kStrokePoints) {
      state.PauseTiming();
      if (i > 1 || started) {
        view.OnXYUp(PathPoint(i - 1).x, PathPoint(i - 1).y, 0, kPen);
        // Undo keeps the page at N objects.
        bench.document->GetUndoRedoManager()->Undo();
        view.UpdateWindow();
      }
      started = true;
      view.OnXYDown(PathPoint(0).x, PathPoint(0).y, 512, kPen);
      view.UpdateWindow();
      i = 1;
      state.ResumeTiming();
    }
    const long paintsBefore = view.paints;
    const long long pixelsBefore = view.pixels;
    const POINT from = PathPoint(i - 1);
    const POINT p = PathPoint(i++);
    view.OnXYMove(p.x, p.y, 512, kPen);
    if (repaint) {
      // The segment's box grown by the pen, as a stroke that is not drawn live asks it back.
      view.InvalidatePageRect(RECT{std::min(from.x, p.x) - 4, std::min(from.y, p.y) - 4, std::max(from.x, p.x) + 5,
                                   std::max(from.y, p.y) + 5});
    }
    view.UpdateWindow();
    // Only the moves' own repaints are counted.
    paints += view.paints - paintsBefore;
    pixels += view.pixels - pixelsBefore;
    ++moves;
  }
  view.OnXYUp(PathPoint(i - 1).x, PathPoint(i - 1).y, 0, kPen);
  // The strokes were made: each one added an object that its undo took away again.
  if (bench.model->GetAnnotationCount() != state.range(0) + 1) state.SkipWithError("the pen drew no stroke");
  state.counters["repaints_per_step"] = static_cast<double>(paints) / static_cast<double>(std::max(1LL, moves));
  state.counters["pixels_per_step"] = static_cast<double>(pixels) / static_cast<double>(std::max(1LL, moves));
}
// The page draws an opaque pen's new segment straight onto the window and asks no repaint until
// the pen is lifted (repaints_per_step 0); with the second argument 1 the segment's damage is
// also repainted through the back buffer at every move, as for a stroke that is not drawn live.
BENCHMARK(ViewPenMove)
    ->Args({100, 0})
    ->Args({10000, 0})
    ->Args({100, 1})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);

void CairoDamage200(benchmark::State& state) {
  const auto strokes = ScatteredStrokes(static_cast<int>(state.range(0)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 800, 600);
  cairo_t* cr = cairo_create(surface);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  const RECT damage{300, 200, 500, 400};
  // The strokes' boxes, grown by their half width, as the page's own hit test sees them.
  std::vector<RECT> boxes;
  for (const auto& s : strokes) {
    float l = s[0].X, t = s[0].Y, r = l, b = t;
    for (const PointF& p : s) l = std::min(l, p.X), t = std::min(t, p.Y), r = std::max(r, p.X), b = std::max(b, p.Y);
    boxes.push_back(
        RECT{static_cast<LONG>(l) - 2, static_cast<LONG>(t) - 2, static_cast<LONG>(r) + 3, static_cast<LONG>(b) + 3});
  }
  for (auto _ : state) {
    cairo_save(cr);
    cairo_rectangle(cr, damage.left, damage.top, 200, 200);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (size_t s = 0; s < strokes.size(); ++s) {
      const RECT& box = boxes[s];
      if (box.left >= damage.right || damage.left >= box.right || box.top >= damage.bottom || damage.top >= box.bottom)
        continue;
      cairo_set_source_rgb(cr, 0.125, 0.25, 0.5);
      cairo_set_line_width(cr, 3);
      ink_page::StrokeCairo(cr, strokes[s]);
    }
    cairo_restore(cr);
    cairo_surface_flush(surface);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(CairoDamage200)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Per step: the repaints and the pixels they covered.
void ReportPaints(benchmark::State& state, const CCountingView& view, long long steps) {
  const double n = static_cast<double>(std::max(1LL, steps));
  state.counters["repaints_per_step"] = static_cast<double>(view.paints) / n;
  state.counters["pixels_per_step"] = static_cast<double>(view.pixels) / n;
}

void ViewScrollScreen(benchmark::State& state) {
  BenchView bench(0, 200, true);
  CCountingView& view = *bench.view;
  RECT visible;
  bench.document->GetUIState()->GetVisibleRect(&visible);
  const LONG screen = visible.bottom - visible.top;
  bench.view->paints = 0;
  bench.view->pixels = 0;
  long long steps = 0;
  for (auto _ : state) {
    const LONG top = (steps++ % 2 == 0) ? screen : 0;
    view.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, top), 0);
    view.UpdateWindow();
  }
  ReportPaints(state, view, steps);
  state.counters["screen_units"] = static_cast<double>(screen);
}
BENCHMARK(ViewScrollScreen)->Unit(benchmark::kMillisecond);

void CairoNewArea(benchmark::State& state, const Gdiplus::RectF& area) {
  const auto strokes = ink_page::PageStrokes();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, ink_page::kWidth, ink_page::kHeight);
  cairo_t* cr = cairo_create(surface);
  for (auto _ : state) {
    ink_page::PaintCairo(cr, strokes, area);
    cairo_surface_flush(surface);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// The lower half of the page in pixels: the screen a scroll down shows.
void CairoScrollScreen(benchmark::State& state) { CairoNewArea(state, Gdiplus::RectF(0, 600, 800, 600)); }
BENCHMARK(CairoScrollScreen)->Unit(benchmark::kMillisecond);

void ViewZoomStep(benchmark::State& state) {
  BenchView bench(0, 100, true);
  CCountingView& view = *bench.view;
  bench.view->paints = 0;
  bench.view->pixels = 0;
  long long steps = 0;
  for (auto _ : state) {
    // 125 % and 100 % in turn: one step of the zoom commands each time.
    view.OnCmdMsg(steps++ % 2 == 0 ? 632 : 631, CN_COMMAND, nullptr, nullptr);
    view.UpdateWindow();
  }
  ReportPaints(state, view, steps);
}
BENCHMARK(ViewZoomStep)->Unit(benchmark::kMillisecond);

// The window's 800 x 600 pixels of the page, all new after a zoom step.
void CairoZoomStep(benchmark::State& state) { CairoNewArea(state, Gdiplus::RectF(0, 0, 800, 600)); }
BENCHMARK(CairoZoomStep)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
