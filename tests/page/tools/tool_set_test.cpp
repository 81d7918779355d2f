// The tool set and its file "ToolsMenu.xml": the fresh file, what a file gives and what the
// built-in tools replace, customised tools written and read again, and files from outside that
// are damaged or hostile.
#include "page/tools/tool_set.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>
#include <memory>

#include "annotations/annotation_factory.h"
#include "core/files/file_system.h"
#include "page/tools/pen_tool.h"
#include "page/tools/shape_tool.h"
#include "page/tools/text_tool.h"
#include "platform/win/files.h"
#include "tests/support/environment.h"

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

// Gives back one reference instead of deleting. The set hands out the same selection tool to
// several callers, each of whom releases it once.
struct ToolRelease {
  void operator()(CDrawingTool* tool) const {
    if (tool) tool->Release();
  }
};
using Tool = std::unique_ptr<CDrawingTool, ToolRelease>;

// Marker ids are numbered by process-wide counters: the file's bytes are compared without them.
std::string WithoutMarkerNumbers(const std::string& text) {
  // Replaces the number after a reference such as #ArrowStart12, giving #ArrowStartN. The kind of
  // marker is kept, so a wrong kind still shows as a difference.
  return QString::fromStdString(text)
      .replace(QRegularExpression("#(ArrowStart|ArrowEnd|Circle|Square|Diamond)[0-9]+"), "#\\1N")
      .toStdString();
}

// Puts the title and items in as they are, without escaping, so that tests can also build broken
// or foreign content.
std::string Menu(const std::string& title, const std::string& items) {
  return "<Menu><title>" + title + "</title><MenuItems>" + items + "</MenuItems></Menu>";
}
std::string Repeat(const std::string& text, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) all += text;
  return all;
}
// A pen entry has no points: only its stroke and width matter for the tool. The colour is written
// as in SVG, #rrggbb.
std::string Pen(const char* colour, int width = 3) {
  return std::string("<polyline fill=\"none\" points=\"\" stroke=\"") + colour + "\" stroke-width=\"" +
         std::to_string(width) + "\"/>";
}
const std::string kLine = R"(<line x1="0" y1="0" x2="10" y2="0" stroke="#00ff00" stroke-width="4"/>)";
const std::string kEllipse = R"(<ellipse cx="5" cy="5" rx="5" ry="5" fill="none" stroke="#000000" stroke-width="2"/>)";
// Six is the number of pens a file must give to be used. The colours are all different, to show
// their order, and have three equal bytes, so they read the same in RGB and COLORREF order.
const std::string kSixPens =
    Pen("#010101") + Pen("#020202") + Pen("#030303") + Pen("#040404") + Pen("#050505") + Pen("#060606");

LONG Colour(CDrawingTool* tool) {
  CColorProp value(ANNPROP_COLOR);
  EXPECT_EQ(tool->GetProperty(value), S_OK);
  return value.Value();
}
LONG Width(CDrawingTool* tool) {
  CLongProp value(ANNPROP_LINE_WIDTH);
  EXPECT_EQ(tool->GetProperty(value), S_OK);
  return value.Value();
}

// The tests work on one file in a folder of their own. The path is looked up at each Open, so a
// test can prepare the file, change the path, or open the same file again to see what was written.
class ToolSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testing_support::MakeTempFolder("toolset");
    path = folder + "/ToolsMenu.xml";
  }

  // The set takes over the eraser images but gets only the addresses of the other two, which are
  // members so that they outlive it.
  std::unique_ptr<CToolSet> Open() {
    std::vector<std::unique_ptr<ZDImage>> erasers;
    for (int i = 0; i < 3; ++i) erasers.push_back(std::make_unique<ZDBitmap>(48, 48));
    return std::make_unique<CToolSet>(CFilePath(QString::fromStdString(path)), &penImage, &highlighterImage,
                                      std::move(erasers));
  }
  // Adds the declaration and the root element around the groups and overwrites whatever file was
  // there.
  std::unique_ptr<CToolSet> OpenFile(const std::string& body) {
    WriteFile(path, "<?xml version=\"1.0\"?><xbm>" + body + "</xbm>");
    return Open();
  }
  // The colour of each entry of a kind.
  std::vector<LONG> Colours(CToolSet& set, LONG kind) {
    // Goes through CreateTool for each index, so the list shows both the count and the order of
    // the entries.
    std::vector<LONG> colours;
    for (LONG i = 0; i < set.GetToolCount(kind); ++i) {
      Tool tool(set.CreateTool(kind, i));
      colours.push_back(Colour(tool.get()));
    }
    return colours;
  }
  void ExpectAllBuiltIn(CToolSet& set) {
    // Indexed by kind; place 0 is a filler because the kinds begin at 1. The pens stand at place 2
    // with six entries, the shapes at place 7 with fifteen.
    const LONG counts[] = {0, 1, 6, 2, 7, 6, 8, 15, 3};
    for (LONG kind = 1; kind < kToolKindLimit; ++kind) EXPECT_EQ(set.GetToolCount(kind), counts[kind]) << kind;
    // COLORREF order again: the second pen, 0xFF0000, is blue and the third, 0x0000FF, is red.
    EXPECT_EQ(Colours(set, TOOLKIND_PEN), (std::vector<LONG>{0, 0xFF0000, 0x0000FF, 0x32CD32, 0xFF00FF, 0}));
  }

  std::string folder, path;
  ZDBitmap penImage{24, 24}, highlighterImage{24, 24};
};

}  // namespace

