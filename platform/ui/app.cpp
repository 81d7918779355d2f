// The application object, frame windows and control bars.
#include "platform/ui/app.h"

#include <QApplication>

#include "platform/ui/artwork.h"
#include "platform/ui/pump.h"
#include "platform/ui/recent_files.h"
#include "platform/ui/resources.h"
#include "platform/ui/tooltips.h"
#include "platform/win/gdi.h"
#include "platform/win/resources.h"
#include "platform/win/text.h"

namespace {
// The application object that AfxGetApp and AfxGetMainWnd answer with. The constructor registers
// the newest object here, and it is null before the first one is built and after the registered
// one is destroyed.
CWinApp* g_app = nullptr;
}  // namespace

CWinApp::CWinApp(const QString& appName) : m_appName(appName) { g_app = this; }

CWinApp::~CWinApp() {
  // Only the registered object clears the pointer, so destroying an older object leaves a newer
  // one in place.
  if (g_app == this) g_app = nullptr;
}

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

// Installs the idle handler, runs the message loop until it ends and returns what ExitInstance
// answers. The loop's own result is kept in m_exitCode first, so ExitInstance can read it.
int CWinApp::Run() {
  platform::ui::SetIdleHandler([this] {
    // OnIdle is called with 0, 1, 2 and so on until it answers FALSE; an override that keeps
    // answering TRUE would keep this loop from ending.
    for (LONG count = 0; OnIdle(count); ++count) {
    }
  });
  m_exitCode = platform::ui::RunMessageLoop();
  // The handler captures this object, so it is removed before ExitInstance runs.
  platform::ui::SetIdleHandler(nullptr);
  return ExitInstance();
}

BOOL CWinApp::OnIdle(LONG count) {
  // The work is done on the first pass of an idle period only, and FALSE ends the loop in Run at
  // once.
  if (count == 0 && m_pMainWnd && m_pMainWnd->m_hWnd) {
    m_pMainWnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    // The main frame swallows this message in its WindowProc, so the visible control bars among
    // its descendants do the real updating. The TRUE in wParam reaches them as disableIfNoHandler.
    m_pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
  }
  return FALSE;
}

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
  HWND main = SafeHwnd(m_pMainWnd);
  if (CWnd::WalkPreTranslateTree(main, msg)) return TRUE;
  // A window of another top-level window (a modeless dialog) gives the main window the last
  // chance, so its accelerators work there too.
  if (m_pMainWnd && main && GetAncestor(msg->hwnd, GA_ROOT) != main) return m_pMainWnd->PreTranslateMessage(msg);
  return FALSE;
}

int AfxWinMain(CWinApp* app) {
  // Without an application object there is nothing to start, and -1 is the exit code.
  if (!app) return -1;
  // The program's own pictures, icons, cursors and bitmaps come first; what InitInstance
  // registers after them replaces them.
  platform::ui::RegisterArtwork(GetModuleHandleW(nullptr));
  // A failed InitInstance skips the message loop but still gets its ExitInstance, whose answer
  // becomes the exit code.
  if (!app->InitInstance()) return app->ExitInstance();
  return app->Run();
}

// Frames.

