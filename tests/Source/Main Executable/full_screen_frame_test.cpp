// Full screen as the running viewer shows it: the main window with the real view makes the
// floating toolbar where it was left, its buttons (clicked with the mouse) turn pages, open the
// More Options menu and leave full screen, and its tooltips are the main window's texts. The
// zoom choices of the same window, too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include "Source/Main Executable/app_settings.h"
#include "Source/Main Executable/full_screen_tool_bar.h"
#include "Source/Main Executable/main_window.h"
#include "Source/Main Executable/menu_bar.h"
#include "Source/Main Executable/moveable_toolbar.h"
#include "Source/Main Executable/view_adapter.h"
#include "document/pagora_document.h"
#include "platform/ui/pump.h"
#include "platform/ui/script.h"
#include "support/ui_test.h"
#include "view/whiteboard_view.h"

namespace {

using testing_support::WaitFor;
using testing_support::WidgetOf;

class FullScreenFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedX = AppSettings().fullScreenX;
    savedY = AppSettings().fullScreenY;
    frame = new CMainWindow(exchange, std::make_unique<CWhiteboardViewAdapter>(nullptr, nullptr));
    ASSERT_TRUE(frame->CreateFrame());
    frame->BuildMenuBar();
    ASSERT_EQ(frame->SetDocument(frame->CreateDocumentFromFile(QString())), S_OK);
    // Three pages, the first current.
    frame->GetDocument()->GetPageListController()->AddPage(1);
    frame->GetDocument()->GetPageListController()->AddPage(2);
    frame->ShowWindow(SW_SHOWNORMAL);
  }
  void TearDown() override {
    if (::IsWindow(frame->GetSafeHwnd())) frame->DestroyWindow();
    AppSettings().fullScreenX = savedX;
    AppSettings().fullScreenY = savedY;
  }
  CPagoraDocument* Document() { return dynamic_cast<CPagoraDocument*>(frame->GetDocument()); }
  int PageIndex() { return Document()->GetUIState()->GetCurrentPageIndex(); }
  int PageCount() { return Document()->GetPageListModel()->GetPageCount(); }
  void ToggleFullScreen() {
    frame->OnCmdMsg(30120, CN_COMMAND, nullptr, nullptr);
    platform::ui::PumpWaitingMessages();
  }
  CFullScreenToolBar* Bar() { return frame->FullScreenToolBar(); }
  QWidget* ButtonWidget(UINT id) { return WidgetOf(Bar()->Button(id).GetSafeHwnd()); }
  void Click(UINT id) {
    QWidget* button = ButtonWidget(id);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(15, 15));
    platform::ui::PumpWaitingMessages();
  }
  POINT BarTopLeft() {
    RECT r{};
    ::GetWindowRect(Bar()->GetSafeHwnd(), &r);
    return {r.left, r.top};
  }
  // The timer's refresh has shown the caption and the button states.
  bool Shows(const char* caption, bool previousEnabled) {
    return WaitFor(
        [&] {
          return Bar()->Caption() == QString::fromUtf8(caption) &&
                 (Bar()->Button(CFullScreenToolBar::kPreviousPageId).IsWindowEnabled() != FALSE) == previousEnabled;
        },
        3000);
  }

  CWinApp app{QStringLiteral("full screen test")};
  CExchangeTables exchange;
  CMainWindow* frame = nullptr;
  int savedX = 0, savedY = 0;
};

