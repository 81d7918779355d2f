// The whiteboard view window: its life, the page object it builds, painting, scrolling and input.
#include "view/whiteboard_view.h"

#include <QScopedValueRollback>
#include <algorithm>

#include "annotations/annotation.h"
#include "annotations/annotation_factory.h"
#include "annotations/annotation_props.h"
#include "annotations/annotation_utils.h"
#include "annotations/media/picture_loading.h"
#include "annotations/recognition/recognizer_factory.h"
#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "core/lang/resource_manager.h"
#include "core/stats/stat_collector.h"
#include "core/ui/dialog_layout.h"
#include "core/win/board_tools_launcher.h"
#include "core/zd/zd_backing_store.h"
#include "core/zd/zd_graphics.h"
#include "document/interfaces/temp_file_manager.h"
#include "document/pagora_document.h"
#include "document/undo_kinds.h"
#include "exchange/interfaces/drop_import.h"
#include "page/interfaces/whiteboard_page3.h"
#include "page/tools/board_to_tool.h"
#include "page/tools/tool_manager_interface.h"
#include "platform/board/board_contacts.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/controls/scroll_bar.h"
#include "platform/ui/pointer_input.h"
#include "platform/ui/resources.h"
#include "platform/ui/winuser.h"
#include "platform/win/clock.h"
#include "platform/win/display_facts.h"
#include "platform/win/gdi.h"
#include "view/board_records.h"
#include "view/text_editor_host.h"
#include "view/view_commands.h"
#include "view/view_dialogs.h"
#include "view/view_drop.h"
#include "view/view_import_destination.h"
#include "view/view_page_parent.h"
#include "view/view_script_connections.h"

namespace {

// Hosts one page object in a window: it builds the page from the document and passes painting,
// scrolling, pointer, key and drag input to it. SetDocument only binds the document;
// RebuildWhiteboard makes the page, unless the deferrals hold it back. The document's UI state
// keeps the visible rectangle, from which coordinates and scroll bars are worked out. Dialogs,
// focus changes and imports can end with the page dropped, so m_whiteboard is tested again after
// them. This flag is the display choice that new views start with.
bool g_dualPageDisplay = false;
// Process-wide: one board new-page request at a time.
bool g_servingNewPage = false;

// Set for 5000 ms when the window is created and killed at its first tick, so it fires once in a
// window's life.
constexpr UINT kProductUpdateTimer = 3;
// The steps of a page's first draw into its kept image.
constexpr UINT kKeptDrawingTimer = 6;
constexpr UINT kMouseFlags = 0;
constexpr UINT kProjectedPen = 128;
// 32896 is 32768 + 128, so it contains the bit of kProjectedPen: a test for 128 alone is true for
// both kinds of pen.
constexpr UINT kNonProjectedPen = 32896;
// The page is this wide in page units whatever the zoom or the window size; only its height comes
// from the page model.
constexpr LONG kPageUnitsWide = 800;
constexpr UINT kPinImage = 1213;

// Stands in when the services bring no host, so m_host is never null and is called without a
// check.
IWhiteboardViewHost g_quietHost;

void LogBoardPen(int down) {
  if (IStatCollector* stats = GetStatCollector()) {
    const CStatValue values[] = {down};
    stats->LogValues(10, "i", values);
  }
}

// A graphics context over the window's client area for one call to the page.
class CWindowGraphics {
 public:
  // Without a device context no graphics context is made, and get() then gives null to the page.
  explicit CWindowGraphics(HWND window) : m_window(window), m_dc(::GetDC(window)) {
    if (m_dc) m_context.reset(CreateGraphicsFromHDC(m_dc));
  }
  ~CWindowGraphics() {
    // The graphics context draws through the device context, so it has to go before that is
    // released.
    m_context.reset();
    if (m_dc) ::ReleaseDC(m_window, m_dc);
  }
  ZDGraphicsContext* get() const { return m_context.get(); }

 private:
  HWND m_window;
  HDC m_dc;
  std::unique_ptr<ZDGraphicsContext> m_context;
};

// A null text becomes an empty string, so the board callbacks can pass on what they get without a
// check.
QString ToQString(LPCWSTR text) { return text ? QString::fromUtf16(text) : QString(); }

// What the data holds for a drop: 1 a page, 2 objects, 3 ink only, 4 rich text, 0 nothing the
// view takes (also everything that is not this process's own).
LONG ClassifyDrop(const CViewServices& services, IDataObject* data) {
  const auto classify = services.dropImport.classify;
  if (!classify || !data) return 0;
  bool isPrivate = false;
  const int kind = classify(data, &isPrivate, services.soundMask);
  if (!isPrivate || kind <= 0) return 0;
  // Kinds 1, 3 and 4 keep their number and every other positive kind counts as objects: 2 stays 2,
  // and a 5 would become 2 as well.
  return kind == 1 || kind == 3 || kind == 4 ? kind : 2;
}

}  // namespace

bool IsDualPageDisplayChosen() { return g_dualPageDisplay; }
void SetDualPageDisplayChosen(bool dual) { g_dualPageDisplay = dual; }

// The view copies the process-wide display choice once; a later change made in another view does
// not switch this one. The deferrals get callbacks into the view, which they use for a rebuild or
// for scripts that had to wait.
CWhiteboardView::CWhiteboardView(CViewServices services)
    : m_services(std::move(services)),
      m_host(m_services.host ? m_services.host : &g_quietHost),
      m_dualDisplay(g_dualPageDisplay),
      m_deferrals([this] { RebuildWhiteboard(); }, [this](const std::vector<QString>& s) { RunScripts(s); }),
      m_pageParent(std::make_unique<CViewPageParent>(this)),
      m_textEditors(std::make_unique<CTextEditorHost>(this)) {
  // Only factories the caller left empty are filled in, so a caller can supply page objects of its
  // own.
  if (!m_services.createPage)
    m_services.createPage = [](const CPageTexts& t) { return CreateWhiteboardPage(t.memory, t.extendPage); };
  if (!m_services.createDualPage)
    m_services.createDualPage = [](const CPageTexts& t) { return CreateDualWhiteboard(t.memory, t.extendPage); };
  FillRealDialogs(this, &m_services);
  m_board = std::make_unique<CKBSDK2>();
  m_board->SetEventHandler(this);
  // The Flash components are there before any page of the view makes a movie.
  if (m_services.obtainFlashHub) m_services.obtainFlashHub();
  // Then the script services, and the view's page handlers connected to those the broker has.
  if (m_services.registerScriptServices) m_services.registerScriptServices();
  // Connected last, when the page parent, the text editors, the dialogs and the board connection
  // exist, because a signal may call a page handler from here on.
  m_scriptConnections = std::make_unique<CViewScriptConnections>(this);
  if (IStatCollector* stats = GetStatCollector()) {
    const CStatValue values[] = {"Board Attached", IsBoardConnected() ? 1 : 0};
    stats->LogValues(0, "sb", values);
  }
}

CWhiteboardView::~CWhiteboardView() {
  // First, so no script reaches the view while it goes.
  m_scriptConnections.reset();
  // The window goes while the page object still exists: OnDestroy ends the text editing through
  // it, and the edited text would be lost if the page were dropped first.
  DestroyWindow();
  // The page holds a bare pointer to m_pageParent, so it is destroyed here, before the members
  // are.
  DropWhiteboard(false);
  m_backingStore.reset();
  m_board.reset();
  for (auto& bar : m_pageBars)
    if (bar) bar->DestroyWindow();
}

BOOL CWhiteboardView::CreateView(CWnd* parent, const RECT& rect, UINT id, DWORD exStyle) {
  // Both bars exist from the start; the horizontal one shows while the page is wider than the
  // view (UpdateScrollBars).
  const DWORD style =
      (parent ? WS_CHILD : WS_OVERLAPPEDWINDOW) | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL;
  // A null parent gives a top-level window and any other parent a child window; OnCreate runs
  // inside this call, before it returns.
  if (!CreateEx(exStyle, nullptr, u"", style, rect, parent, id)) return FALSE;
  ShowScrollBar(SB_HORZ, FALSE);
  return TRUE;
}

int CWhiteboardView::OnCreate(LPCREATESTRUCTW cs) {
  // Returning -1 makes the window creation fail, so nothing below is attached to a window that is
  // about to go.
  if (CWnd::OnCreate(cs) == -1) return -1;
  m_board->KBSDKSendXMLToolChanges(true);
  m_board->KBSDKAttach(CKBSDKWnd(m_hWnd), true);
  SetObservedWindow(m_hWnd);
  // The view keeps this reference until OnDestroy. Registration takes one of its own, which
  // revoking gives back, so both steps are needed there.
  m_dropTarget = new CViewDropTarget(this);
  ::RegisterDragDrop(m_hWnd, m_dropTarget);
  SetTimer(kProductUpdateTimer, 5000);
  return 0;
}

void CWhiteboardView::OnDestroy() {
  // The editor's window goes with the view's: its text is written back while it still exists.
  if (m_whiteboard) m_whiteboard->EndTextEditing();
  KillTimer(kProductUpdateTimer);
  KillTimer(CViewPageParent::kLinkTimer);
  if (m_dropTarget) {
    ::RevokeDragDrop(m_hWnd);
    // Released after the revoke, so no drag can arrive at a target the view has let go. The null
    // pointer also makes a second pass harmless.
    m_dropTarget->Release();
    m_dropTarget = nullptr;
  }
  CWnd::OnDestroy();
}

// Compares with 1 exactly, so any other answer of the board connection counts as not connected.
bool CWhiteboardView::IsBoardConnected() const { return m_board && m_board->KBSDKIsABoardConnected() == 1; }

// ---- Document and page object ----

void CWhiteboardView::DropWhiteboard(bool relayout) {
  IWhiteboardPage3* page = m_whiteboard;
  if (!page) return;
  // Nothing may reach the page from here on: neither the command states nor a nested message.
  m_whiteboard = nullptr;
  if (m_commands) m_commands->SetWhiteboard(nullptr);
  if (relayout) page->Relayout(true);
  // The painter is told while the pointer is still valid, so it can let go of what it keeps for
  // this page.
  m_keptPainter.PageGoing(page);
  page->Destroy();
}

