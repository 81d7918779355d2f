// The board's pen-tray descriptions: which tool each gives its contact, with which values, and
// which contact is current afterwards.
#include "page/tools/board_to_tool.h"

#include <gtest/gtest.h>

#include <memory>

#include "page/tools/fancy_pen_tool.h"
#include "page/tools/tool_manager.h"
#include "tests/support/environment.h"

namespace {

// Feeds XML descriptions to the mapper and reads the outcome back from the tool manager that both
// share. The root element picks the kind of tool and its attributes the values, which are given to
// the contact named in the call. That contact becomes the current one, except when the selection
// tool results: then contact 0, the mouse, gets that tool too and becomes current. Text that
// cannot be parsed must leave the manager as it was.
class BoardToToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = testing_support::MakeTempFolder("board") + "/ToolsMenu.xml";
    manager = std::make_unique<CToolManager>(CFilePath(QString::fromStdString(path)), std::map<LONG, QString>{},
                                             QString(), nullptr, nullptr, std::vector<std::unique_ptr<ZDImage>>{});
    // Made after the manager, because it is given the manager's bare pointer.
    mapper = std::make_unique<CBoardToTool>(manager.get());
  }

  // The manager fills a typed property object, so the id decides which class is used to ask. The
  // value -99 is both the starting value and the answer on failure, so a property the tool does
  // not have shows up as a mismatch. It must stay apart from real values such as -1, the fill of a
  // shape without one.
  LONG Get(LONG contact, LONG id) {
    switch (id) {
      case ANNPROP_COLOR:
      case ANNPROP_FILL_COLOR: {
        CColorProp value(id, -99);
        return SUCCEEDED(manager->GetToolProperty(contact, value)) ? value.Value() : -99;
      }
      case ANNPROP_START_CAP:
      case ANNPROP_END_CAP: {
        CLineCapProp value(id, -99);
        return SUCCEEDED(manager->GetToolProperty(contact, value)) ? value.Value() : -99;
      }
      case ANNPROP_DASH_STYLE: {
        CDashStyleProp value(id, -99);
        return SUCCEEDED(manager->GetToolProperty(contact, value)) ? value.Value() : -99;
      }
      default: {
        CLongProp value(id, -99);
        return SUCCEEDED(manager->GetToolProperty(contact, value)) ? value.Value() : -99;
      }
    }
  }

  // Declared before the mapper, so it is destroyed after it and the mapper's pointer stays valid.
  std::unique_ptr<CToolManager> manager;
  std::unique_ptr<CBoardToTool> mapper;
};

// A property the case does not look at.
constexpr LONG kAny = -1000;

}  // namespace