TEST_F(FullScreenFrameTest, TheFloatingToolbarTurnsPagesAndComesBackWhereItWasLeft) {
  AppSettings().fullScreenX = 120;
  AppSettings().fullScreenY = 300;
  EXPECT_EQ(Bar(), nullptr);
  ToggleFullScreen();
  ASSERT_TRUE(frame->IsFullScreen());
  ASSERT_NE(Bar(), nullptr);
  EXPECT_TRUE(Bar()->IsWindowVisible());
  EXPECT_FALSE(frame->Toolbar().IsWindowVisible());
  EXPECT_EQ(BarTopLeft().x, 120);
  EXPECT_EQ(BarTopLeft().y, 300);
  // On the first page the view's command states disable Previous Page.
  EXPECT_TRUE(Shows("1 of 3", false));

  Click(CFullScreenToolBar::kNextPageId);
  EXPECT_EQ(PageIndex(), 1);
  EXPECT_TRUE(Shows("2 of 3", true));
  Click(CFullScreenToolBar::kNextPageId);
  Click(CFullScreenToolBar::kPreviousPageId);
  EXPECT_EQ(PageIndex(), 1);
  EXPECT_TRUE(Shows("2 of 3", true));

  // The person drags it elsewhere, then leaves full screen with its Exit button.
  Bar()->SetWindowPos(nullptr, 210, 140, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Click(CFullScreenToolBar::kExitFullScreenId);
  EXPECT_FALSE(frame->IsFullScreen());
  EXPECT_EQ(Bar(), nullptr);
  EXPECT_TRUE(frame->Toolbar().IsWindowVisible());
  EXPECT_EQ(AppSettings().fullScreenX, 210);
  EXPECT_EQ(AppSettings().fullScreenY, 140);

  // The frame has its own place again; the toolbar still comes back where it was left.
  frame->MoveWindow(40, 60, 700, 500);
  ToggleFullScreen();
  ASSERT_NE(Bar(), nullptr);
  EXPECT_EQ(BarTopLeft().x, 210);
  EXPECT_EQ(BarTopLeft().y, 140);
}

// Full screen takes the menu bar away; leaving it, by Alt+Enter's command or by Escape's, shows
// the whole menu bar again, every time.
TEST_F(FullScreenFrameTest, LeavingFullScreenShowsTheMenuBarAgain) {
  auto menuBar = [&] {
    return WidgetOf(frame->GetSafeHwnd())->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
  };
  ASSERT_NE(menuBar(), nullptr);
  const qsizetype menus = menuBar()->actions().size();
  EXPECT_GE(menus, 5);
  for (UINT leave : {30120u, 108u}) {
    ToggleFullScreen();
    ASSERT_TRUE(frame->IsFullScreen());
    EXPECT_TRUE(menuBar() == nullptr || !menuBar()->isVisible());
    frame->OnCmdMsg(leave, CN_COMMAND, nullptr, nullptr);
    platform::ui::PumpWaitingMessages();
    ASSERT_FALSE(frame->IsFullScreen()) << leave;
    ASSERT_NE(menuBar(), nullptr) << leave;
    EXPECT_TRUE(menuBar()->isVisible()) << leave;
    EXPECT_EQ(menuBar()->actions().size(), menus) << leave;
    EXPECT_GT(menuBar()->height(), 10) << leave;
  }
}

// A zoom chosen from the menu lays the page out at once, without waiting for the window to be
// resized: at 200% the view shows half as much of the page, and its horizontal scroll bar
// reaches the page's right edge; Page Width shows the whole width again.
TEST_F(FullScreenFrameTest, ZoomChoicesLayThePageOutAtOnce) {
  frame->MoveWindow(0, 0, 900, 700);
  platform::ui::PumpWaitingMessages();
  IDocumentUIState* ui = Document()->GetUIState();
  auto visible = [&] {
    RECT r{};
    ui->GetVisibleRect(&r);
    return r;
  };
  CWhiteboardView* view = dynamic_cast<CWhiteboardViewAdapter*>(frame->View())->View();
  ASSERT_NE(view, nullptr);
  auto horizontalBarShown = [&] {
    for (QScrollBar* bar : WidgetOf(view->GetSafeHwnd())->findChildren<QScrollBar*>()) {
      if (bar->orientation() == Qt::Horizontal && bar->isVisible()) return true;
    }
    return false;
  };
  frame->OnCmdMsg(638, CN_COMMAND, nullptr, nullptr);  // Page Width
  platform::ui::PumpWaitingMessages();
  EXPECT_EQ(visible().right - visible().left, 800);
  EXPECT_FALSE(horizontalBarShown());
  frame->OnCmdMsg(634, CN_COMMAND, nullptr, nullptr);  // 200%
  platform::ui::PumpWaitingMessages();
  EXPECT_EQ(ui->GetZoom(), 200);
  CRect client;
  view->GetClientRect(&client);
  const LONG shown = visible().right - visible().left;
  EXPECT_NEAR(shown, client.Width() / 2, 12);
  EXPECT_TRUE(horizontalBarShown());
  view->SendMessage(WM_HSCROLL, SB_BOTTOM, 0);
  platform::ui::PumpWaitingMessages();
  EXPECT_EQ(visible().right, 800);
  EXPECT_EQ(visible().right - visible().left, shown);
  frame->OnCmdMsg(629, CN_COMMAND, nullptr, nullptr);  // 50%: the whole width, and more
  platform::ui::PumpWaitingMessages();
  EXPECT_NEAR(visible().right - visible().left, client.Width() * 2, 40);
}

// The view's scroll bar is on the side bar's side: from the start, and after the side bar moves.
TEST_F(FullScreenFrameTest, TheViewsScrollBarIsOnTheSideBarsSide) {
  auto leftBar = [](CMainWindow* window) {
    CWhiteboardView* view = dynamic_cast<CWhiteboardViewAdapter*>(window->View())->View();
    return (view->GetExStyle() & WS_EX_LEFTSCROLLBAR) != 0;
  };
  const int saved = AppSettings().dockedOnRight;
  EXPECT_FALSE(leftBar(frame));
  AppSettings().dockedOnRight = 0;
  frame->OnResize(0);
  EXPECT_TRUE(leftBar(frame));
  auto* left = new CMainWindow(exchange, std::make_unique<CWhiteboardViewAdapter>(nullptr, nullptr));
  ASSERT_TRUE(left->CreateFrame());
  EXPECT_TRUE(leftBar(left));
  left->DestroyWindow();
  AppSettings().dockedOnRight = 1;
  frame->OnResize(0);
  EXPECT_FALSE(leftBar(frame));
  AppSettings().dockedOnRight = saved;
}

TEST_F(FullScreenFrameTest, TheCloseBoxLeavesFullScreenAndKeepsThePlace) {
  AppSettings().fullScreenX = 90;
  AppSettings().fullScreenY = 80;
  ToggleFullScreen();
  ASSERT_NE(Bar(), nullptr);
  Bar()->SetWindowPos(nullptr, 150, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // The close box destroys the window before the posted Exit Full Screen reaches the frame.
  Bar()->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  platform::ui::PumpWaitingMessages();
  EXPECT_FALSE(frame->IsFullScreen());
  EXPECT_EQ(Bar(), nullptr);
  EXPECT_EQ(AppSettings().fullScreenX, 150);
  EXPECT_EQ(AppSettings().fullScreenY, 100);
}

TEST_F(FullScreenFrameTest, MoreOptionsShowsTheMenuAndRunsTheChoice) {
  ToggleFullScreen();
  ASSERT_NE(Bar(), nullptr);
  platform::ui::CUiScript script;
  script.PopupMenu(30039);  // Insert Blank Page
  Click(CFullScreenToolBar::kMoreOptionsId);
  ASSERT_EQ(script.Requests().size(), 1u);
  const auto& items = script.Requests()[0].menu;
  ASSERT_GE(items.size(), 6u);
  EXPECT_EQ(items[0].id, 30039u);
  EXPECT_EQ(items[0].text, QStringLiteral("&Insert Blank Page\tCtrl+M")) << "with its mnemonic";
  EXPECT_TRUE(items[0].enabled) << "a view command without a state rule of its own";
  EXPECT_FALSE(items[1].enabled) << "nothing to undo";
  EXPECT_EQ(items[4].id, 715u);
  EXPECT_EQ(PageCount(), 4);
  EXPECT_EQ(PageIndex(), 1) << "the new page follows the current one and is shown";
  EXPECT_TRUE(frame->IsFullScreen());

  // A dismissed menu runs nothing.
  script.PopupMenu(0);
  Click(CFullScreenToolBar::kMoreOptionsId);
  EXPECT_EQ(PageCount(), 4);
}

TEST_F(FullScreenFrameTest, TooltipsAreTheMainWindowsTexts) {
  ToggleFullScreen();
  ASSERT_NE(Bar(), nullptr);
  const struct {
    UINT id;
    const char* text;
  } cases[] = {
      {CFullScreenToolBar::kPreviousPageId, "Previous Page"},
      {CFullScreenToolBar::kNextPageId, "Next Page"},
      {CFullScreenToolBar::kMoreOptionsId, "More Options"},
      {CFullScreenToolBar::kExitFullScreenId, "Exit Full Screen"},
  };
  for (const auto& c : cases) {
    QWidget* button = ButtonWidget(c.id);
    ASSERT_NE(button, nullptr);
    QHelpEvent hover(QEvent::ToolTip, QPoint(10, 10), button->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(button, &hover);
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8(c.text));
  }
}

TEST_F(FullScreenFrameTest, ANewDocumentInFullScreenIsTheOneTheToolbarCounts) {
  ToggleFullScreen();
  ASSERT_NE(Bar(), nullptr);
  ASSERT_TRUE(Shows("1 of 3", false));
  // The document before is deleted; the toolbar's caption follows the new one (one page).
  IPagoraDocument* next = frame->CreateDocumentFromFile(QString());
  ASSERT_NE(next, nullptr);
  dynamic_cast<CPagoraDocument*>(next)->GetUIState()->SetFullScreen(true);
  ASSERT_EQ(frame->SetDocument(next), S_OK);
  ASSERT_NE(Bar(), nullptr);
  EXPECT_TRUE(Shows("1 of 1", false));
}

}  // namespace
