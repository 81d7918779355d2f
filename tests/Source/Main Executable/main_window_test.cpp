/*
 * Runs the real main window against a fake view and checks what shows from outside: title, style,
 * menu, command routes, return codes and files on disk. The fixture creates the frame, its menu
 * bar and a route observer for each of its tests, and the frame owns the view while the test keeps
 * a plain pointer to it. Message boxes and file dialogs are answered by a CUiScript, which has to
 * be in scope with its answers queued before the call that opens them. Print jobs come from a
 * capture simulator that writes the job's files and signals a window, and the pages end up in the
 * fake view's list.
 */
#include "Source/Main Executable/main_window.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>

#include "Source/Main Executable/app_settings.h"
#include "Source/Main Executable/placeholder_view.h"
#include "Source/Main Executable/menu_bar.h"
#include "core/zd/zd_image.h"
#include "dialogs/progress_wnd.h"
#include "document/pagora_document.h"
#include "exchange/interfaces/document_exports.h"
#include "page/tools/tool_manager.h"
#include "platform/capture/capture_simulator.h"
#include "platform/ui/artwork.h"
#include "platform/ui/dialog.h"
#include "platform/ui/pump.h"
#include "platform/ui/recent_files.h"
#include "platform/ui/script.h"
#include "support/environment.h"
#include "support/ui_test.h"

namespace {

using platform::ui::CUiRequest;
using platform::ui::CUiScript;
using testing_support::MakeTempFolder;

// The placeholder view with the questions the frame asks set by the test, and the commands it
// takes recorded.
class CFakeView : public CPlaceholderView {
 public:
  // These three flags are the view's answers to the frame; a test sets them before it sends a key.
  bool editing = false;
  bool selection = false;
  bool flash = false;
  // Holds a single command ID, so a test changes it to move a command from the frame to the view.
  UINT takes = 0;  // the one command the view carries out
  int endEditing = 0;
  bool IsEditingText() override { return editing; }
  void EndTextEditing() override { ++endEditing; }
  bool HasSelection() override { return selection; }
  bool IsFlashObjectSelected() override { return flash; }
  std::vector<QString> inserted;
  // Reports every path as inserted and appends it to the list. The list grows over several jobs,
  // so tests clear it before they count.
  int InsertDroppedFiles(const std::vector<QString>& paths) override {
    inserted.insert(inserted.end(), paths.begin(), paths.end());
    return static_cast<int>(paths.size());
  }
  // A call with handler info only asks who would handle the command, and other codes are not the
  // command itself. Both are declined, so just a plain execution of the chosen ID counts as taken.
  BOOL RouteCommand(UINT id, int code, void*, AFX_CMDHANDLERINFO* info) override {
    return id == takes && code == CN_COMMAND && !info;
  }
};

// Builds a working main window without a document; a test that needs one calls SetDocument itself.
// Commands that find a taker are collected in routes as pairs of target and ID.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The table is filled before the frame is constructed with it.
    exchange.exports = ClipboardDocumentExports();
    auto fake = std::make_unique<CFakeView>();
    // The pointer is taken before the move below hands the view to the frame. It is good for as
    // long as the frame lives.
    view = fake.get();
    frame = new CMainWindow(exchange, std::move(fake));
    ASSERT_TRUE(frame->CreateFrame());
    frame->BuildMenuBar();
    frame->routeObserver = [this](const char* target, UINT id) { routes.push_back({target, id}); };
  }
  void TearDown() override {
    if (::IsWindow(frame->GetSafeHwnd())) frame->DestroyWindow();  // the frame deletes itself
  }
  // An empty path makes a new, untitled document. It belongs to the frame once SetDocument
  // succeeds; until then the caller has to delete it.
  IPagoraDocument* NewDocument() { return frame->CreateDocumentFromFile(QString()); }
  void Modify() {
    // A page added as the page sorter adds one: its undo step first.
    IPageListController* pages = frame->GetDocument()->GetPageListController();
    pages->RecordPageListUndo(44);
    pages->AddPage(1);
  }
  bool Key(UINT key, bool control = false) {
    // The message goes straight to the translation step, skipping the queue. The result tells
    // whether an accelerator used the key up; false means it would go on to the focused window.
    MSG msg{frame->GetSafeHwnd(), WM_KEYDOWN, key, 0, 0, {}};
    if (control) keyboardControl = true;
    return frame->PreTranslateMessage(&msg) != FALSE;
  }
  QString Title() {
    WCHAR text[512] = {};
    ::GetWindowTextW(frame->GetSafeHwnd(), text, 512);
    return QString::fromUtf16(text);
  }

  // The application object exists before SetUp runs, so AfxGetApp() finds it while the frame is
  // created and used.
  CWinApp app{QStringLiteral("shell test")};
  CExchangeTables exchange;
  CMainWindow* frame = nullptr;
  CFakeView* view = nullptr;
  std::vector<std::pair<std::string, UINT>> routes;
  bool keyboardControl = false;
};

