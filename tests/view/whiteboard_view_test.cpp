// The whiteboard view as a window on the offscreen platform, over a real document: rebuilding
// under the page-change lock, the page object's initialisation, board scripts through the
// simulated board, mouse and key rules with a recording page, the deferred link on a manual
// clock, and a stroke drawn with real Qt mouse events onto a real page and into its pixels.
#include "view/whiteboard_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPointingDevice>
#include <QRegion>
#include <QScrollBar>
#include <QTabletEvent>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "annotations/annotation.h"
#include "annotations/annotation_factory.h"
#include "annotations/annotation_utils.h"
#include "dialogs/convert_background_transparent_dlg.h"
#include "dialogs/sound_dialog.h"
#include "document/interfaces/temp_file_manager.h"
#include "document/pagora_document.h"
#include "exchange/interfaces/drop_import.h"
#include "fakes/document_parent_fake.h"
#include "fakes/platform_services_fake.h"
#include "fakes/script_service_fake.h"
#include "flash/script/document_mutator.h"
#include "flash/script/page_navigator.h"
#include "flash/script/service_broker.h"
#include "page/dual_whiteboard.h"
#include "page/interfaces/whiteboard_page3.h"
#include "page/tools/tool_manager.h"
#include "platform/board/board_simulator.h"
#include "platform/com/data_object.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/artwork.h"
#include "platform/ui/cmd_target.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/tree_view.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/ole.h"
#include "platform/ui/pump.h"
#include "platform/ui/script.h"
#include "platform/ui/window_impl.h"
#include "platform/ui/winuser.h"
#include "platform/win/clock.h"
#include "platform/win/display_facts.h"
#include "platform/win/gdi.h"
#include "tests/support/environment.h"
#include "tests/support/ui_test.h"
#include "view/interfaces/annotation_menu_state.h"
#include "view/kept_page_painter.h"
#include "view/recording_page.h"
#include "view/view_page_parent.h"

namespace {

using platform::board::PointerId;

// Stands in for the command rules: a test fills the state map by code, and the page last bound is
// kept, so that unbinding shows as null.
class CCommandHelperFake final : public IWhiteboardCommandHelper {
 public:
  void SetWhiteboard(IWhiteboardPage3* page) override { bound = page; }
  // A code without an entry answers 0, the enabled state, so a test lists just the codes it cares
  // about.
  int GetCommandState(int code) override { return states.count(code) ? states[code] : 0; }
  int GetSelectionColors(LONG* outline, LONG* fill) override {
    *outline = 0x0000FF;
    *fill = -2;
    // The colours are filled in whatever the state is; a caller has to look at the returned state
    // before it uses them.
    return colorState;
  }
  int colorState = 0;
  IWhiteboardPage3* bound = nullptr;
  std::map<int, int> states;
};

// Notes what the view asks of its frame. Tests compare whole lists, so an unexpected extra request
// fails them as much as a missing one.
class CHostFake final : public IWhiteboardViewHost {
 public:
  void RunCommand(UINT id) override { commands.push_back(id); }
  bool ConvertFile(const QString& source, const QString& destination) override {
    // The request is noted before the outcome is known, so a failed conversion is counted too.
    conversions.push_back(destination.toStdString());
    // The conversion is a plain copy, enough for a test that looks at paths and not at sound data.
    // QFile::copy does not overwrite, so an existing destination also counts as failure.
    return convert && QFile::copy(source, destination);
  }
  std::vector<std::string> conversions;
  bool convert = true;
  void InsertPageAfterCurrent() override { ++pagesInserted; }
  void HandNewPageToOtherInstance(int) override { ++handedOff; }
  int pagesInserted = 0, handedOff = 0;
  std::vector<UINT> commands;
  bool FollowLink(const QString& target) override {
    followed.push_back(target.toStdString());
    return true;
  }
  std::vector<std::string> followed;
  // The frame's own commands and toolbar, as "name argument".
  void SetFeedbackTracking(bool on) override { Said("feedback", on); }
  void StartScreenCapture() override { Said("capture"); }
  void InsertFromScanner() override { Said("scanner"); }
  void CheckForUpdates() override { Said("updates"); }
  void DeletePageFromSorter(const QString& page) override { Said("delete page " + page.toStdString()); }
  void ClearCurrentPage() override { Said("clear page"); }
  void SelectDefaultTool(LONG kind) override { Said("tool", kind); }
  void SetScreenShadeChecked(bool checked) override { Said("shade button", checked); }
  void ShowColorButtonColors(LONG outline, LONG fill) override {
    Said("colour button " + std::to_string(outline) + " " + std::to_string(fill));
  }
  // These two values come back as "property 0 255" and "property 1 -1" when command 132 runs.
  bool GetColorButtonChoice(LONG* outline, LONG* fill) override {
    *outline = 255;
    *fill = -1;
    return true;
  }
  void SetPageTitle(const QString& page) override { Said("title " + page.toStdString()); }
  void ShowAttachmentCopyFailed() override { Said("copy failed"); }
  bool IsSideBarOnRight() override { return sideBarRight; }
  bool sideBarRight = true;
  void Said(const std::string& what) { frame.push_back(what); }
  // Flags passed as bool arrive here as LONG, so on and off read "1" and "0" in the notes.
  void Said(const std::string& what, LONG value) { frame.push_back(what + " " + std::to_string(value)); }
  std::vector<std::string> frame;
};

// The log of the running test, where the fake drop import notes each insertion (its table holds
// plain functions).
std::vector<std::string>* insertLog = nullptr;

// Takes any data as objects of ours, drags out an empty data object and inserts nothing.
CDropImportCalls FakeDropImport() {
  CDropImportCalls calls;
  // Data of any sort counts as private and of kind 2, so the view's drop path runs without real
  // clipboard formats. Null data is kind 0, nothing of ours.
  calls.classify = [](IDataObject* data, bool* isPrivate, DWORD) {
    *isPrivate = true;
    return data ? 2 : 0;
  };
  // The new object's first reference goes to the caller, as COM's rule for out parameters has it.
  calls.createDataObject = [](const std::vector<IAnnotation4Base*>&, IDataObject** data) -> HRESULT {
    *data = new CGlobalDataObject;
    return S_OK;
  };
  // Success is reported with nothing added to the list of inserted objects. The point is cut to
  // whole numbers for the log.
  calls.insertAtPoint = [](IDataObject*, ITempFileManager*, const CFolderPath&, const CDropImportSetup&, int, float x,
                           float y, IImportDestination*, int, std::vector<IAnnotation4Base*>*) -> HRESULT {
    // The pointer is null outside a running view test, so the table can be called without a log.
    if (insertLog)
      insertLog->push_back("insert at " + std::to_string(static_cast<int>(x)) + "," +
                           std::to_string(static_cast<int>(y)));
    return S_OK;
  };
  return calls;
}

// SetUp makes the document and the tools but no view, because a test first sets extraServices,
// keepContent and the like and then calls MakeView, which reads them.
class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    document = std::make_unique<CPagoraDocument>(QStringLiteral("Untitled"), &documentParent, QString(), QString());
    ASSERT_EQ(document->InitializeNew(), S_OK);
    // The parent fake and the view state must name the same page: Model() looks the page up
    // through the fake, while the view shows the page of the view state.
    document->GetNotePageListModel()->GetPageNameAt(0, &documentParent.currentPage);
    document->GetUIState()->SetCurrentPage(documentParent.currentPage, false);
    std::vector<std::unique_ptr<ZDImage>> erasers;
    for (int i = 0; i < 3; ++i) erasers.push_back(std::make_unique<ZDBitmap>(48, 48));
    const std::string folder = testing_support::MakeTempFolder("view");
    tools = std::make_unique<CToolManager>(CFilePath(QString::fromStdString(folder + "/ToolsMenu.xml")),
                                           std::map<LONG, QString>{}, QStringLiteral("Customize..."), &penImage,
                                           &highlighterImage, std::move(erasers));
    document->GetUIState()->SetZoom(100);
    // Full screen is the default here; the tests that need scroll bars switch it off before they
    // make their view.
    document->GetUIState()->SetFullScreen(true);
  }
  void TearDown() override {
    // The view goes first, since it was given bare pointers to the tools and the document; the
    // document goes last.
    view.reset();
    // The log is a member of the fixture and ends with it, so the global pointer must not outlast
    // the test.
    insertLog = nullptr;
    platform::board::ResetSimulatedBoards();
    tools.reset();
    document.reset();
  }

  // A view over the document; with a recording page unless the real page is asked for.
  // The drops go through the clipboard subsystem's own calls when importerDrops is set; else
  // through fakes that take any data as objects of ours and log where they are inserted.
  void MakeView(bool realPage = false, bool importerDrops = false) {
    // The copy starts from extraServices, but platform, tools, host and dropImport are set here
    // afterwards, so a test's own values for these four would be lost.
    CViewServices services = extraServices;
    services.platform = &platform;
    services.tools = tools.get();
    services.host = &host;
    services.dropImport = importerDrops ? ClipboardDropImportCalls() : FakeDropImport();
    insertLog = &log;
    // The answer is read when the dialog would open, not now, so a test can change soundAnswer
    // between calls on the same view.
    if (!realSoundDialog) services.chooseSound = [this](const CSoundChoice&) { return soundAnswer; };
    if (!realPage)
      services.createPage = [this](const CPageTexts&) {
        // The pointer follows the newest page. The view destroys the old page on a rebuild, so a
        // test must not keep a copy of it across RebuildWhiteboard.
        page = new CRecordingPage(&log);
        // This is set on each page made, so pages made by later rebuilds log into the same list.
        if (keepContent) page->contentDrawn = &contentDrawn;
        page->contentDelay = contentDelay;
        return page;
      };
    view = std::make_unique<CWhiteboardView>(std::move(services));
    ASSERT_TRUE(view->CreateView(nullptr, RECT{0, 0, 800, 600}, 0));
    view->ShowWindow(SW_SHOW);
    // Setting the document makes no page by itself; the rebuild that follows does. The window has
    // to exist by then, because the page is initialised with its handle.
    view->SetDocument(document.get(), &commands);
    view->RebuildWhiteboard();
  }
  // Gives the Qt widget behind the window handle, so that tests can send real Qt events and not
  // just window messages.
  QWidget* Widget() { return platform::ui::detail::Find(view->m_hWnd)->widget.data(); }
  // The model is looked up at each call and follows documentParent.currentPage. It does not follow
  // a page change made in the view state alone.
  INotePageModel* Model() { return document->GetPageListModel()->GetPageModel(documentParent.currentPage); }
  size_t Count(const std::string& entry) { return std::count(log.begin(), log.end(), entry); }
  void Board(const std::vector<platform::board::CBoardEvent>& script) {
    platform::board::SimulateBoardEvents(script);
    // The board events arrive through the message queue; pumping here lets callers look at the log
    // as soon as Board returns.
    platform::ui::PumpWaitingMessages();
  }
  // Keeps the order of the log but drops its other entries. A cancel is not a pointer call here,
  // so tests for it look at the log itself.
  std::vector<std::string> PointerCalls() {
    std::vector<std::string> calls;
    for (const std::string& e : log)
      if (e.rfind("down", 0) == 0 || e.rfind("move", 0) == 0 || e.rfind("up", 0) == 0) calls.push_back(e);
    return calls;
  }

  CDocumentParentFake documentParent;
  std::unique_ptr<CPagoraDocument> document;
  ZDBitmap penImage{24, 24}, highlighterImage{24, 24};
  std::unique_ptr<CToolManager> tools;
  CPlatformServicesFake platform;
  CHostFake host;
  CCommandHelperFake commands;
  std::vector<std::string> log;
  CRecordingPage* page = nullptr;
  // Empty stands for Cancel; a choice with an empty file name is an answer, which removes the
  // sound.
  std::optional<CSoundChoice> soundAnswer;
  bool realSoundDialog = false;  // the sound dialog the view makes itself, not soundAnswer
  CViewServices extraServices;   // dialogs and settings a test sets before MakeView
  bool keepContent = false;      // recording pages draw their content apart, logged here
  std::vector<RECT> contentDrawn;
  std::chrono::milliseconds contentDelay{0};  // and take this long for each rectangle
  std::unique_ptr<CWhiteboardView> view;
};