BOOL CFrameWnd::Create(LPCWSTR className, LPCWSTR title, DWORD style, const RECT& rect, CWnd* parent, HMENU menu) {
  RECT r = rect;
  // A rectangle without a positive width, such as an all-zero one, leaves position and size to the
  // system.
  if (r.right <= r.left) r = RECT{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
  CREATESTRUCTW cs;
  if (!CreateEx(0, className, title, style, r, parent, 0)) return FALSE;
  if (menu) ::SetMenu(m_hWnd, menu);
  (void)cs;
  return TRUE;
}

namespace {
// Null stands for the program's own module; AfxGetResourceHandle makes that substitution.
HINSTANCE g_resourceHandle = nullptr;
}  // namespace

HINSTANCE AfxGetResourceHandle() { return g_resourceHandle ? g_resourceHandle : GetModuleHandleW(nullptr); }

void AfxSetResourceHandle(HINSTANCE module) { g_resourceHandle = module; }

// Prefers the module set with AfxSetResourceHandle and falls back to the program's own, so a
// separate resource module may hold just some of the resources. When neither has the resource the
// program's module is still returned, and the load that follows finds nothing.
HINSTANCE AfxFindResourceHandle(LPCWSTR name, LPCWSTR type) {
  HINSTANCE resources = AfxGetResourceHandle();
  return FindResourceW(resources, name, type) ? resources : GetModuleHandleW(nullptr);
}

HINSTANCE AfxFindStringResourceHandle(UINT id) {
  // String resources are stored in blocks of 16, and a block is named by id / 16 + 1: string 100
  // lies in block 7. The search therefore proves that the block exists in the module, not that
  // this string in it is filled.
  return AfxFindResourceHandle(MAKEINTRESOURCEW(static_cast<WORD>(id / 16 + 1)), RT_STRING);
}

// One resource id names the title string, menu, accelerator table and icon. The window is created
// before the menu and icons are attached because both need its handle. Only a failed creation
// answers FALSE; a missing menu, table or icon is passed over.
BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent) {
  LPCWSTR name = MAKEINTRESOURCEW(static_cast<WORD>(resourceId));
  WCHAR title[256] = {};
  // The buffer starts zeroed, so a missing string gives an empty title.
  LoadStringW(AfxFindStringResourceHandle(resourceId), resourceId, title, 256);
  // A title "name\n..." carries the name first.
  for (WCHAR* p = title; *p; ++p)
    if (*p == u'\n') *p = 0;
  RECT rect{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
  if (!CreateEx(0, nullptr, title, style, rect, parent, 0)) return FALSE;
  if (HMENU menu = LoadMenuW(AfxFindResourceHandle(name, RT_MENU), name)) ::SetMenu(m_hWnd, menu);
  // A table that is already set is kept rather than replaced.
  if (!m_hAccelTable) m_hAccelTable = LoadAcceleratorsW(AfxFindResourceHandle(name, RT_ACCELERATOR), name);
  HINSTANCE icons = AfxFindResourceHandle(name, RT_GROUP_ICON);
  if (HICON big = LoadIconW(icons, name)) {
    SetIcon(big, TRUE);
    // The small icon is loaded at the system's small-icon size instead of being scaled from the
    // large one; FALSE in SetIcon selects the small slot.
    SetIcon(static_cast<HICON>(LoadImageW(icons, name, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                          GetSystemMetrics(SM_CYSMICON), 0)),
            FALSE);
  }
  return TRUE;
}

// Offers a command to the active view, then to the frame's own map, then to the application. The
// first that answers TRUE ends the search, so a view's handler hides one for the same command in
// the frame or application.
BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  if (m_pViewActive && m_pViewActive->OnCmdMsg(id, code, extra, info)) return TRUE;
  if (OnCommandMap(id, code, extra, info)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(id, code, extra, info);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
  // Only key and character messages are tried against the table. TRUE means the accelerator has
  // already been carried out, so the message must not be dispatched as well.
  if (m_hAccelTable && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN || msg->message == WM_CHAR ||
                        msg->message == WM_SYSCHAR))
    return TranslateAcceleratorW(m_hWnd, m_hAccelTable, msg) ? TRUE : FALSE;
  return FALSE;
}

void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) {
  Default();
  // The items of the system menu are not the program's commands, so their states are left to the
  // default handling above.
  if (sysMenu || !popup) return;
  // Every item asks its command state; items without a handler are disabled.
  CCmdUI state;
  state.m_pMenu = popup;
  state.m_nIndexMax = static_cast<UINT>(popup->GetMenuItemCount());
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    state.m_nID = popup->GetMenuItemID(static_cast<int>(state.m_nIndex));
    if (state.m_nID == 0) continue;  // a separator
    state.m_pSubMenu = nullptr;
    // GetMenuItemID answers this value for an item that opens a popup.
    if (state.m_nID == 0xFFFFFFFF) {
      // A popup item takes the state of its popup's first command.
      CMenu* sub = popup->GetSubMenu(static_cast<int>(state.m_nIndex));
      if (!sub || sub->GetMenuItemCount() == 0) continue;
      state.m_nID = sub->GetMenuItemID(0);
      // A popup that begins with a separator or another popup has no command to ask, so its state
      // stays as it is.
      if (state.m_nID == 0 || state.m_nID == 0xFFFFFFFF) continue;
      state.m_pSubMenu = sub;
      // FALSE keeps a popup from being disabled just because its first command has no handler.
      state.DoUpdate(this, FALSE);
    } else {
      // Ids from 0xF000 up belong to system commands and are not disabled for lack of a handler.
      // Clearing m_bAutoMenuEnable turns that disabling off for the whole frame.
      state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
    }
    // A handler may have added or removed items.
    UINT count = static_cast<UINT>(popup->GetMenuItemCount());
    if (count < state.m_nIndexMax) {
      // Steps back by the number of items removed so that the loop's increment lands on the first
      // item not yet asked. With ten items, if the handler at index 4 removes its own item, the
      // index becomes 3 and then 4, where the former item 5 now stands. The inner loop passes over
      // items that carry the id just handled.
      state.m_nIndex -= state.m_nIndexMax - count;
      while (state.m_nIndex < count && popup->GetMenuItemID(static_cast<int>(state.m_nIndex)) == state.m_nID) ++state.m_nIndex;
    }
    // The new count also brings items added by a handler into the walk.
    state.m_nIndexMax = count;
  }
  (void)index;
}

