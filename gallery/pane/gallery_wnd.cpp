// The gallery pane of the side bar.
#include "gallery/pane/gallery_wnd.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

#include "core/files/file_system.h"
#include "core/settings/settings_store.h"
#include "core/zd/zd_image.h"
#include "exchange/co_generic_drop_source.h"
#include "exchange/gallery_item_drag_data.h"
#include "gallery/display/gallery_display_resources_win32.h"
#include "gallery/pane/dialogs/gallery_pane_prompts.h"
#include "gallery/pane/gallery_content_import.h"
#include "gallery/store/gallery_environment.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_languages.h"
#include "gallery/store/gallery_lock.h"
#include "gallery/store/gallery_name_value_list.h"
#include "gallery/tasks/gallery_add_files.h"
#include "gallery/tasks/gallery_editing.h"
#include "gallery/tasks/gallery_interface.h"
#include "gallery/tasks/gallery_my_content_collections.h"
#include "gallery/tasks/gallery_root_nodes.h"
#include "gallery/tasks/gallery_search_results.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/controls/combo_box_ex.h"
#include "platform/ui/resources.h"
#include "platform/ui/winuser.h"
#include "platform/win/window_constants.h"

namespace {

// Runs the gallery side pane: a row of buttons with the search box, the folder tree, the item view
// and a splitter between the two. The children call the pane back as their host, so a selection in
// the tree passes through NavigateTo into the history and ends with the item view showing the
// node. A search starts in StartSearch, and its finish event restores the button. Events from the
// UI thread are handled at once, those from other threads through a posted message. Until the
// gallery reports that it is initialized, the row and the tree are disabled and a pending file
// waits.
constexpr int kCurrentUser = 1;
constexpr const char* kLoadingTitle = "Loading Gallery...";
constexpr const char* kLoadingMessage = "Please wait while the Gallery loads.";
constexpr COLORREF kTrackingLineColour = RGB(128, 128, 128);
constexpr int kTrackingLineWidth = 3;

QString HistoryKey() { return QString::fromUtf16(kGallerySettingsKey) + QStringLiteral("\\Recent Search Items"); }
// Loading and saving both count from 1, so the first entry is Item1.
QString HistoryValueName(int number) { return QStringLiteral("Item%1").arg(number); }

// The row's buttons: control id, caption, and the pictures of the normal and the hot face.
struct CRowButton {
  // A pointer to the accessor instead of the button itself, so one constant table serves every
  // pane, both in CreateButtons and in ApplyLanguage.
  CXPToolbarButtonOD& (CGalleryWnd::*button)();
  UINT id;
  // The untranslated text; it goes through GalleryPaneText at each use, so the table stays right
  // after a change of language.
  const char* caption;
  UINT normal;
  UINT hot;
  bool centred;
};
constexpr CRowButton kRowButtons[] = {
    {&CGalleryWnd::BackButton, CGalleryWnd::kBackButtonId, "Back", 13010, 13014, false},
    {&CGalleryWnd::KeyboardButton, CGalleryWnd::kKeyboardButtonId, "Pen", 13008, 13012, false},
    {&CGalleryWnd::SearchButton, CGalleryWnd::kSearchButtonId, "Search", 13009, 13013, true},
    {&CGalleryWnd::OptionsButton, CGalleryWnd::kOptionsButtonId, "Options", 13007, 13011, true},
};
static_assert(std::size(kRowButtons) == 4);

void SetButtonImages(CXPToolbarButtonOD& button, UINT normal, UINT hot) {
  ZDBitmap* face = LoadPngResource(normal);
  // The normal picture is loaded twice because MakeGrayscale changes the bitmap it is given; a
  // shared one would turn the normal face grey too.
  ZDBitmap* grey = LoadPngResource(normal);
  if (grey) MakeGrayscale(grey);
  button.SetImages(face, grey, LoadPngResource(hot));
}

}  // namespace

CGalleryWnd::CGalleryWnd(CGalleryPaneServices services) : m_services(std::move(services)) {
  CGalleryDisplayServices display;
  // A thumbnail the worker decoded shows at once: the item view paints again (only while the
  // pane's windows are there; the call comes on the UI thread).
  display.thumbnailsReady = [this] {
    if (m_hWnd && m_view.m_hWnd) m_view.Invalidate(FALSE);
  };
  // A maker given in the services replaces the default resources; the repaint callback above then
  // goes unused.
  m_resources = m_services.makeResources ? m_services.makeResources()
                                         : std::make_unique<CGalleryDisplayResources_Win32>(std::move(display));
  // Observing starts before there is a window. OnGalleryEvent drops whatever comes before Create.
  AddGalleryObserver(this);
}

CGalleryWnd::~CGalleryWnd() {
  // The observer goes first, so the shutdown cannot call into a half-destroyed pane. The window
  // follows while the gallery still runs, because the tree removes its own observer when it is
  // destroyed. The gallery ends last, and only if this pane started it.
  RemoveGalleryObserver(this);
  if (m_hWnd) DestroyWindow();
  if (m_galleryStarted) GalleryUninitialize();
}