TEST_F(ViewTest, RebuildsAskedUnderThePageLockRunOnceAtTheLastUnlock) {
  MakeView();
  // Drops the entries of the page made by MakeView, so the counts below belong to the requests
  // under the lock.
  log.clear();
  view->Lock();
  view->Lock();
  view->RebuildWhiteboard();
  view->RebuildWhiteboard();
  // The lock counts: after two Lock calls the first Unlock still holds the rebuilds back.
  view->Unlock();
  EXPECT_EQ(Count("initialize"), 0u);
  view->Unlock();
  // Two requests collapse into one rebuild.
  EXPECT_EQ(Count("initialize"), 1u);
  EXPECT_EQ(Count("destroy"), 1u) << "the old page went before the new one came";
}

TEST_F(ViewTest, ThePageIsInitialisedWithTheViewsHostObjectsAndBoundToTheCommands) {
  MakeView();
  ASSERT_NE(page, nullptr);
  // The recording page keeps the arguments of its initialisation, so what the view passed can be
  // compared by identity with the fixture's own objects.
  const CRecordingPage::CInit& init = page->init;
  EXPECT_FALSE(init.multiPage);
  EXPECT_EQ(init.window, view->m_hWnd);
  EXPECT_EQ(init.platform, &platform);
  EXPECT_EQ(init.parent, view->PageParent());
  EXPECT_EQ(init.tools, tools.get());
  EXPECT_EQ(init.uiState, document->GetUIState());
  EXPECT_EQ(init.model, Model());
  EXPECT_EQ(init.controller, document->GetPageListController()->GetPageController(documentParent.currentPage));
  EXPECT_EQ(init.files, document->GetTempFileManager());
  // The helper must know the page, or command states would be worked out for none.
  EXPECT_EQ(commands.bound, view->GetWhiteboard());

  // Another document: editing ends, then the page goes, unbound first.
  log.clear();
  // The same document is handed over again and still counts as a change: the page is taken down,
  // and there is none until the next rebuild.
  view->SetDocument(document.get(), &commands);
  EXPECT_EQ(log, (std::vector<std::string>{"end text editing", "destroy"}));
  EXPECT_EQ(commands.bound, nullptr);
  EXPECT_EQ(view->GetWhiteboard(), nullptr);
}

TEST_F(ViewTest, NoPageMadeLeavesTheViewEmpty) {
  CViewServices services;
  services.tools = tools.get();
  // A maker that gives null is a legal answer. The rebuild must then leave both the view and the
  // command helper without a page.
  services.createPage = [](const CPageTexts&) { return nullptr; };
  view = std::make_unique<CWhiteboardView>(std::move(services));
  ASSERT_TRUE(view->CreateView(nullptr, RECT{0, 0, 400, 300}, 0));
  view->SetDocument(document.get(), &commands);
  view->RebuildWhiteboard();
  EXPECT_EQ(view->GetWhiteboard(), nullptr);
  EXPECT_EQ(commands.bound, nullptr);
}

TEST_F(ViewTest, TheConstructorObtainsTheFlashHubOnce) {
  int obtained = 0;
  CViewServices services;
  services.tools = tools.get();
  services.obtainFlashHub = [&] { ++obtained; };
  // No window is made here, so the one call can come from the constructor alone.
  view = std::make_unique<CWhiteboardView>(std::move(services));
  EXPECT_EQ(obtained, 1);
}

TEST_F(ViewTest, BoardPensReachThePageInOrderWithTheirFlags) {
  MakeView();
  // The identifier shows up as 257 in the log, and PointerId(1, 2) further down as 258.
  const int pen = PointerId(1, 1);
  log.clear();
  // A tool chosen while the pen writes waits for the lift.
  Board({platform::board::PenDown(pen, 10, 20), platform::board::PenMove(pen, 30, 40),
         platform::board::ToolChange(pen, QStringLiteral(R"(<polyline stroke="#00ff00" stroke-width="4"/>)")),
         platform::board::PenUp(pen, 50, 60)});
  // The entries read contact, flags, point. The tool change between move and lift leaves no trace
  // in them: the stroke goes on under the tool it began with.
  EXPECT_EQ(PointerCalls(), (std::vector<std::string>{"down 257 128 10,20", "move 257 128 30,40", "up 257 128 50,60"}));
  EXPECT_EQ(tools->GetToolKind(pen), TOOLKIND_PEN) << "applied at the lift";
  // The contact flag has to be clear after the lift, as a tool change waits while it is set.
  EXPECT_FALSE(tools->GetContactFlag(pen));

  // The selection tool's pen sends no moves.
  tools->SetSelectionTool(pen);
  log.clear();
  Board({platform::board::PenDown(pen, 1, 1), platform::board::PenMove(pen, 2, 2), platform::board::PenUp(pen, 3, 3)});
  // The move to 2,2 is missing: with the selection tool the page gets the press and the lift
  // alone.
  EXPECT_EQ(PointerCalls(), (std::vector<std::string>{"down 257 128 1,1", "up 257 128 3,3"}));
}

TEST_F(ViewTest, ADesktopPenWritesAsABoardPen) {
  MakeView();
  QPointingDevice pen("view pen", 601, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
                      QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2);
  QWidget* w = Widget();
  auto tablet = [&](QEvent::Type type, QPoint at, qreal pressure) {
    // As Qt reports it, a move names no changed button but still lists the one held, and a release
    // lists none.
    const Qt::MouseButtons buttons = type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton;
    QTabletEvent e(type, &pen, QPointF(at), QPointF(w->mapToGlobal(at)), pressure, 0, 0, 0, 0, 0, Qt::NoModifier,
                   type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton, buttons);
    QApplication::sendEvent(w, &e);
  };
  log.clear();
  tablet(QEvent::TabletPress, {50, 60}, 0.5);
  tablet(QEvent::TabletMove, {70, 80}, 0.5);
  tablet(QEvent::TabletRelease, {90, 100}, 0);
  platform::ui::PumpWaitingMessages();
  const std::vector<std::string> calls = PointerCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_NE(calls[0].find(" 128 50,60"), std::string::npos) << calls[0];
  // The mouse is contact 0 in this log, so an id starting with 2 shows that the pen was not taken
  // for the mouse. The exact id is left open.
  EXPECT_EQ(calls[0].rfind("down 2", 0), 0u) << "a pen of the desktop board: " << calls[0];
  EXPECT_NE(calls[1].find("move"), std::string::npos);
  EXPECT_NE(calls[2].find("up"), std::string::npos);
}

TEST_F(ViewTest, NonProjectedBoardPointsMapOntoThePage) {
  MakeView();
  const int pen = PointerId(1, 2);
  log.clear();
  // The last argument marks the points as not projected. They lie in a square of 4096 units,
  // stretched over the 800 by 600 window: x 2048 becomes 2048 * 800 / 4096 = 400, and y 4096
  // becomes 600.
  Board({platform::board::PenDown(pen, 4096, 4096, false), platform::board::PenMove(pen, 2048, 0, false),
         platform::board::PenUp(pen, 0, 0, false)});
  // The flags are 32896, which is 32768 + 128: the 128 of the projected points with one more bit.
  EXPECT_EQ(PointerCalls(),
            (std::vector<std::string>{"down 258 32896 800,600", "move 258 32896 400,0", "up 258 32896 0,0"}));
}

TEST_F(ViewTest, ABoardEraseIsReplayedAsAnEraserStroke) {
  MakeView();
  POINT origin{0, 0};
  view->ClientToScreen(&origin);
  // Points in an erase record are screen coordinates. Adding the window's origin makes the page
  // see 10,10 wherever the window stands.
  auto at = [&](int x, int y) { return std::to_string(x + origin.x) + "," + std::to_string(y + origin.y); };
  const QString record = QStringLiteral(R"(<erase stroke-width="12" points="%1 %2 %3" /><board-number "2" />)")
                             .arg(QString::fromStdString(at(10, 10)), QString::fromStdString(at(20, 25)),
                                  QString::fromStdString(at(30, 40)));
  log.clear();
  Board({platform::board::BoardObjects(record)});
  // Three points make one stroke: the first is the press, the last the lift and the one between a
  // move, all on contact 2 with flags 0.
  EXPECT_EQ(PointerCalls(), (std::vector<std::string>{"down 2 0 10,10", "move 2 0 20,25", "up 2 0 30,40"}));
  EXPECT_EQ(tools->GetToolKind(2), TOOLKIND_SELECTION) << "<no_tool /> ends the replay";
}

TEST_F(ViewTest, MouseRulesDoubleClickRightClickAndCharacters) {
  MakeView();
  QWidget* w = Widget();
  log.clear();
  view->SendMessage(WM_CHAR, 'a', 1);
  // The page is told a point with each character, so there must be a value even before the first
  // press.
  EXPECT_EQ(log.back(), "char 97 at 0,0") << "typed before any press";

  // A double click the page does not handle is a further press; one it handles is not.
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(40, 50));
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(40, 50));
  log.clear();
  // Any answer but handled lets the view go on; E_NOTIMPL stands for a page that has no use for
  // double clicks.
  page->doubleClickAnswer = E_NOTIMPL;
  view->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(40, 50));
  // The second entry is contact 0 with MK_LBUTTON (1) at the clicked point, the same form as a
  // normal press.
  EXPECT_EQ(log, (std::vector<std::string>{"double click", "down 0 1 40,50"}));
  log.clear();
  page->doubleClickAnswer = S_OK;
  view->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(40, 50));
  EXPECT_EQ(log, (std::vector<std::string>{"double click"}));
  view->SendMessage(WM_CHAR, 'b', 1);
  EXPECT_EQ(log.back(), "char 98 at 40,50") << "typed at the last press";

  log.clear();
  // The key state in wParam decides here: the left button's bit is present beside the right one's.
  view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON | MK_LBUTTON, MAKELPARAM(5, 6));
  EXPECT_TRUE(log.empty()) << "a right click with the left button held does nothing";
  view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 6));
  EXPECT_EQ(log, (std::vector<std::string>{"context menu 5,6"}));
}

TEST_F(ViewTest, MenuChoicesRunOnceEitherInThePageOrAsTheViewsCommand) {
  MakeView();
  AnnotationMenuState state;
  state.flags[AnnotationMenuState::kCanGroup] = 1;
  platform::ui::CUiScript script;
  // The answers are used up in order, one for each menu shown. 30030 + 999 is no entry of the
  // menu, so that choice ends like a dismissed one.
  script.PopupMenu(30030).PopupMenu(30040).PopupMenu(30030 + 999).PopupMenu(20028).PopupMenu(20029);
  IPageParent* parent = view->PageParent();
  // A page's choice is returned as an action number for the page to run; a view's choice returns 0
  // and goes to the host, so neither side runs it again.
  EXPECT_EQ(parent->ShowAnnotationMenu(state, 10, 10), 22) << "Delete is the page's";
  EXPECT_EQ(parent->ShowAnnotationMenu(state, 10, 10), 0) << "Group is the view's";
  EXPECT_EQ(parent->ShowAnnotationMenu(state, 10, 10), 0) << "dismissed";
  EXPECT_EQ(parent->ShowPageMenu(10, 10), 3) << "Select All is the page's";
  EXPECT_EQ(parent->ShowPageMenu(10, 10), 0);
  // Choice 20029 of the page menu reaches the host as command 30038: a menu id and its command can
  // differ.
  EXPECT_EQ(host.commands, (std::vector<UINT>{30040, 30038}));
}

