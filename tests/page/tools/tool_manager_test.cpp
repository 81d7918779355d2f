// The tool manager: contacts and their tools, default tools shared between contacts, property
// changes and the customised mark, the observer, and the tool set's reports.
#include "page/tools/tool_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "page/tools/eraser_tool.h"
#include "tests/support/environment.h"

namespace {

// Keeps the reports in the order they come, as pairs of kind and contact, so a test can check who
// was told what and that nothing more was reported.
class RecordingObserver final : public ICurrentToolChangedNotifier {
 public:
  void OnCurrentToolChanged(LONG kind, LONG contact) override { changes.emplace_back(kind, contact); }
  std::vector<std::pair<LONG, LONG>> changes;
};

using Changes = std::vector<std::pair<LONG, LONG>>;

// Managers made in one test share the path, so a second one reads what the first left behind. The
// images and the observer are members because the manager gets only their addresses and they must
// outlive it.
class ToolManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { path = testing_support::MakeTempFolder("tools") + "/ToolsMenu.xml"; }

  // The path is read at each call, so a test may write the file or change the path first. The
  // observer is attached after construction, so nothing the constructor does is recorded.
  std::unique_ptr<CToolManager> Make() {
    std::vector<std::unique_ptr<ZDImage>> erasers;
    for (int i = 0; i < 3; ++i) erasers.push_back(std::make_unique<ZDBitmap>(48, 48));
    auto manager = std::make_unique<CToolManager>(CFilePath(QString::fromStdString(path)),
                                                  std::map<LONG, QString>{{2, "Pen Tool"}}, "Customize...", &penImage,
                                                  &highlighterImage, std::move(erasers));
    manager->SetCurrentToolObserver(&observer);
    return manager;
  }

  static LONG Width(CToolManager& manager, LONG contact) {
    CLongProp width(ANNPROP_LINE_WIDTH, -1);
    EXPECT_EQ(manager.GetToolProperty(contact, width), S_OK) << contact;
    return width.Value();
  }
  static LONG Colour(CToolManager& manager, LONG contact) {
    CColorProp colour(ANNPROP_COLOR, -99);
    EXPECT_EQ(manager.GetToolProperty(contact, colour), S_OK) << contact;
    return colour.Value();
  }

  std::string path;
  ZDBitmap penImage{24, 24}, highlighterImage{24, 24};
  RecordingObserver observer;
};

}  // namespace

TEST_F(ToolManagerTest, AFreshManagerGivesNoContactATool) {
  auto manager = Make();
  EXPECT_EQ(manager->GetCurrentContact(), 0);
  // Starts with text in it, to show that an unknown contact clears the string instead of leaving
  // it as it was.
  QString text = "old";
  for (LONG contact : {0, 1, 5, -1, 65535}) {
    EXPECT_EQ(manager->GetToolKind(contact), TOOLKIND_NONE) << contact;
    EXPECT_FALSE(manager->GetContactFlag(contact)) << contact;
    EXPECT_FALSE(manager->HasToolDescription(contact)) << contact;
    EXPECT_TRUE(manager->GetToolDescription(text, contact).isEmpty()) << contact;
    CLongProp width(ANNPROP_LINE_WIDTH);
    EXPECT_EQ(manager->GetToolProperty(contact, width), E_UNEXPECTED) << contact;
    // A pointer that is not null and is never followed. CreateAnnotation must overwrite it with
    // null, since callers decide by that whether an object was made.
    IAnnotation4Base* object = reinterpret_cast<IAnnotation4Base*>(1);
    manager->CreateAnnotation(&object, contact, nullptr);
    EXPECT_EQ(object, nullptr) << contact;
    manager->SetToolProperty(contact, CLongProp(ANNPROP_LINE_WIDTH, 9));  // nothing to change
  }
  for (LONG kind = 0; kind < kToolKindLimit; ++kind) EXPECT_EQ(manager->GetCurrentToolIndex(kind), 0);
  EXPECT_TRUE(observer.changes.empty());
  EXPECT_EQ(manager->GetToolNames().at(2), "Pen Tool");
  EXPECT_EQ(manager->GetCustomizeText(), "Customize...");
}