// The first flag says whether there is a document; without one the title is empty whatever the
// others say. The marks follow the name in a fixed order, the star for modified before the
// bracketed note, as in "a * (Recovered)".
TEST(FrameTitle, NameModifiedAndRecovered) {
  const QString suffix = QStringLiteral(" - KAVRA Pagora Interactive Viewer");
  EXPECT_EQ(ComposeFrameTitle(false, QStringLiteral("a"), true, true), QString());
  EXPECT_EQ(ComposeFrameTitle(true, QStringLiteral("a"), false, false), QStringLiteral("a") + suffix);
  EXPECT_EQ(ComposeFrameTitle(true, QStringLiteral("a"), true, false), QStringLiteral("a *") + suffix);
  EXPECT_EQ(ComposeFrameTitle(true, QStringLiteral("a"), true, true), QStringLiteral("a * (Recovered)") + suffix);
  EXPECT_EQ(ComposeFrameTitle(true, QStringLiteral("a"), false, true), QStringLiteral("a (Recovered)") + suffix);
  EXPECT_EQ(ComposeFrameTitle(true, QStringLiteral("a"), true, false, true), QStringLiteral("a * (Read-Only)") + suffix);
}

// The window carries the program's icon, big and small, for its title bar and the task bar.
TEST(MainWindowIcons, TheWindowHasTheProgramsIcons) {
  // The program's artwork, as the program registers it at its start.
  platform::ui::RegisterArtwork(GetModuleHandleW(nullptr));
  CWinApp app{QStringLiteral("icon test")};
  const CExchangeTables exchange;
  auto* frame = new CMainWindow(exchange, std::make_unique<CPlaceholderView>());
  ASSERT_TRUE(frame->CreateFrame());
  EXPECT_NE(frame->GetIcon(TRUE), nullptr);
  EXPECT_NE(frame->GetIcon(FALSE), nullptr);
  // No delete follows: the frame frees itself when its window is destroyed.
  frame->DestroyWindow();
}

// A frame whose side bar cannot be made (as when the system refuses it a window).
class CFrameWithoutSideBar final : public CMainWindow {
 public:
  using CMainWindow::CMainWindow;

 protected:
  // Creating the frame calls this virtual method, so returning false takes the same path as a real
  // failure.
  bool CreateSideBar() override { return false; }
};

// Without its side bar the window is not made, and the program says so in a box of its own
// rather than starting without it.
TEST(MainWindowSideBar, AWindowWithoutItsSideBarSaysSoAndIsNotMade) {
  CWinApp app{QStringLiteral("side bar test")};
  const CExchangeTables exchange;
  platform::ui::CUiScript script;
  QString said;
  script.Dialog([&said](HWND box) -> INT_PTR {
    // Collects the text of each direct child of the box, one per line. That covers the message and
    // the button labels, which is why "OK" with a line break can be looked for afterwards.
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      WCHAR text[512] = {};
      GetWindowTextW(child, text, 512);
      said += QString::fromUtf16(text) + u'\n';
    }
    return IDOK;
  });
  auto* frame = new CFrameWithoutSideBar(exchange, std::make_unique<CPlaceholderView>());
  EXPECT_FALSE(frame->CreateFrame());
  ASSERT_EQ(script.Requests().size(), 1u);
  EXPECT_EQ(script.Requests()[0].caption, QStringLiteral("KAVRA Pagora Interactive Viewer"));
  EXPECT_TRUE(said.contains(QStringLiteral("Pagora software couldn't create the SidePageSorter object.  If this "
                                           "problem persists, try reinstalling Pagora software.")))
      << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("OK\n"))) << said.toStdString();
  // The search is by window class across all top-level windows, so a main window left open by an
  // earlier test would fail it too.
  EXPECT_EQ(FindWindowW(u"PagoraUniqueClass", nullptr), nullptr) << "no window is left behind";
}