TEST_F(ViewTest, DraggingObjectsOutIsAMoveOnlyWhenAViewOfOursTookThem) {
  MakeView();
  IAnnotation4Base* ink = nullptr;
  // The parser hands over a reference in ink, which is released at the end of the test.
  ASSERT_EQ(ParseAnnotationFromSvgText(R"(<polyline points="1,1 20,20" stroke="#000000" stroke-width="3"/>)",
                                       document->GetTempFileManager(), &ink),
            S_OK);
  POINT inside{100, 100};
  view->ClientToScreen(&inside);
  {
    // One entry serves one StartDragOut: a plain drop, a drop with Ctrl and, with the fourth value
    // set, a drag ended by Escape. Points are screen coordinates.
    CDragScript drags({{view->m_hWnd, inside, 0}, {view->m_hWnd, inside, MK_CONTROL}, {view->m_hWnd, inside, 0, true}});
    log.clear();
    // True tells the page to take the originals away, so a copy or a cancelled drag must give
    // false or objects would be lost.
    EXPECT_TRUE(view->PageParent()->StartDragOut({ink})) << "moved within the view";
    // The fake table classifies all data as kind 2, so 7 shows that for the view's own drag the
    // kind found at its start is used.
    EXPECT_EQ(view->GetDropKind(), 7) << "dropped objects take the drag-out kind";
    EXPECT_NE(std::find(log.begin(), log.end(), "insert at 0,0"), log.end());
    EXPECT_FALSE(view->PageParent()->StartDragOut({ink})) << "Ctrl made it a copy";
    EXPECT_FALSE(view->PageParent()->StartDragOut({ink})) << "Escape";
  }
  // A drop somewhere else than a view of ours is never a move of these objects.
  {
    // With no target window the drop falls outside our views, and the originals have to stay.
    CDragScript drags({{nullptr, POINT{5000, 5000}, 0}});
    EXPECT_FALSE(view->PageParent()->StartDragOut({ink}));
  }
  ink->Release();
}

TEST_F(ViewTest, ASoundOtherThanMp3IsConvertedIntoTheSoundFolder) {
  MakeView();
  const std::string folder = testing_support::MakeTempFolder("sounds");
  // The content plays no part, since the fake host copies the file. What counts is the ending,
  // once in lower and once in upper case.
  for (const char* name : {"/ring.wav", "/bell.MP3"}) {
    QFile file(QString::fromStdString(folder + name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF....WAVE");
  }
  // Finds the sound reference the view set on the selection. "property 11 " is 12 characters long,
  // so the rest from position 12 is the value; with no such entry the result is empty.
  auto reference = [&] {
    for (const std::string& e : log)
      if (e.rfind("property 11 ", 0) == 0) return QString::fromStdString(e.substr(12));
    return QString();
  };
  soundAnswer = CSoundChoice{QString::fromStdString(folder + "/ring.wav"), 1};
  log.clear();
  ASSERT_TRUE(view->AttachSoundToSelection());
  ASSERT_EQ(host.conversions.size(), 1u);
  const QString converted = QString::fromStdString(host.conversions[0]);
  // The converted file lies in the document's own working folder, so it does not depend on the
  // place the person chose it from.
  EXPECT_TRUE(converted.startsWith(document->GetWorkingFolder().ToString() + "/sound/")) << host.conversions[0];
  EXPECT_TRUE(converted.endsWith(".mp3")) << host.conversions[0];
  // The page receives a link, not a path; the document's file manager must be able to turn it back
  // into the MP3 file.
  EXPECT_TRUE(document->GetTempFileManager()->ResolveFileLink(reference()).ToString().endsWith(".mp3"));
  // The 1 in the choice arrives at the page as -1 in property 12.
  EXPECT_NE(std::find(log.begin(), log.end(), "property 12 -1"), log.end());

  // ".MP3" is MP3 already: imported as it is.
  soundAnswer = CSoundChoice{QString::fromStdString(folder + "/bell.MP3"), 0};
  log.clear();
  ASSERT_TRUE(view->AttachSoundToSelection());
  // The count stays at 1 from the first sound, so the second was not sent to the converter.
  EXPECT_EQ(host.conversions.size(), 1u) << "no second conversion";
  EXPECT_FALSE(reference().isEmpty());

  // A failed conversion changes nothing; a cleared file removes the sound.
  host.convert = false;
  soundAnswer = CSoundChoice{QString::fromStdString(folder + "/ring.wav"), 1};
  log.clear();
  // A refusal must come before any property is set, or the selection would point at a file that
  // does not exist.
  EXPECT_FALSE(view->AttachSoundToSelection());
  EXPECT_TRUE(log.empty());
  soundAnswer = CSoundChoice{QString(), 1};
  ASSERT_TRUE(view->AttachSoundToSelection());
  // Property 12 becomes 0 although the choice still carried a 1: without a file that setting has
  // no meaning.
  EXPECT_EQ(log, (std::vector<std::string>{"property 11 ", "property 12 0"}));
  soundAnswer.reset();
  EXPECT_FALSE(view->AttachSoundToSelection()) << "Cancel";
}

TEST_F(ViewTest, EveryBoardNewPageRequestIsServedHereWhileADocumentIsShown) {
  MakeView();
  view->OnBoardNewPage(1);
  // The second request is the point of the test: a busy flag left set by the first would swallow
  // it.
  view->OnBoardNewPage(1);
  EXPECT_EQ(host.pagesInserted, 2) << "the busy flag is cleared after a request without a bitmap too";
  EXPECT_EQ(host.handedOff, 0);
  // After this the view has no page list to insert into, so the request goes to another instance
  // instead.
  view->SetDocument(nullptr, nullptr);
  view->OnBoardNewPage(0);
  EXPECT_EQ(host.handedOff, 1) << "without a document another viewer takes it";
}

TEST_F(ViewTest, ThePictureTransparencyKeepsTheEarlierImageAndTheUpdateShortcutIsAPathInItsFolder) {
  const std::string folder = testing_support::MakeTempFolder("update");
  QString setting = QString::fromStdString(folder);
  CViewServices services;
  // The chooser stands for a dialog closed with OK. The path need not exist, since it is just
  // handed on.
  services.chooseTransparency = [&](const CFilePath&) { return std::optional<CFilePath>(CFilePath(u"/tmp/new.png")); };
  // The setting is read at each launch, so clearing the string later in the test takes effect at
  // once.
  services.productUpdateFolder = [&] { return setting; };
  view = std::make_unique<CWhiteboardView>(std::move(services));
  ASSERT_TRUE(view->CreateView(nullptr, RECT{0, 0, 200, 200}, 0));

  const QString earlier = QString::fromStdString(folder + "/picture.png");
  QFile(earlier).open(QIODevice::WriteOnly);
  CFilePath result;
  EXPECT_TRUE(view->PageParent()->ChooseTransparentColor(CFilePath(earlier), &result));
  EXPECT_EQ(result.ToString(), "/tmp/new.png");
  EXPECT_TRUE(QFile::exists(earlier)) << "the undo step still names it";

  std::vector<QString> opened;
  // Launches are caught here so that nothing is really started. The answer 42 counts as success,
  // as ShellExecute reports errors with values up to 32.
  platform::ShellOpener previous = platform::SetShellOpener([&](const platform::ShellRequest& r) -> INT_PTR {
    opened.push_back(r.target);
    return 42;
  });
  view->LaunchProductUpdate();
  EXPECT_TRUE(opened.empty()) << "no shortcut there";
  QFile(QString::fromStdString(folder + "/Silent KavraProductUpdate.lnk")).open(QIODevice::WriteOnly);
  view->LaunchProductUpdate();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], QString::fromStdString(folder + "/Silent KavraProductUpdate.lnk"));
  setting.clear();
  view->LaunchProductUpdate();
  EXPECT_EQ(opened.size(), 1u) << "an unset folder names nothing";
  // The opener is process-wide and the lambda refers to a local list, so the previous one must be
  // put back before the test returns.
  platform::SetShellOpener(previous);
}

TEST_F(ViewTest, FindingTheNextPageWithTextGoesRoundOnceWhenNoPageHasText) {
  // A second page is needed so that the search has somewhere to go before it comes round to its
  // start.
  document->GetPageListController()->AddPage(1);
  MakeView();
  QString shown;
  document->GetUIState()->GetCurrentPageName(&shown);
  // False means that no page has text, and the search must end on its own after one round.
  EXPECT_FALSE(view->FindNextPageWithText(shown));
  QString after;
  document->GetUIState()->GetCurrentPageName(&after);
  EXPECT_EQ(after, shown);
}

// The page navigator, the document mutator and a recording script service in the broker while
// the test runs, as the program registers them before it builds its view.
class CRegisteredScriptServices {
 public:
  // An object of this class has to exist before MakeView, so that the services are in the broker
  // when the view is built.
  CRegisteredScriptServices() {
    for (IGeneric* service : Services()) GetServiceBroker()->RegisterComponent(service);
  }
  ~CRegisteredScriptServices() {
    // Removing them keeps the broker, which outlives the test, from holding pointers to members
    // that are about to go.
    for (IGeneric* service : Services()) GetServiceBroker()->UnregisterComponent(service);
  }
  // The casts settle through which interface each object becomes an IGeneric, so registering and
  // unregistering pass the same pointers.
  std::vector<IGeneric*> Services() {
    return {static_cast<IScriptService*>(&scripts), static_cast<IPageNavigator*>(&navigator),
            static_cast<IDocumentMutator*>(&mutator)};
  }
  CScriptServiceFake scripts;
  CPageNavigator navigator;
  CDocumentMutator mutator;
};