TEST_F(ToolSetTest, AFreshFileIsWrittenAtOnceAsTheBuiltInSet) {
  auto set = Open();
  EXPECT_TRUE(set->IsLoaded());
  EXPECT_FALSE(set->CannotSaveToItsFile());
  ExpectAllBuiltIn(*set);
  // The set is still open here, so the file must have been written while loading and not when the
  // set ends.
  const std::string written = ReadFile(path);
  EXPECT_EQ(WithoutMarkerNumbers(written), ReadFile(PAGORA_PAGE_TEST_DATA "/tools_menu_fresh.xml"));

  // Five groups in their order with 15, 8, 6, 2 and 6 tools; no creative pens, no erasers.
  const QString text = QString::fromStdString(written);
  // The items are matched with the shortest run that fits, so each match ends at its own group. A
  // greedy match would swallow all five groups as one.
  const QRegularExpression group("<Menu><title>([a-z0-9]+)</title><MenuItems>(.*?)</MenuItems></Menu>");
  std::vector<std::pair<std::string, int>> groups;
  for (auto match = group.globalMatch(text); match.hasNext();) {
    const QRegularExpressionMatch m = match.next();
    // Counts opening tags only. The blank or bracket after the name keeps a longer name that
    // merely begins with line or text from being counted.
    const int items =
        static_cast<int>(m.captured(2).count(QRegularExpression("<(ellipse|path|line|polyline|text)[ >]")));
    groups.emplace_back(m.captured(1).toStdString(), items);
  }
  EXPECT_EQ(groups, (std::vector<std::pair<std::string, int>>{
                        {"shapes", 15}, {"connectors", 8}, {"pens", 6}, {"hilighters", 2}, {"fonts2", 6}}));
  EXPECT_FALSE(text.contains("fancypen"));
}

