// Writes the bench documents that bench/document_open_save measures into a folder:
//   document_files <folder>   makes lesson.pagora, lesson.xopp, one.pagora and one.xopp there
#include <QGuiApplication>
#include <cstdio>

#include "bench/document_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  QGuiApplication application(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const std::string narrow(argv[1]);
  const std::vector<BenchPage> pages = MakeBenchPages(kBenchPages);
  const std::vector<BenchPage> one(pages.begin(), pages.begin() + 1);
  const CFolderPath work(folder + QStringLiteral("/.work"));
  const bool ok = WriteBenchPackage(pages, work, CFilePath(folder + QStringLiteral("/lesson.pagora"))) &&
                  WriteBenchPackage(one, work, CFilePath(folder + QStringLiteral("/one.pagora"))) &&
                  WriteBenchXopp(pages, narrow + "/lesson.xopp") && WriteBenchXopp(one, narrow + "/one.xopp");
  if (!ok) std::fprintf(stderr, "document_files: writing failed\n");
  return ok ? 0 : 1;
}
