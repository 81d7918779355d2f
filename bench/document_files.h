// The bench documents of the open and save measurements: pages of pen strokes made from a fixed
// seed, written as a working folder, as our package, and as the other notes program's
// gzip-compressed XML holding the same strokes (numbers in "." form whatever the locale). The
// benchmark's own document is kBenchShape; another seed and stroke length checks that a figure
// does not hold for that one document only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/files/path.h"
#include "core/zd/zd_types.h"

inline constexpr int kBenchPages = 100;
inline constexpr int kBenchStrokesPerPage = 300;
inline constexpr unsigned kSeed = 20261216;

using BenchStroke = std::vector<Gdiplus::PointF>;
using BenchPage = std::vector<BenchStroke>;

// The seed and the range of points a stroke has (inclusive).
struct BenchShape {
  unsigned seed = kSeed;
  int minPoints = 50;
  int maxPoints = 400;
};
inline constexpr BenchShape kBenchShape{};

// The same pages for the same count and shape, every run.
std::vector<BenchPage> MakeBenchPages(int count, const BenchShape& shape = kBenchShape);
size_t CountPoints(const std::vector<BenchPage>& pages);
bool WriteBenchPageFile(const BenchPage& strokes, const CFilePath& path);
// The page files, manifest and metadata in a fresh folder; files lists what a package holds.
bool WriteBenchFolder(const std::vector<BenchPage>& pages, const CFolderPath& work, std::vector<CFilePath>* files);
bool WriteBenchPackage(const std::vector<BenchPage>& pages, const CFolderPath& work, const CFilePath& target);
bool WriteBenchXopp(const std::vector<BenchPage>& pages, const std::string& target);

// The same for pages of other strokes: the package of `count` page files, each written by the
// writer, and the other program's file whose page layers the writer fills.
bool WritePageFolder(size_t count, const std::function<bool(size_t, const CFilePath&)>& writePage,
                     const CFolderPath& work, std::vector<CFilePath>* files);
bool WritePagePackage(size_t count, const std::function<bool(size_t, const CFilePath&)>& writePage,
                      const CFolderPath& work, const CFilePath& target);
bool WriteXoppPages(size_t count, const std::function<void(size_t, std::string&)>& writeLayer,
                    const std::string& target);
// A number with two decimals and a blank, whatever the locale, as the other program's points are.
void AppendXoppNumber(std::string& text, float value);