// Binds a document, or none, and leaves the view without a page; a later RebuildWhiteboard makes
// one. The page models and controllers belong to the old document, so they are all cleared here.
HRESULT CWhiteboardView::SetDocument(CPagoraDocument* document, IWhiteboardCommandHelper* commands) {
  // Text still being edited is written back into the old document, which has to happen before the
  // page and the document pointer change.
  if (m_whiteboard) m_whiteboard->EndTextEditing();
  DropWhiteboard(false);
  m_keptPainter.Clear();
  // Compared before m_document is overwritten: giving the view the same document again keeps its
  // script scope, with whatever its scripts have set up there.
  if (document != m_document && m_scriptConnections) m_scriptConnections->OnDocumentChanged(document != nullptr);
  m_document = document;
  m_commands = commands;
  m_pageModel = nullptr;
  m_pageController = nullptr;
  m_secondModel = nullptr;
  m_secondController = nullptr;
  // With -1 and the pin cleared, the next rebuild plans its pages without a second page left over
  // from the old document.
  m_secondIndex = -1;
  m_pinPage = false;
  if (m_services.tools) m_services.tools->SetSelectionTool(0);
  return S_OK;
}

IKAVRAInkRecognizer* CWhiteboardView::InkRecognizer() {
  // A flag of its own marks the attempt, not the result: if no recognizer could be made, null is
  // returned from then on without trying again.
  if (!m_recognizerMade) {
    m_recognizer = CreateInkRecognizer(false);
    m_recognizerMade = true;
  }
  return m_recognizer.get();
}

CPageTexts CWhiteboardView::MakePageTexts() const {
  IKavraResourceManager* texts = GetResourceManager();
  return CPageTexts{
      texts->Translate("Not enough memory to draw the current page. Restart the application and try again."),
      texts->Translate("Extend Page")};
}

// The current page first, then the second page unless it is the current page itself.
CDualPages CWhiteboardView::DualPagesFor(const CDisplayPlan& plan, const QString& currentName) const {
  // The three lists run in parallel, so entry 0 of each is the current page and entry 1, when
  // there is one, the second page.
  CDualPages pages{{m_pageModel}, {m_pageController}, {currentName}};
  if (plan.pages.size() < 2) return pages;
  QString name;
  m_document->GetPageListModel()->GetPageNameAt(m_secondIndex, &name);
  pages.models.push_back(m_secondModel);
  pages.controllers.push_back(m_secondController);
  pages.names.push_back(name);
  return pages;
}

// Looks up the page at the index and makes it the second page. False when the name, the model or
// the controller is missing; RebuildWhiteboard then shows the current page alone in the dual page
// object.
bool CWhiteboardView::BindSecondPage(int index) {
  QString name;
  if (FAILED(m_document->GetPageListModel()->GetPageNameAt(index, &name))) return false;
  m_secondModel = m_document->GetPageListModel()->GetPageModel(name);
  m_secondController = m_document->GetPageListController()->GetPageController(name);
  m_secondIndex = index;
  return m_secondModel && m_secondController;
}

// Builds the page object anew from the document's current page: bind model and controller, drop
// the old page, reset the visible rectangle and the bars, plan the display, then create and
// initialize. m_whiteboard is set only after initialization succeeded, so no message reaches a
// half-built page. Each early return past the drop leaves the view empty, and OnPaint then fills
// it white.
void CWhiteboardView::RebuildWhiteboard() {
  // False when the rebuild may not run now; nothing has been touched at that point.
  if (!m_deferrals.BeginRebuild()) return;
  if (!m_document || !m_document->GetUIState()) return;
  IDocumentUIState* ui = m_document->GetUIState();
  QString pageName;
  ui->GetCurrentPageName(&pageName);
  m_pageModel = m_document->GetPageListModel()->GetPageModel(pageName);
  m_pageController = m_document->GetPageListController()->GetPageController(pageName);
  // The old page gets a last relayout and goes before the visible rectangle is reset, so that
  // reset is not announced to a page about to be destroyed.
  DropWhiteboard(true);
  const CPageTexts texts = MakePageTexts();
  const int current = ui->GetCurrentPageIndex();
  // A new page starts at its top left corner; the old scroll position belonged to another page or
  // another layout.
  ui->SetVisibleRect(RECT{0, 0, kPageUnitsWide, 600});
  ResetScrollBars();
  if (!m_pageModel || !m_pageController) return;

  // The second page's index is handed over only while the page is pinned and a second page is
  // bound; otherwise -1 leaves the choice to the plan.
  const CDisplayPlan plan = PlanDisplay(m_dualDisplay, m_pinPage, m_document->GetPageListModel()->GetPageCount(),
                                        current, m_pinPage && m_secondModel ? m_secondIndex : -1);
  IWhiteboardPage3* page = nullptr;
  // When the factory gives no dual page, page stays null and the last branch below makes a single
  // page instead.
  if (plan.kind != CDisplayPlan::kSingle && m_services.createDualPage) page = m_services.createDualPage(texts);
  HRESULT result = E_FAIL;
  // The order of the tests matters: BindSecondPage changes the second page's members, so it runs
  // only when a dual page object exists and the plan asks for two pages.
  if (page && plan.kind == CDisplayPlan::kDualTwoPages && BindSecondPage(plan.secondIndex)) {
    // The page object keeps its own copy of the pin.
    const std::unique_ptr<ZDBitmap> pin(plan.pinned ? LoadPngResource(kPinImage) : nullptr);
    page->ShowPinImage(plan.pinned, pin.get());
    const CDualPages pages = DualPagesFor(plan, pageName);
    result = page->InitializeMultiPage(m_hWnd, m_services.platform, m_pageParent.get(), m_services.tools, ui,
                                       pages.models, pages.controllers, pages.names, m_document->GetTempFileManager());
  } else if (page) {
    // Only one page can be shown, so the second page is the current page itself.
    m_secondModel = m_pageModel;
    m_secondController = m_pageController;
    m_secondIndex = current;
    result = page->Initialize(m_hWnd, m_services.platform, m_pageParent.get(), m_services.tools, ui, m_pageModel,
                              m_pageController, m_document->GetTempFileManager());
  } else {
    ResetScrollBars();
    page = m_services.createPage(texts);
    if (page)
      result = page->Initialize(m_hWnd, m_services.platform, m_pageParent.get(), m_services.tools, ui, m_pageModel,
                                m_pageController, m_document->GetTempFileManager());
  }
  // No page could be made: the view shows nothing rather than half a page.
  if (!page) return;
  // An object that failed to initialize is still the view's to destroy; m_whiteboard was not set,
  // so nobody else knows of it.
  if (FAILED(result)) {
    page->Destroy();
    return;
  }
  m_whiteboard = page;
  if (m_host->ShowAllLinksWhenPageOpens()) m_host->ShowAllLinks();
  if (m_commands) m_commands->SetWhiteboard(m_whiteboard);
  if (m_hWnd) {
    CRect client;
    GetClientRect(&client);
    // The page needs its client size before the bars are worked out, since both the zoom and the
    // visible part can depend on it.
    m_whiteboard->SetClientSize(client.Width(), client.Height());
    UpdateScrollBars();
    ShowVisiblePart();
  }
  // The last press belonged to the page before; OnChar would otherwise hand its position to the
  // new page.
  m_lastPress = POINT{0, 0};
}

void CWhiteboardView::RelayoutWhiteboard() {
  if (!m_whiteboard) return;
  CRect client;
  GetClientRect(&client);
  m_whiteboard->SetClientSize(client.Width(), client.Height());
  UpdateScrollBars();
  // The height falls back to 600 without a model, the same height the view uses for its default
  // visible rectangle.
  const RECT page{0, 0, kPageUnitsWide, m_pageModel ? m_pageModel->GetPageHeight() : 600};
  m_whiteboard->InvalidatePageArea(&page);
}

void CWhiteboardView::FinishTextEditing() {
  if (m_whiteboard) m_whiteboard->EndTextEditing();
}

void CWhiteboardView::ShowSinglePage() {
  m_dualDisplay = false;
  // Kept process-wide as well, so views opened later start in the same display.
  g_dualPageDisplay = false;
  RebuildWhiteboard();
  // SetScrollInfoFraction hid the window's own bars for the dual display, so they are brought back
  // after the rebuild. In full screen they stay hidden.
  if (m_document && m_document->GetUIState() && !m_document->GetUIState()->IsFullScreen() && m_hWnd) {
    ShowScrollBar(SB_VERT, TRUE);
    if (m_horizontalScrolling) ShowScrollBar(SB_HORZ, TRUE);
  }
}

void CWhiteboardView::ShowDualPages() {
  m_dualDisplay = true;
  g_dualPageDisplay = true;
  RebuildWhiteboard();
}

void CWhiteboardView::TogglePinPage() {
  // Turned before the rebuild, which reads the pin when it plans the pages; the second page bound
  // so far becomes the pinned one.
  m_pinPage = !m_pinPage;
  RebuildWhiteboard();
}

void CWhiteboardView::RunScripts(const std::vector<QString>& scripts) {
  if (m_scriptConnections) m_scriptConnections->RunScripts(scripts);
}

// ---- Coordinates, painting, scrolling ----

double CWhiteboardView::DeviceRatio() const {
  // Taken from the monitor the window is on at the time of the call, so moving the window to
  // another monitor changes the answer. Without a window it is 1.0.
  return m_hWnd ? platform::MonitorDevicePixelRatio(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST)) : 1.0;
}

// Made fresh for each use from the visible rectangle, the zoom and the monitor's ratio. A stored
// copy would be out of date after a scroll, a resize or a move to another monitor.
CViewGeometry CWhiteboardView::Geometry() const {
  RECT visible{0, 0, kPageUnitsWide, 600};
  if (m_document && m_document->GetUIState()) m_document->GetUIState()->GetVisibleRect(&visible);
  return CViewGeometry(visible, m_whiteboard ? m_whiteboard->GetZoom() : 1.0f, DeviceRatio());
}