TEST_F(MainWindowTest, CommandsGoToTheViewThenTheFrameThenTheApplication) {
  CWinApp* app = AfxGetApp();
  ASSERT_NE(app, nullptr);
  ASSERT_EQ(frame->SetDocument(NewDocument()), S_OK);
  // With the view taking 30055 only, 30546 falls through to the frame. Once the view takes 30546
  // it wins, because it is asked first.
  view->takes = 30055;
  frame->OnCmdMsg(30055, CN_COMMAND, nullptr, nullptr);  // the view's Next Page
  frame->OnCmdMsg(30546, CN_COMMAND, nullptr, nullptr);  // Show All Links: the frame's
  view->takes = 30546;
  frame->OnCmdMsg(30546, CN_COMMAND, nullptr, nullptr);                // the view first, when it takes it
  EXPECT_FALSE(frame->OnCmdMsg(12345, CN_COMMAND, nullptr, nullptr));  // nobody's
  // Three entries for four commands: 12345 found no taker, so the observer was not called for it.
  const std::vector<std::pair<std::string, UINT>> expected = {{"view", 30055}, {"frame", 30546}, {"view", 30546}};
  EXPECT_EQ(routes, expected);
}

// The Draw menu's tool commands (Ctrl+1 to Ctrl+7) make the default tool of their kind current.
TEST_F(MainWindowTest, ToolCommandsMakeTheirKindsToolCurrent) {
  // The bitmaps are declared before the manager, which gets plain pointers to these two, so they
  // outlive it. The erasers are moved in and become its own.
  ZDBitmap pen(24, 24), highlighter(24, 24);
  std::vector<std::unique_ptr<ZDImage>> erasers;
  for (int i = 0; i < 3; ++i) erasers.push_back(std::make_unique<ZDBitmap>(48, 48));
  CToolManager tools(CFilePath(QString::fromStdString(MakeTempFolder("tools") + "/ToolsMenu.xml")), {},
                     QStringLiteral("Customize..."), &pen, &highlighter, std::move(erasers));
  frame->SetToolManager(&tools);
  const struct {
    UINT command;
    LONG kind;
  } cases[] = {{30291, 2}, {30292, 4}, {1271, 8}, {30352, 6}, {30293, 7}, {30355, 5}, {30042, 1}};
  // Each command is sent and handled at once, so the current tool can be read right after it. The
  // kinds follow no order of the command IDs, hence the table of pairs.
  for (const auto& c : cases) {
    ::SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, c.command, 0);
    EXPECT_EQ(tools.GetToolKind(0), c.kind) << c.command;
  }
  // The manager is local to this test while the frame lives until TearDown, so the frame must let
  // go of it here.
  frame->SetToolManager(nullptr);
}

TEST_F(MainWindowTest, KeysReachTheAcceleratorsOnlyWhenTheViewLetsThem) {
  ASSERT_EQ(frame->SetDocument(NewDocument()), S_OK);
  // Delete is 30030's key; nobody carries it out here, but the table translates it.
  EXPECT_TRUE(Key(VK_DELETE));
  // With a Flash object selected, Delete and the arrow keys must not be translated, or they would
  // act on the page instead of reaching the object.
  view->flash = true;
  view->selection = true;
  EXPECT_FALSE(Key(VK_DELETE));  // the Flash object gets it
  EXPECT_FALSE(Key(VK_LEFT));
  view->flash = view->selection = false;
  // Text editing holds back the editing and paging keys in the same way, but Esc is still
  // translated.
  view->editing = true;
  EXPECT_FALSE(Key(VK_DELETE));
  EXPECT_FALSE(Key(VK_NEXT));   // Next Page waits while text is edited
  EXPECT_TRUE(Key(VK_ESCAPE));  // Esc (command 108) still reaches the table
}

TEST_F(MainWindowTest, SetDocumentNamesTheWindowAndRecoveredDocumentsSaySo) {
  // A null document is refused before anything changes.
  ASSERT_EQ(frame->SetDocument(nullptr), E_INVALIDARG);
  ASSERT_EQ(frame->SetDocument(NewDocument()), S_OK);
  EXPECT_EQ(Title(), QStringLiteral("Untitled - KAVRA Pagora Interactive Viewer"));
  // The second argument marks the document as recovered. That alone does not put the star for
  // modified in the title.
  ASSERT_EQ(frame->SetDocument(NewDocument(), true), S_OK);
  EXPECT_EQ(Title(), QStringLiteral("Untitled (Recovered) - KAVRA Pagora Interactive Viewer"));
}