TEST_F(ViewTest, ScriptPageMovesAndChangesAreTheViewsOwnWithTheirUndoSteps) {
  CRegisteredScriptServices services;
  // With the page of a new document this makes four pages, at indexes 0 to 3.
  for (int i = 1; i < 4; ++i) document->GetPageListController()->AddPage(i);
  IDocumentUIState* ui = document->GetUIState();
  // As the main window attaches it: the moves count the document's pages.
  ui->Attach(document.get(), 100);
  MakeView();
  IUndoRedoManager* undo = document->GetUndoRedoManager();
  // Positions are compared instead of names, because page names are made by the document and are
  // not known here.
  const auto current = [&] {
    QString name;
    ui->GetCurrentPageName(&name);
    return document->GetPageListModel()->IndexOfPage(name);
  };
  const auto pageAt = [&](int index) {
    QString name;
    document->GetPageListModel()->GetPageNameAt(index, &name);
    return name;
  };
  // Adding the pages may itself have left undo steps, so the later check compares with this value
  // and does not expect false.
  const bool undoBefore = undo->CanUndo();

  services.navigator.DisplayPage(tagPAGEID{pageAt(2)});
  EXPECT_EQ(current(), 2);
  // An identifier the document does not know is ignored, and the page shown stays.
  services.navigator.DisplayPage(tagPAGEID{QStringLiteral("no such page")});
  EXPECT_EQ(current(), 2);
  EXPECT_EQ(services.navigator.GetPageId().id, pageAt(2));
  // The moves build on each other from page 2: next gives 3, first 0, last 3 and previous 2. Their
  // order in the table matters.
  const struct {
    void (IPageNavigator::*move)();
    int index;
  } moves[] = {{&IPageNavigator::NextPage, 3},
               {&IPageNavigator::FirstPage, 0},
               {&IPageNavigator::LastPage, 3},
               {&IPageNavigator::PreviousPage, 2}};
  for (const auto& m : moves) {
    (services.navigator.*m.move)();
    EXPECT_EQ(current(), m.index);
  }
  EXPECT_EQ(undo->CanUndo(), undoBefore) << "page moves are no document changes";

  services.mutator.InsertPage();
  EXPECT_EQ(document->GetPageListModel()->GetPageCount(), 5);
  // The page shown was 2, so the new one is at 3 and the former page 3 moves to 4.
  EXPECT_EQ(current(), 3) << "the new page follows the current one and is shown";
  EXPECT_EQ(undo->GetUndoKind(), 44);

  const QString id = services.navigator.GetPageId().id;
  services.mutator.SetPageName(QStringLiteral("Grüße"));
  EXPECT_EQ(services.mutator.GetPageName(), QStringLiteral("Grüße"));
  EXPECT_EQ(services.navigator.GetPageId().id, id) << "a title is not the identifier";
  EXPECT_EQ(undo->GetUndoKind(), 35);
  undo->Undo();
  EXPECT_NE(services.mutator.GetPageName(), QStringLiteral("Grüße"));
  // Undoing the rename uncovers the insertion's kind 44 again, so the rename had left a single
  // step.
  EXPECT_EQ(undo->GetUndoKind(), 44) << "the rename was one step";
  undo->Undo();
  EXPECT_EQ(document->GetPageListModel()->GetPageCount(), 4) << "the insertion was one step";

  // Clearing and deleting are not carried out by the view; it passes them to the frame.
  services.mutator.ClearPage();
  services.mutator.DeletePage();
  EXPECT_EQ(host.frame, (std::vector<std::string>{"clear page", "delete page " + id.toStdString()}));
}

TEST_F(ViewTest, RequestedAndLinkScriptsRunInTheDocumentsScopeWhenTheScriptLockAllows) {
  CRegisteredScriptServices services;
  MakeView();
  CScriptServiceFake& scripts = services.scripts;
  ASSERT_EQ(scripts.scopesOpened, 1) << "the document got its scope";
  // While this lock is held, scripts from the service and from links wait in one queue, in the
  // order they came.
  view->ScriptLock()->Lock();
  scripts.RequestScript(QStringLiteral("nextPage();"));
  view->PageParent()->FollowLink(QStringLiteral("lastPage();insertPage();"));
  view->PageParent()->FollowLink(QStringLiteral("http://example.invalid/"));
  EXPECT_TRUE(scripts.run.empty());
  view->ScriptLock()->Unlock();
  EXPECT_EQ(scripts.run,
            (std::vector<QString>{QStringLiteral("nextPage();"), QStringLiteral("lastPage();insertPage();")}));
  // Two scripts ran after a single selection of the document's scope: the queue is worked off in
  // one go.
  EXPECT_EQ(scripts.selected, 1);
  EXPECT_EQ(host.followed, std::vector<std::string>{"http://example.invalid/"}) << "a web link is no script";

  // Another document gets a scope of its own; the view's end closes it and disconnects.
  view->SetDocument(nullptr, nullptr);
  view->SetDocument(document.get(), &commands);
  EXPECT_EQ(scripts.closed, std::vector<int>{1});
  view.reset();
  // Ending the view closes the second scope. A scope left open would keep serving a document that
  // is no longer shown.
  EXPECT_EQ(scripts.closed, (std::vector<int>{1, 2}));
  // The services outlive the view here, so it must have detached itself from all three; a handler
  // left behind would call into a destroyed object.
  scripts.RequestScript(QStringLiteral("nextPage();"));
  services.navigator.NextPage();
  services.mutator.InsertPage();
  EXPECT_EQ(scripts.run.size(), 2u) << "nothing reaches a view that has gone";
}

// A command item that keeps what it is told: "e" enabled, "d" disabled, "c1" checked, "r1" radio.
class CRecordingCmdUI final : public CCmdUI {
 public:
  void Enable(BOOL on) override { said += on ? "e" : "d"; }
  void SetCheck(int check) override { said += "c" + std::to_string(check); }
  void SetRadio(BOOL on) override { said += on ? "r1" : "r0"; }
  std::string said;
};

TEST_F(ViewTest, CommandStatesFollowTheirCodesAndTheDisplayMode) {
  MakeView();
  // The numbers are states by code. As the table shows, 0 enables, 1 adds a check, 2 adds a radio
  // mark and 3 disables.
  commands.states = {{7, 2}, {8, 3}, {16, 0}, {18, 1}, {13, 2}, {41, 0}};
  // A fresh item for each query keeps one answer from running into the next. The view must also
  // report the id as its own.
  auto state = [&](UINT id) {
    CRecordingCmdUI item;
    item.m_nID = id;
    EXPECT_TRUE(view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &item, nullptr)) << id;
    return item.said;
  };
  struct Case {
    UINT id;
    const char* single;
    const char* dual;
  };
  const Case cases[] = {
      {30055, "er1", "er1"},     // Next Page: code 7
      {30056, "d", "d"},         // Previous Page: code 8
      {629, "c0e", "c0ed"},      // 50%: plain code 16, disabled in dual display
      {631, "c0ec1", "c0ec1d"},  // 100%: code 18
      {640, "c0er1", "r0d"},     // Entire Page
      {638, "c0e", "r1"},        // Page Width: code 14
      {644, "c1", "c0"},         // Single Page Display
      {645, "c0", "c1"},         // Dual Page Display
      {646, "c0d", "c0e"},       // Pin Page
      {20021, "c0d", "c0d"},     // Lock In Place: no selection
  };
  for (const Case& c : cases) EXPECT_EQ(state(c.id), c.single) << c.id;
  // The same table is then read in dual display, where zoom by percent is switched off and Pin
  // Page becomes available.
  EXPECT_TRUE(view->OnCmdMsg(645, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(view->IsDualDisplay());
  for (const Case& c : cases) EXPECT_EQ(state(c.id), c.dual) << c.id << " in dual display";
  // Going back to single display also matters for later tests, as the display mode belongs to the
  // process.
  EXPECT_TRUE(view->OnCmdMsg(644, CN_COMMAND, nullptr, nullptr));
  EXPECT_FALSE(view->IsDualDisplay());

  EXPECT_TRUE(view->OnCmdMsg(634, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(document->GetUIState()->GetZoom(), 200);
  EXPECT_TRUE(view->OnCmdMsg(640, CN_COMMAND, nullptr, nullptr));
  // The fitted zooms are stored as negative marks and not as percentages; -2 is Entire Page.
  EXPECT_EQ(document->GetUIState()->GetZoom(), -2);
  // False keeps the command travelling along the route; claiming an unknown id here would cut off
  // the main window's handler.
  EXPECT_FALSE(view->OnCmdMsg(57600, CN_COMMAND, nullptr, nullptr)) << "not the view's: on to the main window";
}

// A click in the vertical scroll bar's track below its thumb scrolls a page down (200 units),
// with real mouse events on the bar.
TEST_F(ViewTest, AClickInTheScrollBarsTrackScrollsAPage) {
  document->GetUIState()->SetFullScreen(false);
  // A page of 2000 units against 600 visible ones gives the bar something to scroll.
  document->GetPageListController()->GetPageController(documentParent.currentPage)->SetPageHeight(2000);
  MakeView(true);
  document->GetUIState()->SetVisibleRect(RECT{0, 0, 800, 600});
  view->UpdateScrollBars();
  platform::ui::PumpWaitingMessages();
  QScrollBar* bar = nullptr;
  // The widget may own several bars, so the one that is vertical and actually visible is looked
  // up.
  for (QScrollBar* child : Widget()->findChildren<QScrollBar*>())
    if (child->orientation() == Qt::Vertical && child->isVisible()) bar = child;
  ASSERT_NE(bar, nullptr);
  // The point is 30 pixels above the bar's lower end. The thumb is near the top, so this is track
  // below it.
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, bar->height() - 30));
  platform::ui::PumpWaitingMessages();
  RECT visible;
  document->GetUIState()->GetVisibleRect(&visible);
  EXPECT_EQ(visible.top, 200);
  // The document's visible part and the bar's own position are kept apart, so both have to move.
  EXPECT_EQ(view->GetScrollPos(SB_VERT), 200);
}

TEST_F(ViewTest, TheWheelScrollsTwentyUnitsANotch) {
  document->GetUIState()->SetFullScreen(false);
  document->GetPageListController()->GetPageController(documentParent.currentPage)->SetPageHeight(1000);
  MakeView();
  // The visible part starts 100 units down, which leaves room to scroll up.
  document->GetUIState()->SetVisibleRect(RECT{0, 100, 800, 700});
  view->UpdateScrollBars();
  // A delta of 120 is one notch away from the user, which scrolls up: 100 - 20 = 80.
  view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  RECT visible;
  document->GetUIState()->GetVisibleRect(&visible);
  EXPECT_EQ(visible.top, 80);
  view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 60), 0);
  document->GetUIState()->GetVisibleRect(&visible);
  EXPECT_EQ(visible.top, 80) << "half a notch does nothing";
}

TEST_F(ViewTest, ALinkClickedOnceIsFollowedAfterTheDoubleClickTimeUnlessDoubleClicked) {
  platform::CManualClock clock;
  // The scope puts the manual clock in place before the view is made, so the timer runs on it and
  // the test needs no real waiting.
  platform::CClockScope scope(clock);
  MakeView();
  view->PageParent()->DeferLinkClick(QStringLiteral("https://example.org/a"));
  // The link waits for the double-click time plus 100 ms. One millisecond short of that nothing
  // may happen, and the further one sets it off.
  clock.Advance(GetDoubleClickTime() + 99);
  platform::ui::PumpWaitingMessages();
  EXPECT_TRUE(host.followed.empty());
  clock.Advance(1);
  platform::ui::PumpWaitingMessages();
  EXPECT_EQ(host.followed, (std::vector<std::string>{"https://example.org/a"}));

  view->PageParent()->DeferLinkClick(QStringLiteral("https://example.org/b"));
  // The second click arrives while the link is still waiting, and it has to stop the timer and not
  // just be handled itself.
  view->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
  clock.Advance(GetDoubleClickTime() + 100);
  platform::ui::PumpWaitingMessages();
  EXPECT_EQ(host.followed.size(), 1u) << "a double click dropped the link";
}

TEST_F(ViewTest, AStrokeDrawnWithTheMouseLandsOnThePageAndInItsPixels) {
  MakeView(true);
  // The colour is a COLORREF, whose lowest byte is red, so 0x0000FF is the red that the pixel
  // check expects.
  tools->SetPenTool(0, 0x0000FF, 6, 255, 0, LINECAP_NO_ANCHOR, LINECAP_NO_ANCHOR);
  QWidget* w = Widget();
  const int before = Model()->GetAnnotationCount();
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  // Ten even steps lead from 100,100 to 300,200. The fifth is 200,150, where the pixel is read
  // later.
  for (int i = 1; i <= 10; ++i) QTest::mouseMove(w, QPoint(100 + 20 * i, 100 + 10 * i));
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
  platform::ui::PumpWaitingMessages();
  EXPECT_EQ(Model()->GetAnnotationCount(), before + 1);

  view->Invalidate(FALSE);
  // UpdateWindow paints at once, so the pixels read next are those of the finished page and not of
  // an earlier paint.
  view->UpdateWindow();
  HDC dc = ::GetDC(view->m_hWnd);
  const COLORREF onStroke = ::GetPixel(dc, 200, 150);
  // A point with the same x but well below the line shows that the page around the stroke stays
  // white.
  const COLORREF beside = ::GetPixel(dc, 200, 300);
  ::ReleaseDC(view->m_hWnd, dc);
  EXPECT_EQ(onStroke, RGB(255, 0, 0)) << std::hex << onStroke;
  EXPECT_EQ(beside, RGB(255, 255, 255)) << std::hex << beside;
}