IStatCollector* CGalleryWnd::Stats() { return m_services.stats ? m_services.stats() : GetStatCollector(); }

bool CGalleryWnd::Create(HWND parent, const RECT& rect) { return Create(CWnd::FromHandle(parent), rect); }

bool CGalleryWnd::Create(CWnd* parent, const RECT& rect) {
  if (!CWnd::Create(nullptr, u"Gallery", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, parent, 0)) return false;
  EnableToolTips(TRUE);
  const RECT small{0, 0, 50, 100};
  if (!m_tree.Create(small, this, this)) return false;
  if (!m_searchBox.Create(small, this, kSearchBoxId)) return false;
  LoadSearchHistory();
  if (!CreateButtons()) return false;
  if (!m_view.Create(small, this, this)) return false;
  // Layout moves every child, and size messages can arrive while some are still missing; until
  // this is set it returns at once. A failed Create leaves it false.
  m_initialized = true;
  Layout();
  // Everything stays disabled until HandleGalleryEvent receives the initialized event.
  EnableRow(false);
  m_view.ShowWaitMessage(GalleryPaneText(kLoadingTitle), GalleryPaneText(kLoadingMessage));
  if (m_services.startGallery) {
    // Remembers that the destructor owes a GalleryUninitialize.
    m_galleryStarted = true;
    GalleryInitialize(true);
  }
  if (CGalleryNameValueList* programs = GetInstalledProgramList())
    programs->Set(u"x-kavratech-pagora", GetProgramVersionString().toStdU16String());
  return true;
}

bool CGalleryWnd::CreateButtons() {
  for (const CRowButton& row : kRowButtons) {
    CXPToolbarButtonOD& button = (this->*row.button)();
    const DWORD style = WS_CHILD | WS_VISIBLE | BS_PUSHLIKE | BS_OWNERDRAW | (row.centred ? BS_CENTER : 0);
    // Held in a named variable, because Create receives a pointer into the text and a temporary
    // would be gone before the call.
    const QString caption = GalleryPaneText(row.caption);
    if (!button.Create(reinterpret_cast<LPCWSTR>(caption.utf16()), style, RECT{0, 0, kButtonSize, kButtonSize}, this,
                       row.id))
      return false;
    SetButtonImages(button, row.normal, row.hot);
  }
  return true;
}

void CGalleryWnd::OnDestroy() {
  CloseProperties();
  // From here on size messages move nothing and HasFocus answers false.
  m_initialized = false;
  // WM_DESTROY reaches a parent before its children, so the search box still has its entries here;
  // after the base call that would no longer be certain.
  SaveSearchHistory();
  CWnd::OnDestroy();
}

int CGalleryWnd::SetPendingFile(const QString& path) {
  // Before the load there is room for one file only: a second call replaces the first.
  m_pendingFile = path;
  // A file opened while the viewer runs comes after the load: nothing else would add it.
  if (m_galleryLoaded) AddPendingFile();
  return 0;
}

// --- Layout and the splitter -----------------------------------------------------------------

int CGalleryWnd::LayoutRow(const CRect& client, bool withCaption, bool rowAtBottom) {
  const bool keyboard = m_services.host.isBoardConnected && m_services.host.isBoardConnected();
  int searchWidth = kButtonSize;
  const QString caption = m_searchButton.GetWindowText();
  m_searchButton.SetShowText(withCaption && !caption.isEmpty());
  if (withCaption && !caption.isEmpty()) {
    CClientDC dc(this);
    // The caption's width plus 8 pixels comes on top of the square for the picture, so a caption
    // 40 wide makes the button 48 wider than kButtonSize.
    const int measured = dc.GetTextExtent(caption).cx + 8;
    searchWidth = std::max(searchWidth, measured + kButtonSize);
  }
  const int top = rowAtBottom ? client.bottom - kRowHeight : client.top;
  const int optionsLeft = client.right - kButtonSize;
  const int searchLeft = optionsLeft - searchWidth;
  // The place of the keyboard button is counted only while a board is connected; otherwise the box
  // moves left into it.
  const int boxLeft = client.left + (keyboard ? 2 * (kButtonSize + kGap) : kButtonSize + kGap);
  const int boxRight = searchLeft - kGap;
  m_optionsButton.MoveWindow(optionsLeft, top, kButtonSize, kRowHeight, TRUE);
  m_searchButton.MoveWindow(searchLeft, top, searchWidth, kRowHeight, TRUE);
  m_searchBox.MoveWindow(boxLeft, top, std::max(0, boxRight - boxLeft), kRowHeight, TRUE);
  m_backButton.MoveWindow(client.left, top, kButtonSize, kRowHeight, TRUE);
  m_keyboardButton.ShowWindow(keyboard ? SW_SHOW : SW_HIDE);
  if (keyboard) m_keyboardButton.MoveWindow(client.left + kButtonSize + kGap, top, kButtonSize, kRowHeight, TRUE);
  // This may be negative although the box itself is never made narrower than 0. Layout uses it to
  // decide whether the caption fits.
  return boxRight - boxLeft;
}

