// A page of text boxes: 50 boxes of 200 characters each, laid out through the layout control at
// 300 units wide, and the same boxes drawn on an 800 x 1200 page.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <memory>
#include <vector>

#include "annotations/text/text_layout.h"
#include "core/zd/zd_graphics.h"
#include "platform/win/fonts.h"

namespace {

// Times the layout of a page of text, its drawing, and both together. One helper builds the boxes,
// another draws them in a grid on a bitmap, and the benchmarks differ in which of these calls fall
// inside the timed loop.
constexpr int kBoxes = 50;

// 200 characters of words of varying length, different for each box.
QString BoxText(int box) {
  static const char* kWords[] = {"text", "on", "the", "whiteboard", "lesson", "notes", "a", "pupils", "draw", "write"};
  QString text;
  for (int i = box; text.size() < 200; ++i) text += QString::fromLatin1(kWords[i % 10]) + u' ';
  // The last word added may run past 200 characters, so it is cut off here.
  return text.left(200);
}

std::vector<std::unique_ptr<CTextProperties>> LayOutPage() {
  std::vector<std::unique_ptr<CTextProperties>> page;
  const CFontInfo font(QStringLiteral("Arial"), 0, 20, false, false, false, 0);
  for (int box = 0; box < kBoxes; ++box) page.push_back(CreateTextFromString(BoxText(box), font, 300, 400, true));
  return page;
}

void DrawPage(const std::vector<std::unique_ptr<CTextProperties>>& page, ZDBitmap& bitmap) {
  ZDGraphicsContext context(&bitmap);
  for (int box = 0; box < kBoxes; ++box) {
    CSaveTransform saved(&context);
    // Two columns 400 apart and rows 48 apart: box 49 lands at (400, 1152).
    context.TranslateTransform(static_cast<float>((box % 2) * 400), static_cast<float>((box / 2) * 48));
    page[box]->Draw(&context, Gdiplus::RectF(0, 0, 400, 400), 1000, 255, 0);
  }
}

void LayOutTextBoxes(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(LayOutPage());
}
BENCHMARK(LayOutTextBoxes)->Unit(benchmark::kMillisecond);

void DrawTextBoxes(benchmark::State& state) {
  const auto page = LayOutPage();
  ZDBitmap bitmap(800, 1200);
  // The layout is made once, outside the timing. The bitmap is not cleared between passes, so
  // later ones draw over the same text.
  for (auto _ : state) DrawPage(page, bitmap);
}
BENCHMARK(DrawTextBoxes)->Unit(benchmark::kMillisecond);

void LayOutAndDrawTextBoxes(benchmark::State& state) {
  ZDBitmap bitmap(800, 1200);
  for (auto _ : state) DrawPage(LayOutPage(), bitmap);
}
BENCHMARK(LayOutAndDrawTextBoxes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Qt reads the platform name while the application object is built, so it must be set before
  // that.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  platform::InstallFontSubstitutions();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
