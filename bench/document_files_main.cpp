// Writes the bench documents that bench/document_open_save measures into a folder:
//   document_files <folder> [SEED MIN_POINTS MAX_POINTS]
// makes lesson.pagora, lesson.xopp, one.pagora and one.xopp there, blank.pagora and blank.xopp
// (one empty page, for the start-up measurement), and lesson.points holding the number of ink
// points of the lesson (the memory figure is given per point). Without the three numbers the pages
// are the benchmark's own (kBenchShape).
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "bench/document_files.h"

namespace {

bool ReadShape(int argc, char** argv, BenchShape& shape) {
  if (argc == 2) return true;
  if (argc != 5) return false;
  shape.seed = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
  shape.minPoints = std::atoi(argv[3]);
  shape.maxPoints = std::atoi(argv[4]);
  return shape.minPoints >= 2 && shape.maxPoints >= shape.minPoints;
}

}  // namespace

int main(int argc, char** argv) {
  BenchShape shape;
  if (!ReadShape(argc, argv, shape)) {
    std::fprintf(stderr, "usage: %s <folder> [SEED MIN_POINTS MAX_POINTS]\n", argv[0]);
    return 2;
  }
  QGuiApplication application(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const std::string narrow(argv[1]);
  const std::vector<BenchPage> pages = MakeBenchPages(kBenchPages, shape);
  const std::vector<BenchPage> one(pages.begin(), pages.begin() + 1);
  const std::vector<BenchPage> blank(1);
  const CFolderPath work(folder + QStringLiteral("/.work"));
  const bool ok = WriteBenchPackage(pages, work, CFilePath(folder + QStringLiteral("/lesson.pagora"))) &&
                  WriteBenchPackage(one, work, CFilePath(folder + QStringLiteral("/one.pagora"))) &&
                  WriteBenchPackage(blank, work, CFilePath(folder + QStringLiteral("/blank.pagora"))) &&
                  WriteBenchXopp(pages, narrow + "/lesson.xopp") && WriteBenchXopp(one, narrow + "/one.xopp") &&
                  WriteBenchXopp(blank, narrow + "/blank.xopp") &&
                  static_cast<bool>(std::ofstream(narrow + "/lesson.points") << CountPoints(pages) << '\n');
  if (!ok) std::fprintf(stderr, "document_files: writing failed\n");
  return ok ? 0 : 1;
}
