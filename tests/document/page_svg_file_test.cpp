// The page file: exact bytes in the stored modes, read-side clamps, background patterns, and the
// written page as a standard SVG renderer draws it.
#include "document/page_svg_file.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <string>

#include "annotations/annotation.h"
#include "annotations/annotation_collection.h"
#include "annotations/annotation_factory.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_image.h"
#include "core/zd/zd_native.h"
#include "document/page_preview.h"
#include "platform/com/com_ptr.h"

namespace {

// One element of each kind this build makes.
const char kEveryKind[] =
    R"(<svg width="800" height="900"><g class="foreground">)"
    R"x(<text editwidth="140.00" editheight="30.00" forcewidth="0" transform="translate(20,20)"><tspan><tspan>)x"
    R"(<tspan x="0.00" y="20.00" textLength="40.00" font-family="Arial" font-size="20.00"> </tspan>)"
    R"(</tspan></tspan></text>)"
    R"(<polyline points="10,10 60,40 110,20" stroke="#ff0000" stroke-width="4"/>)"
    R"(<rect x="300" y="50" width="120" height="80" fill="#00ff00" stroke="#000000" stroke-width="2"/>)"
    R"(<line x1="100" y1="300" x2="400" y2="350" stroke="#0000ff" stroke-width="3"/>)"
    R"(<g class="Group"><rect x="500" y="500" width="40" height="40" fill="#ff00ff"/>)"
    R"(<ellipse cx="600" cy="520" rx="30" ry="20" fill="#00ffff"/></g>)"
    R"(<image x="50" y="600" width="64" height="48"/>)"
    R"(<g class="metafile"/>)"
    R"(<flash x="400" y="600" width="160" height="120"/>)"
    R"(<polyline hilighter="1" points="200,700 500,700" stroke="#ffff00" stroke-width="20"/>)"
    R"(<video x="600" y="700" width="160" height="120"/>)"
    R"(</g></svg>)";

// The same page as written (title, colour and shade set), in modes 0, 2 and 4 for page index 3.
// The pieces of the written page that the modes share.
#define SHADE R"x( shadetype="1" shadeleft="10" shadetop="20" shaderight="700" shadebottom="300")x"
// Modes 0 and 4 declare the namespaces on the root. Mode 2 does not, so its images carry their own
// declaration.
#define NAMESPACES R"x( xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink")x"
// SetPageState gives the colour as 0x102030 with blue in the high byte, so it is written as
// #302010. The ampersand of the title must come out escaped.
#define TOP                                                                                        \
  R"x(<title>Mon &amp; Tue</title><rect x="0" y="0" width="100%" height="100%" fill="#302010"/>)x" \
  R"x(<g class="foreground">)x"
// The pieces join into one string, so a break may fall inside a word or number. The x in the raw
// string marks is needed because the text itself holds a bracket followed by a quote, which would
// end a plain raw string.
#define TEXT                                                                                                  \
  R"x(<text transform="translate(20,20) rotate(0,0,0) scale(0.100,0.100)" editwidth="140.00" editheight="3)x" \
  R"x(0.00" forcewidth="0"><tspan justification="left" bullet="0"><tspan>)x"                                  \
  R"x(<tspan x="0.00" y="20.00" textLength="40.00" font-family="Arial" font-size="20.00" fill="#000000">)x"   \
  R"x(</tspan></tspan></tspan></text>)x"
// A rect is written as a path: x 300 plus width 120 gives 420, y 50 plus height 80 gives 130.
// Rotation is written even when it is zero, about the middle of the object's box, here (360, 90);
// for the polyline, 10 to 110 by 10 to 40, that is (60, 25).
#define SHAPES                                                                                                \
  R"x(<polyline fill="none" points="10.0,10.0 60.0,40.0 110.0,20.0 " stroke-linecap="round" stroke-linejoi)x" \
  R"x(n="round" stroke="#ff0000" stroke-width="4" transform="rotate(0.00,60.00,25.00)"/>)x"                   \
  R"x(<path fill-rule="evenodd" d="M300.00 50.00 L420.00 50.00 L420.00 130.00 L300.00 130.00 z" fill="#00f)x" \
  R"x(f00" stroke="#000000" stroke-width="2" transform="rotate(0.00,360.00,90.00)"/>)x"                       \
  R"x(<line x1="100.00" y1="300.00" x2="400.00" y2="350.00" stroke-linecap="round" stroke="#0000ff" stroke)x" \
  R"x(-width="3" transform="rotate(0.00,250.00,325.00)"/>)x"