TEST_F(ToolSetTest, ListsBelowTheirThresholdAreReplacedAndTheOthersKeptAsRead) {
  // Each body is what stands inside the root element, followed by the pen colours and the counts
  // expected once the built-in tools have filled in.
  struct Case {
    const char* name;
    std::string body;
    std::vector<LONG> pens;  // the pen colours expected
    LONG connectors, shapes;
  };
  const std::vector<LONG> read = {0x010101, 0x020202, 0x030303, 0x040404, 0x050505, 0x060606};
  const std::vector<LONG> builtIn = {0, 0xFF0000, 0x0000FF, 0x32CD32, 0xFF00FF, 0};
  // The rows sit on both sides of each limit: five pens give way to the built-in six, and six are
  // kept; fourteen shapes become the built-in fifteen, and sixteen stay. Groups with the same
  // title are joined whatever its case, and a group of unknown or missing title adds nothing to
  // the pens.
  const Case cases[] = {
      {"six pens", Menu("pens", kSixPens), read, 8, 15},
      {"five pens", Menu("pens", Repeat(Pen("#010101"), 5)), builtIn, 8, 15},
      {"title in capitals", Menu("PENS", kSixPens), read, 8, 15},
      {"pens in two groups",
       Menu("pens", Pen("#010101") + Pen("#020202")) +
           Menu("Pens", Pen("#030303") + Pen("#040404") + Pen("#050505") + Pen("#060606")),
       read, 8, 15},
      {"a group of erasers", Menu("erasers", kSixPens), builtIn, 8, 15},
      {"pens among the connectors", Menu("connectors", kSixPens + Pen("#070707") + Pen("#080808")), builtIn, 8, 15},
      {"nine connectors", Menu("connectors", Repeat(kLine, 9)), builtIn, 9, 15},
      {"fourteen shapes", Menu("shapes", Repeat(kEllipse, 14)), builtIn, 8, 15},
      {"sixteen shapes", Menu("shapes", Repeat(kEllipse, 16)), builtIn, 8, 16},
      {"a group without items", "<Menu><title>pens</title></Menu>" + Menu("pens", kSixPens), read, 8, 15},
      {"a menu without a title", "<Menu><MenuItems>" + kSixPens + "</MenuItems></Menu>", builtIn, 8, 15},
  };
  for (const Case& c : cases) {
    const std::string file = "<?xml version=\"1.0\"?><xbm>" + c.body + "</xbm>";
    WriteFile(path, file);
    {
      // The set ends with this block, before the file is compared, so a write at its end would be
      // noticed.
      auto set = Open();
      EXPECT_TRUE(set->IsLoaded()) << c.name;
      EXPECT_EQ(Colours(*set, TOOLKIND_PEN), c.pens) << c.name;
      EXPECT_EQ(set->GetToolCount(TOOLKIND_CONNECTOR), c.connectors) << c.name;
      EXPECT_EQ(set->GetToolCount(TOOLKIND_SHAPE), c.shapes) << c.name;
      // No row gives highlighters, creative pens, erasers or fonts, so these come from the
      // built-in tools each time.
      EXPECT_EQ(set->GetToolCount(TOOLKIND_HIGHLIGHTER), 2) << c.name;
      EXPECT_EQ(set->GetToolCount(TOOLKIND_FANCY_PEN), 7) << c.name;
      EXPECT_EQ(set->GetToolCount(TOOLKIND_ERASER), 3) << c.name;
      EXPECT_EQ(set->GetToolCount(TOOLKIND_TEXT), 6) << c.name;
    }
    // Nothing was customised: the file is written neither at load nor at the end.
    EXPECT_EQ(ReadFile(path), file) << c.name;
  }
}

TEST_F(ToolSetTest, ToolsAreCopiedFromTheirEntries) {
  auto set = Open();
  // Kind 2 runs through the pens and then the highlighters.
  Tool highlighter(set->CreateTool(TOOLKIND_PEN, 7));
  ASSERT_TRUE(highlighter);
  // Index 7 is past the six pens, so it falls on the second highlighter (7 - 6 = 1), and the copy
  // keeps that tool's own kind.
  EXPECT_EQ(highlighter->GetKind(), TOOLKIND_HIGHLIGHTER);
  EXPECT_EQ(Colour(highlighter.get()), 0x00FF00);
  EXPECT_EQ(highlighter->PreviewImage(), &highlighterImage);
  // An index past the end still yields a tool, so a stale index cannot leave the caller without
  // one.
  Tool past(set->CreateTool(TOOLKIND_CONNECTOR, 99));
  EXPECT_EQ(Width(past.get()), 3);
  // Two requests for one entry give separate tools with the same outline; changing one copy leaves
  // the other and the entry alone.
  Tool a(set->CreateTool(TOOLKIND_SHAPE, 3)), b(set->CreateTool(TOOLKIND_SHAPE, 3));
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(static_cast<CShapeTool*>(a.get())->SvgText(), static_cast<CShapeTool*>(b.get())->SvgText());
  // The selection tool is the exception: it is shared, and the index does not matter. Each call
  // adds a reference, so both pointers may release it.
  Tool s1(set->CreateTool(TOOLKIND_SELECTION, 0)), s2(set->CreateTool(TOOLKIND_SELECTION, 5));
  EXPECT_EQ(s1.get(), s2.get());
  // Kinds outside the range give null, unlike an index outside the range.
  EXPECT_FALSE(set->CreateTool(0, 0));
  EXPECT_FALSE(set->CreateTool(9, 0));
  EXPECT_EQ(set->GetToolCount(TOOLKIND_SELECTION), 1);
  EXPECT_EQ(set->GetToolCount(0), 0);
}