CKeptPagePainter::CShown CWhiteboardView::Shown() const {
  CKeptPagePainter::CShown shown;
  shown.page = m_whiteboard;
  shown.model = m_pageModel;
  shown.controller = m_pageController;
  shown.geometry = Geometry();
  shown.zoom = m_whiteboard ? m_whiteboard->GetZoom() : 1.0f;
  shown.ratio = DeviceRatio();
  return shown;
}

// Claims the background as erased, because OnPaint covers the whole area itself; erasing first
// would flicker.
BOOL CWhiteboardView::OnEraseBkgnd(CDC*) { return TRUE; }

void CWhiteboardView::OnPaint() {
  // A paint message that arrives while one is being drawn is turned away, since both would draw
  // into the same backing store.
  if (m_painting) return;
  m_painting = true;
  // Made even when there is no page: beginning the paint validates the region, and without it
  // Windows would keep sending paint messages.
  CPaintDC dc(this);
  if (!m_whiteboard) {
    CRect client;
    GetClientRect(&client);
    HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
    ::FillRect(dc.m_hDC, &client, white);
    ::DeleteObject(white);
    m_painting = false;
    return;
  }
  CRect area(dc.m_ps.rcPaint);
  // One pixel more on each side, so lines and smoothed edges that cross the border of the damaged
  // area are drawn whole.
  area.InflateRect(1, 1);
  const CViewGeometry geometry = Geometry();
  const POINT topLeft = geometry.ClientToPage(area.left, area.top);
  const POINT bottomRight = geometry.ClientToPage(area.right, area.bottom);
  // An empty area, on the window or in page units, has nothing to draw and would ask for a backing
  // store without size.
  if (area.right - area.left > 0 && area.bottom - area.top > 0 && bottomRight.x > topLeft.x &&
      bottomRight.y > topLeft.y) {
    const double ratio = DeviceRatio();
    // The store is kept between paints and replaced only when the area does not fit or the window
    // has moved to a monitor with another pixel ratio.
    if (!m_backingStore || !m_backingStore->CanHold(area) || m_backingStore->GetDevicePixelRatio() != ratio) {
      m_backingStore.reset();
      area.left = 0;
      area.top = 0;
      // The store begins at the client corner, so its size is the area's right and bottom edge. An
      // area from 300,200 to 500,400 needs a store of 500 by 400, and client coordinates then hold
      // in it without an offset.
      m_backingStore = std::make_unique<ZDBackingStore>(area.right, area.bottom, false, ratio);
    }
    if (ZDGraphicsContext* context = m_backingStore->GetContext()) {
      // Conversion to whole page units can cut off a fraction at the far edges, so one unit is
      // added to the right and the bottom.
      const RECT pageRect{topLeft.x, topLeft.y, bottomRight.x + 1, bottomRight.y + 1};
      bool more = false;
      // The kept image is tried first, and the page draws itself only when the painter declines.
      if (!m_keptPainter.Paint(Shown(), m_backingStore.get(), area, dc.m_ps.rcPaint, &more))
        m_whiteboard->Draw(context, pageRect);
      // The painter has steps left for its image; the timer carries them on in
      // ContinueKeptDrawing, so this paint does not have to wait for them.
      if (more) SetTimer(kKeptDrawingTimer, 1, nullptr);
      // Drawn after the page and before the copy to the window, so the editor lies over the page
      // without flicker.
      m_textEditors->DrawOverlay(context);
      m_backingStore->BlitTo(dc.m_hDC, area.left, area.top, area.right, area.bottom, area.left, area.top);
      // Painted straight on the window after the copy, which would otherwise cover it again.
      PaintBesideThePage(dc.m_hDC, area, geometry);
    }
  }
  m_painting = false;
}

// The page draws only itself: the window right of and below it (a page narrower than the window,
// the strip beside the scroll bar) is filled here, or it would keep what was drawn over it last
// (a selection band's trace).
void CWhiteboardView::PaintBesideThePage(HDC dc, const RECT& area, const CViewGeometry& geometry) const {
  // In dual display the end of one page says nothing about where the other lies, so no strips are
  // worked out.
  if (m_dualDisplay || !m_pageModel) return;
  const POINT end = geometry.PageToClient(kPageUnitsWide, m_pageModel->GetPageHeight());
  const POINT start = geometry.PageToClient(0, 0);
  // Right of, below and left of the page. With the area 0,0 to 1000,700 and the page from 0,0 to
  // 800,600, the first strip is 800,0 to 1000,700 and the second 0,600 to 800,700. The third has
  // no width and is left out by the test below.
  const RECT beside[] = {{std::max(area.left, end.x), area.top, area.right, area.bottom},
                         {area.left, std::max(area.top, end.y), std::min(area.right, end.x), area.bottom},
                         {area.left, area.top, std::min(area.right, start.x), area.bottom}};
  for (const RECT& part : beside)
    if (part.right > part.left && part.bottom > part.top) ::FillRect(dc, &part, ::GetSysColorBrush(COLOR_BTNSHADOW));
}

// Does one step of the kept drawing for each tick of timer 6 and invalidates what the step has
// drawn, so that OnPaint shows it. The timer ends when no step is left or when the page or window
// is gone.
void CWhiteboardView::ContinueKeptDrawing() {
  if (!m_whiteboard || !m_hWnd) {
    KillTimer(kKeptDrawingTimer);
    return;
  }
  CRect client;
  GetClientRect(&client);
  bool more = false;
  const RECT drawn = m_keptPainter.Continue(Shown(), client, &more);
  if (drawn.right > drawn.left && drawn.bottom > drawn.top) {
    m_keptPainter.ShowAgain(drawn);
    InvalidateRect(&drawn, FALSE);
  }
  if (!more) KillTimer(kKeptDrawingTimer);
}

void CWhiteboardView::OnSize(UINT type, int cx, int cy) {
  // SetClientSize can lead to another size message, for instance when a scroll bar comes or goes,
  // and that nested one is dropped here. The flag is static, so all views share it.
  static bool sizing = false;
  CWnd::OnSize(type, cx, cy);
  if (!m_whiteboard || sizing) return;
  sizing = true;
  CRect client;
  GetClientRect(&client);
  m_whiteboard->SetClientSize(client.Width(), client.Height());
  sizing = false;
}

void CWhiteboardView::InvalidatePageRect(const RECT& pageRect) {
  if (!m_hWnd) return;
  const CViewGeometry geometry = Geometry();
  const RECT client = geometry.ClientDamage(pageRect);
  // The painter has to learn of the damage before the repaint is asked for, or the next paint
  // would show the old content from its kept image.
  m_keptPainter.Damage(m_pageModel, geometry, pageRect, client);
  InvalidateRect(&client, FALSE);
}

void CWhiteboardView::ShowVisiblePart() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  // Page content has not changed here, so the painter is asked only to show its image again,
  // without any damage.
  m_keptPainter.ShowAgain(client);
  InvalidateRect(&client, FALSE);
}

// Moves the visible rectangle so that it begins at start and keeps its size: with 100 to 500
// visible, a start of 250 gives 250 to 650. The caller makes sure that there is a document with a
// UI state.
void CWhiteboardView::ScrollTo(int bar, LONG start) {
  IDocumentUIState* ui = m_document->GetUIState();
  CRect visible;
  ui->GetVisibleRect(&visible);
  if (bar == SB_VERT)
    visible.OffsetRect(0, start - visible.top);
  else
    visible.OffsetRect(start - visible.left, 0);
  SetScrollPos(bar, start);
  ui->SetVisibleRect(visible);
}

void CWhiteboardView::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (m_dualDisplay) {
    // No control means the window's own bar or the wheel, and neither scrolls in dual display,
    // where each page has its bar.
    if (!bar) return;
    // SetScrollInfoFraction counts positions from 0 to the limit less one, so the same end is used
    // here.
    const LONG last = bar->GetScrollLimit() - 1;
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL};
    bar->GetScrollInfo(&info);
    LONG position = info.nPos;
    switch (code) {
      case SB_LINEUP: --position; break;
      case SB_LINEDOWN: ++position; break;
      case SB_PAGEUP: position -= static_cast<LONG>(info.nPage); break;
      case SB_PAGEDOWN: position += static_cast<LONG>(info.nPage); break;
      case SB_TOP: position = 0; break;
      case SB_BOTTOM: position = last; break;
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK: position = static_cast<LONG>(pos); break;
      default: break;
    }
    // The inner maximum keeps the upper bound from falling below 0, which clamp does not allow;
    // with a limit of 0, last is -1 and the position becomes 0.
    bar->SetScrollPos(std::clamp<LONG>(position, 0, std::max<LONG>(0, last)));
    // Two different dummy rectangles in turn, so that each message is announced to the page.
    m_dualScrollToggle = !m_dualScrollToggle;
    // The rectangle carries no position in dual display. Setting it only makes the document
    // announce a change, after which the page can read the bars through GetScrollFraction.
    if (m_document && m_document->GetUIState())
      m_document->GetUIState()->SetVisibleRect(m_dualScrollToggle ? RECT{0, 0, 50, 50} : RECT{50, 0, 100, 50});
    return;
  }
  if (!m_whiteboard || !m_document) return;
  RECT visible;
  m_document->GetUIState()->GetVisibleRect(&visible);
  int low = 0, high = 0;
  GetScrollRange(SB_VERT, &low, &high);
  const std::optional<LONG> top =
      ScrolledStart(CScrollRequest{code, static_cast<LONG>(pos), visible.top, visible.bottom, high, 10, 200});
  // No new start means nothing to scroll to; the bars are only brought back in line with the
  // visible rectangle.
  if (!top) {
    UpdateScrollBars();
    return;
  }
  ScrollTo(SB_VERT, *top);
}