TEST_F(MainWindowTest, ADocumentTheViewRefusesLeavesTheCurrentOne) {
  class CRefusingView : public CFakeView {
   public:
    bool refuse = false;
    // The view's result decides: a failure here has to come back from the frame's SetDocument with
    // the old document still current.
    HRESULT SetDocument(IPagoraDocument*) override { return refuse ? E_FAIL : S_OK; }
  };
  // The fixture's frame is destroyed first, and the new one takes its place in the same member so
  // that TearDown cleans it up.
  TearDown();
  auto fake = std::make_unique<CRefusingView>();
  CRefusingView* refusing = fake.get();
  frame = new CMainWindow(exchange, std::move(fake));
  ASSERT_TRUE(frame->CreateFrame());
  IPagoraDocument* first = NewDocument();
  ASSERT_EQ(frame->SetDocument(first), S_OK);
  refusing->refuse = true;
  IPagoraDocument* second = NewDocument();
  EXPECT_EQ(frame->SetDocument(second), E_FAIL);
  EXPECT_EQ(frame->GetDocument(), first);
  // A refused document stays with the caller, so the test deletes it; the first one belongs to the
  // frame.
  second->DeleteDocument();
}

TEST_F(MainWindowTest, ClosingAModifiedDocumentAsks) {
  ASSERT_EQ(frame->SetDocument(NewDocument()), S_OK);
  EXPECT_TRUE(frame->QueryCloseDocument());  // unmodified: no question
  Modify();
  ASSERT_TRUE(frame->GetDocument()->IsModified());
  {
    CUiScript script;
    // The program's message box is a dialog of its own.
    script.Dialog(IDCANCEL);
    frame->CloseApplication(true);
    EXPECT_FALSE(frame->IsClosing());
    ASSERT_EQ(script.Requests().size(), 1u);
    EXPECT_EQ(script.Requests()[0].kind, CUiRequest::Kind::Dialog);
    EXPECT_EQ(script.Requests()[0].caption, kViewerName);
    EXPECT_TRUE(frame->GetDocument()->IsModified());
  }
  {
    CUiScript script;
    // No lets the close go on without saving.
    script.Dialog(IDNO);
    EXPECT_TRUE(frame->QueryCloseDocument());
  }
  // Two questions were asked, so editing was ended at least twice. The check is a lower bound
  // because the unmodified query at the start may add to the count.
  EXPECT_GE(view->endEditing, 2);  // text editing ends before the question
}

TEST_F(MainWindowTest, SaveAsksForANameAndTheSavedFileOpens) {
  ASSERT_EQ(frame->SetDocument(NewDocument()), S_OK);
  Modify();
  const QString path = QString::fromStdString(MakeTempFolder("saved")) + QStringLiteral("/notes.pagora");
  {
    CUiScript script;
    // The document has no file yet, so answering Yes leads on to the save dialog. The two answers
    // must be queued in that order.
    script.Dialog(IDYES).SaveFile(path);
    EXPECT_TRUE(frame->QueryCloseDocument());
    EXPECT_EQ(script.Unanswered(), 0);
  }
  ASSERT_TRUE(QFileInfo::exists(path));
  EXPECT_FALSE(frame->GetDocument()->IsModified());
  EXPECT_EQ(Title(), QStringLiteral("notes - KAVRA Pagora Interactive Viewer"));

  // The open document's own file opens nothing; from another document it opens.
  EXPECT_FALSE(frame->OpenDocument(path));
  // Another document has to be current before the saved file can be opened again.
  ASSERT_EQ(frame->SetDocument(NewDocument()), S_OK);
  ASSERT_TRUE(frame->OpenDocument(path));
  QString opened;
  frame->GetDocument()->GetFilePath(&opened);
  EXPECT_EQ(opened, path);
  // The first page and the one Modify added: the saved file holds the change.
  EXPECT_EQ(frame->GetDocument()->GetPageListModel()->GetPageCount(), 2);
}

TEST_F(MainWindowTest, FullScreenRoundTrip) {
  ASSERT_EQ(frame->SetDocument(NewDocument()), S_OK);
  frame->ShowWindow(SW_SHOWNORMAL);
  // Style and menu handle are kept from before the switch, as the way back has to restore exactly
  // these.
  const DWORD style = frame->GetStyle();
  HMENU menu = ::GetMenu(frame->GetSafeHwnd());
  ASSERT_NE(menu, nullptr);
  frame->OnCmdMsg(30120, CN_COMMAND, nullptr, nullptr);
  EXPECT_TRUE(frame->IsFullScreen());
  EXPECT_EQ(frame->GetStyle() & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU), 0u);
  EXPECT_EQ(::GetMenu(frame->GetSafeHwnd()), nullptr);
  frame->OnCmdMsg(108, CN_COMMAND, nullptr, nullptr);  // Esc leaves it
  EXPECT_FALSE(frame->IsFullScreen());
  EXPECT_EQ(frame->GetStyle() & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU),
            style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU));
  // The same handle must return, so full screen may detach the menu but not destroy it.
  EXPECT_EQ(::GetMenu(frame->GetSafeHwnd()), menu);
}