// Neither child has a stroke in the source, so each is written with its fill as the stroke colour
// and a width of 0. Together they span 500 to 630 by 500 to 540, which gives the group's centre of
// (565, 520).
#define GROUP_CHILDREN                                                                                        \
  R"x(<path fill-rule="evenodd" d="M500.00 500.00 L540.00 500.00 L540.00 540.00 L500.00 540.00 z" fill="#f)x" \
  R"x(f00ff" stroke="#ff00ff" stroke-width="0" transform="rotate(0.00,520.00,520.00)"/>)x"                    \
  R"x(<ellipse cx="600.00" cy="520.00" rx="30.00" ry="20.00" fill="#00ffff" stroke="#00ffff" stroke-width=)x" \
  R"x("0" transform="rotate(0.00,600.00,520.00)"/>)x"
// The source image names no picture, so no link is written here, but its box and centre are: 50 +
// 32 = 82 and 600 + 24 = 624.
#define PICTURE                                                                                               \
  R"x(<image xmlns:xlink="http://www.w3.org/1999/xlink" transform="rotate(0.00,82.00,624.00)" x="50.00" y=)x" \
  R"x("600.00" width="64.00" height="48.00"/>)x"
// The highlighter mark brings an opacity of 0.50 that the source does not state. The flat line
// lies at y 700, yet its centre is written as 700.50.
#define HIGHLIGHTER                                                                                           \
  R"x(<polyline fill="none" points="200.0,700.0 500.0,700.0 " stroke-linecap="round" stroke-linejoin="roun)x" \
  R"x(d" hilighter="1" stroke="#ffff00" stroke-width="20" transform="rotate(0.00,350.00,700.50)" opacity=")x" \
  R"x(0.50"/>)x"

// Mode 0 is the fullest form: it has the XML declaration, keeps text as text, and includes the
// flash and video objects. Groups and metafiles carry their rotation in vqk_transform.
const char kMode0[] =
    R"x(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><svg width="800" height="900")x" NAMESPACES SHADE
    ">" TOP TEXT SHAPES R"x(<g class="group" vqk_transform="rotate(0.00,565.00,520.00)">)x" GROUP_CHILDREN
    "</g>" PICTURE R"x(<g class="metafile" vqk_transform="rotate(0.00,0.00,0.00)"/>)x"
    R"x(<flash xmlns:xlink="http://www.w3.org/1999/xlink" transform="rotate(0.00,480.00,660.00)" id="" x="40)x"
    R"x(0.00" y="600.00" width="160.00" height="120.00" xlink:href=""/>)x" HIGHLIGHTER
    R"x(<video xmlns:xlink="http://www.w3.org/1999/xlink" transform="rotate(0.00,680.00,760.00)" id="" x="60)x"
    R"x(0.00" y="700.00" width="160.00" height="120.00" xlink:href="" type="video/x-flv"/>)x"
    "</g></svg>";

// Mode 2 has no XML declaration and leaves out flash and video. Text and picture are both written
// as images with embedded data. The picture gains a margin: 50 becomes 41 and the width of 64
// becomes 81.
const char kMode2[] =
    R"x(<svg width="800" height="900")x" SHADE ">" TOP
    R"x(<image xmlns:xlink="http://www.w3.org/1999/xlink" x="8.00" y="8.00" width="23.00" height="23.00" xli)x"
    R"x(nk:href="data:;base64,iVBORw0KGgoAAAANSUhEUgAAABcAAAAXCAYAAADgKtSgAAAACXBIWXMAAA7EAAAOxAGVKw4bAAAAJk)x"
    R"x(lEQVRIiWP8////fwYaASZaGTxq+Kjho4aPGj5q+Kjho4YPUsMBCyQEKkleYscAAAAASUVORK5CYII="/>)x" SHAPES
    R"x(<g class="group" vqk_transform="rotate(0.00,565.00,520.00)">)x" GROUP_CHILDREN
    "</g>"
    R"x(<image xmlns:xlink="http://www.w3.org/1999/xlink" x="41.00" y="591.00" width="81.00" height="65.00" )x"
    R"x(xlink:href="data:;base64,iVBORw0KGgoAAAANSUhEUgAAAFEAAABBCAYAAACpWUitAAAACXBIWXMAAA7EAAAOxAGVKw4bAAA)x"
    R"x(AK0lEQVR4nO3BAQ0AAADCoPdPbQ8HFAAAAAAAAAAAAAAAAAAAAAAAAAAA9wZShQABuC6RVQAAAABJRU5ErkJggg=="/>)x"
    R"x(<g class="metafile" vqk_transform="rotate(0.00,0.00,0.00)"/>)x" HIGHLIGHTER "</g></svg>";