void CGalleryWnd::Layout() {
  if (!m_initialized) return;
  CRect client;
  GetClientRect(&client);
  client.bottom -= kBottomMargin;
  const bool rowAtBottom = m_services.host.toolbarAtBottom && m_services.host.toolbarAtBottom();
  CClientDC dc(this);
  // The search box should show its whole prompt: a prompt 100 wide asks for 120, one of 40 for 80.
  const int minimum = std::max(60, dc.GetTextExtent(m_searchBox.GetPromptText()).cx) + 20;
  // When the box comes out too narrow, the row is laid out a second time without the caption on
  // the search button, which gives the box that width.
  if (LayoutRow(client, true, rowAtBottom) < minimum) LayoutRow(client, false, rowAtBottom);
  const int rowTop = rowAtBottom ? client.bottom - kRowHeight : client.top;
  m_treeTop = rowAtBottom ? client.top : rowTop + kRowHeight + kRowToTree;
  const int viewBottom = rowAtBottom ? rowTop - kRowToTree : client.bottom;
  int treeBottom = m_treeTop + m_treeHeight;
  int viewTop = treeBottom + kSplitterBand;
  // With no room for the wanted tree height, the tree is cut to end one splitter band above the
  // view's bottom. m_treeHeight keeps the wish, so the tree grows back when the pane does.
  if (treeBottom + kSplitterBand >= viewBottom) {
    treeBottom = viewBottom - kSplitterBand;
    viewTop = viewBottom;
  }
  const int viewHeight = std::max(kMinViewHeight, viewBottom - viewTop);
  // Follows from the cut above: the view has no height left, so it gets the minimum and is moved
  // up to end at viewBottom.
  if (viewTop + viewHeight > viewBottom && viewTop >= viewBottom) viewTop = viewBottom - kMinViewHeight;
  m_tree.MoveWindow(client.left, m_treeTop, client.Width(), std::max(0, treeBottom - m_treeTop), TRUE);
  m_view.MoveWindow(client.left, viewTop, client.Width(), viewHeight, TRUE);
}

void CGalleryWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  Layout();
}

// Asks the tree's window instead of m_treeHeight, since Layout may have cut the height. Both ends
// are excluded: with the tree's bottom at 200, the first y that counts is 201.
bool CGalleryWnd::InSplitter(int y) const {
  CRect tree;
  m_tree.GetWindowRect(&tree);
  ScreenToClient(&tree);
  return y > tree.bottom && y < tree.bottom + kSplitterBand;
}

void CGalleryWnd::DrawTrackingLine(int y) {
  CRect client;
  GetClientRect(&client);
  POINT from{client.left, y};
  POINT to{client.right, y};
  ClientToScreen(&from);
  ClientToScreen(&to);
  // The screen's own context is used because the pane clips its children and could not draw over
  // them.
  HDC screen = GetDC(nullptr);
  HPEN pen = CreatePen(PS_SOLID, kTrackingLineWidth, kTrackingLineColour);
  HGDIOBJ old = SelectObject(screen, pen);
  // With an XOR pen, drawing the same line a second time restores the pixels. Every line must
  // therefore be drawn exactly twice at the same y, once to show it and once to remove it.
  const int rop = SetROP2(screen, R2_XORPEN);
  MoveToEx(screen, from.x, from.y, nullptr);
  LineTo(screen, to.x, to.y);
  SetROP2(screen, rop);
  // The old pen goes back first, as a pen still selected in a context cannot be deleted.
  SelectObject(screen, old);
  DeleteObject(pen);
  ReleaseDC(nullptr, screen);
}

void CGalleryWnd::OnLButtonDown(UINT flags, CPoint point) {
  if (!InSplitter(point.y)) return CWnd::OnLButtonDown(flags, point);
  CRect parent;
  if (CWnd* owner = GetParent()) owner->GetWindowRect(&parent);
  // Keeps the pointer within the parent window during the drag; OnLButtonUp lifts the limit. The
  // capture lets moves over the tree and the view arrive here.
  ClipCursor(&parent);
  SetCapture();
  m_splitterDragging = true;
  m_lastSplitterY = point.y;
  DrawTrackingLine(point.y);
}

void CGalleryWnd::OnMouseMove(UINT flags, CPoint point) {
  if (!m_splitterDragging) return CWnd::OnMouseMove(flags, point);
  // Without a change of y, the two calls below would only flicker.
  if (point.y == m_lastSplitterY) return;
  // Removes the line at the remembered place before drawing the new one, whose place is then
  // remembered for the next removal.
  DrawTrackingLine(m_lastSplitterY);
  DrawTrackingLine(point.y);
  m_lastSplitterY = point.y;
}

