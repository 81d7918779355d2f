// The whiteboard page's speed, beside cairo in the same run:
//   - PenMove/N: one pointer move of a 200-point pen stroke through the page (the event through
//     the chain, the stroke's growth and its newest segment drawn into the back buffer) on a page
//     of N objects; PenMoveCairo/N redraws the move's damaged rectangle from scratch (white, then
//     every stroke whose box meets it, the stroke being written included). The page's figure must
//     stay flat in N and below cairo's.
//   - PenMoveRepaint/N: the same move followed by repainting its damaged rectangle through the
//     page (sheet and every object meeting it), for comparison.
//   - HitTest/N: the object under a point on a page of N objects (the page model's hit test with
//     the foreground's mask); must stay under 50 us at 5,000.
//   - EraseMoveThroughInk/N, EraseMoveBesideInk/N: one step of a 30-unit eraser on a page of N
//     strokes (1,000 steps over the whole ink, or over the empty half of the page below it).
//     Finding the strokes must not grow with N: beside the ink the figure at 5,000 matches the one
//     at 500, and through the ink the time per stroke met (the counter) does.
//   - SelectAll/N, Nudge/N, MoveAndUndo/N: the selection of a page of N strokes: selecting all
//     of them (and clearing again, not timed), moving the whole selection one unit with the
//     arrow key, and dragging it one unit on its own page (one "Move" step) followed by undo.
//   - FullRepaint: the realistic ink page of ink_bench drawn through the page object at 200 %
//     (sheet, objects, decorations) beside cairo drawing the same strokes.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <QGuiApplication>
#include <memory>
#include <vector>

#include "annotations/annotation_props.h"
#include "annotations/ink/annotation_inkbased.h"
#include "annotations/ink/annotation_pen.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_image.h"
#include "document/pagora_document.h"
#include "document/ui_state.h"
#include "fakes/document_parent_fake.h"
#include "fakes/page_parent_fake.h"
#include "ink_page.h"
#include "page/layers/annotation_creation_layer.h"
#include "page/layers/drag_and_drop_layer.h"
#include "page/selection/selected_annotations.h"
#include "page/tools/tool_manager.h"
#include "page/whiteboard_page.h"
#include "placed_strokes.h"
#include "scattered_strokes.h"

namespace {

using Gdiplus::PointF;

constexpr USHORT kPen = 1;
constexpr int kStrokePoints = 200;

using bench_support::g_seed;
using bench_support::Next;
using bench_support::ScatteredStrokes;

// A document page shown through a whiteboard page at 100 %, 800 x 600 pixels.
struct BenchPage {
  explicit BenchPage(int zoom = 100, int width = 800, int height = 600) {
    document = std::make_unique<CPagoraDocument>(QStringLiteral("Untitled"), &documentParent, QString(), QString());
    document->InitializeNew();
    document->GetNotePageListModel()->GetPageNameAt(0, &documentParent.currentPage);
    model = document->GetNotePageListModel()->GetNotePageModel(documentParent.currentPage);
    controller = document->GetNotePageListModel()->GetPageController(documentParent.currentPage);
    std::vector<std::unique_ptr<ZDImage>> erasers;
    for (int i = 0; i < 3; ++i) erasers.push_back(std::make_unique<ZDBitmap>(48, 48));
    tools = std::make_unique<CToolManager>(CFilePath(QStringLiteral("/nonexistent/ToolsMenu.xml")),
                                           std::map<LONG, QString>{}, QStringLiteral("Customize..."), &penImage,
                                           &highlighterImage, std::move(erasers));
    tools->SetPenTool(kPen, 0x202020, 3, 255, 0, LINECAP_NO_ANCHOR, LINECAP_NO_ANCHOR);
    page = static_cast<CWhiteboardPage*>(CreateWhiteboardPage(QString(), QStringLiteral("Extend Page")));
    page->Initialize(nullptr, nullptr, &parent, tools.get(), document->GetUIState(), model, controller,
                     document->GetTempFileManager());
    document->GetUIState()->SetFullScreen(true);
    document->GetUIState()->SetZoom(zoom);
    page->SetClientSize(width, height);
  }
  ~BenchPage() {
    page->Destroy();
    tools.reset();
    document.reset();
  }
  // A pen object of the points (page units), placed on top of the page.
  void Place(const std::vector<PointF>& points, LONG colour, LONG width, bool highlighter = false) {
    bench_support::PlaceStroke(model, points, colour, width, highlighter);
  }