// Mode 4 adds a view box, a position and an id made from the page index, so index 3 gives page3.
// The group loses its transform, the metafile has it under the standard name, and flash and video
// are left out.
const char kMode4[] = R"x(<svg width="800" height="900")x" NAMESPACES R"x( id="page3" x="130" y="90")x" SHADE
                      R"x( preserveAspectRatio="xMinYMin meet" viewBox="0 0 800 900">)x" TOP TEXT SHAPES
                      R"x(<g class="group">)x" GROUP_CHILDREN "</g>" PICTURE
                      R"x(<g class="metafile" transform="rotate(0.00,0.00,0.00)"/>)x" HIGHLIGHTER "</g></svg>";

// Writes into memory and returns the text, so tests can compare bytes without a file. The index
// matters in mode 4, where it becomes part of the id.
std::string WritePage(CPageSvgContent& page, int mode, int index = 0) {
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  page.Write(writer, mode, index);
  return writer->GetString();
}

// The parsed tree is destroyed on return, so the page can keep only what ReadRoot took over from
// it. Text that does not parse returns its error before the page is touched.
HRESULT ReadPage(CPageSvgContent& page, const std::string& text) {
  TiXmlDocument document;
  HRESULT hr = ParseXmlString(document, text);
  if (FAILED(hr)) return hr;
  return page.ReadRoot(GetXmlRootElement(&document));
}

// These values must agree with SHADE and TOP above; a change on one side alone breaks all three
// stored texts.
void SetPageState(CPageSvgContent& page) {
  page.title = QStringLiteral("Mon & Tue");
  page.backgroundColor = 0x102030;
  page.shadeType = 1;
  page.shadeLeft = 10;
  page.shadeTop = 20;
  page.shadeRight = 700;
  page.shadeBottom = 300;
}

struct CRect {
  float left, top, right, bottom;
};
CRect RectOf(IAnnotation4Base* object) {
  CRect r{};
  object->GetRect(&r.left, &r.top, &r.right, &r.bottom);
  return r;
}

// The search goes on one character after each match, so overlapping matches would count too. The
// parts used here cannot overlap themselves.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

// One page object is written in all three modes in turn, so writing must not alter it: a change
// made by mode 0 would show in the bytes of mode 2 or 4.
TEST(PageSvgFile, StoredModesWriteFixedBytes) {
  struct Case {
    int mode;
    const char* bytes;
    bool rereads;  // mode 2 writes pictures with their margin, so a picture read from it grows
  };
  const Case cases[] = {{0, kMode0, true}, {2, kMode2, false}, {4, kMode4, true}};
  CPageSvgContent page(nullptr);
  ASSERT_EQ(ReadPage(page, kEveryKind), S_OK);
  // The group counts as one object, its two children not being counted here, so the ten elements
  // directly under the foreground give ten.
  ASSERT_EQ(page.objects.size(), 10u);
  SetPageState(page);
  for (const Case& c : cases) {
    EXPECT_EQ(WritePage(page, c.mode, 3), c.bytes) << c.mode;
    if (!c.rereads) continue;
    CPageSvgContent again(nullptr);
    ASSERT_EQ(ReadPage(again, c.bytes), S_OK) << c.mode;
    // Reading the written text and writing it again must give the same bytes, so saving a page
    // repeatedly does not make it drift.
    EXPECT_EQ(WritePage(again, c.mode, 3), c.bytes) << c.mode;
  }
}