void CGalleryWnd::OnLButtonUp(UINT flags, CPoint point) {
  if (!m_splitterDragging) return CWnd::OnLButtonUp(flags, point);
  // Removes the last line before the layout changes what lies beneath it.
  DrawTrackingLine(m_lastSplitterY);
  m_splitterDragging = false;
  ReleaseCapture();
  ClipCursor(nullptr);
  // With the tree's top at 30, letting go at 230 gives a height of 200; letting go above the top
  // gives 0.
  m_treeHeight = std::max(0, static_cast<int>(point.y) - m_treeTop);
  Layout();
  // Repaints at once, since the grip is painted by the pane and has moved with the tree's lower
  // edge.
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

BOOL CGalleryWnd::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
  // The message also comes up from child windows, which keep their own cursors; only the pane's
  // bare surface is handled here.
  if (window != this) return CWnd::OnSetCursor(window, hitTest, message);
  POINT point;
  GetCursorPos(&point);
  ScreenToClient(&point);
  ::SetCursor(LoadCursorW(nullptr, m_splitterDragging || InSplitter(point.y) ? IDC_SIZENS : IDC_ARROW));
  return TRUE;
}

void CGalleryWnd::OnPaint() {
  CPaintDC dc(this);
  dc.FillRect(&dc.m_ps.rcPaint, GetSysColorBrush(COLOR_BTNFACE));
  // The grip: a small raised square half-way between the tree and the item view.
  CRect tree;
  m_tree.GetWindowRect(&tree);
  ScreenToClient(&tree);
  CRect client;
  GetClientRect(&client);
  // The grip is 7 wide, so taking off 3 centres it: in a client area 200 wide it covers 97 to 103.
  const int x = (client.left + client.right) / 2 - 3;
  const int y = tree.bottom + kSplitterBand / 2 - 3;
  dc.Draw3dRect(x, y, 7, 6, GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_BTNSHADOW));
}

// --- Search and its history ------------------------------------------------------------------

void CGalleryWnd::LoadSearchHistory() {
  int inserted = 0;
  for (int number = 1; number <= kHistoryEntries; ++number) {
    DWORD error = 0;
    const QString text = GetSettingString(kCurrentUser, HistoryKey(), HistoryValueName(number), QString(), &error);
    // SaveSearchHistory numbers its values without gaps, so the first one that cannot be read ends
    // the list.
    if (error != 0) break;
    if (text.isEmpty()) continue;
    // Counts only the texts really inserted, so skipped blanks leave no holes and the first value
    // stays on top.
    m_searchBox.InsertString(inserted++, text);
  }
  // The blank entry of an empty history is a placeholder: AddSearchHistory removes it and
  // SaveSearchHistory does not write it.
  if (inserted == 0) m_searchBox.InsertString(0, QString());
}

std::vector<QString> CGalleryWnd::SearchHistory() const {
  std::vector<QString> entries;
  const int count = std::min(m_searchBox.GetCount(), kHistoryEntries);
  for (int i = 0; i < count; ++i) entries.push_back(m_searchBox.GetLBText(i));
  return entries;
}

void CGalleryWnd::SaveSearchHistory() {
  // Create can fail before the search box exists, and the window is destroyed all the same.
  if (!m_searchBox.GetSafeHwnd()) return;
  // The number rises only with a written text: the entries blank, a, b are stored as Item1 = a and
  // Item2 = b.
  int number = 1;
  for (const QString& text : SearchHistory())
    if (!text.isEmpty()) SetSettingString(kCurrentUser, HistoryKey(), HistoryValueName(number++), text);
}

bool CGalleryWnd::AddSearchHistory(const QString& text) {
  if (text.isEmpty() || text.size() > kMaxHistoryText) return false;
  // A text already listed, in whatever case, counts as added, but it keeps its old place.
  for (int i = 0; i < m_searchBox.GetCount(); ++i)
    if (m_searchBox.GetLBText(i).compare(text, Qt::CaseInsensitive) == 0) return true;
  // An empty placeholder entry of a fresh history goes first.
  if (m_searchBox.GetCount() == 1 && m_searchBox.GetLBText(0).isEmpty()) m_searchBox.DeleteString(0);
  if (m_searchBox.GetCount() > kHistoryEntries - 1) m_searchBox.DeleteString(kHistoryEntries);
  while (m_searchBox.GetCount() >= kHistoryEntries) m_searchBox.DeleteString(m_searchBox.GetCount() - 1);
  // At most kHistoryEntries - 1 entries are left by now, so the newest text on top keeps the list
  // within its limit.
  m_searchBox.InsertString(0, text);
  m_searchBox.SetWindowText(text);
  return true;
}

void CGalleryWnd::SetSearchFace(bool searching) {
  // While this is set, WindowProc does not let the box's text messages change the button, which
  // then serves to stop the search.
  m_searching = searching;
  m_searchButton.SetWindowText(GalleryPaneText(searching ? "Stop" : "Search"));
  if (searching)
    SetButtonImages(m_searchButton, kGalleryStopButtonResource, kGalleryStopButtonHotResource);
  else
    SetButtonImages(m_searchButton, 13009, 13013);
  // OnSearchButton disables the button when it cancels a search; this makes it usable again.
  m_searchButton.EnableWindow(TRUE);
  m_searchButton.Invalidate();
}