  CDocumentParentFake documentParent;
  std::unique_ptr<CPagoraDocument> document;
  CNotePageModel* model = nullptr;
  CNotePageController* controller = nullptr;
  ZDBitmap penImage{24, 24}, highlighterImage{24, 24};
  std::unique_ptr<CToolManager> tools;
  CRecordingPageParent parent;
  CWhiteboardPage* page = nullptr;
};

// The pen's path: 200 points of a slow curve across the middle of the window, 3 pixels apart or more.
POINT PathPoint(int i) { return POINT{100 + i * 3, 300 + static_cast<LONG>(60 * std::sin(i * 0.05))}; }

RECT BoxOf(const std::vector<PointF>& points, LONG grow) {
  float l = points[0].X, t = points[0].Y, r = l, b = t;
  for (const PointF& p : points) l = std::min(l, p.X), t = std::min(t, p.Y), r = std::max(r, p.X), b = std::max(b, p.Y);
  return RECT{static_cast<LONG>(l) - grow, static_cast<LONG>(t) - grow, static_cast<LONG>(r) + grow + 1,
              static_cast<LONG>(b) + grow + 1};
}

bool Meets(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void PenMove(benchmark::State& state, bool repaint) {
  BenchPage page;
  for (const auto& points : ScatteredStrokes(static_cast<int>(state.range(0)))) page.Place(points, 0x804020, 3);
  ZDBitmap backBuffer(800, 600);
  ZDGraphicsContext context(&backBuffer);
  page.page->Draw(&context, RECT{0, 0, 800, 600});
  int i = kStrokePoints;
  CAnnotationInkbased* ink = nullptr;
  double area = 0;
  for (auto _ : state) {
    if (i == kStrokePoints) {
      // A new stroke replaces the one before without committing it, so the page keeps N objects.
      LONG capture = 0;
      page.page->OnPointerDown(kPen, &context, 128, PathPoint(0).x, PathPoint(0).y, &capture);
      ink = dynamic_cast<CAnnotationInkbased*>(page.page->Chain().creation->GetContactAnnotation(kPen));
      i = 1;
    }
    const POINT p = PathPoint(i++);
    page.page->OnPointerMove(kPen, &context, 128, p.x, p.y, 0);
    const RECT damage = ink->TakeLiveDamage();
    area += static_cast<double>((damage.right - damage.left) * (damage.bottom - damage.top));
    if (repaint && damage.right > damage.left) page.page->Draw(&context, damage);
  }
  state.counters["damage_px"] = benchmark::Counter(area, benchmark::Counter::kAvgIterations);
}

void PenMoveLive(benchmark::State& state) { PenMove(state, false); }
void PenMoveRepaint(benchmark::State& state) { PenMove(state, true); }
BENCHMARK(PenMoveLive)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(PenMoveRepaint)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Cairo redraws each move's damaged rectangle from scratch: the same rectangles the page
// reported, every stroke whose box meets one, and the stroke written so far.
void PenMoveCairo(benchmark::State& state) {
  const auto strokes = ScatteredStrokes(static_cast<int>(state.range(0)));
  std::vector<RECT> boxes;
  for (const auto& s : strokes) boxes.push_back(BoxOf(s, 3));
  std::vector<PointF> path;
  for (int i = 0; i < kStrokePoints; ++i) path.emplace_back(PathPoint(i).x, PathPoint(i).y);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 800, 600);
  cairo_t* cr = cairo_create(surface);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  int i = 1;
  for (auto _ : state) {
    const RECT damage = BoxOf({path[i - 1], path[i]}, 8);
    cairo_save(cr);
    cairo_rectangle(cr, damage.left, damage.top, damage.right - damage.left, damage.bottom - damage.top);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (size_t s = 0; s < strokes.size(); ++s) {
      if (!Meets(boxes[s], damage)) continue;
      cairo_set_source_rgba(cr, 0.125, 0.25, 0.5, 0.5);
      cairo_set_line_width(cr, 4);
      ink_page::StrokeCairo(cr, strokes[s]);
      cairo_set_source_rgb(cr, 0.125, 0.25, 0.5);
      cairo_set_line_width(cr, 2);
      ink_page::StrokeCairo(cr, strokes[s]);
    }
    cairo_set_source_rgb(cr, 0.125, 0.125, 0.125);
    cairo_set_line_width(cr, 3);
    ink_page::StrokeCairo(cr, std::vector<PointF>(path.begin(), path.begin() + i + 1));
    cairo_restore(cr);
    cairo_surface_flush(surface);
    i = i + 1 == kStrokePoints ? 1 : i + 1;
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(PenMoveCairo)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void HitTest(benchmark::State& state) {
  BenchPage page;
  for (const auto& points : ScatteredStrokes(static_cast<int>(state.range(0)))) page.Place(points, 0x804020, 3);
  g_seed = 99;
  std::vector<POINT> points;
  for (int i = 0; i < 1024; ++i)
    points.push_back(POINT{static_cast<LONG>(Next() * 800), static_cast<LONG>(Next() * 600)});
  size_t k = 0;
  for (auto _ : state) {
    const POINT p = points[k++ & 1023];
    LONG code = 0;
    IAnnotation4Base* hit = page.model->HitTestAnnotations(p.x, p.y, 1.0f, 1412 | HIT_BODY, &code, nullptr);
    if (hit) hit->Release();
    benchmark::DoNotOptimize(code);
  }
}
BENCHMARK(HitTest)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The eraser's path: rows 20 units apart, 24 units a step (every step is far enough to be
// followed), 1,000 steps from the top left of the area from the top.
POINT EraserPoint(int i, LONG top) {
  constexpr int kStepsPerRow = 33;
  const int row = i / kStepsPerRow, step = i % kStepsPerRow;
  const LONG x = 8 + 24 * (row % 2 == 0 ? step : kStepsPerRow - 1 - step);
  return POINT{x, top + 10 + 20 * row};
}

// One step of a 30-unit board eraser over a fresh page of N strokes, 1,000 steps in all, through
// the strokes or over the empty lower half of a page grown to 1,240 units.
void EraseMove(benchmark::State& state, LONG top) {
  constexpr USHORT kEraser = 2;
  BenchPage page;
  page.tools->SetEraserTool(kEraser, 30);
  page.controller->SetPageHeight(1240);
  const auto strokes = ScatteredStrokes(static_cast<int>(state.range(0)));
  for (const auto& points : strokes) page.Place(points, 0x804020, 3);
  // The strokes each step's reach meets: the erasing work, which grows with the ink's density.
  double met = 0;
  for (int step = 2; step < 1002; ++step) {
    const POINT a = EraserPoint(step - 1, top), b = EraserPoint(step, top);
    const RECT reach = BoxOf({PointF(a.x, a.y), PointF(b.x, b.y)}, 15);
    for (const auto& points : strokes) met += Meets(BoxOf(points, 2), reach) ? 1 : 0;
  }
  state.counters["strokes_met"] = met / 1000;
  LONG capture = 0;
  page.page->OnPointerDown(kEraser, nullptr, 128, EraserPoint(0, top).x, EraserPoint(0, top).y, &capture);
  page.page->OnPointerMove(kEraser, nullptr, 128, EraserPoint(1, top).x, EraserPoint(1, top).y, 0);
  int i = 2;
  for (auto _ : state) {
    const POINT p = EraserPoint(i++, top);
    page.page->OnPointerMove(kEraser, nullptr, 128, p.x, p.y, 0);
  }
  // The release (undo step and splitting) is no step of the path; the timing has ended here.
  page.page->OnPointerUp(kEraser, nullptr, 128, EraserPoint(i - 1, top).x, EraserPoint(i - 1, top).y);
}
void EraseMoveThroughInk(benchmark::State& state) { EraseMove(state, 0); }
void EraseMoveBesideInk(benchmark::State& state) { EraseMove(state, 620); }
BENCHMARK(EraseMoveThroughInk)->Arg(500)->Arg(5000)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(EraseMoveBesideInk)->Arg(500)->Arg(5000)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void FullRepaint_Page(benchmark::State& state) {
  BenchPage page(200, ink_page::kWidth, ink_page::kHeight);
  for (const ink_page::Stroke& s : ink_page::PageStrokes()) {
    std::vector<PointF> units;
    for (const PointF& p : s.points) units.emplace_back(p.X / 2, p.Y / 2);
    // Widths are halved with the points, so the pixels come out as wide as cairo's.
    page.Place(units, s.colour, std::max(1, s.width / 2), s.highlighter);
  }
  ZDBitmap backBuffer(ink_page::kWidth, ink_page::kHeight);
  ZDGraphicsContext context(&backBuffer);
  for (auto _ : state) page.page->Draw(&context, RECT{0, 0, 800, 600});
}
BENCHMARK(FullRepaint_Page)->Unit(benchmark::kMillisecond);

void FullRepaint_Cairo(benchmark::State& state) {
  const auto strokes = ink_page::PageStrokes();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, ink_page::kWidth, ink_page::kHeight);
  cairo_t* cr = cairo_create(surface);
  const Gdiplus::RectF all(0, 0, ink_page::kWidth, ink_page::kHeight);
  for (auto _ : state) {
    ink_page::PaintCairo(cr, strokes, all);
    cairo_surface_flush(surface);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(FullRepaint_Cairo)->Unit(benchmark::kMillisecond);

void SelectAll(benchmark::State& state) {
  BenchPage page;
  for (const auto& points : ScatteredStrokes(static_cast<int>(state.range(0)))) page.Place(points, 0x804020, 3);
  for (auto _ : state) {
    page.page->SelectAll();
    state.PauseTiming();
    page.page->GetSelection()->Clear();
    state.ResumeTiming();
  }
}
BENCHMARK(SelectAll)->Arg(5000)->Unit(benchmark::kMillisecond);

void Nudge(benchmark::State& state) {
  BenchPage page;
  for (const auto& points : ScatteredStrokes(static_cast<int>(state.range(0)))) page.Place(points, 0x804020, 3);
  page.page->SelectAll();
  UINT key = 39;  // right, then left, so the strokes stay on the page
  for (auto _ : state) {
    page.page->OnKeyUp(key, 0);
    key = key == 39 ? 37 : 39;
  }
}
BENCHMARK(Nudge)->Arg(5000)->Unit(benchmark::kMillisecond);

void MoveAndUndo(benchmark::State& state) {
  BenchPage page;
  for (const auto& points : ScatteredStrokes(static_cast<int>(state.range(0)))) page.Place(points, 0x804020, 3);
  page.page->SelectAll();
  CDragAndDropLayer* dragDrop = page.page->Chain().dragDrop;
  page.parent.dragOut = [&] {
    dragDrop->OnDragEnter(4, nullptr, 0, 400, 300);
    dragDrop->OnDragOver(4, 0, 401, 300);
    dragDrop->OnDropMove(401, 300);
    return false;
  };
  for (auto _ : state) {
    std::vector<IAnnotation4Base*> selected;
    std::vector<LONG> ids;
    page.page->GetSelectedAnnotationList(&selected);
    for (IAnnotation4Base* object : selected) {
      CLongProp id(ANNPROP_OBJECT_ID);
      object->GetProperty(id);
      ids.push_back(id.Value());
      object->Release();
    }
    dragDrop->DragObjectsOff(&ids, 400, 300);
    page.document->UndoManager().Undo();
  }
}
BENCHMARK(MoveAndUndo)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
