// A page of 5,000 objects: 10,000 edits recorded for undo, then every one undone and redone.
// Reports microseconds per edit (recording, changing and repainting) and per undo and redo, and
// the heap bytes each undo record holds. Property edits make small records; moves record the
// whole page's state, so they run with fewer edits to keep the history within memory.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <vector>

#include "annotations/test_kind.h"
#include "document/pagora_document.h"
#include "document/undo_kinds.h"

namespace {

// Times edits, undos and redos on a document built afresh for each run, so no history carries
// over. RunEdits takes the edit as a function, applies it the given number of times, then undoes
// and redoes the same number. Each edit must first record the old state and then change the page,
// or undo would have nothing older to return to.
constexpr int kObjects = 5000;

size_t HeapInUse() { return mallinfo2().uordblks; }

struct Page {
  Page() : document(QStringLiteral("Untitled"), nullptr, QString(), QString()) {
    document.InitializeNew();
    document.GetNotePageListModel()->GetPageNameAt(0, &name);
    // The controller belongs to the page of this document, so it is used only while the Page
    // lives.
    controller = document.GetNotePageListModel()->GetPageController(name);
    for (int i = 0; i < kObjects; ++i) {
      TestObject object(new CTestAnnotation(nullptr, ANNKIND_PEN));
      // A grid of 100 columns and 50 rows: object 4999 sits at x 792, y 490. The 7 by 5 boxes do
      // not overlap.
      const float x = static_cast<float>(i % 100) * 8, y = static_cast<float>(i / 100) * 10;
      object->SetRect(x, y, x + 7, y + 5);
      const LONG id = controller->RegisterAnnotation(object.get());
      controller->AddAnnotation(id, -1);
      ids.push_back(id);
    }
  }
  CPagoraDocument document;
  QString name;
  CNotePageController* controller = nullptr;
  std::vector<LONG> ids;
};

template <class Edit>
void RunEdits(benchmark::State& state, int edits, Edit edit) {
  for (auto _ : state) {
    state.PauseTiming();
    auto page = std::make_unique<Page>();
    CUndoRedoManager& undo = page->document.UndoManager();
    // Measured after the page is built, so its objects do not count toward the records.
    const size_t heapBefore = HeapInUse();
    state.ResumeTiming();

    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < edits; ++i) edit(*page, i);
    const auto edited = std::chrono::steady_clock::now();
    // Taken before the first undo, while the edits are still in place.
    const size_t heapAfter = HeapInUse();
    for (int i = 0; i < edits; ++i) undo.Undo();
    const auto undone = std::chrono::steady_clock::now();
    for (int i = 0; i < edits; ++i) undo.Redo();
    const auto redone = std::chrono::steady_clock::now();

    auto micros = [edits](auto a, auto b) { return std::chrono::duration<double, std::micro>(b - a).count() / edits; };
    state.counters["us_per_edit"] = micros(start, edited);
    state.counters["us_per_undo"] = micros(edited, undone);
    state.counters["us_per_redo"] = micros(undone, redone);
    // The sizes are unsigned, so a shrunken heap would wrap to a huge number; it is reported as 0.
    // The count is read after the redos, when the undone records have been applied again.
    state.counters["bytes_per_record"] =
        static_cast<double>(heapAfter > heapBefore ? heapAfter - heapBefore : 0) / undo.GetUndoCount();
    state.PauseTiming();
    // The page is destroyed while the timer is paused, to keep its cleanup out of the result.
    page.reset();
    state.ResumeTiming();
  }
}

void BM_PropertyEdits(benchmark::State& state) {
  RunEdits(state, 10000, [](Page& page, int i) {
    // 7919 shares no factor with 5000, so the edits jump around the page (0, 2919, 838) and reach
    // every object once before any repeats.
    const LONG id = page.ids[static_cast<size_t>(i * 7919) % page.ids.size()];
    // The colour comes from the edit number, so no two edits of a run set the same one.
    const CColorProp colour(ANNPROP_COLOR, i & 0xFFFFFF);
    page.controller->RecordSingleItemProperty({id}, colour);
    LONG newId = -1;
    page.controller->SetAnnotationProperty(id, colour, &newId);
  });
}
BENCHMARK(BM_PropertyEdits)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MoveEdits(benchmark::State& state) {
  RunEdits(state, static_cast<int>(state.range(0)), [](Page& page, int i) {
    const LONG id = page.ids[static_cast<size_t>(i * 7919) % page.ids.size()];
    page.controller->RecordPageState(UNDO_MOVE, false);
    page.controller->OffsetAnnotation(id, 1, 1, 1);
  });
}
BENCHMARK(BM_MoveEdits)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