TEST_F(ToolSetTest, CustomisedToolsAreWrittenAndReadBackTheSame) {
  {
    // Customising changes the set in memory; the file is written when the set ends with this
    // block. Three kinds are changed so that a pen, a shape and a font each make the trip.
    auto set = Open();
    Tool red(new CPenTool(0x0000FF, 9, 255, DASH_DOT, 16, 20, nullptr));
    IAnnotation4Base* ink = red->CreateAnnotation(nullptr);
    set->CustomizeTool(TOOLKIND_PEN, 1, ink);
    // The test drops its reference straight after the call. The set must have taken what it needs
    // by then.
    ink->Release();
    IAnnotation4Base* ellipse = nullptr;
    ASSERT_EQ(ParseAnnotationFromSvgText(kEllipse, nullptr, &ellipse), S_OK);
    set->CustomizeTool(TOOLKIND_SHAPE, 4, ellipse);
    ellipse->Release();
    Tool font(new CTextTool(CFontInfo("Liberation Serif", 0, 48, true, false, false, 0x00AA00), 200));
    IAnnotation4Base* text = font->CreateAnnotation(nullptr);
    set->CustomizeTool(TOOLKIND_TEXT, 2, text);
    text->Release();
  }
  // Read before the file is opened again, as the text to compare the second write with.
  const std::string first = ReadFile(path);
  auto again = Open();
  EXPECT_TRUE(again->IsLoaded());
  Tool pen(again->CreateTool(TOOLKIND_PEN, 1));
  EXPECT_EQ(Colour(pen.get()), 0x0000FF);
  EXPECT_EQ(Width(pen.get()), 9);
  Tool shape(again->CreateTool(TOOLKIND_SHAPE, 4));
  EXPECT_EQ(static_cast<CShapeTool*>(shape.get())->SvgText().rfind("<ellipse", 0), 0u);
  Tool text(again->CreateTool(TOOLKIND_TEXT, 2));
  EXPECT_EQ(static_cast<CTextTool*>(text.get())->Font().faceName, "Liberation Serif");
  EXPECT_FLOAT_EQ(static_cast<CTextTool*>(text.get())->Font().size, 48);
  // Nothing was customised in this set, so it would not write by itself; the call is needed to get
  // a second version of the file.
  ASSERT_EQ(again->WriteFile(), S_OK);
  EXPECT_EQ(WithoutMarkerNumbers(ReadFile(path)), WithoutMarkerNumbers(first));
}

TEST_F(ToolSetTest, AnUnchangedSetIsNotWrittenAtTheEnd) {
  auto set = Open();
  // Opening the set wrote the fresh file, so there is one to delete. If the set wrote again when
  // it ended, the file would be back for the check below.
  DeleteFileForced(CFilePath(QString::fromStdString(path)));
  set.reset();
  EXPECT_FALSE(FileExists(CFilePath(QString::fromStdString(path))));
}

TEST_F(ToolSetTest, FilesThatCannotBeReadFallBackWholeAndAreReported) {
  // Well-formed XML with 5000 groups inside one another, so only the depth can be the reason to
  // refuse it.
  const std::string deep = Repeat("<g class=\"group\">", 5000) + Repeat("</g>", 5000);
  // In the row for size, the comment alone is as long as the limit, so the elements around it push
  // the file over. The row for menus has 71 of them. The last row spreads 400 lines over two
  // groups, so splitting a list does not get round the limit.
  struct Case {
    const char* name;
    std::string file;
  } cases[] = {
      {"not XML", "this is no tool set"},
      {"cut short", "<?xml version=\"1.0\"?><xbm>" + Menu("pens", kSixPens).substr(0, 120)},
      {"no root", ""},
      {"nested too deeply", "<xbm>" + Menu("shapes", deep) + "</xbm>"},
      {"too large", "<xbm>" + Menu("pens", kSixPens) + "<!--" + std::string(kMaxToolSetFileBytes, 'x') + "--></xbm>"},
      {"too many menus", "<xbm>" + Menu("pens", kSixPens) + Repeat(Menu("pens", ""), 70) + "</xbm>"},
      {"too many tools", "<xbm>" + Menu("pens", kSixPens) + Menu("connectors", Repeat(kLine, 300)) + "</xbm>"},
      {"too many in two groups",
       "<xbm>" + Menu("pens", kSixPens) + Repeat(Menu("connectors", Repeat(kLine, 200)), 2) + "</xbm>"},
  };
  for (const Case& c : cases) {
    WriteFile(path, c.file);
    {
      auto set = Open();
      // A refused file shows only in this flag; the set itself works as usual with the built-in
      // tools. The last four rows also hold six good pens, whose colours must not appear.
      EXPECT_FALSE(set->IsLoaded()) << c.name;
      // Not even the readable groups are used.
      ExpectAllBuiltIn(*set);
      EXPECT_EQ(set->GetToolCount(TOOLKIND_CONNECTOR), 8) << c.name;
    }
    // The file is kept for the user to look at, until customised tools replace it.
    EXPECT_EQ(ReadFile(path), c.file) << c.name;
  }
  // The file of the last row is still in place and is refused once more. Customising a pen marks
  // the set as changed, so the reset writes it over the damaged file, and the next Open can read
  // it.
  auto set = Open();
  Tool thick(new CPenTool(0, 20, 255, 0, 16, 16, nullptr));
  IAnnotation4Base* ink = thick->CreateAnnotation(nullptr);
  set->CustomizeTool(TOOLKIND_PEN, 0, ink);
  ink->Release();
  set.reset();
  EXPECT_TRUE(Open()->IsLoaded());
}