TEST_F(MainWindowTest, StartingInFullScreenSkipsOnlyTheLayout) {
  // A saved document to open, already in full screen when it becomes current.
  ASSERT_EQ(frame->SetDocument(NewDocument()), S_OK);
  const QString path = QString::fromStdString(MakeTempFolder("full")) + QStringLiteral("/full.pagora");
  {
    CUiScript script;
    // Saving under a new name asks only for the file, with no question before it, so one answer is
    // enough.
    script.SaveFile(path);
    ASSERT_EQ(frame->SaveDocumentAs(), S_OK);
  }
  ASSERT_EQ(frame->SetDocument(NewDocument()), S_OK);
  // The recent list exists only after the profile settings are loaded, and the fixture does not
  // load them.
  app.SetRegistryKey(QStringLiteral("Full Screen Test"));
  app.LoadStdProfileSettings(4);
  IPagoraDocument* document = frame->CreateDocumentFromFile(path);
  ASSERT_NE(document, nullptr);
  // The state says full screen before the frame sees the document, so SetDocument meets it already
  // switched on.
  dynamic_cast<CPagoraDocument*>(document)->GetUIState()->SetFullScreen(true);
  AppSettings().startInFullScreen = 1;
  const HRESULT hr = frame->SetDocument(document);
  // The settings are global, so the value is put back before the result is asserted; a failing
  // assert would leave the test early and carry it into later ones.
  AppSettings().startInFullScreen = 0;
  ASSERT_EQ(hr, S_OK);
  EXPECT_TRUE(frame->IsFullScreen());
  EXPECT_NE(::GetMenu(frame->GetSafeHwnd()), nullptr);  // no layout: the window is as it was
  ASSERT_NE(app.m_pRecentFileList, nullptr);
  EXPECT_EQ((*app.m_pRecentFileList)[0], path);  // the steps after the layout still ran
}

TEST_F(MainWindowTest, ACaptureGroupFileOnTheCommandLineBecomesPages) {
  platform::capture::CPrintCaptureSimulator capture;
  capture.InstallPrinter();
  ASSERT_EQ(FindCapturePrinterName(), QString::fromUtf16(platform::capture::kCapturePrinterName));
  QImage page(300, 200, QImage::Format_RGB32);
  page.fill(Qt::white);
  // No window is given, so nothing is signalled; the returned group file reaches the frame by the
  // command line alone.
  const QString group = capture.Capture({page, page}, nullptr);
  ASSERT_FALSE(group.isEmpty());
  const QString line = QStringLiteral("\"KAVRA Pagora Print Capture\" \"%1\" \"%2\"")
                           .arg(QString::fromUtf16(platform::capture::kCapturePrinterName), group);
  bool opened = false;
  ASSERT_EQ(frame->ProcessCommandLine(line, &opened), S_OK);
  EXPECT_TRUE(opened);
  EXPECT_EQ(view->inserted.size(), 2u);
  // The frame removes the group file once its pages are in, so the job cannot be inserted a second
  // time.
  EXPECT_FALSE(QFileInfo::exists(group));
}

TEST_F(MainWindowTest, CaptureJobsOfBothProtocolsBecomePagesOnce) {
  ASSERT_EQ(frame->SetDocument(NewDocument()), S_OK);
  platform::capture::CPrintCaptureSimulator capture;
  capture.InstallPrinter();
  QImage page(300, 200, QImage::Format_RGB32);
  page.fill(Qt::white);
  using P = platform::capture::CPrintCaptureSimulator::Protocol;
  for (P protocol : {P::kDriverMessage, P::kColorMessage}) {
    // The view's list adds up over both passes, so it is emptied to count three pages for each
    // protocol.
    view->inserted.clear();
    const QString group = capture.Capture({page, page, page}, frame->GetSafeHwnd(), protocol);
    // Delivers whatever the job has queued for the frame before the view's list is checked.
    platform::ui::PumpWaitingMessages();
    EXPECT_EQ(view->inserted.size(), 3u);
    EXPECT_FALSE(QFileInfo::exists(group));
  }
  // The driver's job-ended message again for the same job inserts nothing.
  view->inserted.clear();
  // Registering the same name returns the same number throughout the system, so this is the very
  // message the frame listens for.
  const UINT driver = ::RegisterWindowMessageW(platform::capture::kCaptureDriverMessage);
  ::SendMessageW(frame->GetSafeHwnd(), driver, 4, 0);
  EXPECT_TRUE(view->inserted.empty());
}