// The window beside the page (a window wider than the page at its zoom) is painted grey on every
// paint, whatever was drawn over it: a selection band dragged out past the page leaves no trace.
TEST_F(ViewTest, TheWindowBesideThePageKeepsNoTraceOfABand) {
  MakeView(true);
  // The page is 800 wide at this zoom, so a window of 1000 leaves a strip to its right.
  view->SetWindowPos(nullptr, 0, 0, 1000, 600, SWP_NOZORDER);
  platform::ui::PumpWaitingMessages();
  QWidget* w = Widget();
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(700, 100));
  // The band runs from 700 to 950 and so crosses the page's edge into the strip, passing the
  // column at 900 that is read below.
  for (int i = 1; i <= 10; ++i) QTest::mouseMove(w, QPoint(700 + 25 * i, 100 + 20 * i));
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(950, 300));
  platform::ui::PumpWaitingMessages();
  view->UpdateWindow();
  const RECT page = {0, 0, 800, 600};
  const POINT end = view->PageToClient(page.right, page.bottom);
  // Guards the pixel check: if the page reached 900, the test would read page colour and say
  // nothing about the strip.
  ASSERT_LT(end.x, 900) << "the page ends left of the window's right part";
  HDC dc = ::GetDC(view->m_hWnd);
  const COLORREF besidePage = ::GetPixel(dc, 900, 200), onPage = ::GetPixel(dc, 400, 400);
  ::ReleaseDC(view->m_hWnd, dc);
  EXPECT_EQ(besidePage, ::GetSysColor(COLOR_BTNSHADOW)) << std::hex << besidePage;
  EXPECT_EQ(onPage, RGB(255, 255, 255)) << std::hex << onPage;
}

// A stroke cut off before its release (the application went inactive, another window took the
// capture) leaves nothing on the page or the window: the mouse moving on with its button still
// down draws nothing, and the next stroke draws as ever.
TEST_F(ViewTest, AStrokeCutOffBeforeItsReleaseLeavesNoStuckStroke) {
  // Both cuts end the stroke without a button release. The first ignores its argument; the second
  // needs another window to take the capture.
  const std::vector<std::pair<const char*, std::function<void(CWnd*)>>> cuts = {
      {"deactivated",
       [this](CWnd*) {
         view->OnAppActivate(false);
         view->OnAppActivate(true);
       }},
      {"capture taken", [](CWnd* other) { other->SetCapture(); }},
  };
  // The rounds share one document, so the page still holds the stroke of the round before and
  // counts are taken relative to it.
  for (const auto& [name, cut] : cuts) {
    MakeView(true);
    // Carries the document's redraw requests into the view, which then repaints the damage.
    documentParent.onRedraw = [this](const RECT& r) { view->InvalidatePageRect(r); };
    tools->SetPenTool(0, 0x0000FF, 6, 255, 0, LINECAP_NO_ANCHOR, LINECAP_NO_ANCHOR);
    testing_support::CRecordingWnd other;
    ASSERT_TRUE(other.CreateTopLevel());
    QWidget* w = Widget();
    // The round before wrote on the same page: its ink group ends, so a stroke is an object.
    document->GetPageListController()->GetPageController(documentParent.currentPage)->EndInkGroup();
    // Taken after the ink group has ended; otherwise a new stroke could join the earlier object
    // and the count would not grow.
    const int before = Model()->GetAnnotationCount();
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(100, 400));
    for (int i = 1; i <= 5; ++i) QTest::mouseMove(w, QPoint(100 + 40 * i, 400));
    // Proves that the stroke really was under way, so that the cut has something to cut off.
    EXPECT_EQ(::GetCapture(), view->m_hWnd) << name;
    cut(&other);
    EXPECT_NE(::GetCapture(), view->m_hWnd) << name;
    ::ReleaseCapture();
    // Still held down, the mouse goes on and lets go: none of it is a stroke.
    for (int i = 6; i <= 8; ++i) QTest::mouseMove(w, QPoint(100 + 40 * i, 400), 0);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(420, 400));
    platform::ui::PumpWaitingMessages();
    // Neither the part drawn before the cut nor the moves after it may become an object.
    EXPECT_EQ(Model()->GetAnnotationCount(), before) << name;

    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    for (int i = 1; i <= 10; ++i) QTest::mouseMove(w, QPoint(100 + 20 * i, 100 + 10 * i));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    platform::ui::PumpWaitingMessages();
    // A contact left open by the cut would spoil this next stroke, so it has to land as one new
    // object.
    EXPECT_EQ(Model()->GetAnnotationCount(), before + 1) << name;
    view->UpdateWindow();
    HDC dc = ::GetDC(view->m_hWnd);
    EXPECT_EQ(::GetPixel(dc, 200, 150), RGB(255, 0, 0)) << name;
    // The abandoned stroke was drawn along y = 400 up to x = 300, and the mouse went on to 420.
    // The first three points check the drawn part, and 380 the part after the cut.
    for (int x : {140, 220, 300, 380}) EXPECT_EQ(::GetPixel(dc, x, 400), RGB(255, 255, 255)) << name << " at " << x;
    ::ReleaseDC(view->m_hWnd, dc);
    // The callback uses the view, so it is taken away before the view goes.
    documentParent.onRedraw = nullptr;
    view.reset();
  }
}

// A contact the device cancels (a touch screen's cancel) ends on the page as a cancel, not as a
// release that would finish its stroke; the mouse's press ends so when the view loses the capture.
TEST_F(ViewTest, ACancelledContactReachesThePageAsACancel) {
  MakeView();
  QPointingDevice screen("view touch", 602, QInputDevice::DeviceType::TouchScreen, QPointingDevice::PointerType::Finger,
                         QInputDevice::Capability::Position, 10, 0);
  QWidget* w = Widget();
  auto touch = [&](QEvent::Type type, QEventPoint::State state, QPoint at) {
    QList<QEventPoint> points;
    // Qt sends a touch cancel without any points, so the view has to know by itself which contacts
    // are down.
    if (type != QEvent::TouchCancel) points.append(QEventPoint(1, state, QPointF(at), QPointF(w->mapToGlobal(at))));
    QTouchEvent e(type, &screen, Qt::NoModifier, points);
    QApplication::sendEvent(w, &e);
  };
  log.clear();
  touch(QEvent::TouchBegin, QEventPoint::State::Pressed, {50, 60});
  touch(QEvent::TouchUpdate, QEventPoint::State::Updated, {70, 80});
  touch(QEvent::TouchCancel, QEventPoint::State::Released, {});
  platform::ui::PumpWaitingMessages();
  std::vector<std::string> calls = PointerCalls();
  // Down and move, but no up: a lift would have finished the stroke.
  ASSERT_EQ(calls.size(), 2u);
  // Cuts the contact number out of "down <contact> ...": it starts at position 5 and runs to the
  // next space. The number is not fixed, so the cancel is compared with what the press used.
  const std::string contact = calls[0].substr(5, calls[0].find(' ', 5) - 5);
  EXPECT_EQ(log.back(), "cancel " + contact);

  // A pen that leaves the tablet's range while it is down (Qt tells the application) is a cancel too.
  QPointingDevice pen("view pen", 603, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
                      QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2);
  // The receiver is a parameter because leaving the range is sent to the application, while
  // presses and moves go to the widget.
  auto tablet = [&](QEvent::Type type, QPoint at, QObject* to) {
    const Qt::MouseButtons held =
        type == QEvent::TabletPress || type == QEvent::TabletMove ? Qt::LeftButton : Qt::NoButton;
    QTabletEvent e(type, &pen, QPointF(at), QPointF(w->mapToGlobal(at)), held ? 0.5 : 0, 0, 0, 0, 0, 0, Qt::NoModifier,
                   type == QEvent::TabletPress ? Qt::LeftButton : Qt::NoButton, held);
    QApplication::sendEvent(to, &e);
  };
  log.clear();
  tablet(QEvent::TabletPress, {50, 60}, w);
  tablet(QEvent::TabletMove, {90, 60}, w);
  // The event has no position and names no contact, so the view must link it to the pen that is
  // down through the device.
  tablet(QEvent::TabletLeaveProximity, {}, QApplication::instance());
  platform::ui::PumpWaitingMessages();
  calls = PointerCalls();
  ASSERT_EQ(calls.size(), 2u);
  const std::string penContact = calls[0].substr(5, calls[0].find(' ', 5) - 5);
  EXPECT_EQ(log.back(), "cancel " + penContact);

  page->captureAnswer = 2;
  log.clear();
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(40, 50));
  ::ReleaseCapture();
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(40, 50));
  // The button's release still arrives after the cancel, so a page has to accept an up for a
  // contact that has already been cancelled.
  EXPECT_EQ(log, (std::vector<std::string>{"down 0 1 40,50", "cancel 0", "up 0 0 40,50"}));
}

// A stroke finished with the mouse stays on the window at each device pixel ratio, with no full
// repaint: the committed stroke's damage, drawn again through the kept page image, covers it.
TEST_F(ViewTest, AFinishedStrokeStaysOnTheWindowAtEachDevicePixelRatio) {
  for (double ratio : {1.0, 1.25, 1.5, 2.0}) {
    platform::CDisplayFacts facts = platform::DefaultDisplayFacts();
    // Without this the monitors would come from the real screens and the ratio set next would have
    // no effect.
    facts.monitorsFromScreens = false;
    facts.monitors = {{RECT{0, 0, 1600, 1000}, RECT{0, 0, 1600, 960}, ratio}};
    // The scope lasts for one round, and the view is reset inside it, so no view lives on under
    // another ratio.
    platform::CDisplayFactsScope scope(facts);
    MakeView(true);
    documentParent.onRedraw = [this](const RECT& r) { view->InvalidatePageRect(r); };
    tools->SetPenTool(0, 0x0000FF, 6, 255, 0, LINECAP_NO_ANCHOR, LINECAP_NO_ANCHOR);
    // Paints the page once beforehand, so the stroke's damage is later drawn into an image that
    // already exists.
    view->UpdateWindow();
    QWidget* w = Widget();
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    for (int i = 1; i <= 10; ++i) QTest::mouseMove(w, QPoint(100 + 20 * i, 100 + 10 * i));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    platform::ui::PumpWaitingMessages();
    // There is no Invalidate before this, unlike in the simpler stroke test: what was not reported
    // as damage stays as it is and would show up below.
    view->UpdateWindow();
    HDC dc = ::GetDC(view->m_hWnd);
    for (int x : {130, 200, 270}) {
      // The stroke falls one pixel for two across, so the points are 130,115, 200,150 and 270,185.
      // Points near both ends catch damage that is cut too short after scaling.
      const int y = 100 + (x - 100) / 2;
      EXPECT_EQ(::GetPixel(dc, x, y), RGB(255, 0, 0)) << "ratio " << ratio << " at " << x << "," << y;
    }
    EXPECT_EQ(::GetPixel(dc, 200, 300), RGB(255, 255, 255)) << ratio;
    ::ReleaseDC(view->m_hWnd, dc);
    documentParent.onRedraw = nullptr;
    view.reset();
  }
}

