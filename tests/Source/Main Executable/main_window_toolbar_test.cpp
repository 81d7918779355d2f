// The main toolbar in the running main window: its buttons clicked with the mouse choose the
// tools the view draws and erases with, the pushed button follows the current tool, the move
// button and full screen move or hide it with the view's rectangle following, and a language
// change rebuilds it without losing its states.
#include <gtest/gtest.h>

#include <QTest>

#include "Source/Main Executable/app_settings.h"
#include "Source/Main Executable/frame_with_tools.h"
#include "Source/Main Executable/moveable_toolbar.h"
#include "dialogs/xp_toolbar_push_button.h"
#include "document/page_model.h"
#include "document/pagora_document.h"
#include "page/tools/drawing_tool.h"
#include "page/tools/tool_manager.h"
#include "platform/ui/controls/tooltip.h"
#include "platform/ui/pump.h"
#include "platform/ui/script.h"
#include "platform/ui/window_impl.h"

namespace {

using platform::ui::CUiScript;

constexpr UINT kToolButtons[] = {CMoveableToolbar::kSelectId,       CMoveableToolbar::kPensId,
                                 CMoveableToolbar::kCreativePensId, CMoveableToolbar::kErasersId,
                                 CMoveableToolbar::kLinesId,        CMoveableToolbar::kShapesId,
                                 CMoveableToolbar::kTextId};

// The frame on a new document, its client area 800 by 600, the toolbar at the top.
class MainWindowToolbarTest : public FrameWithToolsTest {
 protected:
  void SetUp() override {
    AppSettings().toolbarOnBottom = false;
    FrameWithToolsTest::SetUp();
    if (HasFatalFailure()) return;
    SetClientSize(800, 600);
  }
  void TearDown() override {
    FrameWithToolsTest::TearDown();
    AppSettings().toolbarOnBottom = false;
  }