// Starts from the whole client area, lets each visible bar cut a strip from one side of what is
// left, and gives the remainder to the view. The order of the bars matters: an earlier bar takes
// the full side, a later one only what remains of it.
void CFrameWnd::RecalcLayout() {
  RECT client;
  GetClientRect(&client);
  CRect rest(client);
  std::vector<CControlBar*> bars;
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
    if (auto* bar = dynamic_cast<CControlBar*>(FromHandlePermanent(c)); bar && (bar->GetStyle() & WS_VISIBLE)) bars.push_back(bar);
  // Bars dock in the z-order, top first: the order they were made.
  for (CControlBar* bar : bars) {
    DWORD side = bar->m_dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_TOP | CBRS_ALIGN_RIGHT | CBRS_ALIGN_BOTTOM);
    const bool horizontal = side == CBRS_ALIGN_TOP || side == CBRS_ALIGN_BOTTOM;
    CSize size = bar->CalcFixedLayout(TRUE, horizontal);
    // In an 800 by 600 client area a top bar 28 high gets 0 to 28 and moves rest.top to 28, so a
    // left bar after it starts at 28.
    CRect r = rest;
    if (side == CBRS_ALIGN_TOP) {
      r.bottom = r.top + size.cy;
      rest.top = r.bottom;
    } else if (side == CBRS_ALIGN_BOTTOM) {
      r.top = r.bottom - size.cy;
      rest.bottom = r.top;
    } else if (side == CBRS_ALIGN_LEFT) {
      r.right = r.left + size.cx;
      rest.left = r.right;
    } else {
      // Right-aligned bars come here, and so does a bar whose style names no single side.
      r.left = r.right - size.cx;
      rest.right = r.left;
    }
    bar->MoveWindow(&r);
  }
  // Without an active view, the child with the first pane id fills the remaining area.
  HWND view = m_pViewActive ? m_pViewActive->m_hWnd : ::GetDlgItem(m_hWnd, static_cast<int>(AFX_IDW_PANE_FIRST));
  if (view) ::MoveWindow(view, rest.left, rest.top, rest.Width(), rest.Height(), TRUE);
}

void CFrameWnd::OnSize(UINT type, int, int) {
  Default();
  // A minimized frame has no useful client area, so the bars and the view keep their last places.
  if (type != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd*) {
  // The frame hands keyboard focus on to its view, so typing goes there when the frame is
  // activated.
  if (m_pViewActive && m_pViewActive->m_hWnd)
    m_pViewActive->SetFocus();
  else
    Default();
}

BOOL CFrameWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  // The base class goes first, so a handler for the notification takes precedence over the prompt
  // lookup below.
  if (CWnd::OnNotify(wParam, lParam, result)) return TRUE;
  // Tooltips of commands without a handler of their own show the prompt's tip part.
  if (header && header->code == TTN_NEEDTEXTW) {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
    UINT id = static_cast<UINT>(header->idFrom);
    // With this flag idFrom holds a window handle instead of an id, so the command id is taken
    // from that control.
    if (info->uFlags & TTF_IDISHWND) id = static_cast<UINT>(::GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom)));
    WCHAR prompt[256] = {};
    if (id && LoadStringW(AfxFindStringResourceHandle(id), id, prompt, 256)) {
      QString text = platform::QStr(prompt);
      // For a prompt "Saves the document\nSave" the tip is "Save"; a prompt without a line break
      // is shown whole.
      int newline = static_cast<int>(text.indexOf(u'\n'));
      text = newline >= 0 ? text.mid(newline + 1) : text;
      // szText has room for 80 characters, so the text is cut to 79 to leave space for the null.
      std::u16string t = platform::U16(text.left(79));
      std::copy(t.begin(), t.end(), info->szText);
      info->szText[t.size()] = 0;
      *result = 0;
      return TRUE;
    }
  }
  return FALSE;
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Stops the idle message here; the bars receive their own copy from CWinApp::OnIdle.
  if (message == WM_IDLEUPDATECMDUI) return 0;
  return CWnd::WindowProc(message, wParam, lParam);
}

