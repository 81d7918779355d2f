// The tool submenus of the running main window: the Draw menu lists each kind's tools (the pens
// with the highlighters after them), is rebuilt each time it opens, an opening submenu checks the
// current tool, and an item chosen from the Draw menu or from the full-screen toolbar's More
// Options menu makes that tool current. The menus are delivered as the menu layer delivers them
// (WM_INITMENUPOPUP for each popup that opens, then the chosen command).
#include <gtest/gtest.h>

#include "Source/Main Executable/frame_with_tools.h"
#include "dialogs/tool_menu.h"
#include "page/tools/drawing_tool.h"
#include "page/tools/tool_manager.h"
#include "platform/ui/pump.h"
#include "platform/ui/script.h"

namespace {

using platform::ui::CMenuItemSnapshot;
using platform::ui::CUiScript;

// The six submenus: the Draw menu's position, the full-screen menu's position, text and kind.
struct CSubmenuCase {
  int drawPosition;
  int fullScreenPosition;
  const char16_t* text;
  LONG kind;
};
constexpr CSubmenuCase kSubmenus[] = {
    {8, 6, u"Pen\tCtrl+2", TOOLKIND_PEN},        {9, 7, u"Creative Pen\tCtrl+3", TOOLKIND_FANCY_PEN},
    {11, 8, u"Eraser\tCtrl+4", TOOLKIND_ERASER}, {13, 9, u"Line\tCtrl+5", TOOLKIND_CONNECTOR},
    {14, 10, u"Shapes\tCtrl+6", TOOLKIND_SHAPE}, {16, 11, u"Text\tCtrl+7", TOOLKIND_TEXT},
};

class ToolSubmenusTest : public FrameWithToolsTest {
 protected:
  HMENU Draw() const { return frame->MenuBar().menus[CMenuBar::kDrawMenu]; }
  // A popup opening as the menu layer opens it.
  void Open(HMENU popup, int index) {
    ::SendMessageW(frame->GetSafeHwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup),
                   MAKELPARAM(static_cast<WORD>(index), 0));
  }
  void OpenDraw() { Open(Draw(), static_cast<int>(CMenuBar::kDrawMenu)); }
  HMENU DrawSubmenu(const CSubmenuCase& c) const { return ::GetSubMenu(Draw(), c.drawPosition); }
  static CToolMenu* ToolMenu(HMENU menu) { return dynamic_cast<CToolMenu*>(CMenu::FromHandlePermanent(menu)); }
  int ToolCount(LONG kind) {
    std::vector<CDrawingTool*> list;
    tools->GetToolsOfKind(kind, list);
    for (CDrawingTool* tool : list) tool->Release();
    return static_cast<int>(list.size());
  }
  // The kinds a submenu lists, in its order.
  static std::vector<LONG> Kinds(const CToolMenu& menu) {
    std::vector<LONG> kinds;
    for (CDrawingTool* tool : menu.Tools()) kinds.push_back(tool->GetKind());
    return kinds;
  }
  std::vector<LONG> ExpectedKinds(LONG kind) {
    std::vector<LONG> kinds(static_cast<size_t>(ToolCount(kind)), kind);
    if (kind == TOOLKIND_PEN)
      kinds.insert(kinds.end(), static_cast<size_t>(ToolCount(TOOLKIND_HIGHLIGHTER)), TOOLKIND_HIGHLIGHTER);
    return kinds;
  }
  void Command(UINT id) { ::SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0); }
};

TEST_F(ToolSubmenusTest, TheDrawMenuListsEachKindsToolsAndIsRebuiltWhenItOpens) {
  const int count = ::GetMenuItemCount(Draw());
  ASSERT_EQ(count, 17) << "Select, a separator and the six submenus with their separators";
  EXPECT_TRUE(::GetMenuState(Draw(), 7, MF_BYPOSITION) & MF_SEPARATOR);
  std::vector<HMENU> built;
  for (const CSubmenuCase& c : kSubmenus) {
    SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
    WCHAR text[64] = {};
    ::GetMenuStringW(Draw(), static_cast<UINT>(c.drawPosition), text, 64, MF_BYPOSITION);
    // With their mnemonics, which the menu bar's tests look at.
    EXPECT_EQ(QString::fromUtf16(text).remove(u'&'), QString::fromUtf16(c.text));
    CToolMenu* menu = ToolMenu(DrawSubmenu(c));
    ASSERT_NE(menu, nullptr) << "not a tool menu";
    EXPECT_EQ(Kinds(*menu), ExpectedKinds(c.kind));
    // The tools carry 3000 + their place in the list; the pens' menu has one separator more.
    const int tools = static_cast<int>(menu->Tools().size());
    EXPECT_EQ(menu->GetMenuItemCount(), tools + (c.kind == TOOLKIND_PEN ? 1 : 0));
    EXPECT_EQ(menu->GetMenuItemID(menu->GetMenuItemCount() - 1), 3000u + static_cast<UINT>(tools - 1));
    built.push_back(DrawSubmenu(c));
  }

  // Each opening makes the submenus afresh in the same places; the old ones are gone.
  for (int open = 0; open < 2; ++open) {
    OpenDraw();
    EXPECT_EQ(::GetMenuItemCount(Draw()), count);
  }
  for (size_t i = 0; i < std::size(kSubmenus); ++i) {
    EXPECT_FALSE(::IsMenu(built[i])) << i;
    CToolMenu* menu = ToolMenu(DrawSubmenu(kSubmenus[i]));
    ASSERT_NE(menu, nullptr) << i;
    EXPECT_EQ(Kinds(*menu), ExpectedKinds(kSubmenus[i].kind)) << i;
  }

  // A language change builds the whole bar again, with new tool menus.
  const HMENU pens = DrawSubmenu(kSubmenus[0]);
  frame->BuildMenuBar();
  EXPECT_FALSE(::IsMenu(pens));
  EXPECT_NE(ToolMenu(DrawSubmenu(kSubmenus[0])), nullptr);
}