void CWhiteboardView::OnHScroll(UINT code, UINT pos, CScrollBar*) {
  if (!m_whiteboard || !m_document) return;
  RECT visible;
  m_document->GetUIState()->GetVisibleRect(&visible);
  int low = 0, high = 0;
  GetScrollRange(SB_HORZ, &low, &high);
  const std::optional<LONG> left =
      ScrolledStart(CScrollRequest{code, static_cast<LONG>(pos), visible.left, visible.right, high, 10, 200});
  if (!left) {
    UpdateScrollBars();
    return;
  }
  ScrollTo(SB_HORZ, *left);
}

BOOL CWhiteboardView::OnMouseWheel(UINT, short delta, CPoint) {
  if (!m_whiteboard || !m_document) return FALSE;
  RECT visible;
  m_document->GetUIState()->GetVisibleRect(&visible);
  // A visible part that begins above the page is not scrolled by the wheel, but the message still
  // counts as handled.
  if (visible.top < 0) return TRUE;
  int low = 0, high = 0;
  GetScrollRange(SB_VERT, &low, &high);
  const std::optional<LONG> position = WheelScrollPosition(delta, GetScrollPos(SB_VERT), high);
  // Takes the same way as a dragged thumb. The position is raised to 0 first, since a negative one
  // would become a huge number as UINT. Without a bar control, OnVScroll ignores the call in dual
  // display.
  if (position) OnVScroll(SB_THUMBPOSITION, static_cast<UINT>(std::max<LONG>(0, *position)), nullptr);
  return TRUE;
}

// Sets the window's bars from the visible rectangle, in page units, so it has to run after each
// change of page height, zoom or client size.
void CWhiteboardView::UpdateScrollBars() {
  // The window's own bars are the single display's: in dual display each page has its bar, and
  // showing the window's would narrow the window under the pages laid out for it.
  if (!m_pageModel || !m_document || !m_hWnd || m_dualDisplay) return;
  IDocumentUIState* ui = m_document->GetUIState();
  RECT visible;
  ui->GetVisibleRect(&visible);
  const LONG visibleHeight = visible.bottom - visible.top;
  if (ui->IsFullScreen()) {
    EnableScrollBar(SB_VERT, ESB_DISABLE_BOTH);
    ShowScrollBar(SB_VERT, FALSE);
  } else {
    ShowScrollBar(SB_VERT, TRUE);
    EnableScrollBar(SB_VERT, ESB_ENABLE_BOTH);
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_POS | SIF_PAGE};
    info.nMin = 0;
    // The range is never shorter than the visible part. With a page 900 high and 150 to 750
    // visible, the range is 0 to 900, the thumb 600 and the position 150; Windows then lets the
    // position go up to 900 - 600 + 1 = 301.
    info.nMax = std::max<LONG>(m_pageModel->GetPageHeight(), visibleHeight);
    info.nPage = static_cast<UINT>(std::max<LONG>(0, visibleHeight));
    info.nPos = visible.top;
    SetScrollInfo(SB_VERT, &info);
  }
  if (m_horizontalScrolling) {
    ShowScrollBar(SB_HORZ, TRUE);
    EnableScrollBar(SB_HORZ, ESB_ENABLE_BOTH);
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_POS | SIF_PAGE};
    info.nMin = 0;
    info.nMax = kPageUnitsWide;
    info.nPage = static_cast<UINT>(std::max<LONG>(0, visible.right - visible.left));
    info.nPos = visible.left;
    SetScrollInfo(SB_HORZ, &info);
  } else {
    EnableScrollBar(SB_HORZ, ESB_DISABLE_BOTH);
    ShowScrollBar(SB_HORZ, FALSE);
  }
}

// Puts the page bars back to 0 and hides them, then shows the window's own bars again unless the
// document is in full screen. SetScrollInfoFraction shows the page bars again when a dual page
// asks for them.
void CWhiteboardView::ResetScrollBars() {
  for (auto& bar : m_pageBars) {
    if (!bar) continue;
    bar->SetScrollPos(0);
    bar->ShowScrollBar(FALSE);
  }
  if (!m_hWnd || !m_document || !m_document->GetUIState() || m_document->GetUIState()->IsFullScreen()) return;
  ShowScrollBar(SB_VERT, TRUE);
  EnableScrollBar(SB_VERT, ESB_ENABLE_BOTH);
  if (m_horizontalScrolling) {
    ShowScrollBar(SB_HORZ, TRUE);
    EnableScrollBar(SB_HORZ, ESB_ENABLE_BOTH);
  }
}

void CWhiteboardView::SetHorizontalScrolling(bool on) {
  m_horizontalScrolling = on;
  UpdateScrollBars();
  if (m_hWnd) Invalidate(TRUE);
}

// Places and sets the bar of one page in dual display, making it on first use. The page calls it
// often while laying out, so position, thumb and place are changed only where they differ, which
// saves repaints.
void CWhiteboardView::SetScrollInfoFraction(float pageFraction, float positionFraction, const RECT& r, int axis) {
  if (!m_dualDisplay || axis < 0 || axis > 1 || !m_hWnd) return;
  // Fractions outside 0 to 1 count as 0, as does a page fraction too small to matter.
  if (std::abs(pageFraction) < 0.0001f || pageFraction < 0 || pageFraction > 1) pageFraction = 0;
  if (positionFraction < 0 || positionFraction > 1) positionFraction = 0;
  const LONG width = r.right - r.left, height = r.bottom - r.top;
  if (r.left < 0 || r.top < 0 || width < 1 || height < 1) return;
  std::unique_ptr<CScrollBar>& bar = m_pageBars[axis];
  if (!bar) {
    bar = std::make_unique<CScrollBar>();
    const RECT place{axis * 21, 0, axis * 21 + 21, 220};
    // The first place is provisional, since the bar is moved to the page's rectangle further down.
    if (!bar->Create(WS_CHILD | SBS_VERT, place, this, static_cast<UINT>(100 + axis))) {
      // A bar without a window is not kept, so the next call tries to make it again.
      bar.reset();
      return;
    }
    bar->SetScrollRange(0, 1000);
  }
  // The window's own bars would take room from the client area that the pages are laid out for.
  EnableScrollBar(SB_VERT, ESB_DISABLE_BOTH);
  ShowScrollBar(SB_VERT, FALSE);
  EnableScrollBar(SB_HORZ, ESB_DISABLE_BOTH);
  ShowScrollBar(SB_HORZ, FALSE);
  CRect now;
  bar->GetWindowRect(&now);
  ScreenToClient(&now);
  if (now.left != r.left || now.top != r.top || now.right != r.right || now.bottom != r.bottom)
    bar->MoveWindow(r.left, r.top, width, height, FALSE);
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL};
  bar->GetScrollInfo(&info);
  // Fractions are mapped to the range of 1000: 0.25 gives a thumb of 250. The minimum of 1 keeps
  // the thumb valid, so 0 gives 1.
  const UINT page = static_cast<UINT>(std::max(1L, std::lround(pageFraction * 1000)));
  if (info.nPage != page) {
    SCROLLINFO set{sizeof(SCROLLINFO), SIF_PAGE};
    set.nPage = page;
    bar->SetScrollInfo(&set);
  }
  // The thumb size is set before this because it changes the limit. With a limit of 751, fraction
  // 1 gives position 750, and GetScrollFraction turns that back into 750 / (751 - 1) = 1.
  const int position = static_cast<int>(std::lround(bar->GetScrollLimit() * positionFraction)) - 1;
  if (position != bar->GetScrollPos()) bar->SetScrollPos(position);
  bar->ShowScrollBar(TRUE);
}

float CWhiteboardView::GetScrollFraction(int axis) const {
  if (!m_dualDisplay || axis < 0 || axis > 1 || !m_pageBars[axis]) return 0;
  const int limit = m_pageBars[axis]->GetScrollLimit();
  // Below a limit of 2 there is nowhere to scroll, and the division by the limit less one would
  // divide by zero.
  return limit >= 2 ? static_cast<float>(m_pageBars[axis]->GetScrollPos()) / static_cast<float>(limit - 1) : 0.0f;
}

void CWhiteboardView::OnVisiblePartChanged() {
  if (m_whiteboard) m_whiteboard->OnVisibleRectChanged();
  // The page comes first and the editor after it, so the editor's window is placed by the new
  // visible part.
  m_textEditors->FollowVisiblePart();
}

// ---- Mouse and keys ----

void CWhiteboardView::CaptureForPress(LONG request) {
  if (request == 1) {
    // While ReplayErase runs, the user's own cursor must not be clipped or captured for the
    // board's stroke.
    if (m_replayingBoardInk) return;
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    // ClipCursor works in screen coordinates, so the client rectangle is converted before the
    // geometry cuts it down.
    const RECT clip = Geometry().CaptureClip(client);
    ::ClipCursor(&clip);
    SetCapture();
    m_mouseCaptured = true;
  } else if (request == 2) {
    SetCapture();
    m_mouseCaptured = true;
  }
}

void CWhiteboardView::CancelContact(LONG contact) {
  if (contact == 0 || contact == kEveryContact) {
    // Cleared before the capture is let go: ReleaseCapture sends WM_CAPTURECHANGED at once, and
    // OnCaptureChanged would otherwise cancel the same contact a second time.
    m_mouseCaptured = false;
    ::ClipCursor(nullptr);
    // Only the view's own capture is released; when another window has already taken it, that one
    // keeps it.
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  }
  if (m_whiteboard) m_whiteboard->CancelContact(contact);
}

void CWhiteboardView::OnCaptureChanged(CWnd* gaining) {
  CWnd::OnCaptureChanged(gaining);
  // A press's own release clears the mark before it lets the capture go; anyone else taking it
  // means the release will not come here.
  if (m_mouseCaptured) CancelContact(0);
}

void CWhiteboardView::OnAppActivate(bool active) {
  // The release of a press goes to the other program once this one is inactive, so every contact
  // is ended here or strokes would stay open.
  if (!active) CancelContact(kEveryContact);
  if (m_whiteboard) m_whiteboard->OnAppActivate(active ? 1 : 0);
}

