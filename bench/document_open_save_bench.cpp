// Opening and saving the 100-page bench document (bench/document_files.h): the page files read
// (parsed and built on worker threads) and the package written (entries compressed on worker
// threads), each also on one thread for the ratio, and a save after one page changed, which
// reuses the stored bytes of the other 99. The stages on one thread show where the time goes:
// parsing alone, building records from parsed trees, writing the page text. Reports the peak
// memory per page of an open document beyond its page text, counted over every thread (all C++
// allocations of the process pass through the counter below). PAGORA_BENCH_SHAPE="SEED MIN MAX"
// gives the pages another seed and stroke length (bench/document_open_save passes its own).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <tinyxml.h>

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include "bench/document_files.h"
#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "document/document_open.h"
#include "document/package_writer.h"

namespace {

// Bytes allocated through operator new now and at most since the last reset, on any thread.
std::atomic<size_t> g_allocated{0};
std::atomic<size_t> g_peak{0};

void ResetPeak() { g_peak = g_allocated.load(); }

}  // namespace

void* operator new(size_t size) {
  void* block = std::malloc(size ? size : 1);
  if (!block) throw std::bad_alloc();
  const size_t now = g_allocated += malloc_usable_size(block);
  for (size_t peak = g_peak.load(); now > peak && !g_peak.compare_exchange_weak(peak, now);) {
  }
  return block;
}
void operator delete(void* block) noexcept {
  if (!block) return;
  g_allocated -= malloc_usable_size(block);
  std::free(block);
}
void operator delete(void* block, size_t) noexcept { operator delete(block); }

namespace {

BenchShape ShapeFromEnvironment() {
  BenchShape shape;
  const char* text = std::getenv("PAGORA_BENCH_SHAPE");
  BenchShape given;
  // A failed read zeroes what it reads: the benchmark's own pages unless all three read.
  if (text && std::istringstream(text) >> given.seed >> given.minPoints >> given.maxPoints) shape = given;
  return shape;
}

struct Fixture {
  Fixture() {
    // Of this process alone: other runs of the bench on the machine share the temporary folder.
    const QString own = QStringLiteral("document-bench-%1").arg(QCoreApplication::applicationPid());
    work = GetSystemTempFolder();
    work.Append(own);
    WriteBenchFolder(MakeBenchPages(kBenchPages, ShapeFromEnvironment()), work, &files);
    for (const CFilePath& file : files) {
      if (file.GetName().startsWith(QLatin1String("page"))) {
        pages.push_back(file.GetName());
        textBytes += static_cast<size_t>(std::filesystem::file_size(file.FsPath()));
      }
    }
    target = GetSystemTempFolder().Combine(own + QStringLiteral(".pagora"));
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
    const size_t before = g_allocated.load();
    ResetPeak();
    auto records = ReadPageFiles(f.work, f.pages, nullptr, {}, threads);
    peak = std::max(peak, g_peak.load() - before);
    benchmark::DoNotOptimize(records);
  }
  state.counters["pages"] = static_cast<double>(f.pages.size());
  state.counters["MB_per_page_beyond_text"] =
      (static_cast<double>(peak) - static_cast<double>(f.textBytes)) / static_cast<double>(f.pages.size()) / 1e6;
}
BENCHMARK(ReadPages)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<std::unique_ptr<TiXmlDocument>> ParseAll(const Fixture& f) {
  std::vector<std::unique_ptr<TiXmlDocument>> trees;
  for (const QString& page : f.pages) {
    trees.push_back(std::make_unique<TiXmlDocument>());
    LoadXmlFile(*trees.back(), f.work.Combine(page));
  }
  return trees;
}

// The stages of reading, on one thread: file reading with the TinyXML parse, then the records.
void ParsePageFiles(benchmark::State& state) {
  const Fixture& f = Documents();
  size_t peak = 0;
  for (auto _ : state) {
    const size_t before = g_allocated.load();
    ResetPeak();
    benchmark::DoNotOptimize(ParseAll(f));
    peak = std::max(peak, g_peak.load() - before);
  }
  // What a parsed tree holds beyond its text: what a page waiting in the tree form costs.
  state.counters["MB_per_tree_beyond_text"] =
      (static_cast<double>(peak) - static_cast<double>(f.textBytes)) / static_cast<double>(f.pages.size()) / 1e6;
}
BENCHMARK(ParsePageFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BuildPageRecords(benchmark::State& state) {
  const Fixture& f = Documents();
  const auto trees = ParseAll(f);
  for (auto _ : state) {
    for (const auto& tree : trees) {
      CPageSvgContent page(nullptr);
      page.ReadRoot(GetXmlRootElement(tree.get()));
      benchmark::DoNotOptimize(page.objects.data());
    }
  }
}
BENCHMARK(BuildPageRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writing the page text of every page (numbers formatted, text escaped) into memory.
void WritePageText(benchmark::State& state) {
  const Fixture& f = Documents();
  auto records = ReadPageFiles(f.work, f.pages, nullptr, {}, 0);
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const auto& record : records) {
      CComPtr<IKAVRAXMLWriter> writer;
      CreateXmlStringWriter(&writer);
      record->Write(writer, 0, 1);
      bytes += writer->GetString().size();
    }
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(WritePageText)->Unit(benchmark::kMillisecond)->UseRealTime();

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