// The page's kept image: shown again without drawing (another part shown, the page turned to
// again), a change draws its damage only, a repaint asked past the view draws what it covers,
// and a page object that drew passing marks (a selection) leaves nothing to show again.
TEST_F(ViewTest, TheKeptPageImageIsShownAgainAndOnlyDamageIsDrawn) {
  // Must be set before MakeView, as the page is told when it is made to log its content drawing.
  keepContent = true;
  MakeView();
  view->UpdateWindow();
  ASSERT_FALSE(contentDrawn.empty()) << "the first paint draws the page";
  // Runs a change, paints at once and gives back the rectangles drawn for it, with earlier ones
  // cleared first.
  auto drawnAfter = [this](const std::function<void()>& change) {
    contentDrawn.clear();
    change();
    view->UpdateWindow();
    return contentDrawn;
  };
  EXPECT_TRUE(drawnAfter([this] { view->ShowVisiblePart(); }).empty());
  // The rebuild makes a new page object and still draws nothing, so the kept image belongs to the
  // view and outlives the page object.
  EXPECT_TRUE(drawnAfter([this] { view->RebuildWhiteboard(); }).empty()) << "the page turned to again";

  const std::vector<RECT> damage = drawnAfter([this] { view->InvalidatePageRect(RECT{100, 100, 120, 130}); });
  ASSERT_EQ(damage.size(), 1u);
  // The damage may grow by up to 5 units on each side, room for rounding and smoothed edges, but
  // not to a whole tile or page.
  EXPECT_GE(damage[0].left, 95);
  EXPECT_GE(damage[0].top, 95);
  EXPECT_LE(damage[0].right, 125);
  EXPECT_LE(damage[0].bottom, 135);

  const std::vector<RECT> asked = drawnAfter([this] {
    const RECT r{300, 200, 340, 220};
    // This goes to the window and not through InvalidatePageRect, so the view has to find out from
    // the paint itself that its image may be out of date.
    view->InvalidateRect(&r, FALSE);
  });
  ASSERT_FALSE(asked.empty());
  EXPECT_LE(asked[0].left, 300);
  EXPECT_GE(asked[0].right, 340);

  // The mark is set on the page about to be replaced. What it drew may contain its selection, so
  // the next page object cannot reuse the image.
  page->passingMarks = true;
  EXPECT_FALSE(drawnAfter([this] { view->RebuildWhiteboard(); }).empty());
}

// A page too slow to draw in one paint (a dense one) is drawn in steps from the event loop: the
// first paint shows part of it at once, the pen reaches the page while the rest is drawn, and the
// steps go on until every pixel of the page is drawn, each tile once.
TEST_F(ViewTest, AFirstDrawTooLongForOnePaintGoesOnInStepsAndThePenWritesMeanwhile) {
  keepContent = true;
  // Each rectangle takes 10 ms, which makes even a small page too slow for one paint.
  contentDelay = std::chrono::milliseconds(10);
  MakeView();
  view->UpdateWindow();
  const size_t first = contentDrawn.size();
  EXPECT_GE(first, 1u);
  // Four rectangles of 10 ms are about 40 ms, the longest the first paint may hold up the window.
  EXPECT_LE(first, 4u) << "the first paint keeps to its time";

  QWidget* w = Widget();
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(120, 110));
  EXPECT_FALSE(PointerCalls().empty()) << "the pen is served before the page is drawn";
  const QRect page(0, 0, 800, Model()->GetPageHeight());
  // Both divisions round up, because a partly filled tile at the right or lower edge still has to
  // be drawn.
  const size_t tiles = ((800 + CKeptPagePainter::kTileWidth - 1) / CKeptPagePainter::kTileWidth) *
                       ((page.height() + CKeptPagePainter::kTileHeight - 1) / CKeptPagePainter::kTileHeight);
  // If all tiles were drawn by now, the press would not have shown that input is served in
  // between.
  EXPECT_LT(contentDrawn.size(), tiles);

  // The steps cover the page and end.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  QRegion drawn;
  while (std::chrono::steady_clock::now() < deadline) {
    platform::ui::PumpWaitingMessages();
    QTest::qWait(5);
    // The region is built anew from the whole list in each round, so it covers all that was drawn
    // so far. The loop ends when nothing of the page is left over.
    drawn = QRegion();
    for (const RECT& r : contentDrawn) drawn += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if ((QRegion(page) - drawn).isEmpty()) break;
  }
  EXPECT_TRUE((QRegion(page) - drawn).isEmpty()) << "the whole page is drawn in the end";
  EXPECT_LE(contentDrawn.size(), tiles) << "each tile once: no slivers of tiles drawn before their turn";
  const size_t total = contentDrawn.size();
  // Gives a step that was still planned the time to run, so the unchanged count means that the
  // work has ended.
  QTest::qWait(50);
  platform::ui::PumpWaitingMessages();
  EXPECT_EQ(contentDrawn.size(), total) << "and the steps stop";
}

}  // namespace

