// Writes the documents bench/viewer_dense_page measures into a folder:
//   dense_page_files <folder>
// dense.pagora and dense.xopp: two dense pages, each of 10,000 short pen strokes (handwriting
// sized, black, 2 wide) and 100 translucent yellow highlighter strokes across them; empty.pagora
// and empty.xopp: two empty pages, for the same figures on an empty page. Both programs' files
// hold the same strokes (a fixed seed); numbers in "." form whatever the locale.
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "annotations/annotation_props.h"
#include "annotations/ink/annotation_pen.h"
#include "bench/document_files.h"
#include "core/xml/xml_writer.h"
#include "document/page_svg_file.h"

namespace {

// Builds the strokes in memory once for each kind of document and feeds the same vector to both
// file writers, so the two formats cannot drift apart. Each stroke carries only its points and a
// highlighter mark; colour, width and opacity are chosen from that mark separately in each writer.
// Those choices must therefore be changed in both places together. The first failed write makes
// the program skip the later ones.
constexpr int kPens = 10000, kHighlighters = 100, kPages = 2;
constexpr unsigned kDenseSeed = 20261217;

struct CDenseStroke {
  BenchStroke points;
  bool highlighter = false;
};
using CDensePage = std::vector<CDenseStroke>;

// A letter-sized squiggle (10 to 40 points) anywhere on the page, or a long highlighter sweep.
CDenseStroke MakeStroke(std::mt19937& random, bool highlighter) {
  // The order of the random draws is part of the result: adding, removing or moving one changes
  // every stroke after it for the same seed.
  std::uniform_real_distribution<float> x0(10, 780), y0(10, 590), step(-2.5f, 2.5f);
  std::uniform_int_distribution<int> length(10, 40);
  // A highlighter always has 60 points and draws no random length.
  CDenseStroke stroke{BenchStroke(static_cast<size_t>(highlighter ? 60 : length(random))), highlighter};
  float x = highlighter ? 20.0f : x0(random), y = y0(random);
  for (Gdiplus::PointF& point : stroke.points) {
    // A highlighter starts at 20 and moves 12 a point, so it ends at 20 + 60 * 12 = 740, inside
    // the page. A pen moves at most 2.5 a point on each axis, and the clamp holds it at the page
    // edge.
    x = std::clamp(highlighter ? x + 12.0f : x + step(random), 0.0f, 800.0f);
    y = std::clamp(y + step(random), 0.0f, 600.0f);
    point = {x, y};
  }
  return stroke;
}

std::vector<CDensePage> MakePages(bool dense) {
  // Each call starts from the seed again, but one generator serves both pages, so the second page
  // differs from the first.
  std::mt19937 random(kDenseSeed);
  std::vector<CDensePage> pages(kPages);
  // The empty documents still get kPages pages, each without strokes, so their page count matches
  // the dense ones.
  if (!dense) return pages;
  for (CDensePage& page : pages) {
    for (int i = 0; i < kPens; ++i) page.push_back(MakeStroke(random, false));
    // Highlighters are added after the pens, so they come last in both files.
    for (int i = 0; i < kHighlighters; ++i) page.push_back(MakeStroke(random, true));
  }
  return pages;
}

bool WritePageFile(const CDensePage& strokes, const CFilePath& path) {
  CPageSvgContent page(nullptr);
  for (const CDenseStroke& stroke : strokes) {
    IAnnotation4Base* ink = stroke.highlighter ? CreateHighlighterAnnotation(nullptr) : CreatePenAnnotation(nullptr);
    ink->SetPoints(stroke.points);
    // The value has red in its low byte, so 0x00FFFF is yellow, the same as ffff00 in
    // WriteXoppLayer. Opacity 128 matches the 80 in hexadecimal that ends the colour there, and
    // the widths 16 and 2 match too.
    ink->SetProperty(CColorProp(ANNPROP_COLOR, stroke.highlighter ? 0x00FFFF : 0x000000));
    ink->SetProperty(CLongProp(ANNPROP_LINE_WIDTH, stroke.highlighter ? 16 : 2));
    if (stroke.highlighter) ink->SetProperty(CLongProp(ANNPROP_OPACITY, 128));
    page.objects.push_back(ink);
  }
  CComPtr<IKAVRAXMLWriter> writer;
  if (FAILED(CreateXmlFileWriter(path, &writer))) return false;
  return SUCCEEDED(page.Write(writer, 0, 1));
}

void WriteXoppLayer(const CDensePage& page, std::string& xml) {
  for (const CDenseStroke& stroke : page) {
    xml += stroke.highlighter ? "<stroke tool=\"highlighter\" color=\"#ffff0080\" width=\"16.00\">"
                              : "<stroke tool=\"pen\" color=\"#000000ff\" width=\"2.00\">";
    for (const Gdiplus::PointF& point : stroke.points) {
      AppendXoppNumber(xml, point.X);
      AppendXoppNumber(xml, point.Y);
    }
    xml += "</stroke>\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  QGuiApplication application(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const std::string narrow(argv[1]);
  const CFolderPath work(folder + QStringLiteral("/.work"));
  bool ok = true;
  for (const bool dense : {true, false}) {
    const std::vector<CDensePage> pages = MakePages(dense);
    const QString name = dense ? QStringLiteral("dense") : QStringLiteral("empty");
    // Once ok is false the && skips both writers, also for the documents still to come, and the
    // program ends with 1.
    ok = ok &&
         WritePagePackage(
             pages.size(), [&pages](size_t i, const CFilePath& path) { return WritePageFile(pages[i], path); }, work,
             CFilePath(folder + u'/' + name + QStringLiteral(".pagora"))) &&
         WriteXoppPages(
             pages.size(), [&pages](size_t i, std::string& xml) { WriteXoppLayer(pages[i], xml); },
             narrow + '/' + name.toStdString() + ".xopp");
  }
  if (!ok) std::fprintf(stderr, "dense_page_files: the documents could not be written\n");
  return ok ? 0 : 1;
}