void CGalleryWnd::StartSearch(const QString& text) {
  CGallerySearchResults* search = GetSearchResults();
  // The prompt sits in the box like typed text, so it is compared here to keep it from being
  // searched for.
  const bool prompt = text == m_searchBox.GetPromptText();
  if (!search || text.isEmpty() || prompt) {
    m_searchBox.ShowPromptIfEmpty(true);
    m_view.Activate();
    return;
  }
  // The face and the wait message are set before the search starts, so that its finish event comes
  // after them and not before.
  SetSearchFace(true);
  m_view.ShowWaitMessage(GalleryPaneText("Searching..."), QString());
  search->Restart(text.toStdU16String());
  // The search node now has a new text, so SelectNode rebuilds the tree for the label before it
  // selects.
  m_tree.SelectNode(search, false);
}

void CGalleryWnd::OnSearchButton() {
  CGallerySearchResults* search = GetSearchResults();
  if (!search) return;
  // A running search makes the same button a stop button. It is disabled until SetSearchFace runs
  // again, so one search is not cancelled twice.
  if (!search->IsComplete()) {
    m_searchButton.EnableWindow(FALSE);
    search->Cancel();
    return;
  }
  m_searchBox.SelectAllText();
  StartSearch(m_searchBox.ShowsPrompt() ? QString() : m_searchBox.GetWindowText());
}

void CGalleryWnd::OnBackButton() {
  LogGalleryUsage(this, "Back", "s");
  CGalleryObject* node = m_history.Back(0);
  // Set before the selection, whose change passes through NavigateTo and can set the button again.
  m_backButton.EnableWindow(m_history.CanGoBack());
  if (node) m_tree.SelectNode(node, false);
}

// --- Commands and notifications of the row ----------------------------------------------------

BOOL CGalleryWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  switch (id) {
    case kSearchButtonId:
      if (code == BN_CLICKED) OnSearchButton();
      return TRUE;
    case kBackButtonId:
      if (code == BN_CLICKED) OnBackButton();
      return TRUE;
    case kKeyboardButtonId:
      if (code == BN_CLICKED) LogGalleryUsage(this, "Pen", "s");
      return TRUE;
    case kOptionsButtonId:
      if (code == BN_CLICKED) ShowOptionsMenu();
      return TRUE;
    case kSearchBoxId:
      if (code == CBN_SELCHANGE) {
        LogGalleryUsage(this, "SearchFromHistory", "s");
        const int index = m_searchBox.GetCurSel();
        // CBN_SELCHANGE comes before the box shows the chosen entry, so the text is set by hand;
        // otherwise the search would read the old one. A negative index means that nothing is
        // chosen.
        if (index >= 0) m_searchBox.SetWindowText(m_searchBox.GetLBText(index));
        OnSearchButton();
      }
      return TRUE;
    default: return CWnd::OnCommand(wParam, lParam);
  }
}

LRESULT CGalleryWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kGalleryEventMessage) {
    // A posted event brings no nodes, and HandleGalleryEvent reads none.
    HandleGalleryEvent(static_cast<int>(wParam), CGalleryNodeList());
    return 0;
  }
  if (message == CSearchComboBoxEx::kSearchTextMessage) {
    // A text in the box enables the button, except during a search, when it must stay usable for
    // stopping.
    if (!m_searching) m_searchButton.EnableWindow(wParam != 0);
    return 0;
  }
  if (message == WM_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // Editing also ends when the box loses the focus, so only an end by Return starts a search.
    if (header && header->idFrom == kSearchBoxId && header->code == CBEN_ENDEDIT &&
        reinterpret_cast<NMCBEENDEDITW*>(header)->iWhy == CBENF_RETURN) {
      OnSearchButton();
      return 0;
    }
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// --- Gallery events ---------------------------------------------------------------------------

HRESULT CGalleryWnd::OnGalleryEvent(int event, const CGalleryNodeList& nodes) {
  if (!m_hWnd) return S_OK;
  // Without an application object the UI thread cannot be recognized, and the event is posted as
  // well.
  if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
    HandleGalleryEvent(event, nodes);
    return S_OK;
  }
  // From a worker the event is posted, never sent: the UI thread may be waiting for that very
  // worker to end (a search started again, the gallery shutting down), and a send would then wait
  // for ever. The pane reads the model again when it handles the event, so no nodes go along.
  ::PostMessageW(m_hWnd, kGalleryEventMessage, static_cast<WPARAM>(event), 0);
  return S_OK;
}

void CGalleryWnd::EnableRow(bool loaded) {
  m_searchBox.EnableWindow(loaded);
  m_optionsButton.EnableWindow(loaded);
  m_tree.EnableWindow(loaded);
  m_keyboardButton.EnableWindow(loaded);
  // Disabled even after the load: the button waits for the box to report a text. Likewise the back
  // button is not enabled here, as that depends on the history.
  m_searchButton.EnableWindow(FALSE);
  if (!loaded) m_backButton.EnableWindow(FALSE);
}

