// The page sorter's first screen, beside drawing the same thumbnails directly in the same run:
//   - SorterFirstScreen/N: a document of N pages, each with 200 pen strokes, handed to the real
//     sorter window on the offscreen platform (items made, the visible ones painted with their
//     thumbnails) until its first screen is on the window. Must stay well under 0.3 s for 100
//     pages and must not grow with N: the other pages are drawn later, in the background.
//   - VisibleThumbnailsDirect/N: the floor: only the thumbnails of the pages that screen shows
//     drawn straight from their page models, nothing else.
//   - SorterAllThumbnails/500: every thumbnail of a 500-page document drawn as the background
//     timer draws them; the counter thumbnail_MB is the memory they hold (must stay under 60).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "Source/Main Executable/page_sorter.h"
#include "annotations/annotation_props.h"
#include "annotations/ink/annotation_pen.h"
#include "core/zd/zd_image.h"
#include "document/page_list.h"
#include "document/page_model.h"
#include "document/pagora_document.h"
#include "platform/ui/pump.h"
#include "scattered_strokes.h"

namespace {

constexpr int kStrokesPerPage = 200;
// The sorter's pane in a side bar of one column: seven thumbnails show.
constexpr RECT kPane{0, 0, 111, 600};

std::unique_ptr<CPagoraDocument> MakeDocument(int pages) {
  auto document = std::make_unique<CPagoraDocument>(QStringLiteral("Untitled"), nullptr, QString(), QString());
  document->InitializeNew();
  for (int i = 1; i < pages; ++i) document->GetPageListController()->AddPage(i);
  const auto strokes = bench_support::ScatteredStrokes(kStrokesPerPage);
  std::vector<QString> names;
  document->GetPageListModel()->CopyPageNames(&names);
  for (const QString& name : names) {
    CNotePageModel* model = document->GetNotePageListModel()->GetNotePageModel(name);
    for (const auto& points : strokes) {
      IAnnotation4Base* object = CreatePenAnnotation(nullptr);
      object->SetPoints(points);
      object->SetProperty(CColorProp(ANNPROP_COLOR, 0x804020));
      object->SetProperty(CLongProp(ANNPROP_LINE_WIDTH, 3));
      model->InsertAnnotationId(model->RegisterAnnotation(object), -1);
      object->Release();
    }
  }
  document->GetUIState()->Attach(document.get(), 100);
  return document;
}

struct BenchSorter {
  explicit BenchSorter(int pages) : document(MakeDocument(pages)) {
    parent.CreateEx(0, nullptr, u"Bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 400, 700}, nullptr, 0);
    sorter.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, kPane, &parent, 1291);
    platform::ui::PumpWaitingMessages();
  }
  ~BenchSorter() {
    sorter.DestroyWindow();
    parent.DestroyWindow();
  }
  std::unique_ptr<CPagoraDocument> document;
  CWnd parent;
  CPagoraSidePageSorter sorter;
};

void SorterFirstScreen(benchmark::State& state) {
  BenchSorter bench(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // A new document: no thumbnail drawn yet.
    bench.sorter.SetDocument(bench.document.get());
    bench.sorter.OnPageListChanged();
    bench.sorter.SetCurSel(0);
    bench.sorter.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    state.counters["drawn"] = static_cast<double>(bench.sorter.Thumbnails().Count());
  }
}
BENCHMARK(SorterFirstScreen)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

void VisibleThumbnailsDirect(benchmark::State& state) {
  BenchSorter bench(static_cast<int>(state.range(0)));
  const int visible = (kPane.bottom - kPane.top) / 83 + 1;
  IPageListModel* pages = bench.document->GetPageListModel();
  for (auto _ : state) {
    for (int i = 0; i < visible; ++i) {
      QString name;
      pages->GetPageNameAt(i, &name);
      benchmark::DoNotOptimize(CSorterThumbnails::Render(pages->GetPageModel(name)));
    }
  }
}
BENCHMARK(VisibleThumbnailsDirect)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

void SorterAllThumbnails(benchmark::State& state) {
  BenchSorter bench(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    bench.sorter.SetDocument(bench.document.get());
    bench.sorter.OnPageListChanged();
    while (bench.sorter.RenderThumbnails(1000)) {
    }
    bytes = bench.sorter.Thumbnails().MemoryBytes();
  }
  state.counters["thumbnail_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
  state.counters["thumbnails"] = static_cast<double>(bench.sorter.Thumbnails().Count());
}
BENCHMARK(SorterAllThumbnails)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
