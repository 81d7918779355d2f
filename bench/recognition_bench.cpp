// Recognising one handwritten word with the shipped English engine: ink drawn from the strokes of
// a single-stroke vector font, through the recognizer as the viewer drives it. The engine is
// loaded once outside the timing, as the viewer keeps its recognizer.
#include <benchmark/benchmark.h>

#include <QFileInfo>

#include "annotations/recognition/calligrapher.h"
#include "annotations/recognition/hershey_ink.h"

namespace {

void BM_RecognizeOneWord(benchmark::State& state) {
  const QString board = QStringLiteral(PAGORA_BOARD_FOLDER);
  CCalligrapher engine;
  const auto font = recognition_test::LoadHersheyFont(QStringLiteral("/usr/share/hershey-fonts/rowmans.jhf"));
  if (font.empty() || !engine.LoadEngine(board + QStringLiteral("/Callig.so")) ||
      !engine.LoadDictionary(board + QStringLiteral("/Calligrapher.voc"))) {
    state.SkipWithError("the English engine, its vocabulary or the vector fonts are not there");
    return;
  }
  const auto strokes = recognition_test::HersheyWord(font, QStringLiteral("school"), 2.0f);
  std::vector<QString> results;
  for (auto _ : state) {
    engine.BeginRecognition(false, false);
    for (const auto& stroke : strokes) engine.AddStroke(stroke);
    engine.EndRecognition();
    engine.Recognize(results);
    benchmark::DoNotOptimize(results);
  }
}
BENCHMARK(BM_RecognizeOneWord)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