QString CGalleryWnd::MyContentDepthText() const {
  QString text;
  // Writes subfolder count and item count for each folder, a parent before its subfolders. A root
  // with 5 items and two subfolders that hold 1 and 0 items gives "2,5|0,1|0,0|".
  const auto add = [&text](auto&& self, const CGalleryFolder* folder) -> void {
    const CGalleryFolderList* subfolders = folder->GetSubfolders();
    const CGalleryItemList* items = folder->GetItems();
    text += QStringLiteral("%1,%2|").arg(subfolders ? subfolders->GetCount() : 0).arg(items ? items->GetCount() : 0);
    for (uint32_t i = 0; subfolders && i < subfolders->GetCount(); ++i) self(self, subfolders->GetAt(i));
  };
  // Held for the whole walk, so that the counts belong to one state of the model.
  const CGalleryLockHolder lock;
  if (const CGalleryFolder* root = GetMyContentFolder()) add(add, root);
  return text;
}

void CGalleryWnd::AddPendingFile() {
  if (m_pendingFile.isEmpty()) return;
  LogGalleryUsage(this, "InstAftInit", "s");
  // Emptied before the import, so a call that comes back here during it does not add the file
  // again. A failed import is not repeated.
  const QString file = std::exchange(m_pendingFile, QString());
  if (m_services.importFiles && SUCCEEDED(m_services.importFiles({file}, GetMyContentFolder()))) m_tree.Rebuild();
}

void CGalleryWnd::HandleGalleryEvent(int event, const CGalleryNodeList&) {
  switch (event) {
    case kGalleryEventInitialized:
      EnableRow(true);
      // From now on SetPendingFile adds a file at once; the call below takes the one that came
      // earlier.
      m_galleryLoaded = true;
      AddPendingFile();
      LogGalleryUsage(this, "DepthCheck", "ss", GalleryUsageText(MyContentDepthText()));
      break;
    case kGalleryEventSearchFinished: {
      CGallerySearchResults* search = GetSearchResults();
      if (search)
        LogGalleryUsage(this, "Search", "sis", search->HasResults() ? 1 : 0,
                        GalleryUsageText(QString::fromStdU16String(search->GetSearchText())));
      // The results are shown only if the search node is still current; a user who has moved on
      // keeps the present view.
      if (search && m_tree.GetCurrentNode() == search) {
        m_view.ShowNode(search);
        m_view.Activate();
      }
      // The button is restored whichever node is current, because the search is over in any case.
      SetSearchFace(false);
      break;
    }
    case kGalleryEventOnlineResourcesFetched:
      if (CGalleryObject* node = m_tree.GetCurrentNode();
          node && CGalleryObject::GetType(node) == kGalleryOnlineResourcesNode) {
        m_view.ShowNode(node);
        m_view.Activate();
      }
      break;
    default: break;
  }
}

// --- Navigation ------------------------------------------------------------------------------

void CGalleryWnd::NavigateTo(CGalleryObject* node) {
  // The inner half of a round trip. From outside, the first call pushes the node and selects it;
  // the tree reports the change and calls here again, and this pass only reaches ShowNode. When
  // the user selects in the tree, the first call already finds the item selected. Without the flag
  // the outside case would push the node twice.
  if (m_navigating) return m_tree.SelectNode(node, false);
  m_navigating = true;
  m_history.Push(node);
  m_backButton.EnableWindow(m_history.CanGoBack());
  m_tree.SelectNode(node, false);
  m_navigating = false;
}

void CGalleryWnd::ShowNode(CGalleryObject* node) { m_view.ShowNode(node); }

void CGalleryWnd::OnSelectionChanged(CGalleryObject* node) {
  // An open properties window follows the selection while it allows properties.
  if (!m_properties || !m_properties->IsOpen()) return;
  const CGalleryCommandStates states = m_view.GetCommandStates();
  if (IsGalleryCommandEnabled(states[kGallerySlotProperties]))
    ShowProperties(node);
  else
    CloseProperties();
}

HRESULT CGalleryWnd::InsertItemFiles(const std::vector<QString>& paths) {
  if (!paths.empty())
    LogGalleryUsage(this, "Insert", "sis", static_cast<int>(paths.size()), GalleryUsageText(paths.front()));
  // Without an insert function from the host nothing can be inserted, and the caller learns it
  // from the code.
  return m_services.host.insertFiles ? m_services.host.insertFiles(paths) : E_NOTIMPL;
}

void CGalleryWnd::OpenLink(const QString& target, const QString& arguments) {
  if (m_services.openLink) return m_services.openLink(target, arguments);
  ShellExecuteW(m_hWnd, u"open", reinterpret_cast<LPCWSTR>(target.utf16()),
                arguments.isEmpty() ? nullptr : reinterpret_cast<LPCWSTR>(arguments.utf16()), nullptr, SW_SHOWNORMAL);
}

// --- Drops and drags ------------------------------------------------------------------------

HRESULT CGalleryWnd::EvaluateDrop(CGalleryObject* node, IDataObject*, DWORD, DWORD* effect) {
  if (!effect) return S_OK;
  // The node from which the items are being dragged refuses them. On entry the effect holds what
  // the source allows, on return the choice: copy and move together become copy, move alone
  // becomes none.
  const bool accepts =
      node && node != m_dragSource && CGalleryObject::HasAllowedOperations(node, kGalleryOpAcceptsDrop);
  *effect = accepts && (*effect & DROPEFFECT_COPY) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  return S_OK;
}