TEST_F(ToolSetTest, ValuesFromOutsideAreClampedAndForeignElementsSkipped) {
  // Two pens out of range and four ordinary ones make up the six that are needed. With fewer, the
  // built-in pens would take over and the clamping could not be seen.
  const std::string pens = Pen("#010101", 100000) + Pen("#020202", -5) + Repeat(Pen("#030303"), 4);
  // The foreign elements stand before and after the fifteen ellipses. The image comes first, so a
  // reader that stopped at it would give no shapes, and one that counted it would give sixteen.
  const std::string shapes = R"(<image x="0" y="0" width="10" height="10" xlink:href="data:image/png;base64,AAAA"/>)" +
                             Repeat(kEllipse, 15) + "<unknown/><g/>";
  const std::string fonts = Repeat(
      R"(<text editwidth="20" editheight="22"><tspan><tspan><tspan x="0" y="10" font-family="An extremely long face name that goes on and on" font-size="90000" fill="#000000">a</tspan></tspan></tspan></text>)",
      5);
  auto set = OpenFile(Menu("pens", pens) + Menu("shapes", shapes) + Menu("fonts2", fonts));
  EXPECT_TRUE(set->IsLoaded());
  Tool wide(set->CreateTool(TOOLKIND_PEN, 0)), thin(set->CreateTool(TOOLKIND_PEN, 1));
  // Width 100000 is brought down to 255 and -5 up to 1; the pens themselves are kept, in their
  // places.
  EXPECT_EQ(Width(wide.get()), 255);
  EXPECT_EQ(Width(thin.get()), 1);
  EXPECT_EQ(set->GetToolCount(TOOLKIND_SHAPE), 15);
  for (LONG i = 0; i < 15; ++i) {
    Tool shape(set->CreateTool(TOOLKIND_SHAPE, i));
    EXPECT_EQ(static_cast<CShapeTool*>(shape.get())->SvgText().rfind("<ellipse", 0), 0u) << i;
  }
  ASSERT_EQ(set->GetToolCount(TOOLKIND_TEXT), 5);
  Tool text(set->CreateTool(TOOLKIND_TEXT, 0));
  const CFontInfo& font = static_cast<CTextTool*>(text.get())->Font();
  // The file asks for size 90000 and a face name well over 31 characters. Both are cut to their
  // limits and the tool stays in the list.
  EXPECT_LE(font.size, 400);
  EXPECT_LE(font.faceName.size(), 31);
}