void CFrameWnd::OnNcDestroy() {
  // The member is cleared in the same step, so nothing can reach the destroyed table through it.
  if (m_hAccelTable) DestroyAcceleratorTable(std::exchange(m_hAccelTable, nullptr));
  CWnd::OnNcDestroy();
}

// A frame deletes itself once its window is gone, so it must be made with new and its pointer must
// not be used after the window is destroyed.
void CFrameWnd::PostNcDestroy() { delete this; }

// Control bars.

CSize CControlBar::CalcFixedLayout(BOOL, BOOL) {
  RECT r;
  GetWindowRect(&r);
  return CSize(r.right - r.left, r.bottom - r.top);
}

void CControlBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) { UpdateDialogControls(target, disableIfNoHandler); }

CFrameWnd* CControlBar::GetParentFrame() const {
  // Climbs the whole parent chain, since a bar may sit inside another window; null means there is
  // no frame above it.
  for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h))
    if (auto* frame = dynamic_cast<CFrameWnd*>(FromHandlePermanent(h))) return frame;
  return nullptr;
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM: {
      // The owner (the frame) answers for the bar's children.
      LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      // A notification the bar has answered with a nonzero result stops here. A command goes on to
      // the owner in any case, and the owner's answer is the one returned.
      if (message == WM_NOTIFY && result) return result;
      if (message == WM_COMMAND || message == WM_NOTIFY) {
        HWND owner = ::GetParent(m_hWnd);
        if (owner) return ::SendMessageW(owner, message, wParam, lParam);
      }
      return result;
    }
    case WM_IDLEUPDATECMDUI:
      // Hidden bars skip the update and so cost nothing when idle.
      if (GetStyle() & WS_VISIBLE) OnUpdateCmdUI(GetParentFrame(), static_cast<BOOL>(wParam));
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

// Toolbars.

namespace {

// The state of a toolbar button as command handlers set it.
class CToolCmdUI final : public CCmdUI {
 public:
  explicit CToolCmdUI(CToolBar::CButtonState* button) : m_button(button) {}
  void Enable(BOOL on) override {
    m_bEnableChanged = TRUE;
    m_button->state = on ? (m_button->state | TBSTATE_ENABLED) : (m_button->state & ~TBSTATE_ENABLED);
  }
  void SetCheck(int check) override {
    m_button->state = check ? (m_button->state | TBSTATE_CHECKED) : (m_button->state & ~TBSTATE_CHECKED);
  }
  void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
  // The buttons are painted with pictures only, so a text set by a handler is ignored.
  void SetText(LPCWSTR) override {}

 private:
  CToolBar::CButtonState* m_button;
};

}  // namespace

BOOL CToolBar::CreateEx(CWnd* parent, DWORD, DWORD style, const RECT&, UINT id) {
  // The bar's own bits stay with the bar; the window takes the window bits only.
  m_dwStyle = style & (CBRS_ALIGN_LEFT | CBRS_ALIGN_TOP | CBRS_ALIGN_RIGHT | CBRS_ALIGN_BOTTOM | CBRS_TOOLTIPS | CBRS_GRIPPER);
  // A bar that names no side docks at the top.
  if (!(m_dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_TOP | CBRS_ALIGN_RIGHT | CBRS_ALIGN_BOTTOM))) m_dwStyle |= CBRS_ALIGN_TOP;
  DWORD windowStyle = (style & (WS_VISIBLE | WS_DISABLED | WS_CLIPSIBLINGS | WS_CLIPCHILDREN)) | WS_CHILD;
  // The caller's rectangle is not used: the bar starts 100 wide, and the frame's RecalcLayout
  // gives it its real place. The 6 added to the button height are margins of 3 above and below.
  if (!CWnd::CreateEx(0, nullptr, u"", windowStyle, RECT{0, 0, 100, m_buttonSize.cy + 6}, parent, id)) return FALSE;
  EnableToolTips(TRUE);
  return TRUE;
}

