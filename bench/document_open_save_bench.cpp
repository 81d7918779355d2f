// Opening and saving the 100-page bench document (bench/document_files.h): the page files read
// (parsed on worker threads, records built here) and the package written (entries compressed on
// worker threads), each also on one thread for the ratio, and a save after one page changed, which
// reuses the stored bytes of the other 99. Reports the peak memory per page of an open document
// beyond its page text.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QGuiApplication>
#include <filesystem>
#include <memory>

#include "bench/document_files.h"
#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "document/document_open.h"
#include "document/package_writer.h"

namespace {

struct Fixture {
  Fixture() {
    work = GetSystemTempFolder();
    work.Append(QStringLiteral("document-bench"));
    WriteBenchFolder(MakeBenchPages(kBenchPages), work, &files);
    for (const CFilePath& file : files) {
      if (file.GetName().startsWith(QLatin1String("page"))) {
        pages.push_back(file.GetName());
        textBytes += static_cast<size_t>(std::filesystem::file_size(file.FsPath()));
      }
    }
    target = GetSystemTempFolder().Combine(QStringLiteral("document-bench.pagora"));
  }
  ~Fixture() {
    DeleteFolderTree(work);
    DeleteFileForced(target);
  }
  CFolderPath work;
  std::vector<CFilePath> files;
  std::vector<QString> pages;
  size_t textBytes = 0;
  CFilePath target;
};

Fixture& Documents() {
  static Fixture fixture;
  return fixture;
}

void ReadPages(benchmark::State& state) {
  Fixture& f = Documents();
  const unsigned threads = static_cast<unsigned>(state.range(0));
  size_t peak = 0;
  for (auto _ : state) {
    const size_t before = mallinfo2().uordblks;
    auto records = ReadPageFiles(f.work, f.pages, nullptr, {}, threads);
    peak = std::max(peak, mallinfo2().uordblks - before);
    benchmark::DoNotOptimize(records);
  }
  state.counters["pages"] = static_cast<double>(f.pages.size());
  state.counters["MB_per_page_beyond_text"] =
      (static_cast<double>(peak) - static_cast<double>(f.textBytes)) / static_cast<double>(f.pages.size()) / 1e6;
}
BENCHMARK(ReadPages)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void SavePackage(benchmark::State& state) {
  Fixture& f = Documents();
  CPackageWriteOptions options;
  options.threads = static_cast<unsigned>(state.range(0));
  const auto entries = ListPackageEntries(f.work, f.files, {});
  for (auto _ : state) {
    if (!WritePackageFile(f.target, entries, options)) state.SkipWithError("write failed");
  }
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(f.target.FsPath())) / 1e6;
}
BENCHMARK(SavePackage)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// One page rewritten between saves, the stored bytes of the others reused.
void SaveAfterOnePageChanged(benchmark::State& state) {
  Fixture& f = Documents();
  CPackageCache cache;
  CPackageWriteOptions options;
  options.cache = &cache;
  const auto entries = ListPackageEntries(f.work, f.files, {});
  WritePackageFile(f.target, entries, options);
  const CFilePath page = f.work.Combine(f.pages[7]);
  const std::vector<BenchPage> pages = MakeBenchPages(9);
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    WriteBenchPageFile(pages[static_cast<size_t>(++round % 9)], page);
    state.ResumeTiming();
    if (!WritePackageFile(f.target, entries, options)) state.SkipWithError("write failed");
  }
}
BENCHMARK(SaveAfterOnePageChanged)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