TEST_F(ToolManagerTest, TheLastToolGivenIsItsKindsDefaultAndIsShared) {
  auto manager = Make();
  // Giving a contact a tool also makes that tool the default of its kind, which the selection
  // below picks up for contacts 3 and 0.
  manager->SetPenTool(5, 0x0000FF, 7, 255, DASH_SOLID, 16, 16);
  manager->SetCurrentContact(3);
  manager->SelectDefaultToolOfKind(TOOLKIND_PEN);
  EXPECT_EQ(manager->GetToolKind(3), TOOLKIND_PEN);
  EXPECT_EQ(manager->GetToolKind(0), TOOLKIND_PEN);
  EXPECT_EQ(Width(*manager, 0), 7);
  // One object under three contacts: a change through one shows through all.
  manager->SetToolProperty(3, CLongProp(ANNPROP_LINE_WIDTH, 40));
  EXPECT_EQ(Width(*manager, 0), 40);
  EXPECT_EQ(Width(*manager, 5), 40);
  // Contact 3 is not reported for the default tool, only contact 0 is, and the change of width to
  // 40 reports nothing.
  EXPECT_EQ(observer.changes, (Changes{{TOOLKIND_PEN, 5}, {TOOLKIND_PEN, 0}}));

  // Untouched kinds start from the tool set's first entry.
  manager->SelectDefaultToolOfKind(TOOLKIND_CONNECTOR);
  EXPECT_EQ(manager->GetToolKind(0), TOOLKIND_CONNECTOR);
  EXPECT_EQ(Width(*manager, 0), 3);
  // Kinds 0 and 9 lie outside the range of tools; selecting them leaves the connector in place.
  manager->SelectDefaultToolOfKind(0);
  manager->SelectDefaultToolOfKind(9);
  EXPECT_EQ(manager->GetToolKind(0), TOOLKIND_CONNECTOR);
}

TEST_F(ToolManagerTest, OnlyAChangeOnContactZeroMarksTheToolCustomised) {
  struct Case {
    const char* name;
    LONG contact;
    LONG width;
    LONG index;  // GetCurrentToolIndex(2) afterwards
  } cases[] = {
      {"contact 0", 0, 9, -1},
      {"contact 3", 3, 9, 2},
      {"contact 0, the same width", 0, 3, 2},
  };
  for (const Case& c : cases) {
    auto manager = Make();
    manager->SetCurrentContact(3);
    // With contact 3 current, the entry goes to contacts 3 and 0. Each row then changes the width
    // through one of them.
    manager->SelectToolFromSet(TOOLKIND_PEN, 2);
    ASSERT_EQ(manager->GetCurrentToolIndex(TOOLKIND_PEN), 2) << c.name;
    // The index turns to -1 only when the call goes through contact 0 and the width really
    // changes. Width 3 is what the entry already has, so the third row keeps index 2.
    manager->SetToolProperty(c.contact, CLongProp(ANNPROP_LINE_WIDTH, c.width));
    EXPECT_EQ(manager->GetCurrentToolIndex(TOOLKIND_PEN), c.index) << c.name;
    // The width arrives in all three rows; only the customised mark depends on the contact.
    EXPECT_EQ(Width(*manager, c.contact), c.width) << c.name;
  }
  // The default tool's change always marks it.
  auto manager = Make();
  manager->SelectToolFromSet(TOOLKIND_CONNECTOR, 1);
  // Setting width 3 leaves index 1 standing, so here too the mark needs a real change; 11 then
  // turns it to -1.
  manager->SetDefaultToolProperty(TOOLKIND_CONNECTOR, CLongProp(ANNPROP_LINE_WIDTH, 3));
  EXPECT_EQ(manager->GetCurrentToolIndex(TOOLKIND_CONNECTOR), 1);
  manager->SetDefaultToolProperty(TOOLKIND_CONNECTOR, CLongProp(ANNPROP_LINE_WIDTH, 11));
  EXPECT_EQ(manager->GetCurrentToolIndex(TOOLKIND_CONNECTOR), -1);
  EXPECT_EQ(Width(*manager, 0), 11);
  // Kinds outside the range have no default tool, and the calls must simply return.
  manager->SetDefaultToolProperty(0, CLongProp(ANNPROP_LINE_WIDTH, 11));
  manager->SetDefaultToolProperty(9, CLongProp(ANNPROP_LINE_WIDTH, 11));
}