// A press first clears the link marks, takes the locks and the focus, and then becomes either a
// drag out of the view or a pointer press on the page. The locks end on every return, after the
// graphics context, in the reverse order of their making.
void CWhiteboardView::OnLButtonDown(UINT flags, CPoint point) {
  if (!m_whiteboard) return;
  m_whiteboard->ShowAllLinks(0);
  m_host->StopLinkMarkTimer();
  m_whiteboard->InvalidateLinkMarks();
  CScopedViewLock<IScriptExecutionLock> scripts(&m_scriptLock);
  CScopedViewLock<IWhiteboardChangePageLock> pages(this);
  // Kept for OnChar, which hands the page this position with each typed character.
  m_lastPress = point;
  SetFocus();
  if (m_services.tools) m_services.tools->SetCurrentContact(0);
  CWindowGraphics graphics(m_hWnd);
  // SetFocus runs other windows' focus handlers before it returns, and the page may have gone in
  // them.
  if (!m_whiteboard) return;
  // DragDetect waits until the mouse leaves the drag rectangle or the button is lifted, so the
  // page is asked first and an ordinary press is not delayed.
  if (m_whiteboard->CanDragOut(point.x, point.y) && ::DragDetect(m_hWnd, point)) {
    m_whiteboard->BeginDragOut(0, graphics.get(), flags, point.x, point.y);
    return;
  }
  // The request starts as the mouse flags. A plain left press carries MK_LBUTTON, which is 1, so
  // unless the page writes another value the cursor is clipped and the mouse captured.
  LONG capture = static_cast<LONG>(flags);
  m_whiteboard->OnPointerDown(0, graphics.get(), flags, point.x, point.y, &capture);
  CaptureForPress(capture);
}

void CWhiteboardView::OnMouseMove(UINT flags, CPoint point) {
  if (!m_whiteboard) return;
  // Windows sends no WM_SETCURSOR while the mouse is captured, so the view posts it to keep the
  // cursor right during a drag.
  PostMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(m_hWnd), HTCLIENT);
  CWindowGraphics graphics(m_hWnd);
  m_whiteboard->OnPointerMove(0, graphics.get(), flags, point.x, point.y, 0);
}

void CWhiteboardView::OnLButtonUp(UINT flags, CPoint point) {
  if (!m_whiteboard) return;
  {
    CScopedViewLock<IScriptExecutionLock> scripts(&m_scriptLock);
    CWindowGraphics graphics(m_hWnd);
    m_whiteboard->OnPointerUp(0, graphics.get(), flags, point.x, point.y);
  }
  // The lock and the window's device context are gone by now. The mark is cleared before the
  // release, so OnCaptureChanged does not take it for a lost press.
  m_mouseCaptured = false;
  ::ClipCursor(nullptr);
  ::ReleaseCapture();
}

void CWhiteboardView::OnLButtonDblClk(UINT flags, CPoint point) {
  // The first click of the pair may have left a link waiting for timer 5; a double click means
  // something else, so the link is dropped even without a page.
  m_pageParent->CancelDeferredLink();
  if (!m_whiteboard) return;
  const HRESULT answer = m_whiteboard->OnDoubleClick(point.x, point.y);
  // When the page has no use for the double click, answering S_FALSE (1) or E_NOTIMPL, the second
  // click counts as an ordinary press. Otherwise quick taps with a pen tool would lose every other
  // one.
  if (answer == 1 || answer == E_NOTIMPL) OnLButtonDown(flags, point);
}

void CWhiteboardView::OnRButtonDown(UINT flags, CPoint point) {
  // A right click during a left press is ignored, so no menu opens in the middle of a stroke.
  if (!m_whiteboard || (flags & MK_LBUTTON)) return;
  CScopedViewLock<IWhiteboardChangePageLock> pages(this);
  m_whiteboard->OnContextMenu(flags, point.x, point.y);
}

BOOL CWhiteboardView::OnSetCursor(CWnd*, UINT, UINT) {
  if (m_busyCursor) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    return TRUE;
  }
  if (!m_whiteboard) return TRUE;
  POINT at;
  ::GetCursorPos(&at);
  ScreenToClient(&at);
  return m_whiteboard->OnSetCursor(at.x, at.y) >= 0;
}

void CWhiteboardView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (m_handlingKey) return;
  // Reset on every way out. A key message that arrives while the page handles this one, from a
  // menu or dialog it opened, is turned away above.
  const QScopedValueRollback<bool> handling(m_handlingKey, true);
  // Flags and repeat count are put back together as in the message's lParam: flags 0x1E with a
  // repeat of 1 give 0x001E0001. A negative answer leaves the key to the window's default
  // handling.
  if (!m_whiteboard || m_whiteboard->OnKeyDown(key, (flags << 16) | repeat) < 0) CWnd::OnKeyDown(key, repeat, flags);
}

void CWhiteboardView::OnKeyUp(UINT key, UINT repeat, UINT flags) {
  if (m_handlingKey) return;
  const QScopedValueRollback<bool> handling(m_handlingKey, true);
  if (!m_whiteboard || m_whiteboard->OnKeyUp(key, (flags << 16) | repeat) < 0) CWnd::OnKeyUp(key, repeat, flags);
}

void CWhiteboardView::OnChar(UINT ch, UINT, UINT) {
  if (!m_whiteboard || m_handlingKey) return;
  // The high bit means that the button is down now. Characters typed during a press are dropped,
  // so they cannot start a text in the middle of a stroke.
  for (int button : {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON})
    if (::GetAsyncKeyState(button) & 0x8000) return;
  // A press on the very edge, with one coordinate 0, is treated like no press at all, and the page
  // gets 0,0.
  if (m_lastPress.x == 0 || m_lastPress.y == 0) m_lastPress = POINT{0, 0};
  const QScopedValueRollback<bool> handling(m_handlingKey, true);
  if (m_whiteboard->OnChar(m_lastPress.x, m_lastPress.y, ch) >= 0) UpdateScrollBars();
}

// While a text is edited the keyboard is the editor's: the focus the view gets back (a dialog or
// a menu closed, the frame activated) goes on to it, or the keys would reach no one.
void CWhiteboardView::OnSetFocus(CWnd* old) {
  CWnd::OnSetFocus(old);
  // This takes the focus away from the view again while the message is still being handled, so
  // OnKillFocus follows at once.
  if (CRichEditWrapper* editor = m_textEditors->Editor()) editor->SetFocus();
}

void CWhiteboardView::OnKillFocus(CWnd* next) { CWnd::OnKillFocus(next); }

void CWhiteboardView::OnTimer(UINT_PTR id) {
  if (id == CViewPageParent::kLinkTimer) {
    // Windows timers repeat until killed, and this one has to fire only once. It is killed before
    // the link is followed, since that may run for long and let the next tick in.
    KillTimer(id);
    m_pageParent->OnLinkTimer();
    return;
  }
  if (id == kProductUpdateTimer) {
    KillTimer(id);
    LaunchProductUpdate();
    return;
  }
  if (id == kKeptDrawingTimer) {
    ContinueKeptDrawing();
    return;
  }
  CWnd::OnTimer(id);
}

LRESULT CWhiteboardView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The second test keeps a board message number of 0 from matching WM_NULL, which is 0 as well.
  if (message == CKBSDK2::KBSDK_NEW_MESSAGE && message != 0) {
    if (m_board) m_board->KBSDKProcessData();
    return 0;
  }
  // A contact that was fed to the board ends here. Passed on to the default handling, Windows
  // would make mouse messages of it and the stroke would be drawn twice.
  if ((message == WM_POINTERDOWN || message == WM_POINTERUPDATE || message == WM_POINTERUP) &&
      FeedPenOrTouch(message, wParam))
    return 0;
  return CWnd::WindowProc(message, wParam, lParam);
}

// Pens and fingers on the window are the desktop board's pens: their contacts go to the board
// connection, which hands them back as pen events (they never change the tool).
bool CWhiteboardView::FeedPenOrTouch(UINT message, WPARAM wParam) {
  platform::ui::CPointerContact contact;
  if (!m_board || !platform::ui::GetPointerContact(GET_POINTERID_WPARAM(wParam), &contact)) return false;
  // Mouse pointers are left to the ordinary mouse messages; false sends the message on to the
  // default handling.
  if (contact.type != PT_PEN && contact.type != PT_TOUCH) return false;
  using Phase = platform::board::CPointerContact::Phase;
  platform::board::CPointerContact fed;
  fed.id = contact.id;
  fed.point = QPoint(contact.client.x, contact.client.y);
  // Cut off at 1023: 1024, the highest pressure Windows reports, becomes 1023, and lower values
  // pass unchanged.
  fed.pressure = static_cast<int>(std::min<UINT32>(contact.pressure, 1023));
  const bool cancelled = IS_POINTER_FLAG_SET_WPARAM(wParam, POINTER_MESSAGE_FLAG_CANCELED);
  // A lift marked as cancelled ends the contact without finishing its stroke. An update counts as
  // a move only while the contact touches the screen and as hovering otherwise.
  fed.phase = message == WM_POINTERDOWN ? Phase::kDown
              : message == WM_POINTERUP ? (cancelled ? Phase::kCancel : Phase::kUp)
              : contact.inContact       ? Phase::kMove
                                        : Phase::kHover;
  platform::board::FeedPointerContact(m_hWnd, fed);
  return true;
}

void CWhiteboardView::SetBoardMouseEvents(int mode, int contact) {
  // Contact 0 is the mouse itself, which the board does not send, so there is nothing to switch
  // for it.
  if (contact != 0 && m_board) {
    if (mode == 1) PostMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(m_hWnd), HTCLIENT);
    m_board->KBSDKSendMouseEvents(CKBSDKWnd(m_hWnd), mode == 1 ? 1 : 0, contact);
  }
  (void)mode;
}

// ---- Board pens ----