// What a file gives comes back from the set's own file the same: a pen or a connector without a
// width keeps its colour, and a text object that names no font is no tool. The
// second write is the first, byte for byte.
TEST_F(ToolSetTest, AFileReadAndWrittenReadsBackToTheSameToolsAndBytes) {
  // One pen without a width and five ordinary ones reach the six that are needed, so the list is
  // kept as read.
  const std::string pens = R"(<polyline fill="none" points="" stroke="#123456"/>)" + Repeat(Pen("#030303"), 5);
  const std::string lines = Repeat(R"(<line x1="0" y1="0" x2="10" y2="0" stroke="#00ff00"/>)", 8);
  // The second names its font, but its edit width's name is spoilt (a byte that is no UTF-8), and
  // the reader of a text without one takes none of its runs.
  const std::string fonts =
      "<text/>"
      "<text editw\xe9dth=\"20.00\"><tspan justification=\"left\" bullet=\"0\"><tspan><tspan x=\"0\" y=\"14\" "
      "font-family=\"Arial\" font-size=\"16.00\" fill=\"#0000ff\"> </tspan></tspan></tspan></text>" +
      Repeat(R"(<text editwidth="20.00" editheight="22.27"><tspan justification="left" bullet="0"><tspan>)"
             R"(<tspan x="0.00" y="14.27" font-family="Liberation Sans" font-size="20.00" fill="#0000ff"> </tspan>)"
             R"(</tspan></tspan></text>)",
             5);
  auto set = OpenFile(Menu("pens", pens) + Menu("connectors", lines) + Menu("fonts2", fonts));
  ASSERT_TRUE(set->IsLoaded());
  // Overwrites the file that the first set was read from. That set already holds its tools and is
  // unchanged, so it does not mind; its own WriteFile below puts its content back. This second set
  // differs in having widths, so equal colours show that a missing width costs nothing else.
  auto widthGiven = OpenFile(Menu("pens", Repeat(Pen("#123456"), 6)) + Menu("connectors", Repeat(kLine, 8)));
  Tool pen(set->CreateTool(TOOLKIND_PEN, 0)), sameColour(widthGiven->CreateTool(TOOLKIND_PEN, 0));
  EXPECT_EQ(Colour(pen.get()), Colour(sameColour.get()));
  Tool line(set->CreateTool(TOOLKIND_CONNECTOR, 0)), greenLine(widthGiven->CreateTool(TOOLKIND_CONNECTOR, 0));
  EXPECT_EQ(Colour(line.get()), Colour(greenLine.get()));
  // Seven text elements went in. The empty one and the one with the spoilt attribute name are
  // dropped, and the five left are enough for the list to be kept.
  EXPECT_EQ(set->GetToolCount(TOOLKIND_TEXT), 5);
  for (LONG i = 0; i < set->GetToolCount(TOOLKIND_TEXT); ++i) {
    Tool text(set->CreateTool(TOOLKIND_TEXT, i));
    EXPECT_EQ(static_cast<CTextTool*>(text.get())->Font().faceName, "Liberation Sans");
  }

  // Taken before writing, as the values the file must give back. The comparison below would show a
  // value that is lost or changed on the way through the file.
  const std::string values = set->DescribeToolValues();
  // The set was only read, not customised, so it has to be told to write.
  ASSERT_EQ(set->WriteFile(), S_OK);
  const std::string first = ReadFile(path);
  auto again = Open();
  EXPECT_EQ(again->DescribeToolValues(), values);
  ASSERT_EQ(again->WriteFile(), S_OK);
  EXPECT_EQ(WithoutMarkerNumbers(ReadFile(path)), WithoutMarkerNumbers(first));
}

TEST_F(ToolSetTest, AFileThatCannotBeWrittenIsReportedAtLoad) {
  // A folder that does not exist: the fresh file goes to the temporary folder instead.
  path = folder + "/missing/ToolsMenu.xml";
  auto set = Open();
  EXPECT_TRUE(set->IsLoaded());
  // Loading succeeds and saving to the given file does not: two separate reports, so a caller can
  // tell a damaged file from a place that cannot be written.
  EXPECT_TRUE(set->CannotSaveToItsFile());
  EXPECT_TRUE(set->UsedFallbackPath());
  // GetPath names the file really in use, which is no longer the one the set was opened with.
  EXPECT_NE(set->GetPath().ToString().toStdString(), path);
  EXPECT_TRUE(FileExists(set->GetPath()));
  // This file lies outside the test's own folder and would otherwise stay behind for later runs.
  DeleteFileForced(set->GetPath());
}

TEST_F(ToolSetTest, AReadOnlyFileIsMadeWritableToSaveCustomisedTools) {
  const std::string file = "<xbm>" + Menu("pens", kSixPens) + "</xbm>";
  WriteFile(path, file);
  // The QString is a temporary that lives until the end of the statement, so the pointer from
  // utf16 stays valid for the length of the call.
  SetFileAttributesW(reinterpret_cast<LPCWSTR>(QString::fromStdString(path).utf16()), FILE_ATTRIBUTE_READONLY);
  {
    auto set = Open();
    // A read-only file does not count as one that cannot be saved: the attribute is dealt with
    // when the set is written.
    EXPECT_FALSE(set->CannotSaveToItsFile());
    Tool thick(new CPenTool(0, 20, 255, 0, 16, 16, nullptr));
    IAnnotation4Base* ink = thick->CreateAnnotation(nullptr);
    // Customising is what makes the set write at the end of this block. An unchanged set would
    // leave the read-only file alone.
    set->CustomizeTool(TOOLKIND_PEN, 0, ink);
    ink->Release();
  }
  EXPECT_NE(ReadFile(path), file);
  // Finding the new width of 20 shows that the customised pen itself arrived, not just that the
  // file changed.
  EXPECT_NE(ReadFile(path).find("stroke-width=\"20\""), std::string::npos);
}