TEST_F(ToolManagerTest, ToolsFromTheSetGoToTheContactAndToContactZero) {
  auto manager = Make();
  manager->SetCurrentContact(4);
  manager->SelectToolFromSet(TOOLKIND_PEN, 7);  // past the six pens: the second highlighter
  EXPECT_EQ(manager->GetToolKind(4), TOOLKIND_HIGHLIGHTER);
  EXPECT_EQ(manager->GetToolKind(0), TOOLKIND_HIGHLIGHTER);
  EXPECT_EQ(Colour(*manager, 0), 0x00FF00);
  // The index is kept under the kind that was asked for, so the pen kind holds 7 although the tool
  // there is a highlighter.
  EXPECT_EQ(manager->GetCurrentToolIndex(TOOLKIND_PEN), 7);
  manager->SetCurrentContact(0);
  // With contact 0 current there is one report, not two for the same contact. With contact 4
  // current, the selection above reported 4 first and then 0.
  manager->SelectToolFromSet(TOOLKIND_SHAPE, 3);
  EXPECT_EQ(observer.changes, (Changes{{TOOLKIND_HIGHLIGHTER, 4}, {TOOLKIND_HIGHLIGHTER, 0}, {TOOLKIND_SHAPE, 0}}));

  std::vector<CDrawingTool*> tools;
  // The calls append to the vector, so the second adds two highlighters after the six pens and the
  // first of them stands at place 6. Each tool comes with a reference that the test must release.
  manager->GetToolsOfKind(TOOLKIND_PEN, tools);
  manager->GetToolsOfKind(TOOLKIND_HIGHLIGHTER, tools);
  ASSERT_EQ(tools.size(), 8u);
  EXPECT_EQ(tools[6]->GetKind(), TOOLKIND_HIGHLIGHTER);
  for (CDrawingTool* tool : tools) tool->Release();
}

TEST_F(ToolManagerTest, ContactsMakeObjectsWithTheirTools) {
  auto manager = Make();
  // All rows use contact 2 on the same manager, so each tool replaces the one of the row before.
  struct Case {
    const char* name;
    void (*give)(CToolManager&);
    LONG toolKind;
    LONG objectKind;  // 0: none
  } cases[] = {
      {"selection", [](CToolManager& m) { m.SetSelectionTool(2); }, TOOLKIND_SELECTION, 0},
      {"eraser", [](CToolManager& m) { m.SetEraserTool(2, 75); }, TOOLKIND_ERASER, 0},
      {"pen", [](CToolManager& m) { m.SetPenTool(2, 0, 3, 255, 0, 16, 16); }, TOOLKIND_PEN, ANNKIND_PEN},
      {"highlighter", [](CToolManager& m) { m.SetHilighterTool(2, 21, 0x00FFFF); }, TOOLKIND_HIGHLIGHTER,
       ANNKIND_HIGHLIGHTER},
      {"connector", [](CToolManager& m) { m.SetConnectorTool(2, 0, 3, 255, 0, 16, 20); }, TOOLKIND_CONNECTOR,
       ANNKIND_LINE},
      {"shape",
       [](CToolManager& m) { m.SetShapeTool(2, 0, 3, -1, 255, "<ellipse cx=\"5\" cy=\"5\" rx=\"5\" ry=\"5\"/>", 0); },
       TOOLKIND_SHAPE, ANNKIND_SHAPE},
      {"creative pen of no SVG", [](CToolManager& m) { m.SetFancyPenTool(2, 8, 255, "<g", nullptr); },
       TOOLKIND_FANCY_PEN, 0},
  };
  for (const Case& c : cases) {
    c.give(*manager);
    EXPECT_EQ(manager->GetToolKind(2), c.toolKind) << c.name;
    // The report must be there as soon as the tool is given, before any object is made with it.
    EXPECT_EQ(observer.changes.back(), std::make_pair(c.toolKind, LONG{2})) << c.name;
    IAnnotation4Base* object = nullptr;
    manager->CreateAnnotation(&object, 2, nullptr);
    EXPECT_EQ(object ? object->GetKind() : 0, c.objectKind) << c.name;
    if (object) object->Release();
  }
  // The last row's creative pen is still in place. It makes no object, as its SVG does not parse,
  // but it answers with its width of 8.
  EXPECT_EQ(Width(*manager, 2), 8);
  IAnnotation4Base* text = nullptr;
  // Needs neither a contact nor a text tool chosen beforehand.
  manager->CreateDefaultTextAnnotation(&text, nullptr);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->GetKind(), ANNKIND_TEXT);
  text->Release();
}

