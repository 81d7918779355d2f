// One open of a package, as the user waits for it: IPagoraDocument::Open of the file on a fresh
// document, timed from the call to its return (the process start, Qt's set-up and making the
// empty document are outside the timing). Prints one line for bench/document_open_save:
//   open_ms=<wall> cpu_ms=<process CPU> rss_before_kb=<resident before> rss_after_kb=<after> pages=<n>
// The resident figures are the kernel's (resident set of /proc/self/statm) just before the call
// and just after it with the document still open, so what the open leaves behind is counted,
// freed-but-kept heap included, and nothing it only held for a while.
#include <unistd.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "document/page_list.h"
#include "document/pagora_document.h"

namespace {

long ResidentKilobytes() {
  long size = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double ProcessCpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <package.pagora>\n", argv[0]);
    return 2;
  }
  QGuiApplication application(argc, argv);
  const QString path = QString::fromLocal8Bit(argv[1]);
  IPagoraDocument* document = CreateNewDocument(QStringLiteral("Untitled"), nullptr, QString(), QString());
  if (!document) return 1;

  const long before = ResidentKilobytes();
  const double cpuStart = ProcessCpuMilliseconds();
  const auto start = std::chrono::steady_clock::now();
  const HRESULT hr = document->Open(path, nullptr, false);
  const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const double cpu = ProcessCpuMilliseconds() - cpuStart;
  const long after = ResidentKilobytes();

  const long pages = document->GetPageListModel()->GetPageCount();
  document->DeleteDocument();
  if (FAILED(hr)) {
    std::fprintf(stderr, "document_open_once: open failed (0x%08x)\n", static_cast<unsigned>(hr));
    return 1;
  }
  std::printf("open_ms=%.1f cpu_ms=%.1f rss_before_kb=%ld rss_after_kb=%ld pages=%ld\n", wall, cpu, before, after,
              pages);
  return 0;
}