TEST_F(ToolSubmenusTest, AnOpeningSubmenuChecksTheCurrentToolOfItsKind) {
  OpenDraw();
  for (const CSubmenuCase& c : kSubmenus) {
    SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
    CToolMenu* menu = ToolMenu(DrawSubmenu(c));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetCheckedIndex(), tools->GetCurrentToolIndex(c.kind));
    // The tool changes while the Draw menu stays as it was (a key, the toolbar, the board).
    tools->SelectToolFromSet(c.kind, 2);
    Open(DrawSubmenu(c), c.drawPosition);
    EXPECT_EQ(menu->GetCheckedIndex(), 2);
  }
}

TEST_F(ToolSubmenusTest, AToolChosenFromTheDrawMenuBecomesCurrent) {
  const int pens = ToolCount(TOOLKIND_PEN);
  const struct {
    size_t submenu;
    int position;
    LONG kind;
    LONG index;
  } cases[] = {
      {0, 1, TOOLKIND_PEN, 1},       {0, pens + 1, TOOLKIND_HIGHLIGHTER, 1},  // past the pens: the second highlighter
      {1, 3, TOOLKIND_FANCY_PEN, 3}, {2, 2, TOOLKIND_ERASER, 2},
      {3, 4, TOOLKIND_CONNECTOR, 4}, {4, 14, TOOLKIND_SHAPE, 14},
      {5, 1, TOOLKIND_TEXT, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const CSubmenuCase& submenu = kSubmenus[c.submenu];
    OpenDraw();
    Open(DrawSubmenu(submenu), submenu.drawPosition);
    Command(3000 + static_cast<UINT>(c.position));
    EXPECT_EQ(tools->GetToolKind(0), c.kind);
    EXPECT_EQ(tools->GetCurrentToolIndex(c.kind), c.index);
    // Opening the menu again shows that tool checked.
    OpenDraw();
    if (c.kind != TOOLKIND_HIGHLIGHTER) EXPECT_EQ(ToolMenu(DrawSubmenu(submenu))->GetCheckedIndex(), c.position);
  }
}

TEST_F(ToolSubmenusTest, TheFullScreenMenuShowsTheSameSubmenusAndItsChoiceSelectsTheTool) {
  frame->OnCmdMsg(30120, CN_COMMAND, nullptr, nullptr);
  platform::ui::PumpWaitingMessages();
  ASSERT_TRUE(frame->IsFullScreen());
  std::vector<HMENU> handles;
  for (const CSubmenuCase& c : kSubmenus) handles.push_back(DrawSubmenu(c));

  const CSubmenuCase& eraser = kSubmenus[2];
  CUiScript script;
  std::vector<CMenuItemSnapshot> shown;
  script.PopupMenu([&](const std::vector<CMenuItemSnapshot>& items) -> UINT {
    shown = items;
    // The person opens the Eraser submenu and picks its third eraser.
    Open(handles[2], eraser.fullScreenPosition);
    return 3002;
  });
  frame->ShowFullScreenMenu(POINT{100, 100});
  platform::ui::PumpWaitingMessages();  // the choice is posted
  EXPECT_EQ(tools->GetToolKind(0), TOOLKIND_ERASER);
  EXPECT_EQ(tools->GetCurrentToolIndex(TOOLKIND_ERASER), 2);

  ASSERT_EQ(shown.size(), 12u);
  for (size_t i = 0; i < std::size(kSubmenus); ++i) {
    const CSubmenuCase& c = kSubmenus[i];
    const CMenuItemSnapshot& item = shown[static_cast<size_t>(c.fullScreenPosition)];
    EXPECT_EQ(QString(item.text).remove(u'&'), QString::fromUtf16(c.text)) << i;
    const size_t separators = c.kind == TOOLKIND_PEN ? 1 : 0;
    EXPECT_EQ(item.items.size(), ExpectedKinds(c.kind).size() + separators) << i;
    // The menu has gone; the Draw menu's submenus have not.
    ASSERT_TRUE(::IsMenu(handles[i])) << i;
    EXPECT_EQ(DrawSubmenu(c), handles[i]) << i;
    ASSERT_NE(ToolMenu(handles[i]), nullptr) << i;
  }

  // Shown again, it still offers them: the pens' second highlighter this time.
  script.PopupMenu([&](const std::vector<CMenuItemSnapshot>&) -> UINT {
    Open(handles[0], kSubmenus[0].fullScreenPosition);
    return 3000 + static_cast<UINT>(ToolCount(TOOLKIND_PEN)) + 1;
  });
  frame->ShowFullScreenMenu(POINT{100, 100});
  platform::ui::PumpWaitingMessages();
  EXPECT_EQ(tools->GetToolKind(0), TOOLKIND_HIGHLIGHTER);
  EXPECT_EQ(tools->GetCurrentToolIndex(TOOLKIND_HIGHLIGHTER), 1);
  EXPECT_EQ(script.Unanswered(), 0);
}

}  // namespace