// Heights below 600, or none at all, become 600. Shade sides are held within 0 to 800 across and 0
// to the page's height down.
TEST(PageSvgFile, RootAttributesAreClamped) {
  struct Case {
    const char* root;
    LONG height, type, left, top, right, bottom;
  };
  // In the fourth case the bottom of 5000 is cut to the page's own 1200, so the height must be
  // known before the shade is clamped. A missing side reads as 0. Without a shade type the sides
  // are dropped altogether, even the valid bottom of 90 in the last case.
  const Case cases[] = {
      {R"(<svg height="150"/>)", 600, 0, 0, 0, 0, 0},
      {R"(<svg height="0"/>)", 600, 0, 0, 0, 0, 0},
      {R"(<svg/>)", 600, 0, 0, 0, 0, 0},
      {R"(<svg height="1200" shadetype="2" shadebottom="5000" shadetop="-3"/>)", 1200, 2, 0, 0, 0, 1200},
      {R"(<svg shadetype="1" shadeleft="-5" shaderight="900"/>)", 600, 1, 0, 0, 800, 0},
      {R"(<svg shadeleft="-5" shaderight="900" shadebottom="90"/>)", 600, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    CPageSvgContent page(nullptr);
    ASSERT_EQ(ReadPage(page, c.root), S_OK) << c.root;
    EXPECT_EQ(page.height, c.height) << c.root;
    EXPECT_EQ(page.shadeType, c.type) << c.root;
    EXPECT_EQ(page.shadeLeft, c.left) << c.root;
    EXPECT_EQ(page.shadeTop, c.top) << c.root;
    EXPECT_EQ(page.shadeRight, c.right) << c.root;
    EXPECT_EQ(page.shadeBottom, c.bottom) << c.root;
  }
}

// Objects are scaled by 800 over the root's width, here 0.5 in both directions: left 100 becomes
// 50, and the right edge, 100 + 300 = 400, becomes 200. A link belongs to the object before it, so
// the first one, with nothing before it, is dropped without an error.
TEST(PageSvgFile, WidePagesScaleTheirObjectsAndLinksFollowTheirObject) {
  CPageSvgContent page(nullptr);
  ASSERT_EQ(ReadPage(page, R"(<svg width="1600"><g class="foreground"><a xlink:href="nextPage();"/>)"
                           R"(<rect x="100" y="200" width="300" height="100"/><a xlink:href="page://page1.svg"/>)"
                           R"(</g></svg>)"),
            S_OK);
  // The two links make no objects of their own; only the rect does.
  ASSERT_EQ(page.objects.size(), 1u);
  const CRect r = RectOf(page.objects[0]);
  EXPECT_FLOAT_EQ(r.left, 50);
  EXPECT_FLOAT_EQ(r.top, 100);
  EXPECT_FLOAT_EQ(r.right, 200);
  EXPECT_FLOAT_EQ(r.bottom, 150);
  CStringProp link(ANNPROP_LINK);
  ASSERT_EQ(page.objects[0]->GetProperty(link), S_OK);
  EXPECT_EQ(link.Value(), QStringLiteral("page://page1.svg"));
}

TEST(PageSvgFile, BackgroundPatterns) {
  // Patterns fill two separate slots of the page: this one ends up as the non-repeating
  // background, the next as the repeating one.
  const std::string top = R"(<pattern id="TopLeftPattern"><rect x="0" y="0" width="800" height="100"/></pattern>)";
  // The id is in small letters here and written as RepeatingPattern elsewhere, so the lookup must
  // not depend on case.
  const std::string main = R"(<pattern id="repeatingpattern"><rect x="0" y="0" width="200" height="150"/></pattern>)";
  struct Case {
    std::string defs;
    bool nonRepeating, repeating;
  };
  // The second case has a TopPattern that leaves the non-repeating slot empty without disturbing
  // the repeating pattern after it. In the last case the pattern has no content, and both slots
  // stay null.
  const Case cases[] = {
      {top + main, true, true},
      {R"(<pattern id="TopPattern"><rect width="5" height="5"/></pattern>)" + main, false, true},
      // An unknown id is passed over; the other backgrounds stay.
      {top + R"(<pattern id="FuturePattern"><rect width="5" height="5"/></pattern>)" + main, true, true},
      {R"(<pattern id="LeftPattern"/>)", false, false},
  };
  for (const Case& c : cases) {
    CPageSvgContent page(nullptr);
    ASSERT_EQ(ReadPage(page, R"(<svg><g class="protected"><defs>)" + c.defs + "</defs></g></svg>"), S_OK);
    EXPECT_EQ(page.nonRepeatingBackground != nullptr, c.nonRepeating) << c.defs;
    EXPECT_EQ(page.repeatingBackground != nullptr, c.repeating) << c.defs;
  }
}

// The name written depends on the mode, not on the name read: the page comes in with MainPattern,
// mode 2 writes that name, and mode 0 writes RepeatingPattern. Mode 4 writes no pattern but the
// cell's copies themselves.
TEST(PageSvgFile, RepeatingPatternNamesAndTheHtmlGrid) {
  CPageSvgContent page(nullptr);
  ASSERT_EQ(ReadPage(page, R"(<svg><g class="protected"><defs><pattern id="MainPattern">)"
                           R"(<rect x="0" y="0" width="200" height="150"/></pattern></defs></g></svg>)"),
            S_OK);
  ASSERT_NE(page.repeatingBackground, nullptr);
  const std::string legacy = WritePage(page, 2), document = WritePage(page, 0), html = WritePage(page, 4);
  EXPECT_EQ(Count(legacy, R"(id="MainPattern")"), 1u);
  // The definition alone draws nothing; one fill has to refer to it by the same name.
  EXPECT_EQ(Count(legacy, "url(#MainPattern)"), 1u);
  EXPECT_EQ(Count(document, R"(id="RepeatingPattern")"), 1u);
  EXPECT_EQ(Count(document, "<defs>"), 1u);
  // A 200 by 150 cell over the 800 by 600 canvas: four columns of four rows. No patterns in HTML.
  EXPECT_EQ(Count(html, "<path"), 16u);
  EXPECT_EQ(Count(html, "<pattern"), 0u);
  // Writing the grid needs the cell in sixteen places, and afterwards it must stand at its own
  // position again.
  EXPECT_FLOAT_EQ(RectOf(page.repeatingBackground).left, 0);
}

// A tiny repeating cell is written (at most 16,384 copies) and composed (at most 1,024) in steps of
// several cells, each copy stretched over them: copies that still cover the whole page, the page's
// own cell kept.
TEST(PageSvgFile, TinyRepeatingCellsAreRepeatedInBoundedSteps) {
  CPageSvgContent page(nullptr);
  ASSERT_EQ(ReadPage(page, R"(<svg height="20000"><g class="protected"><defs><pattern id="RepeatingPattern">)"
                           R"(<rect x="0" y="0" width="1" height="1" fill="#00ff00"/></pattern></defs></g></svg>)"),
            S_OK);
  ASSERT_NE(page.repeatingBackground, nullptr);
  const std::string html = WritePage(page, 4);
  // The lower bound rules out the easy way of stretching a single cell over the whole page, which
  // would also stay under the limit.
  EXPECT_GT(Count(html, "<path"), 1000u);
  EXPECT_LE(Count(html, "<path"), 16384u);
  // Stretching is for the written copies only. If the cell stayed enlarged, the next writing would
  // start from the wrong size.
  EXPECT_FLOAT_EQ(RectOf(page.repeatingBackground).right, 1);
  EXPECT_FLOAT_EQ(RectOf(page.repeatingBackground).bottom, 1);

  // Sets the height directly, so the composing step has the full 20,000 units to cover whatever
  // height the reading kept. One copy per cell would mean 800 times 20,000, or 16 million objects.
  page.height = 20000;
  ASSERT_EQ(page.ComposeBackground(), S_OK);
  // The composed result replaces the non-repeating background and must be a list; the query gives
  // null for another kind of object, which the next line catches.
  CComQIPtr<IAnnotation4List> composed(page.nonRepeatingBackground);
  ASSERT_TRUE(composed);
  EXPECT_GT(composed->GetCount(), 500);
  EXPECT_LE(composed->GetCount(), 1024);
  const CRect covered = RectOf(page.nonRepeatingBackground);
  EXPECT_FLOAT_EQ(covered.top, 0);
  // At least, not exactly: the last row may run past the end of the page, but a gap at the bottom
  // is not allowed.
  EXPECT_GE(covered.bottom, 20000);
}

TEST(PageSvgFile, CompressedPagesAreReadAndWhiteWritesNoRect) {
  QTemporaryDir folder;
  const CFilePath path(folder.filePath(QStringLiteral("page0.svg")));
  {
    // The inner block releases the writer before the file is read, so that the compressed data is
    // complete on disk.
    CComPtr<IKAVRAXMLWriter> writer;
    ASSERT_EQ(CreateCompressedXmlFileWriter(path, &writer), S_OK);
    writer->WriteRaw(
        R"(<svg height="700"><title>T</title><g class="foreground"><rect x="1" y="1" width="50" height="50"/></g></svg>)");
  }
  CPageSvgContent page(nullptr);
  // ReadFile is given no hint that the file is compressed; it has to handle that itself.
  ASSERT_EQ(page.ReadFile(path), S_OK);
  EXPECT_EQ(page.height, 700);
  EXPECT_EQ(page.title, QStringLiteral("T"));
  EXPECT_EQ(page.objects.size(), 1u);
  // White is the default background and is left out. The page's own rect does not count because
  // objects of this kind are written as paths.
  EXPECT_EQ(Count(WritePage(page, 0), "<rect"), 0u);
  EXPECT_EQ(page.ReadFile(CFilePath(folder.filePath(QStringLiteral("missing.svg")))), E_INVALIDARG);
}

// The page file as a standard SVG renderer draws it must look like our own drawing of the page.
TEST(PageSvgFile, StandardRendererDrawsThePageAsWeDo) {
  const QString renderer = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
  if (renderer.isEmpty()) GTEST_SKIP() << "rsvg-convert is not installed (package librsvg2-bin)";
  CPageSvgContent page(nullptr);
  // Plain shapes only: text would look different depending on the installed fonts and blur the
  // comparison.
  ASSERT_EQ(
      ReadPage(page,
               R"(<svg><g class="foreground">)"
               R"(<rect x="100" y="80" width="300" height="200" fill="#00c000" stroke="#000000" stroke-width="4"/>)"
               R"(<ellipse cx="600" cy="400" rx="120" ry="80" fill="#2040ff"/>)"
               R"(<line x1="50" y1="500" x2="750" y2="560" stroke="#ff0000" stroke-width="8"/>)"
               R"(<polyline points="450,100 550,250 650,120 760,260" stroke="#000000" stroke-width="6"/>)"
               R"(</g></svg>)"),
      S_OK);
  // With blue in the high byte this is #FFE0C0 in the file, so swapped channels would show up over
  // the whole background.
  page.backgroundColor = 0xC0E0FF;
  QTemporaryDir folder;
  const CFilePath svg(folder.filePath(QStringLiteral("page0.svg")));
  {
    // The block releases the writer first, because the renderer is another process and must find
    // the file finished.
    CComPtr<IKAVRAXMLWriter> writer;
    ASSERT_EQ(CreateXmlFileWriter(svg, &writer), S_OK);
    page.Write(writer, 0, 0);
  }
  const QString png = folder.filePath(QStringLiteral("page0.png"));
  QProcess process;
  // The size gives one pixel per page unit, which matches our own bitmap and makes a pixel by
  // pixel comparison possible.
  process.start(renderer, {QStringLiteral("-w"), QStringLiteral("800"), QStringLiteral("-h"), QStringLiteral("600"),
                           QStringLiteral("-b"), QStringLiteral("white"), QStringLiteral("-o"), png, svg.ToString()});
  ASSERT_TRUE(process.waitForFinished(60000));
  ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  // An image that failed to load has no size, so the check below stops the test before pixels are
  // read.
  const QImage theirs = QImage(png).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(theirs.size(), QSize(800, 600));

  ZDBitmap ours(800, 600, Gdiplus::PixelFormat32bppARGB);
  {
    ZDGraphicsContext context(&ours);
    // The renderer smooths edges, so our drawing must too; hard edges would add differences along
    // each outline.
    context.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    DrawPageContent(&context, true, false, page.objects, page.backgroundColor, page.height, nullptr, nullptr);
  }
  const QImage mine = ours.GetNativeImage()->image.convertToFormat(QImage::Format_ARGB32);
  // Sums the differences of red, green and blue over all pixels. Alpha is not compared.
  double total = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      const QRgb a = theirs.pixel(x, y), b = mine.pixel(x, y);
      total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    }
  }
  // Divides by the 1,440,000 channel values. The limit of 3 allows for small edge differences but
  // not for a lost shape: without the ellipse, about 30,000 pixels would differ by 446 each, a
  // mean of roughly 9.
  const double mean = total / (800.0 * 600.0 * 3.0);
  EXPECT_LT(mean, 3.0) << "mean difference per channel";
}
