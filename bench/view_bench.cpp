// The whiteboard view's speed, beside cairo in the same run:
//   - ViewPenMove/N: one board-pen move of a stroke through the view window on the offscreen
//     platform (the view's handler, the page's live drawing and its damage), then the repaint of
//     the damage into the view's back buffer and its one transfer to the window; a page of N
//     objects. The figure must stay flat in N. (A mouse press on an object first waits to see
//     whether it is a drag, which a benchmark cannot answer; the pen takes the same road after.)
//   - CairoDamage200/N: cairo redrawing a 200 x 200 rectangle of the same page from scratch
//     (white, then every stroke whose box meets it). The view's move must not cost more.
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
#include "annotations/ink/annotation_pen.h"
#include "core/zd/zd_image.h"
#include "document/pagora_document.h"
#include "fakes/document_parent_fake.h"
#include "ink_page.h"
#include "page/tools/application_tool_manager.h"
#include "page/tools/tool_manager.h"
#include "platform/ui/pump.h"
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

struct BenchView {
  explicit BenchView(int objects) {
    document = std::make_unique<CPagoraDocument>(QStringLiteral("Untitled"), &parent, QString(), QString());
    document->InitializeNew();
    document->GetNotePageListModel()->GetPageNameAt(0, &parent.currentPage);
    document->GetUIState()->SetCurrentPage(parent.currentPage, false);
    document->GetUIState()->SetFullScreen(true);
    document->GetUIState()->SetZoom(100);
    CNotePageModel* model = document->GetNotePageListModel()->GetNotePageModel(parent.currentPage);
    for (const auto& points : ScatteredStrokes(objects)) {
      IAnnotation4Base* object = CreatePenAnnotation(nullptr);
      object->SetPoints(points);
      object->SetProperty(CColorProp(ANNPROP_COLOR, 0x804020));
      object->SetProperty(CLongProp(ANNPROP_LINE_WIDTH, 3));
      model->InsertAnnotationId(model->RegisterAnnotation(object), -1);
      object->Release();
    }
    std::vector<std::unique_ptr<ZDImage>> erasers;
    for (int i = 0; i < 3; ++i) erasers.push_back(std::make_unique<ZDBitmap>(48, 48));
    tools = std::make_unique<CToolManager>(CFilePath(QStringLiteral("/nonexistent/ToolsMenu.xml")),
                                           std::map<LONG, QString>{}, QStringLiteral("Customize..."), &penImage,
                                           &hilighterImage, std::move(erasers));
    tools->SetPenTool(kPen, 0x202020, 3, 255, 0, LINECAP_NO_ANCHOR, LINECAP_NO_ANCHOR);
    SetApplicationToolManager(tools.get());
    CViewServices services;
    services.tools = tools.get();
    view = std::make_unique<CWhiteboardView>(std::move(services));
    view->CreateView(nullptr, RECT{0, 0, 800, 600}, 0);
    view->ShowWindow(SW_SHOW);
    view->SetDocument(document.get(), nullptr);
    view->RebuildWhiteboard();
    view->UpdateWindow();
  }
  ~BenchView() {
    view.reset();
    SetApplicationToolManager(nullptr);
    tools.reset();
    document.reset();
  }
  CDocumentParentFake parent;
  std::unique_ptr<CPagoraDocument> document;
  ZDBitmap penImage{24, 24}, hilighterImage{24, 24};
  std::unique_ptr<CToolManager> tools;
  std::unique_ptr<CWhiteboardView> view;
};

void ViewPenMove(benchmark::State& state) {
  BenchView bench(static_cast<int>(state.range(0)));
  CWhiteboardView& view = *bench.view;
  int i = kStrokePoints;
  bool started = false;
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
      i = 1;
      state.ResumeTiming();
    }
    const POINT p = PathPoint(i++);
    view.OnXYMove(p.x, p.y, 512, kPen);
    view.UpdateWindow();
  }
  view.OnXYUp(PathPoint(i - 1).x, PathPoint(i - 1).y, 0, kPen);
}
BENCHMARK(ViewPenMove)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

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

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