void CToolBar::SetSizes(SIZE button, SIZE image) {
  m_buttonSize = button;
  m_imageSize = image;
  Invalidate();
}

// Replaces all buttons, so check and enable states set before are lost. Picture numbers count real
// buttons only: a button, a separator and a button get pictures 0 and 1 for the two buttons.
BOOL CToolBar::SetButtons(const UINT* ids, int count) {
  m_buttons.clear();
  int image = 0;
  for (int i = 0; i < count; ++i) {
    CButtonState b;
    b.id = ids ? ids[i] : 0;
    if (b.id == ID_SEPARATOR) {
      b.style = TBSTYLE_SEP;
      // For a separator this field is the width of the gap in pixels, not a picture number;
      // GetItemRect relies on that.
      b.image = 6;
    } else {
      b.image = image++;
    }
    m_buttons.push_back(b);
  }
  Invalidate();
  return TRUE;
}

void CToolBar::SetButtonInfo(int index, UINT id, UINT style, int imageOrWidth) {
  if (index < 0 || index >= GetCount()) return;
  CButtonState& b = m_buttons[static_cast<size_t>(index)];
  b.id = id;
  // Only the low byte of the style is kept. The button's state bits are left alone, and the last
  // argument is a picture number or, for a separator, a width.
  b.style = style & 0xFF;
  b.image = imageOrWidth;
  Invalidate();
}

UINT CToolBar::GetItemID(int index) const {
  return index >= 0 && index < GetCount() ? m_buttons[static_cast<size_t>(index)].id : 0;
}

int CToolBar::CommandToIndex(UINT id) const {
  // A separator slot that holds a control carries the control's id and is found by it.
  for (int i = 0; i < GetCount(); ++i) {
    const CButtonState& b = m_buttons[static_cast<size_t>(i)];
    // A search for the separator id itself skips plain separators, which would otherwise all
    // match.
    if (b.id == id && (id != ID_SEPARATOR || !(b.style & TBSTYLE_SEP))) return i;
  }
  return -1;
}

// Adds up the widths from the left margin of 3. With 24-pixel buttons and a 6-pixel separator
// between two of them, the items start at 3, 27 and 33. An index outside the list gives an empty
// rectangle.
void CToolBar::GetItemRect(int index, LPRECT rect) const {
  int x = 3;
  for (int i = 0; i < GetCount(); ++i) {
    const CButtonState& b = m_buttons[static_cast<size_t>(i)];
    int width = (b.style & TBSTYLE_SEP) ? b.image : m_buttonSize.cx;
    if (i == index) {
      *rect = RECT{x, 3, x + width, 3 + m_buttonSize.cy};
      return;
    }
    x += width;
  }
  *rect = RECT{};
}

int CToolBar::HitTest(CPoint point) const {
  for (int i = 0; i < GetCount(); ++i) {
    RECT r;
    GetItemRect(i, &r);
    if (CRect(r).PtInRect(point)) return i;
  }
  return -1;
}

INT_PTR CToolBar::OnToolHitTest(CPoint point, UINT* flags) const {
  int hit = HitTest(point);
  // Only real buttons answer with their command id, disabled ones included; separators and empty
  // space are left to the base class.
  if (hit >= 0 && !(m_buttons[static_cast<size_t>(hit)].style & TBSTYLE_SEP)) {
    if (flags) *flags = 0;
    return m_buttons[static_cast<size_t>(hit)].id;
  }
  return CControlBar::OnToolHitTest(point, flags);
}