namespace {

TEST_F(ViewTest, DualDisplayShowsTwoPagesAndAPressActivatesThePageUnderIt) {
  const QString firstPage = documentParent.currentPage;
  const QString secondPage = document->GetPageListController()->AddPage(1);
  // The shell attaches the view state to its document, which answers the current page's index.
  document->GetUIState()->Attach(document.get(), 100);
  // The second page is made the current one, so that there is a page before it for the left side.
  document->GetUIState()->SetCurrentPage(secondPage, false);
  document->GetUIState()->SetFullScreen(false);
  MakeView(true);
  // The display mode is process-wide: the next view starts single again.
  struct CSingleAgain {
    ~CSingleAgain() { SetDualPageDisplayChosen(false); }
  } singleAgain;
  view->ShowDualPages();
  auto* dual = dynamic_cast<CDualWhiteboard*>(view->GetWhiteboard());
  ASSERT_NE(dual, nullptr);
  ASSERT_EQ(dual->PageCount(), 2);
  IPageListModel* pages = document->GetPageListModel();
  // Index 0 is the right page and index 1 the left one, against reading order; the rectangles and
  // ActiveIndex use the same numbering.
  EXPECT_EQ(dual->Page(0)->GetPageModel(), pages->GetPageModel(secondPage)) << "the current page on the right";
  EXPECT_EQ(dual->Page(1)->GetPageModel(), pages->GetPageModel(firstPage)) << "the page before it on the left";
  ASSERT_EQ(dual->PageRects().size(), 2u);
  CRect client;
  view->GetClientRect(&client);
  // The right page ends 16 pixels before the client edge, the room left for its own bar.
  EXPECT_FLOAT_EQ(dual->PageRects()[0].X + dual->PageRects()[0].Width, static_cast<float>(client.Width() - 16))
      << "laid out for the whole window: its own scroll bars give way to the pages' bars";

  // Offsets count from the page's corner: dx 0 reads the frame, half the width reads the paper.
  // The repaint is forced so that the frame's colour is up to date.
  auto pixel = [&](const Gdiplus::RectF& page, float dx, float dy) {
    view->Invalidate(FALSE);
    view->UpdateWindow();
    HDC dc = ::GetDC(view->m_hWnd);
    const COLORREF colour = ::GetPixel(dc, static_cast<int>(page.X + dx), static_cast<int>(page.Y + dy));
    ::ReleaseDC(view->m_hWnd, dc);
    return colour;
  };
  // Presses in the middle of the page, 100 pixels below its top, and pumps the messages so that
  // the switch of pages is finished on return.
  auto press = [&](const Gdiplus::RectF& page) {
    const QPoint at(static_cast<int>(page.X + page.Width / 2), static_cast<int>(page.Y + 100));
    QTest::mousePress(Widget(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(Widget(), Qt::LeftButton, Qt::NoModifier, at);
    platform::ui::PumpWaitingMessages();
  };
  const Gdiplus::RectF right = dual->PageRects()[0], left = dual->PageRects()[1];
  EXPECT_EQ(pixel(right, right.Width / 2, 200), RGB(255, 255, 255));
  EXPECT_EQ(pixel(left, left.Width / 2, 200), RGB(255, 255, 255));

  press(left);
  EXPECT_EQ(dual->ActiveIndex(), 1);
  EXPECT_EQ(pixel(left, 0, 200), RGB(0xCD, 0x5C, 0x5C)) << "the red frame";
  press(right);
  EXPECT_EQ(dual->ActiveIndex(), 0);
  EXPECT_EQ(pixel(right, 0, 200), RGB(0xCD, 0x5C, 0x5C));
  EXPECT_EQ(pixel(left, 0, 200), RGB(0xD3, 0xD3, 0xD3)) << "the other page's frame is grey";
  QString current;
  document->GetUIState()->GetCurrentPageName(&current);
  // Pressing the right page again makes its page current in the document as well, not just in the
  // frame's colour.
  EXPECT_EQ(current, secondPage);
}

}  // namespace

TEST_F(ViewTest, TheFurtherCommandStatesFollowTheirRules) {
  MakeView();
  // Every code disabled, so that a row that does not ask its code shows it.
  for (int code = 1; code <= 57; ++code) commands.states[code] = 3;
  // A few codes differ from the disabled rest: 2 should show as a radio mark, 1 as a check and 0
  // as plainly enabled.
  commands.states[35] = 2;
  commands.states[28] = 1;
  commands.states[30] = 1;
  commands.states[56] = 0;
  auto state = [&](UINT id) {
    CRecordingCmdUI item;
    item.m_nID = id;
    EXPECT_TRUE(view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &item, nullptr)) << id;
    return item.said;
  };
  // Rows that begin with "c0" clear the mark before the state is applied, so Bold with state 1
  // gives "c0ec1". Rows for the inserts give "e" although the codes are disabled, so they ask
  // none.
  const std::pair<UINT, const char*> cases[] = {
      {30379, "er1"},    // Transparency: code 35
      {30290, "d"},      // Line Properties: code 29
      {30498, "ec1"},    // Text...: code 28
      {30504, "d"},      // Set Picture Transparency...: code 12
      {30476, "d"},      // Set Item Properties...: code 23
      {30048, "c0ec1"},  // Bold: plain code 30
      {30049, "c0d"},    // Italic: plain code 32
      {547, "c0d"},      // Underline: plain code 31
      {30542, "c0e"},    // Feedback tracking ON: plain code 56
      {30545, "c0d"},    // Feedback tracking OFF: plain code 57
      {30069, "e"},      // the scanner, picture, Flash and Flash video inserts: always
      {30068, "e"},     {30490, "e"}, {30491, "e"},
      {573, "e"},       {30152, "e"}, {30134, "d"},  // Screen Capture Toolbar: the program was not found
  };
  for (const auto& [id, said] : cases) EXPECT_EQ(state(id), said) << id;

  // The colour button: enabled with the selection's colours only while its state is 0.
  EXPECT_EQ(state(132), "e");
  // Asking for the state has a side effect here: the frame is given the outline and fill of the
  // selection.
  EXPECT_EQ(host.frame, (std::vector<std::string>{"colour button 255 -2"}));
  commands.colorState = 3;
  EXPECT_EQ(state(132), "d");
  // In the disabled state the frame is not told again, so the button keeps the colours it had.
  EXPECT_EQ(host.frame.size(), 1u);
}

TEST_F(ViewTest, TheScreenShadeTogglesWithAnUndoStepEachAndItsStateTellsTheToolbarOnce) {
  MakeView();
  INotePageModel* model = Model();
  ASSERT_TRUE(view->OnCmdMsg(715, CN_COMMAND, nullptr, nullptr));
  // Starting at -1 tells a 0 that was written from a value left untouched.
  LONG left = -1, top = -1, right = -1, bottom = -1;
  EXPECT_EQ(model->GetScreenShade(&left, &top, &right, &bottom), 15);
  // A shade just switched on covers the whole page, which is 800 units wide and as high as the
  // model says.
  EXPECT_EQ((std::vector<LONG>{left, top, right, bottom}), (std::vector<LONG>{0, 0, 800, model->GetPageHeight()}));
  EXPECT_EQ(document->GetUndoRedoManager()->GetUndoKind(), 55);
  view->OnCmdMsg(715, CN_COMMAND, nullptr, nullptr);
  // Switching off leaves its own undo kind, 56 against 55, so the two steps can be told apart.
  EXPECT_EQ(model->GetScreenShade(&left, &top, &right, &bottom), 0) << "no shade after two toggles";
  EXPECT_EQ(document->GetUndoRedoManager()->GetUndoKind(), 56);
  EXPECT_EQ(host.frame, (std::vector<std::string>{"shade button 1", "shade button 0"}));

  host.frame.clear();
  // The menu pointer tells a menu item from a toolbar button; the two are marked differently.
  auto state = [&](CMenu* menu) {
    CRecordingCmdUI item;
    item.m_nID = 715;
    item.m_pMenu = menu;
    view->OnCmdMsg(715, CN_UPDATE_COMMAND_UI, &item, nullptr);
    return item.said;
  };
  commands.states[40] = 1;
  EXPECT_EQ(state(nullptr), "c1e");
  // The state is the same as before, so neither the mark nor the frame is touched a second time.
  EXPECT_EQ(state(nullptr), "e") << "the mark is already set";
  commands.states[40] = 0;
  CMenu menu;
  // The first c0 is the changed mark, as for the button; the last one is the menu item's own
  // check.
  EXPECT_EQ(state(&menu), "c0ec0") << "a menu item's check follows the state";
  // Three queries gave two messages, one for each change of state.
  EXPECT_EQ(host.frame, (std::vector<std::string>{"shade button 1", "shade button 0"}));
}

TEST_F(ViewTest, TheFurtherCommandsReachThePageTheFrameOrTheDocument) {
  const std::string folder = testing_support::MakeTempFolder("inserts");
  const QString picture = QString::fromStdString(folder + "/square.png");
  QImage square(8, 8, QImage::Format_ARGB32);
  square.fill(Qt::red);
  // A real file is needed, since the insertion further down reads it.
  ASSERT_TRUE(square.save(picture));
  // The dialogs write into the same log as the page, so the order of question and result can be
  // checked.
  extraServices.chooseInsertFiles = [&](UINT command) {
    log.push_back("files for " + std::to_string(command));
    return std::vector<CFilePath>{CFilePath(picture)};
  };
  extraServices.chooseColor = [&](POINT, LONG current, BYTE kind) {
    log.push_back("colour from " + std::to_string(current) + " kind " + std::to_string(kind));
    return std::optional<LONG>(0x00FF00);
  };
  extraServices.productPageAddress = [] { return QStringLiteral("https://example.org/product"); };
  MakeView();
  struct Case {
    UINT id;
    std::vector<std::string> page;   // what the page was asked
    std::vector<std::string> frame;  // what the frame was asked
  };
  // Each command has an expected list for the page and one for the frame. An empty list is checked
  // as well, so a command that reaches the wrong side fails.
  const Case cases[] = {
      {619, {"property 3 127"}, {}},
      {621, {"property 3 25"}, {}},
      {30048, {"font mask 1 on 1"}, {}},
      {547, {"font mask 4 on 1"}, {}},
      {132, {"property 0 255", "property 1 -1"}, {}},
      {30421, {"spelling"}, {}},
      {30504, {"picture transparency"}, {}},
      {30457, {"colour from 16777215 kind 0", "background 65280"}, {}},
      {30542, {}, {"feedback 1"}},
      {30545, {}, {"feedback 0"}},
      {30134, {}, {"capture"}},
      {30069, {}, {"scanner"}},
      {30458, {}, {"updates"}},
      {30498, {}, {"tool 5"}},
      {30088, {}, {"delete page " + documentParent.currentPage.toStdString()}},
      {30099, {}, {}},
  };
  for (const Case& c : cases) {
    // Both lists start empty for each row, which lets the rows stand in any order.
    log.clear();
    host.frame.clear();
    EXPECT_TRUE(view->OnCmdMsg(c.id, CN_COMMAND, nullptr, nullptr)) << c.id;
    EXPECT_EQ(log, c.page) << c.id;
    EXPECT_EQ(host.frame, c.frame) << c.id;
  }
  view->OnCmdMsg(30549, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(host.followed, (std::vector<std::string>{"https://example.org/product"}));

  // The picture file chosen lands on the page and is selected.
  log.clear();
  const int before = Model()->GetAnnotationCount();
  view->OnCmdMsg(30068, CN_COMMAND, nullptr, nullptr);
  // The recording page draws no objects, yet the count grows: the insertion works on the
  // document's page, and the page object is just told to select the result.
  EXPECT_EQ(Model()->GetAnnotationCount(), before + 1);
  EXPECT_EQ(log, (std::vector<std::string>{"files for 30068", "select 1"}));
  EXPECT_EQ(document->GetUndoRedoManager()->GetUndoKind(), 40) << "one Insert step, so the lesson counts as changed";

  // Insert Blank Page: one page-list undo step, and the new page after the current one is shown.
  const QString first = documentParent.currentPage;
  view->OnCmdMsg(30039, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(document->GetPageListModel()->GetPageCount(), 2);
  EXPECT_EQ(document->GetUndoRedoManager()->GetUndoKind(), 44);
  QString shown;
  document->GetUIState()->GetCurrentPageName(&shown);
  // The document had one page, so the new one after it has index 1.
  EXPECT_EQ(document->GetPageListModel()->IndexOfPage(shown), 1);
  EXPECT_NE(shown, first);
}

// Files opened into the lesson or chosen in a dialog are the person's own: the page takes copies,
// whatever kind of object (or attachment) each becomes, and the files stay where they were.
TEST_F(ViewTest, InsertedFilesStayWhereTheyWere) {
  const std::string folder = testing_support::MakeTempFolder("own files");
  QImage square(8, 8, QImage::Format_RGB32);
  square.fill(Qt::blue);
  std::vector<CFilePath> files;
  // One file for each path an insertion can take: two picture formats, a sound and a file that
  // becomes an attachment.
  for (const char* name : {"/photo.png", "/scan.bmp", "/song.mp3", "/notes.txt"}) {
    const QString path = QString::fromStdString(folder + name);
    // Pictures must be readable, so they are saved as such; for the others any bytes will do.
    if (path.endsWith(".png") || path.endsWith(".bmp")) {
      ASSERT_TRUE(square.save(path));
    } else {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("ID3 and more");
    }
    files.emplace_back(path);
  }
  MakeView();
  const int before = Model()->GetAnnotationCount();
  std::vector<LONG> ids;
  ASSERT_TRUE(view->InsertFiles(files, &ids));
  EXPECT_EQ(ids.size(), files.size());
  // The text file counts too: an attachment also puts an object on the page.
  EXPECT_EQ(Model()->GetAnnotationCount(), before + static_cast<int>(files.size()));
  for (const CFilePath& file : files) EXPECT_TRUE(QFile::exists(file.ToString())) << file.ToString().toStdString();
}

// Insert > Sound... with nothing selected runs the real Insert Sound dialog: the sound chosen there
// becomes a new object on the page; Cancel adds nothing.
TEST_F(ViewTest, InsertSoundPutsTheSoundChosenInTheSoundDialogOnThePage) {
  const QString song = QString::fromStdString(testing_support::MakeTempFolder("sounds") + "/song.mp3");
  {
    QFile file(song);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ID3 and more");
  }
  // Keeps MakeView from putting soundAnswer in place of the dialog, so the one made by the view
  // runs.
  realSoundDialog = true;
  MakeView(true);
  const int before = Model()->GetAnnotationCount();
  QString caption;
  platform::ui::CUiScript script;
  // This runs while the dialog is open: it reads the title, types the path and presses OK. The
  // IDCANCEL returned afterwards does not undo the OK, as the count below shows.
  script.Dialog([&](HWND dialog) -> INT_PTR {
    char16_t text[64] = {};
    ::GetWindowTextW(dialog, text, 64);
    caption = QString::fromUtf16(text);
    ::SetDlgItemTextW(dialog, CSoundDialog::kEditId, reinterpret_cast<LPCWSTR>(song.utf16()));
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return IDCANCEL;
  });
  // Answers the second dialog, opened by running the same command again.
  script.Dialog(IDCANCEL);
  ASSERT_TRUE(view->OnCmdMsg(6024, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(caption, QStringLiteral("Insert Sound"));
  EXPECT_EQ(Model()->GetAnnotationCount(), before + 1);
  EXPECT_TRUE(document->IsModified());
  view->OnCmdMsg(6024, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(Model()->GetAnnotationCount(), before + 1) << "Cancel";
  // Both planned answers were used, so the dialog did open twice; without this, the Cancel check
  // would also pass if no dialog came up.
  EXPECT_EQ(script.Unused(), 0u);
}

// The real Insert Link dialog offers the document's pages: its page tab is enabled and lists them.
TEST_F(ViewTest, TheRealLinkDialogOffersTheDocumentsPages) {
  document->GetPageListController()->AddPage(1);
  MakeView();
  bool pageTabEnabled = false;
  // The value stays at -1 when no tree is found, which then fails the check below.
  int treeItems = -1;
  platform::ui::CUiScript script;
  script.Dialog([&](HWND dialog) -> INT_PTR {
    pageTabEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, 1492)) != FALSE;
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1492, BN_CLICKED), 0);
    // The tree sits on one of the dialog's child pages, so each child is searched until one has
    // it. The search comes after the click that opens the page tab.
    for (HWND child = ::FindWindowExW(dialog, nullptr, nullptr, nullptr); child && treeItems < 0;
         child = ::FindWindowExW(dialog, child, nullptr, nullptr)) {
      if (HWND tree = ::GetDlgItem(child, 30527))
        treeItems = static_cast<int>(::SendMessageW(tree, TVM_GETCOUNT, 0, 0));
    }
    return IDCANCEL;
  });
  log.clear();
  view->PageParent()->EditLinkOfSelection();
  EXPECT_TRUE(pageTabEnabled);
  // Four navigation entries and two pages make at least six items.
  EXPECT_GE(treeItems, 2 + 4) << "the navigation entries and both pages";
  EXPECT_TRUE(log.empty()) << "Cancel changes nothing";
}

// Without a dialog of the caller's, Set Picture Transparency runs the real Picture Transparency
// dialog on the picture's file; Cancel keeps the picture, OK hands back the new picture file.
TEST_F(ViewTest, TheRealPictureTransparencyDialogRunsOnThePicture) {
  const std::string folder = testing_support::MakeTempFolder("transparency");
  const QString picture = QString::fromStdString(folder + "/square.png");
  QImage square(8, 8, QImage::Format_RGB32);
  square.fill(Qt::white);
  ASSERT_TRUE(square.save(picture));
  MakeView();
  int shown = 0;
  platform::ui::CUiScript script;
  // The answers are used in this order, so the first call below is cancelled and the second
  // confirmed.
  for (const INT_PTR answer : {IDCANCEL, IDOK})
    script.Dialog([&shown, answer](HWND dialog) -> INT_PTR {
      ++shown;
      EXPECT_NE(::GetDlgItem(dialog, CConvertBackgroundTransparentDlg::kPictureId), nullptr);
      // OK as its button gives it: the dialog writes the new picture.
      if (answer == IDOK) ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      return answer;
    });
  CFilePath result;
  EXPECT_FALSE(view->PageParent()->ChooseTransparentColor(CFilePath(picture), &result));
  // Counting the dialogs shows that each call opened exactly one and that the result did not come
  // from elsewhere.
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(view->PageParent()->ChooseTransparentColor(CFilePath(picture), &result));
  EXPECT_EQ(shown, 2);
  EXPECT_FALSE(result.IsEmpty());
  // The new picture has a path of its own; writing over the old file would break undo.
  EXPECT_NE(result.ToString(), picture);
  EXPECT_TRUE(QFile::exists(picture)) << "the earlier picture stays for the undo step";
}

TEST_F(ViewTest, TheLinkDialogSetsTheLinkInOneStepOrCopiesTheChosenFileIntoTheAttachments) {
  // Keeps what the view hands to the dialog. The answer is read at each call, and an empty one
  // means Cancel.
  std::vector<CLinkChoice> asked;
  std::optional<CLinkChoice> answer;
  extraServices.chooseLink = [&](const CLinkChoice& now) {
    asked.push_back(now);
    return answer;
  };
  MakeView();
  // Set after MakeView, because the recording page does not exist before.
  page->link = QStringLiteral("page://Two");
  IPageParent* parent = view->PageParent();

  log.clear();
  parent->EditLinkOfSelection();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].link, QStringLiteral("page://Two")) << "the dialog starts on the selection's link";
  EXPECT_TRUE(log.empty()) << "Cancel changes nothing";