TEST_F(BoardToToolTest, EachDescriptionGivesItsTool) {
  // Colours swap ends on the way: #ff0000 becomes 0x0000FF, as a COLORREF keeps red lowest.
  // Opacity is scaled to 255, so 0.6 gives 153 and 0.2 gives 51, while 1e30 is held at 255 and -7
  // at 0. A missing opacity means 255, an unreadable one 0. A polyline is a highlighter at 0.5,
  // also at 0.50005, but a pen at 0.6.
  struct Case {
    const char* xml;
    LONG kind;
    // A fancy pen takes its width from stroke-width, then from totalwidth, then 1: with 5 and 8
    // given it is 5. A fill of -1 stands for none, while a shape that names no fill gets 0, black.
    LONG colour, width, opacity, dash, startCap, endCap, fill;
  } cases[] = {
      {R"x(<polyline stroke="#ff0000" stroke-width="20" opacity="0.5"/>)x", TOOLKIND_HIGHLIGHTER, 0x0000FF, 20, kAny,
       kAny, kAny, kAny, kAny},
      {R"x(<polyline stroke="#ff0000" stroke-width="20" opacity="0.50005"/>)x", TOOLKIND_HIGHLIGHTER, 0x0000FF, 20,
       kAny, kAny, kAny, kAny, kAny},
      {R"x(<polyline stroke="#00ff00" stroke-width="4" opacity="0.6"/>)x", TOOLKIND_PEN, 0x00FF00, 4, 153, DASH_SOLID,
       LINECAP_NO_ANCHOR, LINECAP_NO_ANCHOR, kAny},
      {R"x(<polyline stroke="#0000ff" stroke-width="3"/>)x", TOOLKIND_PEN, 0xFF0000, 3, 255, kAny, kAny, kAny, kAny},
      {R"x(<polyline stroke-dasharray="4,4" marker-start="url(#Circle1)" marker-end="url(#ArrowEnd2)"/>)x",
       TOOLKIND_PEN, 0, 0, 255, DASH_DOT, LINECAP_ROUND, LINECAP_ARROW, kAny},
      {R"x(<polyline stroke="bad" stroke-width="" opacity="x" stroke-dasharray="1"/>)x", TOOLKIND_PEN, 0, 0, 0,
       DASH_SOLID, kAny, kAny, kAny},
      {R"x(<polyline opacity="1e30"/>)x", TOOLKIND_PEN, kAny, kAny, 255, kAny, kAny, kAny, kAny},
      {R"x(<polyline opacity="-7"/>)x", TOOLKIND_PEN, kAny, kAny, 0, kAny, kAny, kAny, kAny},
      {R"x(<eraser_tool stroke-width="50"/>)x", TOOLKIND_ERASER, kAny, 50, kAny, kAny, kAny, kAny, kAny},
      {R"x(<line stroke="#000080" stroke-width="6" opacity="0.2" stroke-dasharray="9,3,3,3" marker-start="url(#Square1)" marker-end="url(#Diamond1)"/>)x",
       TOOLKIND_CONNECTOR, 0x800000, 6, 51, DASH_DASH_DOT, LINECAP_SQUARE, LINECAP_DIAMOND, kAny},
      {R"x(<g class="fancypen" totalwidth="8"/>)x", TOOLKIND_FANCY_PEN, kAny, 8, 255, kAny, kAny, kAny, kAny},
      {R"x(<g class="fancypen" stroke-width="5" totalwidth="8"/>)x", TOOLKIND_FANCY_PEN, kAny, 5, kAny, kAny, kAny,
       kAny, kAny},
      {R"x(<g class="fancypen"/>)x", TOOLKIND_FANCY_PEN, kAny, 1, kAny, kAny, kAny, kAny, kAny},
      {R"x(<polygon points="0,0 10,0 5,8" stroke="#ff0000" stroke-width="2" fill="#0000ff" opacity="0.4"/>)x",
       TOOLKIND_SHAPE, 0x0000FF, 2, 102, DASH_SOLID, kAny, kAny, 0xFF0000},
      {R"x(<ellipse cx="5" cy="5" rx="5" ry="5"/>)x", TOOLKIND_SHAPE, 0, 0, 255, kAny, kAny, kAny, 0},
      {R"x(<rect x="0" y="0" width="5" height="5" fill="none"/>)x", TOOLKIND_SHAPE, kAny, kAny, kAny, kAny, kAny, kAny,
       -1},
      {R"x(<path d="M0 0 L5 5"/>)x", TOOLKIND_SHAPE, kAny, kAny, kAny, kAny, kAny, kAny, kAny},
  };
  // All cases go to contact 3 without a reset, so each must also overwrite what the one before
  // left. The blue pen without an opacity follows one with 153 and still has to read 255.
  for (const Case& c : cases) {
    ASSERT_EQ(mapper->ApplyBoardToolXml(3, c.xml), S_OK) << c.xml;
    EXPECT_EQ(manager->GetToolKind(3), c.kind) << c.xml;
    EXPECT_EQ(manager->GetCurrentContact(), 3) << c.xml;
    const std::pair<LONG, LONG> expected[] = {
        {ANNPROP_COLOR, c.colour},    {ANNPROP_LINE_WIDTH, c.width},   {ANNPROP_OPACITY, c.opacity},
        {ANNPROP_DASH_STYLE, c.dash}, {ANNPROP_START_CAP, c.startCap}, {ANNPROP_END_CAP, c.endCap},
        {ANNPROP_FILL_COLOR, c.fill},
    };
    for (const auto& [id, value] : expected) {
      // Properties marked kAny are skipped, since a case states only what its description is meant
      // to decide.
      if (value != kAny) {
        EXPECT_EQ(Get(3, id), value) << c.xml << " property " << id;
      }
    }
  }
}

TEST_F(BoardToToolTest, NoToolGivesTheSelectionToolToTheContactAndTheMouse) {
  // Only the root's exact name counts: an element with no tool of its own, a capital P and a
  // polyline nested in no_tool all end in the selection tool.
  for (const char* xml : {"<no_tool/>", "<circle r=\"4\"/>", "<Polyline/>", "<no_tool><polyline/></no_tool>"}) {
    // Both contacts get a pen again in every round, so a selection tool found afterwards cannot be
    // left over from the round before.
    manager->SetPenTool(0, 0, 3, 255, 0, 16, 16);
    manager->SetPenTool(5, 0, 3, 255, 0, 16, 16);
    // Contact 5 is made current so that the move to contact 0 can be seen.
    manager->SetCurrentContact(5);
    ASSERT_EQ(mapper->ApplyBoardToolXml(5, xml), S_OK) << xml;
    EXPECT_EQ(manager->GetToolKind(5), TOOLKIND_SELECTION) << xml;
    EXPECT_EQ(manager->GetToolKind(0), TOOLKIND_SELECTION) << xml;
    EXPECT_EQ(manager->GetCurrentContact(), 0) << xml;
  }
}

TEST_F(BoardToToolTest, TextThatIsNotXmlChangesNothing) {
  manager->SetPenTool(4, 0x123456, 3, 255, 0, 16, 16);
  manager->SetCurrentContact(4);
  // Twenty thousand opening brackets in a row are not XML, and the length checks that large input
  // is refused just like short input.
  const std::string deep = std::string(20000, '<') + "g>";
  for (std::string_view text : {std::string_view(""), std::string_view("not xml"), std::string_view("<polyline"),
                                std::string_view("<a></b>"), std::string_view(deep)}) {
    EXPECT_EQ(mapper->ApplyBoardToolXml(4, text), E_INVALIDARG) << text;
    // Tool, colour and current contact are set once before the loop, so a change made by any of
    // the refused texts would still show in later rounds.
    EXPECT_EQ(manager->GetToolKind(4), TOOLKIND_PEN);
    EXPECT_EQ(Get(4, ANNPROP_COLOR), 0x123456);
    EXPECT_EQ(manager->GetCurrentContact(), 4);
  }
}

TEST_F(BoardToToolTest, TheCreativePenKeepsTheWholeElement) {
  // The root's class makes this a fancy pen; the stroke inside it is a child and does not turn the
  // tool into a plain pen.
  const char* xml =
      R"x(<g class="fancypen" pentype="1" stroke-width="6" points=""><g class="penink" inkstyle="1" order="1"><polyline points="0,0 9,9" stroke="#ff0000" stroke-width="0"/></g></g>)x";
  ASSERT_EQ(mapper->ApplyBoardToolXml(2, xml), S_OK);
  IAnnotation4Base* ink = nullptr;
  // The kept element shows only in what the tool draws, so the test lets contact 2 create an
  // object and looks at its kind.
  manager->CreateAnnotation(&ink, 2, nullptr);
  ASSERT_TRUE(ink);
  EXPECT_EQ(ink->GetKind(), ANNKIND_FANCY_PEN);
  // The new object arrives in a plain pointer with a reference that belongs to the caller, so it
  // is given back by hand.
  ink->Release();
}

// Stands outside the fixture, which always has a manager. The description is a valid one, so the
// error comes from the null manager and differs from the E_INVALIDARG given for bad text.
TEST(BoardToToolWithoutManager, AnswersUnexpected) {
  CBoardToTool mapper(nullptr);
  EXPECT_EQ(mapper.ApplyBoardToolXml(1, "<no_tool/>"), E_UNEXPECTED);
}
