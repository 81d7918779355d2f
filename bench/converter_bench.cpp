// Converting a legacy XML document of 100 pages (ink, legacy text, an inline picture each) into a
// package file: the wall time of one conversion beside the processor time of the whole process
// (every thread; the goal is a wall time at most twice it, so waiting on the disk does not
// dominate), and the peak memory of the process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <string>

#include "Source/Components/PGRFileConverter/conversion_pipeline.h"
#include "core/files/file_system.h"
#include "core/files/temp_files.h"

namespace {

constexpr int kPages = 100;

std::string HundredPageDocument() {
  const std::string png =
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==";
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><vqk><FileSource/><Whiteboard>";
  for (int page = 0; page < kPages; ++page) {
    xml += "<svg width=\"800\" height=\"600\"><title>Page " + std::to_string(page) + "</title><g class=\"foreground\">";
    std::string points;
    for (int i = 0; i < 200; ++i) points += std::to_string(i * 3) + ".0," + std::to_string(100 + i % 50) + ".0 ";
    xml += "<polyline fill=\"none\" points=\"" + points + "\" stroke=\"#ff0000\" stroke-width=\"3\"/>";
    xml +=
        "<text transform=\"translate(100,300) rotate(0,100,20)\" width=\"200\" height=\"40\"><tspan x=\"0\" "
        "y=\"20\" font-family=\"Liberation Sans\" font-size=\"14pt\" fill=\"#000000\">Lesson text of page " +
        std::to_string(page) + "</tspan></text>";
    xml += "<image x=\"10\" y=\"10\" width=\"50\" height=\"50\" xlink:href=\"data:;base64," + png + "\"/></g></svg>";
  }
  return xml + "</Whiteboard><files/></vqk>";
}

void ConvertHundredPages(benchmark::State& state) {
  QTemporaryDir folder;
  SetTempRootFolder(CFolderPath(folder.path()));
  const std::string xml = HundredPageDocument();
  const CFilePath source(folder.path() + QStringLiteral("/lesson.vqk"));
  WriteBufferToFile(source, xml.data(), DWORD(xml.size()));
  const CFilePath package(folder.path() + QStringLiteral("/lesson.pagora"));
  for (auto _ : state) {
    if (FAILED(BuildPackageFile(source, package, 0))) state.SkipWithError("the conversion failed");
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak MB"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(ConvertHundredPages)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