HRESULT CGalleryWnd::DropInto(CGalleryObject* node, IDataObject* data, DWORD, DWORD* effect) {
  // Stricter than the tree's idea of a folder: a placeholder folder is refused, and the cast below
  // relies on this test.
  if (CGalleryObject::GetType(node) != kGalleryFolderNode) {
    if (effect) *effect = DROPEFFECT_NONE;
    return E_FAIL;
  }
  auto* folder = static_cast<CGalleryFolder*>(node);
  // The item view's own drag brings its items; anything else is imported.
  const HRESULT hr = m_dragSource ? CopyNodesInto(m_draggedNodes, folder) : ImportDataObject(data, folder);
  // S_FALSE, as after a declined confirmation, also clears the effect, so the source does not take
  // the drop for a finished copy.
  if (effect && hr != S_OK) *effect = DROPEFFECT_NONE;
  // The view takes the focus only when this program's same top-level window is active; a drop from
  // elsewhere leaves the focus where it is.
  const HWND active = ::GetActiveWindow();
  if (active && ::GetAncestor(active, GA_ROOT) == ::GetAncestor(m_hWnd, GA_ROOT)) m_view.Activate();
  return hr;
}

HRESULT CGalleryWnd::CopyNodesInto(const CGalleryNodeList& nodes, CGalleryFolder* folder) {
  // A refused copy is no error: there is no beep, and the S_FALSE travels back through DropInto.
  if (!ConfirmGalleryCopy(static_cast<int>(nodes.size()), m_hWnd)) return S_FALSE;
  const HRESULT hr = CopyGalleryObjectsAndNotify(nodes, folder);
  if (FAILED(hr)) MessageBeep(MB_ICONHAND);
  return hr;
}

HRESULT CGalleryWnd::ImportDataObject(IDataObject* data, CGalleryFolder* folder) {
  if (CGalleryObject* own = CGalleryTreeCtrl::OwnDraggedNode(data)) {
    // The address is taken only from the tree's own running drag, never from data that merely
    // offers the format (another program's drop could name any address).
    if (own != m_tree.DraggedOwnNode() || !CanMoveGalleryNode(own, folder)) {
      MessageBeep(MB_ICONHAND);
      return E_FAIL;
    }
    return CopyNodesInto({own}, folder);
  }
  // An importer given in the services replaces the standard import.
  if (m_services.importData) return m_services.importData(data, folder);
  return ImportDataIntoGalleryFolder(data, folder, DropImportSetup(), m_hWnd);
}

CDropImportSetup CGalleryWnd::DropImportSetup() const {
  const CGallerySidePaneHost& host = m_services.host;
  // A host without the board function counts as having no board.
  return CDropImportSetup{host.isBoardConnected && host.isBoardConnected(), host.soundMask, host.videoMask, nullptr};
}

HRESULT CGalleryWnd::DragItems(CGalleryObject* source, const CGalleryNodeList& selection) {
  std::vector<QString> files;
  for (CGalleryObject* node : selection) {
    if (CGalleryObject::GetType(node) != kGalleryItemNode) continue;
    const auto* item = static_cast<CGalleryItem*>(node);
    // Nodes that are not items, have no usable path or whose file is gone are left out, so a drag
    // can carry less than the selection.
    if (!item->HasUsableFilePath()) continue;
    const CFilePath path = item->GetFilePath();
    if (!FileExists(path)) continue;
    files.push_back(path.ToString());
    // Filled in step with the files: a drop inside the gallery copies these nodes, while other
    // targets take the files.
    m_draggedNodes.push_back(node);
  }
  // With no file no node was kept either, so there is nothing to clear.
  if (files.empty()) return S_FALSE;
  // The item files as a file drop, marked as this program's own so that its page takes them.
  IDataObject* data = nullptr;
  IDropSource* dropSource = nullptr;
  HRESULT hr = CreateGalleryItemDragData(&data, files);
  if (SUCCEEDED(hr)) hr = CreateGenericDropSource(&dropSource);
  if (FAILED(hr)) {
    // The data object may exist although the drop source failed, and it must then be released
    // here.
    if (data) data->Release();
    m_draggedNodes.clear();
    return hr;
  }
  // Set exactly while DoDragDrop runs. EvaluateDrop refuses this node as a target, and DropInto
  // takes the member as the sign to copy nodes instead of importing data.
  m_dragSource = source;
  DWORD effect = DROPEFFECT_NONE;
  hr = DoDragDrop(data, dropSource, DROPEFFECT_COPY, &effect);
  m_dragSource = nullptr;
  m_draggedNodes.clear();
  dropSource->Release();
  data->Release();
  return hr;
}

// --- Focus and the edit keys ------------------------------------------------------------------

bool CGalleryWnd::IsSearchBoxFocused() const {
  const HWND focus = ::GetFocus();
  // The focus usually lies in the edit field inside the combo box, so its child windows count too.
  return focus && (focus == m_searchBox.GetSafeHwnd() || ::IsChild(m_searchBox.GetSafeHwnd(), focus));
}