  void SetClientSize(int width, int height) {
    RECT window, client;
    frame->GetWindowRect(&window);
    frame->GetClientRect(&client);
    const int extraX = (window.right - window.left) - client.right;
    const int extraY = (window.bottom - window.top) - client.bottom;
    frame->MoveWindow(window.left, window.top, width + extraX, height + extraY, TRUE);
    platform::ui::PumpWaitingMessages();
  }
  static QWidget* Widget(HWND window) { return platform::ui::detail::Find(window)->widget.data(); }
  CXPToolbarPushButton* Button(UINT id) { return static_cast<CXPToolbarPushButton*>(frame->Toolbar().Button(id)); }
  // A click on a button; on a tool button's main part unless on its drop-down strip.
  void Click(UINT id, bool dropDown = false) {
    CXPToolbarButtonOD* button = frame->Toolbar().Button(id);
    ASSERT_NE(button, nullptr);
    RECT client;
    button->GetClientRect(&client);
    const QPoint at(dropDown ? client.right - CMoveableToolbar::kDropDownWidth / 2 : client.right / 4,
                    client.bottom / 2);
    QTest::mouseClick(Widget(button->GetSafeHwnd()), Qt::LeftButton, Qt::NoModifier, at);
    platform::ui::PumpWaitingMessages();
  }
  std::vector<UINT> PushedToolButtons() {
    std::vector<UINT> pushed;
    for (UINT id : kToolButtons)
      if (Button(id)->IsPushed()) pushed.push_back(id);
    return pushed;
  }
  // A drag with the mouse in the view, in view coordinates.
  void Drag(QPoint from, QPoint to) {
    QWidget* view = Widget(frame->View()->Window()->GetSafeHwnd());
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 10; ++i) QTest::mouseMove(view, from + (to - from) * i / 10);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
    platform::ui::PumpWaitingMessages();
  }
  INotePageModel* Model() {
    QString page;
    frame->GetCurrentPageName(&page);
    return frame->GetDocument()->GetPageListModel()->GetPageModel(page);
  }
  RECT ChildRect(CWnd* child) {
    RECT rect;
    child->GetWindowRect(&rect);
    frame->ScreenToClient(&rect);
    return rect;
  }
  static std::vector<LONG> Sides(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
  // The tooltip the toolbar's owner gives for a button, asked as the tooltip window asks.
  QString ToolTip(UINT id) {
    NMTTDISPINFOW info;
    info.hdr.idFrom = reinterpret_cast<UINT_PTR>(frame->Toolbar().Button(id)->GetSafeHwnd());
    info.hdr.code = TTN_NEEDTEXTW;
    info.uFlags = TTF_IDISHWND;
    frame->Toolbar().SendMessage(WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
    return QString::fromUtf16(info.szText);
  }
};

TEST_F(MainWindowToolbarTest, ThePenButtonDrawsAndTheEraserButtonErasesWithTheMouse) {
  EXPECT_EQ(PushedToolButtons(), std::vector<UINT>{CMoveableToolbar::kSelectId}) << "a document starts selecting";
  Click(CMoveableToolbar::kPensId);
  EXPECT_EQ(tools->GetToolKind(0), TOOLKIND_PEN);
  EXPECT_EQ(PushedToolButtons(), std::vector<UINT>{CMoveableToolbar::kPensId});
  const int empty = Model()->GetAnnotationCount();
  Drag(QPoint(100, 150), QPoint(400, 150));
  ASSERT_EQ(Model()->GetAnnotationCount(), empty + 1) << "the pen drew no stroke";

  Click(CMoveableToolbar::kErasersId);
  EXPECT_EQ(tools->GetToolKind(0), TOOLKIND_ERASER);
  EXPECT_EQ(PushedToolButtons(), std::vector<UINT>{CMoveableToolbar::kErasersId});
  // Across the middle of the stroke: it is cut in two or gone, either way no longer one stroke.
  Drag(QPoint(250, 100), QPoint(250, 200));
  EXPECT_NE(Model()->GetAnnotationCount(), empty + 1) << "the eraser left the stroke whole";

  // Every tool button makes its kind current and is the one pushed.
  const struct {
    UINT id;
    LONG kind;
  } cases[] = {{CMoveableToolbar::kSelectId, TOOLKIND_SELECTION},
               {CMoveableToolbar::kCreativePensId, TOOLKIND_FANCY_PEN},
               {CMoveableToolbar::kLinesId, TOOLKIND_CONNECTOR},
               {CMoveableToolbar::kShapesId, TOOLKIND_SHAPE},
               {CMoveableToolbar::kTextId, TOOLKIND_TEXT}};
  for (const auto& c : cases) {
    Click(c.id);
    EXPECT_EQ(tools->GetToolKind(0), c.kind) << c.id;
    EXPECT_EQ(PushedToolButtons(), std::vector<UINT>{c.id}) << c.id;
  }
  // A tool chosen elsewhere (the Draw menu's key) moves the pushed button too.
  ::SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, CMoveableToolbar::kErasersId, 0);
  EXPECT_EQ(PushedToolButtons(), std::vector<UINT>{CMoveableToolbar::kErasersId});
}

TEST_F(MainWindowToolbarTest, ThePensDropDownChoosesAHighlighterWhichThePensButtonThenStandsFor) {
  std::vector<CDrawingTool*> pens;
  tools->GetToolsOfKind(TOOLKIND_PEN, pens);
  const UINT firstHighlighter = 3000 + static_cast<UINT>(pens.size());
  for (CDrawingTool* pen : pens) pen->Release();
  {
    CUiScript script;
    script.PopupMenu(firstHighlighter);
    Click(CMoveableToolbar::kPensId, true);
    EXPECT_EQ(script.Unanswered(), 0) << "no tool menu was shown";
  }
  EXPECT_EQ(tools->GetToolKind(0), TOOLKIND_HIGHLIGHTER);
  EXPECT_EQ(tools->GetCurrentToolIndex(TOOLKIND_HIGHLIGHTER), 0);
  EXPECT_EQ(PushedToolButtons(), std::vector<UINT>{CMoveableToolbar::kPensId});

  // The pen's key and a click on the button's main part now give the highlighter, menu-less.
  Click(CMoveableToolbar::kSelectId);
  CUiScript script;
  ::SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, CMoveableToolbar::kPensId, 0);
  EXPECT_EQ(tools->GetToolKind(0), TOOLKIND_HIGHLIGHTER);
  Click(CMoveableToolbar::kSelectId);
  Click(CMoveableToolbar::kPensId);
  EXPECT_EQ(tools->GetToolKind(0), TOOLKIND_HIGHLIGHTER);
  EXPECT_TRUE(script.Requests().empty()) << "a menu opened without the drop-down";
}