// A printed job shows the "Inserting Printed Pages" window from its start: each printed page on
// its status line, gone once the pages are in.
TEST_F(MainWindowTest, APrintedJobShowsItsProgressUntilItsPagesAreIn) {
  ASSERT_EQ(frame->SetDocument(NewDocument()), S_OK);
  platform::capture::CPrintCaptureSimulator capture;
  capture.InstallPrinter();
  frame->RegisterCaptureDriverMessage();
  const UINT driver = ::RegisterWindowMessageW(platform::capture::kCaptureDriverMessage);
  EXPECT_EQ(frame->CaptureDriverMessage(), driver);
  QImage page(300, 200, QImage::Format_RGB32);
  page.fill(Qt::white);
  // The job's files, its messages to another window: the test sends them one by one.
  testing_support::CRecordingWnd elsewhere;
  ASSERT_TRUE(elsewhere.CreateTopLevel());
  const QString group = capture.Capture({page, page}, elsewhere.GetSafeHwnd());
  ASSERT_FALSE(group.isEmpty());
  view->inserted.clear();
  EXPECT_EQ(frame->CaptureProgress(), nullptr);
  ::SendMessageW(frame->GetSafeHwnd(), driver, 1, 0);
  // The start message alone brings up the progress window, before a page has been printed.
  ASSERT_NE(frame->CaptureProgress(), nullptr);
  EXPECT_EQ(frame->CaptureProgress()->GetWindowText(), QStringLiteral("Inserting Printed Pages"));
  ::SendMessageW(frame->GetSafeHwnd(), driver, 2, 0);
  // Each page message counts one page, so the first one shows page 1.
  EXPECT_EQ(frame->CaptureProgress()->GetStatusText(), QStringLiteral("Printing page 1..."));
  ::SendMessageW(frame->GetSafeHwnd(), driver, 2, 0);
  // The end message inserts the pages before it returns, so the view's list and the closed
  // progress window can be checked without pumping. The result 1 says the frame handled it.
  EXPECT_EQ(::SendMessageW(frame->GetSafeHwnd(), driver, 4, 0), 1);
  EXPECT_EQ(view->inserted.size(), 2u);
  EXPECT_EQ(frame->CaptureProgress(), nullptr);
  elsewhere.DestroyWindow();
}

TEST_F(MainWindowTest, TheSmallestWindowOutsideFullScreen) {
  ASSERT_EQ(frame->SetDocument(NewDocument()), S_OK);
  // Zeroed first, so the sizes checked below can only come from handling the message.
  MINMAXINFO info{};
  ::SendMessageW(frame->GetSafeHwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_GE(info.ptMinTrackSize.x, 665);
  EXPECT_GE(info.ptMinTrackSize.y, 445);
}

TEST_F(MainWindowTest, TheOtherInstanceRecognisesTheMainWindow) {
  EXPECT_EQ(::FindWindowW(u"PagoraUniqueClass", nullptr), frame->GetSafeHwnd());
  // The class name finds the window and this reply confirms it is the right one. A second instance
  // relies on both, so neither can change alone.
  EXPECT_EQ(::SendMessageW(frame->GetSafeHwnd(), WM_USER + 99, 0, 0), 0x30000);
}

TEST_F(MainWindowTest, UndoCaptionsNameTheTopRecord) {
  ASSERT_EQ(frame->SetDocument(NewDocument()), S_OK);
  // The tab parts the caption from its shortcut. With nothing to undo the name is empty, but the
  // blank before the tab stays.
  EXPECT_EQ(frame->GetUndoCaption(), QStringLiteral("Undo \tCtrl+Z"));
  Modify();
  EXPECT_EQ(frame->GetUndoCaption(), QStringLiteral("Undo Add Page\tCtrl+Z"));
  // Recording a change fills the undo side only; redo stays empty because nothing has been undone.
  EXPECT_EQ(frame->GetRedoCaption(), QStringLiteral("Redo \tCtrl+Y"));
}

}  // namespace