CSize CToolBar::CalcFixedLayout(BOOL, BOOL horizontal) {
  RECT last{};
  if (GetCount()) GetItemRect(GetCount() - 1, &last);
  // The right edge of the last item plus the closing margin. A horizontal bar is then widened to
  // at least the parent's client width, while a vertical one uses this length as its height.
  int length = last.right + 3;
  if (!horizontal) return CSize(m_buttonSize.cx + 6, length);
  RECT parent;
  ::GetClientRect(::GetParent(m_hWnd), &parent);
  return CSize(std::max<int>(length, parent.right), m_buttonSize.cy + 6);
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  bool changed = false;
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    CButtonState& b = m_buttons[i];
    if (b.style & TBSTYLE_SEP) continue;
    // This runs on each idle update, so the old state is kept for comparison and the bar is
    // repainted only when a button really changed.
    BYTE before = b.state;
    CToolCmdUI state(&b);
    state.m_nID = b.id;
    state.m_nIndex = static_cast<UINT>(i);
    state.m_pOther = this;
    state.DoUpdate(target, disableIfNoHandler);
    changed = changed || before != b.state;
  }
  if (changed) Invalidate(FALSE);
  // Controls placed on the bar are not in the button list and are updated separately.
  UpdateDialogControls(target, disableIfNoHandler);
}

LRESULT CToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case TB_BUTTONCOUNT:
      return GetCount();
    case TB_HITTEST: {
      auto* p = reinterpret_cast<POINT*>(lParam);
      int hit = p ? HitTest(*p) : -1;
      // A separator answers its negative index minus one.
      if (hit >= 0 && (m_buttons[static_cast<size_t>(hit)].style & TBSTYLE_SEP)) return -hit - 1;
      // A miss answers a value no separator can give: with five items separators lie between -1
      // and -5, and a miss is -6.
      return hit >= 0 ? hit : -static_cast<LRESULT>(GetCount()) - 1;
    }
    case TB_GETITEMRECT:
      if (!lParam || static_cast<int>(wParam) >= GetCount()) return FALSE;
      GetItemRect(static_cast<int>(wParam), reinterpret_cast<LPRECT>(lParam));
      return TRUE;
    case TB_INSERTBUTTON: {
      auto* tb = reinterpret_cast<const TBBUTTON*>(lParam);
      if (!tb) return FALSE;
      CButtonState b;
      b.id = static_cast<UINT>(tb->idCommand);
      b.style = tb->fsStyle;
      b.state = tb->fsState;
      // A separator without a positive width gets 6 pixels.
      b.image = (tb->fsStyle & TBSTYLE_SEP) ? (tb->iBitmap > 0 ? tb->iBitmap : 6) : tb->iBitmap;
      int index = static_cast<int>(static_cast<LONG>(wParam));
      // A negative index or one past the end appends, so passing -1 adds at the end.
      if (index < 0 || index > GetCount()) index = GetCount();
      m_buttons.insert(m_buttons.begin() + index, b);
      Invalidate();
      return TRUE;
    }
    case TB_DELETEBUTTON:
      if (static_cast<int>(wParam) >= GetCount()) return FALSE;
      m_buttons.erase(m_buttons.begin() + static_cast<std::ptrdiff_t>(wParam));
      Invalidate();
      return TRUE;
    case TB_ENABLEBUTTON:
    case TB_CHECKBUTTON: {
      // These two messages name the button by command id, not by index; an unknown id answers
      // FALSE.
      int i = CommandToIndex(static_cast<UINT>(wParam));
      if (i < 0) return FALSE;
      BYTE bit = message == TB_ENABLEBUTTON ? TBSTATE_ENABLED : TBSTATE_CHECKED;
      BYTE& s = m_buttons[static_cast<size_t>(i)].state;
      s = LOWORD(lParam) ? (s | bit) : (s & ~bit);
      Invalidate(FALSE);
      return TRUE;
    }
    case TB_SETIMAGELIST:
      // Answers the previous list without destroying it, so the caller can still dispose of it.
      return reinterpret_cast<LRESULT>(std::exchange(m_images, reinterpret_cast<HIMAGELIST>(lParam)));
    case WM_MOUSEMOVE: {
      int hot = HitTest(point);
      if (hot >= 0 && (m_buttons[static_cast<size_t>(hot)].style & TBSTYLE_SEP)) hot = -1;
      // Repaints only when the pointer moves to another button. The leave request is served once,
      // so it is renewed here; without it the highlight would stay after the pointer left the bar.
      if (hot != m_hot) {
        m_hot = hot;
        TRACKMOUSEEVENT track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = m_hWnd;
        ::TrackMouseEvent(&track);
        Invalidate(FALSE);
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      m_hot = -1;
      Invalidate(FALSE);
      return 0;
    case WM_LBUTTONDOWN: {
      int hit = HitTest(point);
      if (hit < 0 || (m_buttons[static_cast<size_t>(hit)].style & TBSTYLE_SEP) ||
          !(m_buttons[static_cast<size_t>(hit)].state & TBSTATE_ENABLED))
        return CControlBar::WindowProc(message, wParam, lParam);
      m_pressed = hit;
      // The capture brings the button release to the bar even when the pointer has left it.
      SetCapture();
      Invalidate(FALSE);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (m_pressed < 0) return CControlBar::WindowProc(message, wParam, lParam);
      // The pressed mark is cleared before the capture is released and the command sent, so
      // messages arriving meanwhile find no button held.
      int pressed = std::exchange(m_pressed, -1);
      ::ReleaseCapture();
      Invalidate(FALSE);
      // Releasing the mouse away from the pressed button cancels the click.
      if (HitTest(point) != pressed) return 0;
      CButtonState& b = m_buttons[static_cast<size_t>(pressed)];
      // A check button flips before its command is sent, so the handler sees the new state.
      if (b.style & TBSTYLE_CHECK) b.state ^= TBSTATE_CHECKED;
      HWND owner = ::GetParent(m_hWnd);
      // This comes last because the handler may change the button list, after which b must not be
      // used.
      if (owner) ::SendMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(b.id), BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
      return 0;
    }
    default:
      return CControlBar::WindowProc(message, wParam, lParam);
  }
}