  // The last member is the file to copy. It is empty here, so the address is set as it stands.
  answer = CLinkChoice{QStringLiteral("https://example.org"), QString(), 1, false, CFilePath()};
  parent->EditLinkOfSelection();
  // Address and the setting 1 arrive in a single call, so undo takes back both together.
  EXPECT_EQ(log, (std::vector<std::string>{"link https://example.org 1"}));

  // A file to copy: the selection links to the attachment's stored copy.
  const std::string folder = testing_support::MakeTempFolder("linked");
  const QString notes = QString::fromStdString(folder + "/Notes.txt");
  {
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("notes");
  }
  // With a file given, the link in the choice is just the source path; the selection must get the
  // address of the stored copy instead.
  answer = CLinkChoice{notes, QString(), 0, false, CFilePath(notes)};
  log.clear();
  parent->EditLinkOfSelection();
  EXPECT_EQ(document->GetAttachmentsModel()->GetCount(), 1);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("link file://attachments/", 0), 0u) << log[0];
  EXPECT_NE(log[0].find("Notes"), std::string::npos) << log[0];

  // A file that cannot be copied sets no link and tells the person.
  const QString missing = QString::fromStdString(folder + "/Missing.txt");
  // This file was not created, so the copy has to fail, and the selection keeps the link it had.
  answer = CLinkChoice{missing, QString(), 0, false, CFilePath(missing)};
  log.clear();
  parent->EditLinkOfSelection();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(host.frame, (std::vector<std::string>{"copy failed"}));
}

TEST_F(ViewTest, SelectionPropertiesApplyOnlyWhatTheDialogChanged) {
  bool ok = true;
  std::vector<LONG> widths;
  RECT placed{};
  extraServices.editProperties = [&](const std::vector<IAnnotation4Base*>&, const RECT& place,
                                     std::vector<CAnnProp*>* values) {
    placed = place;
    // The values are allocated here and handed over in the list; the view has to deal with them
    // after OK as well as after Cancel.
    for (LONG width : widths) values->push_back(new CLongProp(ANNPROP_LINE_WIDTH, width));
    return ok;
  };
  MakeView();
  struct Case {
    bool ok;
    std::vector<LONG> widths;
    std::vector<std::string> applied;
  };
  // The width goes out as property 2, so a new value of 5 reads "property 2 5". A cancelled dialog
  // may have filled the list all the same, and nothing of it may be applied.
  const Case cases[] = {
      {true, {5}, {"property 2 5"}},
      {true, {}, {}},    // OK without a change
      {false, {7}, {}},  // Cancel: the values are dropped
  };
  for (const Case& c : cases) {
    ok = c.ok;
    widths = c.widths;
    log.clear();
    view->PageParent()->ShowSelectionProperties({});
    EXPECT_EQ(log, c.applied);
  }
  RECT window;
  view->GetWindowRect(&window);
  // The dialog's place is given in screen coordinates, 20 pixels in from the window's upper left
  // corner.
  EXPECT_EQ(placed.left, window.left + 20);
  EXPECT_EQ(placed.top, window.top + 20);
  EXPECT_EQ(placed.right, window.right);
}

TEST_F(ViewTest, TheColourAtTheCursorTheSoundPlayerAndTheCloseBox) {
  std::optional<LONG> colour;
  extraServices.chooseColor = [&](POINT, LONG, BYTE) { return colour; };
  MakeView();
  IPageParent* parent = view->PageParent();
  // An odd starting value, to show that the result is not written to when no colour was chosen.
  LONG chosen = 7;
  EXPECT_FALSE(parent->ChooseColorAtCursor(1, 0, &chosen));
  EXPECT_EQ(chosen, 7) << "closed without a colour";
  // Here -1 is an answer and not a failure: it is written to the result and the call gives true.
  // An empty optional is what stands for closing the dialog.
  colour = -1;
  EXPECT_TRUE(parent->ChooseColorAtCursor(1, 0, &chosen));
  EXPECT_EQ(chosen, -1) << "No Fill";

  // A sound file that is not there gives null, so callers have to check the player before they use
  // it.
  EXPECT_EQ(parent->CreateSoundPlayer(CFilePath(u"/nonexistent/sound.mp3")), nullptr);

  // The image comes from the registered artwork, so this has to happen before the first request.
  platform::ui::RegisterArtwork(GetModuleHandleW(nullptr));
  ZDImage* box = parent->GetCloseBoxImage();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetWidth(), 16u);
  // The same pointer is handed out each time, so callers share one image and must not delete it.
  EXPECT_EQ(parent->GetCloseBoxImage(), box) << "loaded once";
}

TEST_F(ViewTest, AnotherPageDisplayedRetitlesTheWindowAndRebindsTheViewsPage) {
  const QString second = document->GetPageListController()->AddPage(1);
  MakeView();
  view->PageParent()->OnPageDisplayed(second);
  // The first title comes from MakeView, when the document's first page was shown; the second from
  // the call above.
  EXPECT_EQ(host.frame, (std::vector<std::string>{"title " + documentParent.currentPage.toStdString(),
                                                  "title " + second.toStdString()}));
  // The view's page operations now act on the page displayed.
  view->ToggleScreenShade();
  LONG left, top, right, bottom;
  EXPECT_EQ(document->GetPageListModel()->GetPageModel(second)->GetScreenShade(&left, &top, &right, &bottom), 15);
  // Model() goes by the parent fake, which still names the first page. That page has no shade, so
  // the toggle went to the other one alone.
  EXPECT_EQ(Model()->GetScreenShade(&left, &top, &right, &bottom), 0);
}

TEST_F(ViewTest, ALanguageChangeHandsThePageItsTextsAndLaysItOutAgain) {
  MakeView();
  log.clear();
  view->OnLanguageChanged(false);
  // One entry, with no rebuild: the page object is kept and gets its new texts.
  EXPECT_EQ(log, (std::vector<std::string>{"texts Extend Page"}));
  // A left-to-right language keeps the vertical scroll bar on the side bar's side.
  auto leftBar = [&] { return (GetWindowLongW(view->m_hWnd, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) != 0; };
  EXPECT_FALSE(leftBar()) << "side bar on the right";
  host.sideBarRight = false;
  // The side is asked of the host again at each language change, so a side bar that has moved is
  // taken into account.
  view->OnLanguageChanged(false);
  EXPECT_TRUE(leftBar()) << "side bar on the left";
  EXPECT_EQ(GetWindowLongW(view->m_hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0) << "the page itself is not mirrored";
  view.reset();
  log.clear();
  MakeView();
  // Takes the page away and leaves the window, the state in which a language change must not reach
  // for a page.
  view->SetDocument(nullptr, nullptr);
  log.clear();
  view->OnLanguageChanged(true);
  EXPECT_TRUE(log.empty()) << "without a page only the direction changes";
}

// Objects dragged out of the page and dropped back, with the clipboard subsystem's own calls.
class ViewImporterDropTest : public ViewTest {
 protected:
  void SetUp() override {
    // The base comes first, since the ink is made with the document's file manager.
    ViewTest::SetUp();
    ASSERT_EQ(ParseAnnotationFromSvgText(R"(<polyline points="10,10 60,40" stroke="#FF0000" stroke-width="3"/>)",
                                         document->GetTempFileManager(), &ink),
              S_OK);
  }
  void TearDown() override {
    // The ink is released while the document still exists; it is null if the parsing failed.
    if (ink) ink->Release();
    ViewTest::TearDown();
  }
  // Drags the ink out and drops it at the client point with the key state.
  bool DragInkTo(POINT client, DWORD keys) {
    // Callers give client coordinates, but the drag script works with screen ones. The point is a
    // copy, so the caller's value stays.
    view->ClientToScreen(&client);
    CDragScript drags({{view->m_hWnd, client, keys}});
    // The result is true for a move and false for a copy, as StartDragOut reports it.
    return view->PageParent()->StartDragOut({ink});
  }
  IAnnotation4Base* ink = nullptr;
};

TEST_F(ViewImporterDropTest, ACopyDroppedOnThePageIsImportedAsANewObject) {
  MakeView(true, true);
  INotePageController* controller = document->GetPageListController()->GetPageController(documentParent.currentPage);
  // The ink is put on the page first, so the test can see that the original stays beside its copy.
  controller->AddAnnotation(controller->RegisterAnnotation(ink), -1);
  ASSERT_EQ(Model()->GetAnnotationCount(), 1);
  EXPECT_FALSE(DragInkTo(POINT{300, 200}, MK_CONTROL)) << "a copy leaves the original where it is";
  EXPECT_EQ(view->GetDropKind(), 3) << "ink only";
  ASSERT_EQ(Model()->GetAnnotationCount(), 2) << "the importer added the copy";
  // The model hands out a reference, which has to be released below.
  IAnnotation4Base* copy = Model()->GetAnnotationAt(1);
  ASSERT_NE(copy, nullptr);
  // An object with the same identifier would be the original once more; the copy needs one of its
  // own.
  EXPECT_NE(GetAnnotationId(copy), GetAnnotationId(ink));
  EXPECT_EQ(copy->GetKind(), ink->GetKind());
  copy->Release();
  EXPECT_EQ(view->GetWhiteboard()->GetSelectionCount(), 1) << "the new object is selected";
}

TEST_F(ViewImporterDropTest, ADropOntoAnObjectThatTakesContentButGetsNoPackageInsertsOnThePage) {
  MakeView(false, true);
  // Makes the recording page claim that the object under the cursor takes content, which opens the
  // path the drop must then leave again.
  page->acceptsContent = true;
  log.clear();
  DragInkTo(POINT{100, 100}, MK_CONTROL);
  // Ink packages into no gallery item: the object is not handed an empty list, the ink is placed.
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& e) { return e.rfind("drop onto", 0) == 0; }),
            0);
  // The full log shows the way taken: the drag enters as kind 3 for ink, then the placed object is
  // selected, with nothing handed to the object in between.
  EXPECT_EQ(log, (std::vector<std::string>{"drag enter 3", "select 1"}));
  EXPECT_EQ(Model()->GetAnnotationCount(), 1);
}