TEST_F(MainWindowToolbarTest, TheOtherButtonsRunTheirCommands) {
  IPageListModel* pages = frame->GetDocument()->GetPageListModel();
  const int count = pages->GetPageCount();
  Click(30039);  // Insert Blank Page
  EXPECT_EQ(pages->GetPageCount(), count + 1);
  Click(57643);  // Undo: the view hands it back to the frame, which must not offer it again
  EXPECT_EQ(pages->GetPageCount(), count);
  Click(CMoveableToolbar::kScreenShadeId);
  LONG left = 0, top = 0, right = 0, bottom = 0;
  EXPECT_NE(Model()->GetScreenShade(&left, &top, &right, &bottom), 0) << "no shade on the page";
  EXPECT_TRUE(Button(CMoveableToolbar::kScreenShadeId)->IsPushed()) << "the view's shade state reaches the button";
  Click(CMoveableToolbar::kScreenShadeId);
  EXPECT_FALSE(Button(CMoveableToolbar::kScreenShadeId)->IsPushed());
}

TEST_F(MainWindowToolbarTest, TheMoveButtonTakesTheToolbarToTheBottomAndBackWithTheViewFollowing) {
  CWnd* view = frame->View()->Window();
  const RECT topView = ChildRect(view);
  EXPECT_EQ(Sides(ChildRect(&frame->Toolbar())), (std::vector<LONG>{2, 2, 798, 34}));
  EXPECT_EQ(topView.top, 37);
  EXPECT_EQ(topView.bottom, 599);
  EXPECT_EQ(ToolTip(CMoveableToolbar::kMoveToolbarId), QStringLiteral("Move toolbar to the Bottom"));
  EXPECT_EQ(ToolTip(CMoveableToolbar::kErasersId), QStringLiteral("Eraser"));

  Click(CMoveableToolbar::kMoveToolbarId);
  EXPECT_TRUE(AppSettings().toolbarOnBottom);
  EXPECT_EQ(Sides(ChildRect(&frame->Toolbar())), (std::vector<LONG>{0, 568, 800, 600}));
  EXPECT_EQ(ChildRect(view).top, 1);
  EXPECT_EQ(ChildRect(view).bottom, 565);
  EXPECT_EQ(ToolTip(CMoveableToolbar::kMoveToolbarId), QStringLiteral("Move Toolbar to the Top"));

  ::SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, 30294, 0);  // the command without the button
  EXPECT_FALSE(AppSettings().toolbarOnBottom);
  EXPECT_EQ(Sides(ChildRect(view)), Sides(topView));
}

TEST_F(MainWindowToolbarTest, FullScreenHidesTheToolbarAndLeavingItShowsItAgain) {
  Click(30120);  // the Full Screen button
  ASSERT_TRUE(frame->IsFullScreen());
  EXPECT_FALSE(frame->Toolbar().GetStyle() & WS_VISIBLE);
  frame->OnCmdMsg(108, CN_COMMAND, nullptr, nullptr);  // Esc
  ASSERT_FALSE(frame->IsFullScreen());
  EXPECT_TRUE(frame->Toolbar().GetStyle() & WS_VISIBLE);
}

TEST_F(MainWindowToolbarTest, ALanguageChangeRebuildsTheButtonsWithTheirStates) {
  Click(CMoveableToolbar::kErasersId);
  frame->SetScreenShadeChecked(true);
  LONG outline = 0, fill = 0;
  EXPECT_FALSE(frame->GetColorButtonChoice(&outline, &fill)) << "no colours shown yet";
  frame->ShowColorButtonColors(0x0000FF, -1);
  HWND oldEraser = Button(CMoveableToolbar::kErasersId)->GetSafeHwnd();

  ::SendMessageW(frame->GetSafeHwnd(), ::RegisterWindowMessageW(u"ACTIVATEOTHERLANGUAGE"), 0, 0);
  platform::ui::PumpWaitingMessages();
  EXPECT_EQ(frame->Toolbar().SendMessage(TB_BUTTONCOUNT), 23);
  EXPECT_NE(Button(CMoveableToolbar::kErasersId)->GetSafeHwnd(), oldEraser) << "not rebuilt";
  EXPECT_EQ(PushedToolButtons(), std::vector<UINT>{CMoveableToolbar::kErasersId});
  EXPECT_TRUE(Button(CMoveableToolbar::kScreenShadeId)->IsPushed());
  ASSERT_TRUE(frame->GetColorButtonChoice(&outline, &fill));
  EXPECT_EQ(outline, 0x0000FF);
  EXPECT_EQ(fill, -1);
  EXPECT_EQ(Sides(ChildRect(&frame->Toolbar())), (std::vector<LONG>{2, 2, 798, 34}));

  // The new windows route their clicks like the old ones.
  Click(CMoveableToolbar::kPensId);
  EXPECT_EQ(tools->GetToolKind(0), TOOLKIND_PEN);
}

}  // namespace