void CToolBar::OnPaint() {
  CPaintDC dc(this);
  DoPaint(&dc);
  for (int i = 0; i < GetCount(); ++i) {
    const CButtonState& b = m_buttons[static_cast<size_t>(i)];
    RECT r;
    GetItemRect(i, &r);
    CRect rect(r);
    if (b.style & TBSTYLE_SEP) {
      int x = (rect.left + rect.right) / 2;
      // A dark and a light line side by side look like a groove: for a separator from 27 to 33
      // they stand at 29 and 30.
      dc.FillSolidRect(x - 1, rect.top + 2, 1, rect.Height() - 4, GetSysColor(COLOR_BTNSHADOW));
      dc.FillSolidRect(x, rect.top + 2, 1, rect.Height() - 4, GetSysColor(COLOR_BTNHIGHLIGHT));
      continue;
    }
    const bool enabled = (b.state & TBSTATE_ENABLED) != 0;
    // Pressed and checked buttons look the same, sunken; others are flat until the pointer is over
    // an enabled one.
    const bool down = i == m_pressed || (b.state & TBSTATE_CHECKED);
    if (down)
      dc.Draw3dRect(&rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    else if (i == m_hot && enabled)
      dc.Draw3dRect(&rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    QImage image = platform::ui::ImageListImage(m_images, b.image);
    // A button without a picture still shows its border.
    if (image.isNull()) continue;
    HICON icon = platform::CreateIconFromImage(image);
    // Centres the picture and shifts it by one pixel when the button is down: a 16-pixel picture
    // in a 24-pixel button starts 4 in, or 5 when down.
    int x = rect.left + (rect.Width() - image.width()) / 2 + (down ? 1 : 0);
    int y = rect.top + (rect.Height() - image.height()) / 2 + (down ? 1 : 0);
    // A disabled button's picture is embossed, as the system's toolbars show it.
    if (enabled)
      DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
    else
      DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, x, y, image.width(), image.height(),
                 DST_ICON | DSS_DISABLED);
    // The icon is made anew for each button on each paint, so it must be freed here or handles
    // would pile up.
    DestroyIcon(icon);
  }
}

// Paints the background, border and gripper. OnPaint calls it before drawing the buttons, as the
// fill would cover them.
void CToolBar::DoPaint(CDC* dc) {
  RECT client;
  GetClientRect(&client);
  dc->FillRect(&client, GetSysColorBrush(COLOR_BTNFACE));
  CRect edge(client);
  dc->Draw3dRect(&edge, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
  if (m_dwStyle & CBRS_GRIPPER) DrawGripper(dc, edge);
}

void CToolBar::DrawGripper(CDC* dc, const CRect& rect) {
  dc->Draw3dRect(rect.left + 2, rect.top + 3, 3, rect.Height() - 6, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
}