void CWhiteboardView::OnXYDown(int x, int y, int, int pointerId) {
  if (!m_whiteboard) return;
  ::SetCursor(nullptr);
  LogBoardPen(1);
  if (m_services.tools) {
    m_services.tools->SetCurrentContact(pointerId);
    // From here until the lift, OnXMLToolChangeW stores a new tool for this contact instead of
    // applying it.
    m_services.tools->SetContactFlag(pointerId, true);
  }
  CWindowGraphics graphics(m_hWnd);
  LONG capture = 0;
  // The capture request is not acted on: the board goes on reporting its pens wherever they are,
  // so the mouse need not be captured for them.
  m_whiteboard->OnPointerDown(static_cast<USHORT>(pointerId), graphics.get(), kProjectedPen, x, y, &capture);
}

void CWhiteboardView::OnXYMove(int x, int y, int, int pointerId) {
  if (!m_whiteboard) return;
  if (m_services.tools && m_services.tools->GetToolKind(pointerId) == TOOLKIND_SELECTION) return;
  CWindowGraphics graphics(m_hWnd);
  // How old the move is, in milliseconds. Unsigned subtraction also holds when the tick count
  // wraps: 0x10 - 0xFFFFFFF0 gives 0x20, or 32.
  const DWORD age = GetTickCount() - m_host->LastMessageTime();
  m_whiteboard->OnPointerMove(static_cast<USHORT>(pointerId), graphics.get(), kProjectedPen, x, y, age);
}

void CWhiteboardView::OnXYUp(int x, int y, int, int pointerId) {
  if (!m_whiteboard) return;
  LogBoardPen(0);
  ::ReleaseCapture();
  {
    CWindowGraphics graphics(m_hWnd);
    m_whiteboard->OnPointerUp(static_cast<USHORT>(pointerId), graphics.get(), kProjectedPen, x, y);
  }
  if (!m_services.tools) return;
  // Cleared before the stored tool is applied; with the flag still set, OnXMLToolChangeW would
  // only store the description again.
  m_services.tools->SetContactFlag(pointerId, false);
  // A tool chosen at the pen tray during the stroke takes effect now.
  if (m_services.tools->HasToolDescription(pointerId)) {
    QString description;
    m_services.tools->GetToolDescription(description, pointerId);
    if (!description.isEmpty()) {
      OnXMLToolChangeW(pointerId, reinterpret_cast<LPCWSTR>(description.utf16()));
      // Emptied after use, or the same tool would come back after the next stroke.
      m_services.tools->SetToolDescription(pointerId, QString());
    }
  }
}

void CWhiteboardView::OnXYCancel(int pointerId) {
  if (!m_whiteboard) return;
  LogBoardPen(0);
  CancelContact(pointerId);
  // The pen is up: a tool chosen at the tray meanwhile waits for its next press.
  if (m_services.tools) m_services.tools->SetContactFlag(pointerId, false);
}

// Applies a tool the board reports for one contact, or puts it aside while that contact is down;
// OnXYUp applies it later. A null text is taken as an empty one.
void CWhiteboardView::OnXMLToolChangeW(int pointerId, LPCWSTR xml) {
  const QString text = ToQString(xml);
  // While the pen is down its tool stays; the description waits for the lift.
  if (m_services.tools && m_services.tools->GetContactFlag(pointerId)) {
    m_services.tools->SetToolDescription(pointerId, text);
    return;
  }
  CBoardToTool(m_services.tools).ApplyBoardToolXml(pointerId, text.toStdString());
}

void CWhiteboardView::OnXYNonProjectedDown(int x, int y, int, int pointerId) {
  if (!m_whiteboard) return;
  // The board's 4096 steps each way are mapped to 800 by 600 page units: 2048,2048 gives 400,300.
  // Multiplying before dividing keeps the precision in whole numbers.
  const POINT client = PageToClient(x * 800 / 4096, y * 600 / 4096);
  // A pen off the projected image cannot select anything there, so the selection tool is replaced
  // by an eraser before the press is handed on.
  if (m_services.tools && m_services.tools->GetCurrentToolKind() == TOOLKIND_SELECTION)
    m_services.tools->SetEraserTool(pointerId, 15);
  CWindowGraphics graphics(m_hWnd);
  LONG capture = 0;
  m_whiteboard->OnPointerDown(static_cast<USHORT>(pointerId), graphics.get(), kNonProjectedPen, client.x, client.y,
                              &capture);
}

void CWhiteboardView::OnXYNonProjectedMove(int x, int y, int, int pointerId) {
  if (!m_whiteboard) return;
  const POINT client = PageToClient(x * 800 / 4096, y * 600 / 4096);
  CWindowGraphics graphics(m_hWnd);
  m_whiteboard->OnPointerMove(static_cast<USHORT>(pointerId), graphics.get(), kNonProjectedPen, client.x, client.y, 0);
}

void CWhiteboardView::OnXYNonProjectedUp(int x, int y, int, int pointerId) {
  if (!m_whiteboard) return;
  const POINT client = PageToClient(x * 800 / 4096, y * 600 / 4096);
  ::ReleaseCapture();
  CWindowGraphics graphics(m_hWnd);
  m_whiteboard->OnPointerUp(static_cast<USHORT>(pointerId), graphics.get(), kNonProjectedPen, client.x, client.y);
}

// Takes ink that the board drew over the window: an erasing stroke is replayed as pointer input,
// and anything else is added as an object. Text whose points cannot be read is dropped.
void CWhiteboardView::OnXMLAnnotW(LPCWSTR xml) {
  const std::string text = ToQString(xml).toStdString();
  const CBoardRecord record = SplitBoardRecord(text);
  POINT origin{0, 0};
  if (m_hWnd) ClientToScreen(&origin);
  const CViewGeometry geometry = Geometry();
  const bool erase = record.erase;
  // Points come in screen coordinates. With the client corner at 100,50 the point 300,250 becomes
  // 200,200. Objects are then taken on to page units, while an erasing stroke stays in client
  // coordinates, which the pointer calls expect.
  const std::optional<std::string> object = TransformBoardPoints(record.objectXml, [&](float* x, float* y) {
    *x -= static_cast<float>(origin.x);
    *y -= static_cast<float>(origin.y);
    if (!erase) geometry.ClientToPageF(x, y);
  });
  if (!object) return;
  if (erase) {
    const CEraseStroke stroke = ReadEraseStroke(*object);
    ReplayErase(record.boardNumber, stroke.points, stroke.strokeWidth);
  } else {
    AddBoardObject(*object);
  }
}

void CWhiteboardView::ReplayErase(int board, const std::vector<std::pair<float, float>>& points, int strokeWidth) {
  if (!m_whiteboard || points.empty()) return;
  m_replayingBoardInk = true;
  const USHORT contact = static_cast<USHORT>(board);
  const QString eraser = QStringLiteral("<eraser_tool stroke-width=\"%1\" auto-size=\"0\" />").arg(strokeWidth);
  // The page is tested on each round, because a pointer call may end with the page dropped.
  for (size_t i = 0; i < points.size() && m_whiteboard; ++i) {
    const LONG x = static_cast<LONG>(points[i].first), y = static_cast<LONG>(points[i].second);
    CWindowGraphics graphics(m_hWnd);
    if (i == 0) {
      // The eraser is chosen before the press, since the page takes the contact's tool when the
      // stroke begins.
      OnXMLToolChangeW(board, reinterpret_cast<LPCWSTR>(eraser.utf16()));
      LONG capture = 0;
      m_whiteboard->OnPointerDown(contact, graphics.get(), 0, x, y, &capture);
    } else if (i + 1 < points.size()) {
      m_whiteboard->OnPointerMove(contact, graphics.get(), 0, x, y, 0);
    }
    // A stroke of one point is pressed and lifted at that point.
    if (i + 1 == points.size() && m_whiteboard) {
      m_whiteboard->OnPointerUp(contact, graphics.get(), 0, x, y);
      OnXMLToolChangeW(board, u"<no_tool />");
    }
  }
  m_replayingBoardInk = false;
}

void CWhiteboardView::AddBoardObject(const std::string& xml) {
  if (!m_document || !m_pageController) return;
  IAnnotation4Base* object = nullptr;
  if (FAILED(ParseAnnotationFromSvgText(xml, m_document->GetTempFileManager(), &object)) || !object) return;
  // The undo state is recorded before the object is added, and only once the text has been read,
  // so a failed parse leaves no empty step.
  m_pageController->RecordPageState(18, false);
  const LONG id = m_pageController->RegisterAnnotation(object);
  m_pageController->AddAnnotation(id, -1);
  // Gives up the reference the parser handed out; the page controller keeps what it needs.
  object->Release();
}

void CWhiteboardView::OnPrint(int) {
  if (!m_document || !m_document->GetUIState()) return;
  // The index counts from 0 and the printed range from 1, so index 0 prints pages 1 to 1.
  const int page = m_document->GetUIState()->GetCurrentPageIndex() + 1;
  m_host->PrintPages(3, page, page);
}

void CWhiteboardView::OnNext(int) { m_host->ShowNextPage(); }
void CWhiteboardView::OnPrevious(int) { m_host->ShowPreviousPage(); }
void CWhiteboardView::OnClear(int) { m_host->ClearCurrentPage(); }

// ---- Drag and drop ----

HRESULT CWhiteboardView::OnDragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
  m_dropKind = 0;
  POINT client{point.x, point.y};
  if (m_hWnd) ScreenToClient(&client);
  const LONG content = m_whiteboard ? ClassifyDrop(m_services, data) : 0;
  switch (content) {
    case 1: m_dropKind = 1; break;
    // Objects take the kind StartDragOut worked out for the drag now running; it sets the value
    // back to 7 when the drag ends.
    case 2: m_dropKind = m_dragOutKind; break;
    case 3: m_dropKind = 3; break;
    // The view's drop kinds differ from the content kinds here: rich text is content 4 but drop
    // kind 2.
    case 4: m_dropKind = 2; break;
    default: m_dropKind = 0; break;
  }
  if (m_dropKind == 0) {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  // The page's copy preference is a one-shot flag: read once per drag.
  m_prefersCopy = m_whiteboard->TakeFlashDragFlag();
  *effect = DropEffectFor(m_dropKind, keyState, *effect, m_prefersCopy);
  // The page keeps the image (the picture dragged, or the objects' preview) as its drag feedback.
  if (*effect != DROPEFFECT_NONE)
    m_whiteboard->OnDragEnter(m_dropKind, LoadImageFromDataObject(data), *effect == DROPEFFECT_COPY, client.x,
                              client.y);
  return S_OK;
}