TEST_F(ToolManagerTest, FlagsAndDescriptionsAreKeptPerContact) {
  auto manager = Make();
  // Contact 7 has no tool at all; flags and descriptions are stored without one.
  manager->SetContactFlag(7, true);
  manager->SetToolDescription(7, "<polyline/>");
  EXPECT_TRUE(manager->GetContactFlag(7));
  EXPECT_FALSE(manager->GetContactFlag(8));
  EXPECT_TRUE(manager->HasToolDescription(7));
  QString text;
  EXPECT_EQ(manager->GetToolDescription(text, 7), "<polyline/>");
  // Setting an empty description removes it, so HasToolDescription goes back to false.
  manager->SetToolDescription(7, QString());
  EXPECT_FALSE(manager->HasToolDescription(7));
  manager->SetContactFlag(7, false);
  EXPECT_FALSE(manager->GetContactFlag(7));
}

TEST_F(ToolManagerTest, TheToolSetsReportsAreAskedHere) {
  testing_support::WriteFile(path, "<xbm><Menu>");
  // The manager is a temporary and is gone at the end of the statement. The second one therefore
  // sees the file as the first left it, and finds it damaged still.
  EXPECT_FALSE(Make()->IsToolSetLoaded());
  EXPECT_FALSE(Make()->IsToolSetLoaded());  // the damaged file is kept as it was
  // The path now leads through a folder that does not exist. The built-in tools still count as
  // loaded, but the set reports that customised ones cannot be saved.
  path += ".missing/ToolsMenu.xml";
  auto manager = Make();
  EXPECT_TRUE(manager->IsToolSetLoaded());
  EXPECT_TRUE(manager->CustomToolsCannotBeSaved());
}

TEST_F(ToolManagerTest, CustomisedEntriesAreSavedAtTheEnd) {
  {
    // The block ends this manager, and that is when the customised entries are written. The
    // manager after it must read them from the file.
    auto manager = Make();
    std::vector<CDrawingTool*> tools;
    manager->GetToolsOfKind(TOOLKIND_CONNECTOR, tools);
    std::vector<IAnnotation4Base*> sources;
    for (CDrawingTool* tool : tools) {
      // The tools are copies, so a new width does not touch the set by itself. It must be set
      // before CreateAnnotation, because the object takes the tool's values when it is made.
      tool->SetProperty(CLongProp(ANNPROP_LINE_WIDTH, 13));
      sources.push_back(tool->CreateAnnotation(nullptr));
      tool->Release();
    }
    manager->CustomizeTools(TOOLKIND_CONNECTOR, sources);
    for (IAnnotation4Base* source : sources) source->Release();
  }
  auto manager = Make();
  // Index 7 is the last of the eight connectors, which shows that the list was saved to its end.
  manager->SelectToolFromSet(TOOLKIND_CONNECTOR, 7);
  EXPECT_EQ(Width(*manager, 0), 13);
}