bool CGalleryWnd::HasFocus() const {
  // Before Create has finished, and from OnDestroy on, the children cannot be relied on.
  if (!m_initialized) return false;
  return IsSearchBoxFocused() || m_view.HasFocus() || m_tree.HasFocus();
}

void CGalleryWnd::SetFocusToSearch() {
  if (m_searchBox.GetSafeHwnd())
    m_searchBox.SetFocus();
  else
    SetFocus();
}

bool CGalleryWnd::CanCopy() const { return false; }

bool CGalleryWnd::CanPaste() const { return IsSearchBoxFocused(); }

bool CGalleryWnd::Copy() {
  if (!IsSearchBoxFocused()) return false;
  m_searchBox.SendMessage(WM_COPY);
  return true;
}

bool CGalleryWnd::Paste() {
  if (!IsSearchBoxFocused()) return false;
  m_searchBox.SendMessage(WM_PASTE);
  return true;
}

bool CGalleryWnd::SelectAll() {
  if (IsSearchBoxFocused()) {
    m_searchBox.SelectAllText();
    return true;
  }
  return m_view.HasFocus() && m_view.SelectAll();
}

bool CGalleryWnd::Home() {
  // With the focus in the search box the call counts as handled, and neither the view nor the tree
  // moves.
  if (IsSearchBoxFocused()) return true;
  if (m_view.HasFocus()) return m_view.Home();
  // The tree control does the moving itself when it gets the key as a message. The answer is false
  // when none of the three parts has the focus.
  if (m_tree.HasFocus()) m_tree.SendMessage(WM_KEYDOWN, VK_HOME);
  return m_tree.HasFocus();
}

bool CGalleryWnd::End() {
  if (IsSearchBoxFocused()) return true;
  if (m_view.HasFocus()) return m_view.End();
  if (m_tree.HasFocus()) m_tree.SendMessage(WM_KEYDOWN, VK_END);
  return m_tree.HasFocus();
}

bool CGalleryWnd::PageUp() {
  // Follows the order of Home: search box, item view, tree.
  if (IsSearchBoxFocused()) return true;
  if (m_view.HasFocus()) return m_view.PageUp();
  if (m_tree.HasFocus()) m_tree.SendMessage(WM_KEYDOWN, VK_PRIOR);
  return m_tree.HasFocus();
}

bool CGalleryWnd::PageDown() {
  if (IsSearchBoxFocused()) return true;
  if (m_view.HasFocus()) return m_view.PageDown();
  if (m_tree.HasFocus()) m_tree.SendMessage(WM_KEYDOWN, VK_NEXT);
  return m_tree.HasFocus();
}

bool CGalleryWnd::Enter() {
  if (IsSearchBoxFocused()) {
    // Enter in the box acts as a click on the search button, so during a search it cancels.
    OnSearchButton();
    return true;
  }
  return m_view.HasFocus() && m_view.Enter();
}

bool CGalleryWnd::Refresh() { return m_tree.HasFocus() && m_tree.Refresh(); }

bool CGalleryWnd::KeyDown(UINT key) {
  // These keys go to their commands first, and each command picks the focused part itself. The
  // remaining keys go straight to the view or the tree.
  switch (key) {
    case VK_RETURN: return Enter();
    case VK_HOME: return Home();
    case VK_END: return End();
    case VK_PRIOR: return PageUp();
    case VK_NEXT: return PageDown();
    case CGalleryTreeCtrl::kRefreshKey: return Refresh();
    default: break;
  }
  // The search box types its own keys.
  if (IsSearchBoxFocused()) return false;
  if (m_view.HasFocus()) return m_view.KeyDown(key);
  if (m_tree.HasFocus()) return m_tree.KeyDown(key);
  return false;
}

void CGalleryWnd::ApplyLanguage() {
  for (const CRowButton& row : kRowButtons) (this->*row.button)().SetWindowText(GalleryPaneText(row.caption));
  // The typed text is dropped together with the old language.
  m_searchBox.ClearSearchText();
  SetGalleryLanguage(ReadGalleryLanguageSetting(), true);
  // The new captions have other widths, which change the search button and the room for the box.
  Layout();
}

std::unique_ptr<IGallerySidePane> CreateGallerySidePane(CGallerySidePaneHost host) {
  CGalleryPaneServices services;
  services.host = std::move(host);
  // The pending file (a gallery file opened with the viewer) goes into the folder as the
  // gallery's own adding does it, a legacy collection through the converter; what it could not
  // add is only logged there.
  services.importFiles = [](const std::vector<QString>& files, CGalleryFolder* folder) -> HRESULT {
    // GetMyContentFolder can give no folder; the failure then tells AddPendingFile not to rebuild
    // the tree.
    if (!folder) return E_FAIL;
    std::vector<CFilePath> paths(files.begin(), files.end());
    std::vector<CFilePath> notAdded;
    return ImportFilesToGalleryFolder(folder, paths, &notAdded, true);
  };
  return std::make_unique<CGalleryWnd>(std::move(services));
}

std::unique_ptr<IMyContentCollections> CreateMyContentCollections() {
  // Each call makes a separate object, which belongs to the caller.
  return std::make_unique<CGalleryMyContentCollections>();
}