HRESULT CWhiteboardView::OnDragOver(DWORD keyState, POINTL point, DWORD* effect) {
  // The data is not looked at again on each move; the kind found in OnDragEnter holds for the
  // whole drag.
  if (m_dropKind == 0 || !m_whiteboard) {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  POINT client{point.x, point.y};
  if (m_hWnd) ScreenToClient(&client);
  *effect = DropEffectFor(m_dropKind, keyState, *effect, m_prefersCopy);
  // The page is asked only when the drop has an effect at all, and can still refuse the place
  // under the cursor.
  if (*effect != DROPEFFECT_NONE &&
      !m_whiteboard->OnDragOver(m_dropKind, *effect == DROPEFFECT_COPY, client.x, client.y))
    *effect = DROPEFFECT_NONE;
  return S_OK;
}

HRESULT CWhiteboardView::OnDragLeave() {
  if (m_whiteboard) m_whiteboard->OnDragLeave();
  return S_OK;
}

// Tries the places for a drop in turn: an object under the cursor that takes it, then a move of
// the dragged objects within the page, then an insertion of new objects. The first that succeeds
// ends the drop.
HRESULT CWhiteboardView::OnDrop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
  // Set before any return, because StartDragOut reads it once DoDragDrop comes back, to tell a
  // drop in a view from one in another program.
  SetDroppedInView(true);
  if (m_dropKind == 0 || !m_whiteboard) {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  CScopedViewLock<IWhiteboardChangePageLock> pages(this);
  POINT client{point.x, point.y};
  if (m_hWnd) ScreenToClient(&client);
  *effect = DropEffectFor(m_dropKind, keyState, *effect, m_prefersCopy);
  if (*effect == DROPEFFECT_NONE) return S_OK;
  // Read before the page is given the data, as a drop onto an object can change or drop the page.
  const POINT pagePoint = m_whiteboard->GetDropPosition(client.x, client.y);
  if (DropOntoObject(data, client)) return S_OK;
  if (!m_whiteboard) return S_OK;
  if (*effect == DROPEFFECT_MOVE && m_whiteboard->OnDropMove(client.x, client.y)) return S_OK;
  if (IStatCollector* stats = GetStatCollector()) {
    const CStatValue values[] = {"annotation"};
    stats->LogValues(11, "s", values);
  }
  const std::vector<LONG> ids = InsertData(data, pagePoint, UNDO_DRAG_AND_DROP);
  if (m_whiteboard && !ids.empty()) m_whiteboard->SelectByIdList(ids);
  // The focus is taken only when the active window has the same root window as the view, so a drop
  // does not pull the keyboard away from another one.
  if (m_hWnd && ::GetActiveWindow() && ::GetAncestor(::GetActiveWindow(), GA_ROOT) == ::GetAncestor(m_hWnd, GA_ROOT))
    SetFocus();
  return S_OK;
}

CDropImportSetup CWhiteboardView::ImportSetup() const {
  return CDropImportSetup{IsBoardConnected(), m_services.soundMask, m_services.videoMask, m_services.converter};
}

bool CWhiteboardView::DropOntoObject(IDataObject* data, POINT client) {
  const auto drop = m_services.dropImport.dropAsPackages;
  if (!drop || !m_whiteboard->CanAcceptDrop(m_dropKind, client.x, client.y)) return false;
  // Each import has a folder of its own, which its importer removes.
  const CFolderPath scratch = MakePrivateTempFolder(QStringLiteral("PGRScratch"));
  if (scratch.IsEmpty()) return false;
  // Copied, because m_dropKind can change when a drag enters while the import is still running.
  const LONG kind = m_dropKind;
  return drop(data, scratch, ImportSetup(), [&](const std::vector<QString>& packages) {
    // The import may take long and let messages in, so the page may have gone before the packages
    // are ready.
    if (!m_whiteboard) return false;
    std::vector<CFilePath> files(packages.begin(), packages.end());
    return SUCCEEDED(m_whiteboard->OnDrop(kind, client.x, client.y, files));
  });
}

std::vector<LONG> CWhiteboardView::InsertData(IDataObject* data, POINT pagePoint, int undoKind) {
  std::vector<LONG> ids;
  const auto insert = m_services.dropImport.insertAtPoint;
  if (!insert || !m_document || !m_document->GetUIState()) return ids;
  const CFolderPath scratch = MakePrivateTempFolder(QStringLiteral("PGRScratch"));
  if (scratch.IsEmpty()) return ids;
  CViewImportDestination destination(m_document, m_services.myContent);
  std::vector<IAnnotation4Base*> added;
  insert(data, m_document->GetTempFileManager(), scratch, ImportSetup(), undoKind, static_cast<float>(pagePoint.x),
         static_cast<float>(pagePoint.y), &destination, m_document->GetUIState()->GetCurrentPageIndex(), &added);
  // Each object comes with a reference for this method. The id is read first, since the object may
  // go with its release.
  for (IAnnotation4Base* object : added) {
    ids.push_back(GetAnnotationId(object));
    object->Release();
  }
  return ids;
}

// Runs the whole drag inside DoDragDrop and returns when it is over. True only for a move that
// ended in a view; a copy, a cancelled drag or a move into another program gives false.
bool CWhiteboardView::StartDragOut(const std::vector<IAnnotation4Base*>& objects) {
  IDataObject* data = nullptr;
  if (const auto create = m_services.dropImport.createDataObject; !create || FAILED(create(objects, &data)))
    data = nullptr;
  if (!data) return false;
  auto* source = new CViewDropSource;
  m_dragOutKind = DragOutKindFor(objects);
  // Clears the mark of an earlier drop, which would otherwise make a move into another program
  // look like one into a view.
  SetDroppedInView(false);
  DWORD effect = DROPEFFECT_NONE;
  const HRESULT result = ::DoDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
  source->Release();
  data->Release();
  m_dragOutKind = 7;
  return result == DRAGDROP_S_DROP && effect == DROPEFFECT_MOVE && WasDroppedInView();
}

// ---- Sounds ----

QString CWhiteboardView::ImportSoundFile(const CFilePath& file) {
  ITempFileManager* files = m_document ? m_document->GetTempFileManager() : nullptr;
  if (!files || file.IsEmpty()) return QString();
  CFilePath source = file;
  bool converted = false;
  // The comparison ignores case, so .MP3 passes unconverted. Any other file is converted to an
  // .mp3 with an unused name in the document's sound folder.
  if (file.GetExtension().compare(QStringLiteral(".mp3"), Qt::CaseInsensitive) != 0) {
    CFolderPath folder = m_document->GetWorkingFolder();
    folder.Append(QStringLiteral("sound"));
    const CFilePath target = folder.MakeUniqueFilePath(file.GetTitle(), QStringLiteral(".mp3"));
    if (!CreateFolderTree(folder) || !m_host->ConvertFile(file.ToString(), target.ToString())) return QString();
    source = target;
    converted = true;
  }
  QString token;
  if (FAILED(files->AddFile(source, source.GetTitle(), &token, !converted))) return QString();
  return token;
}

// Lets the user choose the sound of the selected objects and sets file and launch mode together.
// False when the dialog was cancelled, the page went meanwhile or the new file could not be
// imported; the properties are then unchanged.
bool CWhiteboardView::AttachSoundToSelection() {
  IWhiteboardPage3* page = m_whiteboard;
  if (!page || !m_document || !m_services.chooseSound) return false;
  CStringProp sound(11);
  // A failed read may have left something in the property, so it starts again as an empty one.
  if (FAILED(page->GetSelectionProperty(sound))) sound = CStringProp(11);
  CLongProp launch(12);
  if (FAILED(page->GetSelectionProperty(launch))) launch = CLongProp(12);
  CSoundChoice now;
  now.file = sound.Value();
  // The object stores the launch mode with the opposite sign: a stored -2 is 2 in the dialog, and
  // the answer is turned round again below.
  now.launchMode = -launch.Value();
  if (!now.file.isEmpty()) now.resolved = m_document->GetTempFileManager()->ResolveFileLink(now.file);
  std::vector<IAnnotation4Base*> selected;
  page->GetSelectedAnnotationList(&selected);
  // The object's own sound is paused, so it does not play over a sound tried out in the dialog.
  if (!selected.empty()) page->PauseObjectSound(GetAnnotationId(selected.front()));
  for (IAnnotation4Base* object : selected) object->Release();
  now.wholeObjectTaken =
      (page->SelectionContainsFlash() && page->GetSelectionCount() > 0) || page->SelectionHasLinkOnObjectClick();
  const std::optional<CSoundChoice> answer = m_services.chooseSound(now);
  if (!answer || !m_whiteboard) return false;
  QString reference = now.file;
  LONG mode = -answer->launchMode;
  // An empty file takes the sound away, and the launch mode goes back to 0 with it.
  if (answer->file.isEmpty()) {
    reference.clear();
    mode = 0;
  } else if (answer->file != now.file) {
    reference = ImportSoundFile(CFilePath(answer->file));
    if (reference.isEmpty()) return false;
  }
  const CStringProp newSound(11, reference);
  const CLongProp newLaunch(12, mode);
  m_whiteboard->SetSelectionProperties({&newSound, &newLaunch});
  return true;
}

bool CWhiteboardView::InsertFiles(const std::vector<CFilePath>& files, std::vector<LONG>* ids) {
  if (!m_document || !m_pageController) return false;
  std::vector<IAnnotation4Base*> objects;
  // The import consumes what it is handed (moved into the working folder or deleted).
  m_document->GetTempFileManager()->InsertFileCopies(files, &objects);
  for (IAnnotation4Base* object : objects) {
    const LONG id = m_pageController->RegisterAnnotation(object);
    // An id is listed only when the page took the object, so callers can select by the list
    // without meeting missing objects. The list itself may be null.
    if (SUCCEEDED(m_pageController->AddAnnotation(id, -1)) && ids) ids->push_back(id);
    object->Release();
  }
  return true;
}

bool CWhiteboardView::InsertSoundObject() {
  if (!m_services.chooseSound) return false;
  const std::optional<CSoundChoice> answer = m_services.chooseSound(CSoundChoice{});
  if (!answer) return false;
  if (!answer->file.isEmpty()) InsertFilesAsStep({CFilePath(answer->file)}, nullptr);
  // True means the dialog was confirmed, even when no file was chosen and nothing was inserted.
  return true;
}

bool CWhiteboardView::InsertFilesAsStep(const std::vector<CFilePath>& files, std::vector<LONG>* ids) {
  // The undo step is what marks the document changed: without it the new objects would go
  // unsaved when the lesson is closed.
  if (m_pageController && !files.empty()) m_pageController->RecordPageState(UNDO_INSERT, false);
  return InsertFiles(files, ids);
}

int CWhiteboardView::InsertDroppedFiles(const std::vector<CFilePath>& files) {
  if (files.empty() || !m_document) return 0;
  // What the current page holds stays as it is: the files go on a page of their own after it
  // (the host adds none after a blank page).
  m_host->InsertPageAfterCurrent();
  std::vector<LONG> ids;
  if (!InsertFilesAsStep(files, &ids)) return 0;
  // Counts the objects that reached the page, which can differ from the number of files.
  return static_cast<int>(ids.size());
}

// ---- Pages with text, the board's new page, the product update ----

namespace {

bool HasNoTextObjects(INotePageModel* model) {
  // A missing model has no objects, so the page counts as one without text and the search goes on
  // past it.
  for (int i = 0; model && i < model->GetAnnotationCount(); ++i) {
    IAnnotation4Base* object = model->GetAnnotationAt(i);
    if (IsTextAnnotation(object) || (IsGroupAnnotation(object) && GroupContainsText(object))) return false;
  }
  return true;
}

}  // namespace

// Searches forward from the page after the current one, wraps round at the end and shows the first
// page that holds text. The search ends with false at stopPage or after a full round.
bool CWhiteboardView::FindNextPageWithText(const QString& stopPage) {
  if (!m_document || !m_document->GetUIState()) return false;
  IPageListModel* pages = m_document->GetPageListModel();
  const int count = pages->GetPageCount();
  int index = m_document->GetUIState()->GetCurrentPageIndex();
  for (int step = 0; step < count; ++step) {
    // With 4 pages and the current index 2, the order is 3, 0, 1, 2: the current page itself comes
    // last.
    index = (index + 1) % count;
    QString name;
    if (FAILED(pages->GetPageNameAt(index, &name)) || name == stopPage) return false;
    if (!HasNoTextObjects(pages->GetPageModel(name))) {
      // Setting the page with its announcement is the one announcement of the change.
      m_document->GetUIState()->SetCurrentPage(name, true);
      return true;
    }
  }
  return false;
}

void CWhiteboardView::OnBoardNewPage(int withPage) {
  // A request that comes in while one is being served, or before there is a document, goes to
  // another instance instead of nesting here.
  if (g_servingNewPage || !m_document) {
    m_host->HandNewPageToOtherInstance(withPage);
    return;
  }
  g_servingNewPage = true;
  if (withPage != 0) m_host->InsertPageAfterCurrent();
  m_host->PasteClipboardBitmap();
  // Cleared after every request, bitmap or not, so the next request is served here too.
  g_servingNewPage = false;
}

void CWhiteboardView::LaunchProductUpdate() {
  const QString folderText = m_services.productUpdateFolder ? m_services.productUpdateFolder() : QString();
  // An unset folder names nothing: joined, it would name a file at the root.
  if (folderText.isEmpty()) return;
  CFolderPath folder(folderText);
  const CFilePath shortcut = folder.Combine(QStringLiteral("Silent KavraProductUpdate.lnk"));
  if (!CBoardToolsLauncher::IsFileAccessible(shortcut.ToString())) return;
  ::ShellExecuteW(m_hWnd, u"open", reinterpret_cast<LPCWSTR>(shortcut.ToString().utf16()), nullptr, nullptr, SW_HIDE);
}

// ---- Colours, the page shown, the language ----

bool CWhiteboardView::ShowColorPopup(POINT at, LONG current, BYTE kind, LONG* chosen) {
  if (!m_services.chooseColor) return false;
  // An empty answer means the popup was cancelled; chosen is then left as the caller set it.
  const std::optional<LONG> colour = m_services.chooseColor(at, current, kind);
  if (!colour) return false;
  *chosen = *colour;
  return true;
}

void CWhiteboardView::OnPageDisplayed(const QString& pageName) {
  if (!m_document) return;
  QString current;
  if (IDocumentUIState* ui = m_document->GetUIState()) ui->GetCurrentPageName(&current);
  m_host->SetPageTitle(current);
  m_host->SetPageTitle(pageName);
  // Bound again because the document can show another page without a rebuild; scroll bars, undo
  // steps and insertions work on these two.
  m_pageModel = m_document->GetPageListModel()->GetPageModel(pageName);
  m_pageController = m_document->GetPageListController()->GetPageController(pageName);
}

void CWhiteboardView::OnLanguageChanged(bool) {
  const CPageTexts texts = MakePageTexts();
  // Comes before the test for a page, since the window's direction changes with the language even
  // when the view is empty.
  ApplyLayoutDirection();
  if (!m_whiteboard) return;
  m_whiteboard->SetTexts(texts.memory, texts.extendPage);
  RelayoutWhiteboard();
}

void CWhiteboardView::ApplyLayoutDirection() {
  // Right to left applies when both answers agree. A left-to-right language gives it with the side
  // bar on the left and not with it on the right; a right-to-left language turns this round.
  if (m_hWnd) SetWindowRightToLeft(m_hWnd, IsGUILangRightToLeft() == m_host->IsSideBarOnRight(), true);
}

// ---- Page operations ----

void CWhiteboardView::ToggleScreenShade() {
  FinishTextEditing();
  if (!m_pageModel || !m_pageController) return;
  LONG left = 0, top = 0, right = 0, bottom = 0;
  // Read before anything changes; the log entry, the undo record, the new shade and the menu mark
  // all follow from this one value.
  const bool shaded = m_pageModel->GetScreenShade(&left, &top, &right, &bottom) != 0;
  if (IStatCollector* stats = GetStatCollector()) {
    const CStatValue values[] = {shaded ? "Screen Turned Off" : "Screen Turned On"};
    stats->LogValues(8, "s", values);
  }
  m_pageController->RecordScreenShade(shaded ? 56 : 55);
  if (shaded)
    m_pageController->SetScreenShade(0, 0, 0, 0, 0, true);
  else
    m_pageController->SetScreenShade(0, 0, kPageUnitsWide, m_pageModel->GetPageHeight(), 15, true);
  m_host->SetScreenShadeChecked(!shaded);
}

void CWhiteboardView::InsertBlankPage() {
  if (!m_whiteboard || !m_document || !m_pageModel) return;
  IDocumentUIState* ui = m_document->GetUIState();
  QString current;
  ui->GetCurrentPageName(&current);
  const int index = m_document->GetPageListModel()->IndexOfPage(current);
  IPageListController* pages = m_document->GetPageListController();
  pages->RecordPageListUndo(44);
  // The new page goes right behind the current one: with the current page at index 2 it is added
  // at 3. An empty name means that none was added, and the current page stays.
  const QString added = pages->AddPage(index + 1);
  if (!added.isEmpty()) ui->SetCurrentPage(added, true);
}

void CWhiteboardView::DeleteCurrentPage() {
  if (!m_document || !m_document->GetUIState()) return;
  QString current;
  m_document->GetUIState()->GetCurrentPageName(&current);
  if (!current.isEmpty()) m_host->DeletePageFromSorter(current);
}

void CWhiteboardView::InsertChosenFiles(UINT command) {
  if (!m_whiteboard || !m_services.chooseInsertFiles) return;
  const std::vector<CFilePath> files = m_services.chooseInsertFiles(command);
  // The dialog lets other messages in, so the page is tested again before anything is inserted.
  if (files.empty() || !m_whiteboard) return;
  std::vector<LONG> ids;
  InsertFilesAsStep(files, &ids);
  if (m_whiteboard && !ids.empty()) m_whiteboard->SelectByIdList(ids);
}

void CWhiteboardView::ChooseBackgroundColor() {
  if (!m_whiteboard) return;
  LONG current = 0;
  m_whiteboard->GetBackgroundColor(&current);
  POINT cursor{0, 0};
  ::GetCursorPos(&cursor);
  // Starts as the present colour, so the page gets a valid value whatever the popup leaves in it.
  LONG chosen = current;
  // A background always has a colour: the popup offers no "No Fill".
  if (ShowColorPopup(cursor, current, 0, &chosen) && m_whiteboard && chosen >= 0)
    m_whiteboard->SetBackgroundColor(chosen);
}

// ---- Commands ----

int CWhiteboardView::CommandState(int code) const {
  // Without commands or a page the answer is 3, the same as in CommandColors.
  return m_commands && m_whiteboard ? m_commands->GetCommandState(code) : 3;
}

int CWhiteboardView::CommandColors(LONG* outline, LONG* fill) const {
  *outline = *fill = -2;
  return m_commands && m_whiteboard ? m_commands->GetSelectionColors(outline, fill) : 3;
}

// Offers a command to the view first and to the window's default routing after that. A command the
// view does not know falls through all three tests.
BOOL CWhiteboardView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  if (!info && code == CN_COMMAND && RunViewCommand(*this, id)) return TRUE;
  // With info set, the framework only asks whether someone handles the command, so it must be
  // answered without running it.
  if (info && code == CN_COMMAND && HasViewCommand(id)) return TRUE;
  if (!info && code == CN_UPDATE_COMMAND_UI && extra && UpdateViewCommand(*this, id, static_cast<CCmdUI*>(extra)))
    return TRUE;
  return CWnd::OnCmdMsg(id, code, extra, info);
}
