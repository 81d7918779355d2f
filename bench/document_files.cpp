// The bench documents: 100 pages of 300 pen strokes (50 to 400 points each, a fixed seed), written
// as our package and as the other notes program's gzip-compressed XML of the same strokes.
#include "bench/document_files.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <random>

#include "annotations/annotation_props.h"
#include "annotations/ink/annotation_pen.h"
#include "core/files/file_system.h"
#include "core/xml/xml_writer.h"
#include "document/manifest.h"
#include "document/package_writer.h"
#include "document/page_svg_file.h"

namespace {

// A wandering line inside the page, as handwriting makes them.
BenchStroke MakeStroke(std::mt19937& random, const BenchShape& shape) {
  // The draws come off one shared generator in a fixed order: the length, the start, then two
  // steps for each point. Adding, dropping or reordering a draw changes this stroke and the ones
  // made after it.
  std::uniform_int_distribution<int> length(shape.minPoints, shape.maxPoints);
  std::uniform_real_distribution<float> start(20, 580), step(-3, 3);
  BenchStroke stroke(static_cast<size_t>(length(random)));
  // The start is drawn from 20 to 580, so x begins between 120 and 680 and y between 20 and 580,
  // inside the 800 by 600 page.
  float x = start(random) + 100, y = start(random);
  for (Gdiplus::PointF& point : stroke) {
    // A step that would leave the page stops at its edge: x = 799 with a step of 2.5 gives 800,
    // not 801.5.
    x = std::clamp(x + step(random), 0.0f, 800.0f);
    y = std::clamp(y + step(random), 0.0f, 600.0f);
    point = {x, y};
  }
  return stroke;
}

}  // namespace

// One generator runs through all pages, so a smaller count gives the first pages of a larger one
// with the same shape. The count must not be negative, as it is cast to an unsigned size.
std::vector<BenchPage> MakeBenchPages(int count, const BenchShape& shape) {
  std::mt19937 random(shape.seed);
  std::vector<BenchPage> pages(static_cast<size_t>(count));
  for (BenchPage& page : pages) {
    for (int i = 0; i < kBenchStrokesPerPage; ++i) page.push_back(MakeStroke(random, shape));
  }
  return pages;
}

size_t CountPoints(const std::vector<BenchPage>& pages) {
  size_t points = 0;
  for (const BenchPage& page : pages) {
    for (const BenchStroke& stroke : page) points += stroke.size();
  }
  return points;
}

bool WriteBenchPageFile(const BenchPage& strokes, const CFilePath& path) {
  CPageSvgContent page(nullptr);
  for (const BenchStroke& stroke : strokes) {
    IAnnotation4Base* pen = CreatePenAnnotation(nullptr);
    pen->SetPoints(stroke);
    // Black and 2 wide, as the other program's copy says: a pen made without a tool has no colour.
    pen->SetProperty(CColorProp(ANNPROP_COLOR, 0x000000));
    pen->SetProperty(CLongProp(ANNPROP_LINE_WIDTH, 2));
    page.objects.push_back(pen);
  }
  // The smart pointer releases the writer on return, whether or not the write succeeded.
  CComPtr<IKAVRAXMLWriter> writer;
  if (FAILED(CreateXmlFileWriter(path, &writer))) return false;
  return SUCCEEDED(page.Write(writer, 0, 1));
}

bool WriteBenchFolder(const std::vector<BenchPage>& pages, const CFolderPath& work, std::vector<CFilePath>* files) {
  return WritePageFolder(
      pages.size(), [&pages](size_t i, const CFilePath& path) { return WriteBenchPageFile(pages[i], path); }, work,
      files);
}

// The folder is emptied first, so that pages of an earlier, longer document do not stay beside the
// new ones. When a page fails, the folder and the list keep what was written up to then, without a
// manifest.
bool WritePageFolder(size_t count, const std::function<bool(size_t, const CFilePath&)>& writePage,
                     const CFolderPath& work, std::vector<CFilePath>* files) {
  DeleteFolderTree(work);
  CreateFolderTree(work);
  CPackageContents contents;
  files->clear();
  for (size_t i = 0; i < count; ++i) {
    const CFilePath page = work.Combine(QStringLiteral("page%1.svg").arg(i));
    if (!writePage(i, page)) return false;
    contents.pages.push_back(page.ToString());
    files->push_back(page);
  }
  // This has to follow the loop, because contents.pages is complete only then.
  if (FAILED(WritePackageFiles(work, contents, nullptr))) return false;
  // The two descriptions go in front of the pages: three pages give a list of five, manifest
  // first.
  files->insert(files->begin(),
                {work.Combine(QStringLiteral("imsmanifest.xml")), work.Combine(QStringLiteral("metadata.xml"))});
  return true;
}

// The work folder is deleted on success and on failure alike, so it must hold nothing else of
// value, and the target must lie outside it. The package is not attempted when a page or the
// manifest failed.
bool WritePagePackage(size_t count, const std::function<bool(size_t, const CFilePath&)>& writePage,
                      const CFolderPath& work, const CFilePath& target) {
  std::vector<CFilePath> files;
  const bool written =
      WritePageFolder(count, writePage, work, &files) && WritePackageFile(target, ListPackageEntries(work, files, {}));
  DeleteFolderTree(work);
  return written;
}

bool WriteBenchPackage(const std::vector<BenchPage>& pages, const CFolderPath& work, const CFilePath& target) {
  return WritePagePackage(
      pages.size(), [&pages](size_t i, const CFilePath& path) { return WriteBenchPageFile(pages[i], path); }, work,
      target);
}

// For example 12.5 becomes "12.50 ". The number with its decimals must fit the 32 characters; a
// page coordinate such as 800.00 takes six.
void AppendXoppNumber(std::string& text, float value) {
  char number[32];
  const auto end = std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, 2).ptr;
  text.append(number, end);
  text += ' ';
}

// The whole text is built in memory and compressed in one call, so its size has to stay within the
// int that gzwrite answers with.
bool WriteXoppPages(size_t count, const std::function<void(size_t, std::string&)>& writeLayer,
                    const std::string& target) {
  std::string xml =
      "<?xml version=\"1.0\" standalone=\"no\"?>\n<xournal creator=\"pagora bench\" fileversion=\"4\">\n"
      "<title>bench</title>\n";
  for (size_t i = 0; i < count; ++i) {
    xml +=
        "<page width=\"800.00\" height=\"600.00\"><background type=\"solid\" color=\"#ffffffff\" style=\"plain\"/>"
        "<layer>";
    writeLayer(i, xml);
    xml += "</layer></page>\n";
  }
  xml += "</xournal>\n";
  gzFile file = gzopen(target.c_str(), "wb6");
  if (!file) return false;
  const bool written = gzwrite(file, xml.data(), static_cast<unsigned>(xml.size())) == static_cast<int>(xml.size());
  // The close comes first in the condition so that it also runs after a failed write. It flushes
  // the last compressed bytes, so its result counts too.
  return gzclose(file) == Z_OK && written;
}

bool WriteBenchXopp(const std::vector<BenchPage>& pages, const std::string& target) {
  return WriteXoppPages(
      pages.size(),
      [&pages](size_t i, std::string& xml) {
        for (const BenchStroke& stroke : pages[i]) {
          // Colour and width match what WriteBenchPageFile sets on its pens; change both together,
          // or the two documents no longer hold the same strokes.
          xml += "<stroke tool=\"pen\" color=\"#000000ff\" width=\"2.00\">";
          for (const Gdiplus::PointF& point : stroke) {
            AppendXoppNumber(xml, point.X);
            AppendXoppNumber(xml, point.Y);
          }
          xml += "</stroke>\n";
        }
      },
      target);
}
