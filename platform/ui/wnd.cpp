// CWnd: attaching objects to windows, the message dispatch to the handlers, reflection, and the
// device-context objects.
#include "platform/ui/wnd.h"

#include <QPointer>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/tooltips.h"
#include "platform/ui/window_impl.h"
#include "platform/win/gdi.h"
#include "platform/win/text.h"

using platform::ui::detail::CWindow;
using platform::ui::detail::Find;

namespace {
// Hands the C++ object from CWnd::CreateEx to the window record being built, since CreateWindowExW
// has no parameter for it. CreateEx fills the slot just before that call, AttachCreatingObject
// empties it, and CreateEx then reads it to learn whether the hand-over took place. Because it is
// emptied on the hand-over, a handler that creates child windows afterwards can use the slot in
// turn.
CWnd* g_creating = nullptr;
}  // namespace

namespace platform::ui::detail {

void SetCreatingObject(CWnd* object) { g_creating = object; }

// Binds the waiting object to the new record and puts AfxWndProc in front of the window's own
// procedure, which is kept in m_pfnSuper so that Default() still reaches it. With no object
// waiting, as after a plain CreateWindowExW call, the window keeps its procedure and gets no
// object.
void AttachCreatingObject(CWindow* w) {
  CWnd* object = std::exchange(g_creating, nullptr);
  if (!object) return;
  object->m_hWnd = w->handle;
  w->object = object;
  object->m_pfnSuper = w->proc;
  w->proc = &AfxWndProc;
}

}  // namespace platform::ui::detail

void CRect::NormalizeRect() {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
}

// Each edge is computed from the same edge of a and b alone, so either may be this very rectangle.
// Spans 0..10 and 20..30 give left 20 and right 10; such a result is replaced by a default CRect
// instead of being left inverted.
BOOL CRect::IntersectRect(const RECT& a, const RECT& b) {
  left = std::max(a.left, b.left);
  top = std::max(a.top, b.top);
  right = std::min(a.right, b.right);
  bottom = std::min(a.bottom, b.bottom);
  if (IsRectEmpty()) {
    *this = CRect();
    return FALSE;
  }
  return TRUE;
}

BOOL CRect::UnionRect(const RECT& a, const RECT& b) {
  // Copies are taken because a or b may refer to this rectangle. An empty operand is left out
  // altogether: joining an empty rectangle at 0,0 with one spanning 50..60 gives 50..60, not
  // 0..60. Two empty operands give FALSE.
  CRect ra(a), rb(b);
  if (ra.IsRectEmpty()) {
    *this = rb;
  } else if (rb.IsRectEmpty()) {
    *this = ra;
  } else {
    SetRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom));
  }
  return IsRectEmpty() ? FALSE : TRUE;
}

// Device contexts.

CDC::~CDC() {
  // A borrowed device context belongs to whoever supplied it, so deletion depends on m_owned and
  // not just on having a handle.
  if (m_owned && m_hDC) ::DeleteDC(m_hDC);
}

// Ownership goes with the handle: after this the destructor deletes nothing, and a context this
// object owned becomes the caller's to delete.
HDC CDC::Detach() {
  m_owned = false;
  return std::exchange(m_hDC, nullptr);
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
  // An owned context from an earlier call is deleted first, so the object can be reused; a
  // borrowed one is just forgotten. After a failed creation m_owned is still true, but the
  // destructor also tests the handle and so does nothing.
  if (m_owned && m_hDC) ::DeleteDC(m_hDC);
  m_hDC = ::CreateCompatibleDC(dc ? dc->m_hDC : nullptr);
  m_owned = true;
  return m_hDC != nullptr;
}

CPoint CDC::MoveTo(int x, int y) {
  POINT old;
  ::MoveToEx(m_hDC, x, y, &old);
  return old;
}

void CDC::FillSolidRect(LPCRECT r, COLORREF color) {
  // An opaque text call with no text paints the whole rectangle in the background colour, so no
  // brush has to be made. The old background colour is put back because later text drawing on the
  // same context depends on it.
  COLORREF old = ::SetBkColor(m_hDC, color);
  ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
  ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
  RECT r{x, y, x + cx, y + cy};
  FillSolidRect(&r, color);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight) {
  Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
  // The top and left strips stop one pixel short so that the top-right and bottom-left corners
  // take the second colour. With x = 10 and cx = 20 the top strip covers columns 10 to 28, and
  // column 29 is left to the right-hand strip.
  FillSolidRect(x, y, cx - 1, 1, topLeft);
  FillSolidRect(x, y, 1, cy - 1, topLeft);
  // The negative width makes a rectangle that runs backwards, from x + cx to x + cx - 1. With x =
  // 10 and cx = 20 its edges are 30 and 29, which is column 29, the last one inside. The bottom
  // strip uses a negative height in the same way.
  FillSolidRect(x + cx, y, -1, cy, bottomRight);
  FillSolidRect(x, y + cy, cx, -1, bottomRight);
}

BOOL CDC::TextOut(int x, int y, const QString& text) {
  return ::TextOutW(m_hDC, x, y, platform::WStr(text), static_cast<int>(text.size()));
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT r, const QString& text) {
  return ::ExtTextOutW(m_hDC, x, y, options, r, platform::WStr(text), static_cast<UINT>(text.size()), nullptr);
}

int CDC::DrawText(const QString& text, LPRECT r, UINT format) {
  return ::DrawTextW(m_hDC, platform::WStr(text), static_cast<int>(text.size()), r, format);
}

CSize CDC::GetTextExtent(const QString& text) const {
  SIZE s;
  ::GetTextExtentPoint32W(m_hDC, platform::WStr(text), static_cast<int>(text.size()), &s);
  return s;
}

CPaintDC::CPaintDC(CWnd* window) : m_hWnd(window->m_hWnd) { m_hDC = ::BeginPaint(m_hWnd, &m_ps); }
CPaintDC::~CPaintDC() {
  ::EndPaint(m_hWnd, &m_ps);
  // EndPaint has already given the context back, so the handle is cleared before the CDC
  // destructor runs and could act on it again.
  m_hDC = nullptr;
}

CClientDC::CClientDC(CWnd* window) : m_hWnd(SafeHwnd(window)) { m_hDC = ::GetDC(m_hWnd); }
CClientDC::~CClientDC() {
  ::ReleaseDC(m_hWnd, m_hDC);
  // Released above, not deleted; clearing the handle keeps the base destructor away from it.
  m_hDC = nullptr;
}

BOOL CFont::CreatePointFont(int tenthsOfPoint, LPCWSTR face) {
  // There are 72 points to an inch and sizes come in tenths, hence 720. A size of 90 (9 points) at
  // 96 dpi gives 90 * 96 / 720 = 12, passed as -12, because a negative height asks for the
  // character height and not the cell height.
  LOGFONTW lf = platform::MakeLogFont(face, -MulDiv(tenthsOfPoint, platform::DisplayFacts().dpi, 720));
  return CreateFontIndirect(&lf);
}

// CWnd.

CWnd::CWnd() = default;

CWnd::~CWnd() {
  if (m_hWnd && Find(m_hWnd)) {
    CWindow* w = Find(m_hWnd);
    // Holding a handle is not the same as owning the window. Proxies made by FromHandle and
    // temporary objects also carry an m_hWnd, and their end must not destroy a window whose record
    // names another object or none.
    if (w->object == this) {
      // The window goes with its object; its procedure no longer reaches this object.
      if (w->proc == &AfxWndProc) w->proc = m_pfnSuper ? m_pfnSuper : &DefWindowProcW;
      w->object = nullptr;
      ::DestroyWindow(m_hWnd);
    }
  }
}

// Gives the object bound to the window, or null. Unlike FromHandle it never makes a proxy, so the
// dispatch code uses it to ask whether a window has handlers of its own.
CWnd* CWnd::FromHandlePermanent(HWND window) {
  CWindow* w = Find(window);
  return w ? w->object : nullptr;
}

// Gives the bound object or else a proxy, made on first use and owned by the window record, so
// callers must not delete it or keep it beyond the window. The proxy is not entered as the
// record's object: messages do not go to it, and a real object can still be attached later.
CWnd* CWnd::FromHandle(HWND window) {
  CWindow* w = Find(window);
  if (!w) return nullptr;
  if (w->object) return w->object;
  if (!w->proxy) {
    // Scroll-bar controls stand as CScrollBar objects, which the scroll handlers receive.
    if (w->cls->builtin == platform::ui::detail::Builtin::ScrollBar)
      w->proxy = std::make_unique<CScrollBar>();
    else
      w->proxy = std::make_unique<CWnd>();
    w->proxy->m_hWnd = window;
  }
  return w->proxy.get();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTW&) { return TRUE; }

// Gathers the arguments in a CREATESTRUCTW so that PreCreateWindow can change or refuse them, then
// creates the window with this object waiting in g_creating. The window is made from the values in
// cs, so an override's changes take effect. A refusal returns FALSE before any window exists.
BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, const RECT& rect, CWnd* parent,
                    UINT id, LPVOID param) {
  CREATESTRUCTW cs;
  cs.dwExStyle = exStyle;
  cs.lpszClass = className ? className : u"PagoraWnd";
  cs.lpszName = title;
  cs.style = static_cast<LONG>(style);
  cs.x = rect.left;
  cs.y = rect.top;
  cs.cx = rect.right - rect.left;
  cs.cy = rect.bottom - rect.top;
  cs.hwndParent = SafeHwnd(parent);
  // The menu argument doubles as the control id for a child window. For other windows the id is
  // dropped, and a menu has to come from PreCreateWindow or a later SetMenu.
  cs.hMenu = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr;
  cs.lpCreateParams = param;
  if (!PreCreateWindow(cs)) return FALSE;
  platform::ui::detail::SetCreatingObject(this);
  HWND h = CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx,
                           cs.cy, cs.hwndParent, cs.hMenu, nullptr, cs.lpCreateParams);
  // A window refused in its WM_CREATE is destroyed before this returns, and an object that deletes
  // itself then (a frame) is gone: only an object never attached to its window is touched again.
  const bool attached = g_creating != this;
  // Emptied even when creation failed early; otherwise the next window created without an object
  // would be bound to this one.
  platform::ui::detail::SetCreatingObject(nullptr);
  if (!h && !attached) m_hWnd = nullptr;
  return h != nullptr;
}

BOOL CWnd::Create(LPCWSTR className, LPCWSTR title, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, className, title, style | WS_CHILD, rect, parent, id);
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

// Links object and window but leaves the window procedure alone, so messages do not reach the
// object's handlers through this call; SubclassWindow adds that. It fails for an unknown handle or
// a window that already has an object. A proxy does not count as one.
BOOL CWnd::Attach(HWND window) {
  CWindow* w = Find(window);
  if (!w || w->object) return FALSE;
  m_hWnd = window;
  w->object = this;
  return TRUE;
}

HWND CWnd::Detach() {
  // The record is cleared only if it still names this object, so detaching a stale or temporary
  // object cannot unbind another. The procedure is left as it is; UnsubclassWindow restores it
  // first.
  if (CWindow* w = Find(m_hWnd); w && w->object == this) w->object = nullptr;
  return std::exchange(m_hWnd, nullptr);
}

BOOL CWnd::SubclassWindow(HWND window) {
  // The object is attached before the procedure is replaced because AfxWndProc looks the object up
  // in the record. A failed attach leaves the window's procedure untouched.
  if (!Attach(window)) return FALSE;
  CWindow* w = Find(window);
  m_pfnSuper = w->proc;
  w->proc = &AfxWndProc;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) { return SubclassWindow(::GetDlgItem(SafeHwnd(parent), static_cast<int>(id))); }

HWND CWnd::UnsubclassWindow() {
  // The procedure is put back before Detach, which clears m_hWnd and with it the way to the
  // record.
  if (CWindow* w = Find(m_hWnd); w && w->proc == &AfxWndProc) w->proc = m_pfnSuper;
  m_pfnSuper = nullptr;
  return Detach();
}

// The procedure of every window bound by creation or subclassing. It records the message in
// m_current, where Default() finds it, and passes it to the object's WindowProc. A window whose
// object is already gone gets the standard handling.
LRESULT AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CWindow* w = Find(window);
  CWnd* object = w ? w->object : nullptr;
  if (!object) return DefWindowProcW(window, message, wParam, lParam);
  MSG msg;
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  // Handlers can cause further messages to the same window, so the outer message is remembered and
  // restored afterwards. Without that, an outer handler calling Default() after a nested message
  // would pass on the wrong one.
  const MSG* previous = std::exchange(object->m_current, &msg);
  // The handler may delete the object (PostNcDestroy): the message pointer is given back only
  // while the object still stands for the window.
  LRESULT r = object->WindowProc(message, wParam, lParam);
  if (message != WM_NCDESTROY) {
    if (CWindow* still = Find(window); still && still->object == object) object->m_current = previous;
  }
  return r;
}

// Passes on the message now being handled, as it arrived, to the procedure the object replaced.
// Outside a message there is nothing to pass on and the result is 0.
LRESULT CWnd::Default() {
  if (!m_current) return 0;
  return DefWindowProc(m_current->message, m_current->wParam, m_current->lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The comparison with AfxWndProc prevents endless recursion: calling it here would lead back to
  // WindowProc and to this method again.
  if (m_pfnSuper && m_pfnSuper != &AfxWndProc) return CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Offers the message to the target window's object and then to each parent in turn, until one
// takes it. The stop window itself still gets its turn. Windows without an object are skipped.
BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg) {
  for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
    if (CWnd* w = FromHandlePermanent(h); w && w->PreTranslateMessage(msg)) return TRUE;
    if (h == stop) break;
  }
  return FALSE;
}

BOOL CWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  return CCmdTarget::OnCmdMsg(id, code, extra, info);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep) const {
  std::vector<HWND> children;
  // The children are listed before any message is sent, because a handler may destroy or reorder
  // windows and break the stepping. Each handle is therefore tested again before it is used.
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  for (HWND c : children) {
    if (!::IsWindow(c)) continue;
    ::SendMessageW(c, message, wParam, lParam);
    if (deep && ::IsWindow(c)) {
      // A temporary object carries the handle down the recursion, so no lasting proxy is made for
      // each descendant. Its handle is cleared before it goes out of scope.
      CWnd temp;
      temp.m_hWnd = c;
      temp.SendMessageToDescendants(message, wParam, lParam, deep);
      temp.m_hWnd = nullptr;
    }
  }
}

CWnd* CWnd::GetTopLevelParent() const {
  HWND h = m_hWnd;
  // GetParent gives the owner for an owned popup window, so the climb passes through dialogs to
  // the window that owns them.
  for (HWND p = ::GetParent(h); p; p = ::GetParent(h)) h = p;
  return FromHandle(h);
}

BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
  // The special positions arrive as the pointer values -1, -2 and 1, which are no objects and must
  // be recognised before SafeHwnd could look inside them. Any other pointer names the window to be
  // placed after.
  HWND insertAfter = after == reinterpret_cast<const CWnd*>(-1)   ? HWND_TOPMOST
                     : after == reinterpret_cast<const CWnd*>(-2) ? HWND_NOTOPMOST
                     : after == reinterpret_cast<const CWnd*>(1)  ? HWND_BOTTOM
                                                                   : SafeHwnd(after);
  return ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags);
}

void CWnd::ClientToScreen(LPRECT r) const {
  // The corners are mapped as two separate points; a null window stands for the screen in
  // MapWindowPoints.
  POINT p[2] = {{r->left, r->top}, {r->right, r->bottom}};
  ::MapWindowPoints(m_hWnd, nullptr, p, 2);
  *r = RECT{p[0].x, p[0].y, p[1].x, p[1].y};
}

void CWnd::ScreenToClient(LPRECT r) const {
  POINT p[2] = {{r->left, r->top}, {r->right, r->bottom}};
  ::MapWindowPoints(nullptr, m_hWnd, p, 2);
  *r = RECT{p[0].x, p[0].y, p[1].x, p[1].y};
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
  RECT mine, over, bounds;
  GetWindowRect(&mine);
  // An explicit owner wins. Otherwise a child is centred in its parent and a top-level window over
  // its owner, which may be null and is then replaced by the work area.
  HWND owner = alternateOwner ? alternateOwner->m_hWnd : ((GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER));
  const int w = mine.right - mine.left, h = mine.bottom - mine.top;
  int x, y;
  if (GetStyle() & WS_CHILD) {
    // In the parent's client area, where a child is placed.
    ::GetClientRect(owner, &over);
    x = over.left + (over.right - over.left - w) / 2;
    y = over.top + (over.bottom - over.top - h) / 2;
  } else {
    // Over a visible owner (else over the work area), inside the work area of the owner's monitor.
    if (owner && ::IsWindowVisible(owner)) {
      MONITORINFO monitor;
      ::GetMonitorInfoW(::MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
      bounds = monitor.rcWork;
      ::GetWindowRect(owner, &over);
    } else {
      ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &bounds, 0);
      over = bounds;
    }
    x = over.left + (over.right - over.left - w) / 2;
    y = over.top + (over.bottom - over.top - h) / 2;
    // The right limit is applied first and the left one last, so a window wider than the work area
    // keeps its left edge in view. With a work area of 0..1000, a width of 300 and an owner at
    // 900..1100, x starts at 850 and is pulled back to 700.
    x = std::max<int>(bounds.left, std::min<int>(x, bounds.right - w));
    y = std::max<int>(bounds.top, std::min<int>(y, bounds.bottom - h));
  }
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
  DWORD style = GetStyle();
  // Removal comes before addition, so a bit named in both ends up set. FALSE means that nothing
  // changed, not that the call failed.
  DWORD next = (style & ~remove) | add;
  if (next == style) return FALSE;
  ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(next));
  // Some styles, such as borders, show only after the frame is recalculated, which the caller
  // requests with SWP_FRAMECHANGED. The added flags keep size, place, order and activation as they
  // are; with swpFlags 0 this step is left out.
  if (swpFlags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, swpFlags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) {
  DWORD style = GetExStyle();
  // The same rules as in ModifyStyle, applied to the extended style.
  DWORD next = (style & ~remove) | add;
  if (next == style) return FALSE;
  ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(next));
  if (swpFlags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, swpFlags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

void CWnd::SetWindowText(const QString& text) { ::SetWindowTextW(m_hWnd, platform::WStr(text)); }

QString CWnd::GetWindowText() const {
  int n = ::GetWindowTextLengthW(m_hWnd);
  // One unit more than the length, for the terminator. The string is then measured again up to its
  // terminator, since the text actually copied may be shorter than the length reported.
  std::u16string buffer(static_cast<size_t>(n) + 1, u'\0');
  ::GetWindowTextW(m_hWnd, buffer.data(), n + 1);
  return QString::fromUtf16(buffer.data(), static_cast<qsizetype>(platform::WideLength(buffer.data())));
}

HICON CWnd::SetIcon(HICON icon, BOOL big) {
  return reinterpret_cast<HICON>(SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
BOOL CWnd::SetMenu(CMenu* menu) { return ::SetMenu(m_hWnd, menu ? menu->m_hMenu : nullptr); }
void CWnd::DrawMenuBar() { ::DrawMenuBar(m_hWnd); }

BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask) const {
  if (!info) return FALSE;
  info->cbSize = sizeof(SCROLLINFO);
  info->fMask = mask;
  return ::GetScrollInfo(m_hWnd, bar, info);
}

int CWnd::GetScrollLimit(int bar) const {
  SCROLLINFO info;
  if (!GetScrollInfo(bar, &info, SIF_RANGE | SIF_PAGE)) return 0;
  // The highest position the thumb can reach, which leaves the last page in view. A range of 0..99
  // with a page of 10 gives 99 - 9 = 90; a page of 0 or 1 gives the full 99.
  return info.nMax - std::max(0, static_cast<int>(info.nPage) - 1);
}

namespace {

// The state of a child control as command handlers set it.
class CControlCmdUI final : public CCmdUI {
 public:
  void Enable(BOOL on) override {
    // Tells DoUpdate that a handler has decided the state, so that it does not enable or disable
    // the control by itself afterwards.
    m_bEnableChanged = TRUE;
    ::EnableWindow(m_pOther->m_hWnd, on);
  }
  void SetCheck(int check) override { ::SendMessageW(m_pOther->m_hWnd, BM_SETCHECK, static_cast<WPARAM>(check), 0); }
  void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
  void SetText(LPCWSTR text) override { ::SetWindowTextW(m_pOther->m_hWnd, text); }
};

}  // namespace

void CWnd::UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler) {
  // The children are listed once: stepping with GW_HWNDNEXT lists the siblings again at every
  // step, and the idle update of a toolbar's buttons after each input grew with their square.
  std::vector<HWND> children;
  auto collect = [](HWND child, LPARAM param) -> BOOL {
    auto* list = reinterpret_cast<std::pair<HWND, std::vector<HWND>*>*>(param);
    // EnumChildWindows also visits deeper descendants; only direct children of this window are
    // kept.
    if (::GetAncestor(child, GA_PARENT) == list->first) list->second->push_back(child);
    return TRUE;
  };
  std::pair<HWND, std::vector<HWND>*> list{m_hWnd, &children};
  ::EnumChildWindows(m_hWnd, collect, reinterpret_cast<LPARAM>(&list));
  for (HWND c : children) {
    if (!platform::ui::detail::Find(c)) continue;  // destroyed by an earlier control's update
    int id = ::GetDlgCtrlID(c);
    // Controls without a usable command id are skipped; 0xFFFF is the id -1 cut to 16 bits,
    // commonly given to static labels.
    if (id <= 0 || id == 0xFFFF) continue;
    CControlCmdUI state;
    state.m_nID = static_cast<UINT>(id);
    state.m_pOther = FromHandle(c);
    // Only buttons without a command handler are disabled, as MFC does for dialog bars.
    BOOL disable = disableIfNoHandler && platform::ui::detail::Find(c)->cls->builtin == platform::ui::detail::Builtin::Button;
    state.DoUpdate(target, disable);
  }
}

BOOL CWnd::EnableToolTips(BOOL enable) { return platform::ui::EnableWindowToolTips(m_hWnd, enable); }

// Dispatch to the handlers.

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The coordinates are read as signed 16-bit values, so points left of or above the origin stay
  // negative, for instance while the mouse is captured.
  auto point = [lParam] { return CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); };
  switch (message) {
    case WM_CREATE:
      return OnCreate(reinterpret_cast<LPCREATESTRUCTW>(lParam));
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_NCDESTROY:
      OnNcDestroy();
      return 0;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND: {
      CDC dc(reinterpret_cast<HDC>(wParam));
      BOOL r = OnEraseBkgnd(&dc);
      // The context belongs to the sender of the message; detaching it keeps the wrapper's
      // destructor from deleting it.
      dc.Detach();
      return r;
    }
    case WM_SIZE:
      OnSize(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
      return 0;
    case WM_MOVE:
      OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(static_cast<UINT>(wParam), point());
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp(static_cast<UINT>(wParam), point());
      return 0;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk(static_cast<UINT>(wParam), point());
      return 0;
    case WM_RBUTTONDOWN:
      OnRButtonDown(static_cast<UINT>(wParam), point());
      return 0;
    case WM_RBUTTONUP:
      OnRButtonUp(static_cast<UINT>(wParam), point());
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(static_cast<UINT>(wParam), point());
      return 0;
    case WM_MOUSEWHEEL:
      return OnMouseWheel(LOWORD(wParam), GET_WHEEL_DELTA_WPARAM(wParam), point());
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return 0;
    case WM_KEYDOWN:
      OnKeyDown(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
      return 0;
    case WM_KEYUP:
      OnKeyUp(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
      return 0;
    case WM_CHAR:
      OnChar(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
      return 0;
    case WM_SETCURSOR:
      return OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(static_cast<DWORD_PTR>(lParam)),
                         HIWORD(static_cast<DWORD_PTR>(lParam)));
    case WM_TIMER:
      OnTimer(wParam);
      return 0;
    case WM_SETFOCUS:
      OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
      return 0;
    case WM_KILLFOCUS:
      OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
      return 0;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam));
      return 0;
    case WM_ACTIVATEAPP:
      OnActivateApp(static_cast<BOOL>(wParam), static_cast<DWORD>(lParam));
      return 0;
    case WM_CAPTURECHANGED: OnCaptureChanged(FromHandle(reinterpret_cast<HWND>(lParam))); return 0;
    case WM_COMMAND:
      return OnCommand(wParam, lParam) ? 0 : Default();
    case WM_NOTIFY: {
      LRESULT result = 0;
      if (OnNotify(wParam, lParam, &result)) return result;
      return Default();
    }
    case WM_CONTEXTMENU:
      OnContextMenu(FromHandle(reinterpret_cast<HWND>(wParam)), point());
      return 0;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL: {
      auto control = reinterpret_cast<HWND>(lParam);
      LRESULT result = 0;
      // The control's own object may deal with its scrolling first; the base OnChildNotify
      // declines, and then the window's handler runs.
      if (CWnd* child = FromHandlePermanent(control); child && child->OnChildNotify(message, wParam, lParam, &result)) return result;
      auto* bar = static_cast<CScrollBar*>(control ? FromHandle(control) : nullptr);
      // The position travels in 16 bits and is sign-extended on the way to UINT, so that a handler
      // which casts it back to int gets -5 for 0xFFFB and not 65531.
      UINT pos = static_cast<UINT>(static_cast<short>(HIWORD(wParam)));
      if (message == WM_HSCROLL)
        OnHScroll(LOWORD(wParam), pos, bar);
      else
        OnVScroll(LOWORD(wParam), pos, bar);
      return 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      // The control's own object answers first (reflection), then the parent's OnCtlColor.
      auto control = reinterpret_cast<HWND>(lParam);
      LRESULT result = 0;
      CWnd* child = FromHandlePermanent(control);
      // The control can be this window itself, as when a dialog is asked for its own background;
      // the test keeps it from reflecting the message to itself.
      if (child && child != this && child->OnChildNotify(message, wParam, lParam, &result)) return result;
      CDC dc(reinterpret_cast<HDC>(wParam));
      // The message numbers are consecutive, so the difference is the control kind: 0 for a
      // message box, 1 for an edit control, up to 6 for a static. A null brush means no answer,
      // and the replaced procedure chooses.
      if (HBRUSH brush = OnCtlColor(&dc, FromHandle(control), message - WM_CTLCOLORMSGBOX))
        return reinterpret_cast<LRESULT>(brush);
      return Default();
    }
    case WM_DRAWITEM:
      OnDrawItem(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      return TRUE;
    case WM_MEASUREITEM:
      OnMeasureItem(static_cast<int>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      return TRUE;
    case WM_GETMINMAXINFO:
      OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    case WM_INITMENU:
      OnInitMenu(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)));
      return 0;
    case WM_INITMENUPOPUP:
      OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)), LOWORD(static_cast<DWORD_PTR>(lParam)),
                      HIWORD(static_cast<DWORD_PTR>(lParam)));
      return 0;
    case WM_SYSCOMMAND:
      OnSysCommand(static_cast<UINT>(wParam), lParam);
      return 0;
    case WM_SETTINGCHANGE:
      OnSettingChange(static_cast<UINT>(wParam), reinterpret_cast<LPCWSTR>(lParam));
      return 0;
    case WM_HELP:
      return OnHelpInfo(reinterpret_cast<HELPINFO*>(lParam));
    case WM_QUERYENDSESSION:
      return OnQueryEndSession();
    case WM_ENDSESSION:
      OnEndSession(static_cast<BOOL>(wParam));
      return 0;
    default:
      return DefWindowProc(message, wParam, lParam);
  }
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  WORD code = HIWORD(wParam);
  auto control = reinterpret_cast<HWND>(lParam);
  if (!control) {
    // A command from a menu or an accelerator runs only while its command is enabled.
    class CTestCmdUI final : public CCmdUI {
     public:
      void Enable(BOOL on) override {
        m_enabled = on;
        m_bEnableChanged = TRUE;
      }
      void SetCheck(int) override {}
      void SetRadio(BOOL) override {}
      void SetText(LPCWSTR) override {}
      BOOL m_enabled = TRUE;
    } state;
    // The command's update handler is asked through this probe, which records Enable and ignores
    // the rest. A command without an update handler stays enabled, since m_enabled starts as TRUE.
    state.m_nID = id;
    OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
    // TRUE reports the disabled command as dealt with, so WindowProc does not pass it on to
    // Default().
    if (!state.m_enabled) return TRUE;
    return OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
  }
  LRESULT result = 0;
  // A notification from a control goes to the control's own object first; if that returns TRUE,
  // this window's handlers do not see it.
  if (CWnd* child = FromHandlePermanent(control); child && child->OnChildNotify(WM_COMMAND, wParam, lParam, &result)) return TRUE;
  if (id == 0) return FALSE;
  return OnCmdMsg(id, code, nullptr, nullptr);
}

// Tries the sending control's object and then this window's command map, both writing their answer
// through result. FALSE makes WindowProc fall back to Default(), and result is then not used.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (!header) return FALSE;
  if (CWnd* child = FromHandlePermanent(header->hwndFrom);
      child && child != this && child->OnChildNotify(WM_NOTIFY, header->idFrom, lParam, result))
    return TRUE;
  AFX_NOTIFY notify{result, header};
  return OnCmdMsg(static_cast<UINT>(header->idFrom), CN_NOTIFY_CODE(header->code), &notify, nullptr);
}

// The control's side of reflection: its parent calls this with a message about the control. TRUE
// ends the handling, while FALSE lets the parent go on with its own. Drawing and measuring are
// claimed only when HasOwnerDraw says that the class really draws itself.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_COMMAND:
      return OnReflectedCommand(HIWORD(wParam));
    case WM_NOTIFY:
      return OnReflectedNotify(reinterpret_cast<NMHDR*>(lParam), result);
    case WM_DRAWITEM:
      if (!HasOwnerDraw()) return FALSE;
      DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      return TRUE;
    case WM_MEASUREITEM:
      if (!HasOwnerDraw()) return FALSE;
      MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      return TRUE;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      CDC dc(reinterpret_cast<HDC>(wParam));
      HBRUSH brush = CtlColor(&dc, message - WM_CTLCOLORMSGBOX);
      if (!brush) return FALSE;
      *result = reinterpret_cast<LRESULT>(brush);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

BOOL CWnd::OnReflectedCommand(WORD) { return FALSE; }
HBRUSH CWnd::CtlColor(CDC*, UINT) { return nullptr; }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return nullptr; }
BOOL CWnd::OnReflectedNotify(NMHDR*, LRESULT*) { return FALSE; }
void CWnd::DrawItem(LPDRAWITEMSTRUCT) {}
void CWnd::MeasureItem(LPMEASUREITEMSTRUCT) {}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT dis) {
  // For a menu hwndItem holds a menu handle, not a window, so the two kinds must be told apart
  // before it is looked up. The item data may be any value the program stored, which is why
  // IsMenuObject is asked before the cast to CMenu.
  if (dis->CtlType == ODT_MENU) {
    // The menu object the item data names draws it, else the menu's own object.
    if (CMenu::IsMenuObject(reinterpret_cast<const void*>(dis->itemData))) {
      reinterpret_cast<CMenu*>(dis->itemData)->DrawItem(dis);
      return;
    }
    if (CMenu* menu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(dis->hwndItem))) {
      menu->DrawItem(dis);
      return;
    }
  } else if (CWnd* child = FromHandlePermanent(dis->hwndItem)) {
    LRESULT result = 0;
    if (child->OnChildNotify(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(dis), &result)) return;
  }
  Default();
}

// The measuring record, unlike the drawing one, names neither a window nor a menu. A control is
// therefore found by its id, and a menu item only through its item data.
void CWnd::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) {
  if (mis->CtlType == ODT_MENU) {
    if (CMenu::IsMenuObject(reinterpret_cast<const void*>(mis->itemData))) {
      reinterpret_cast<CMenu*>(mis->itemData)->MeasureItem(mis);
      return;
    }
  } else if (CWnd* child = FromHandlePermanent(::GetDlgItem(m_hWnd, id))) {
    LRESULT result = 0;
    if (child->OnChildNotify(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(mis), &result)) return;
  }
  Default();
}

// A result of -1 refuses the window, which is then destroyed and makes CreateEx return FALSE.
int CWnd::OnCreate(LPCREATESTRUCTW) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }

// Runs for the last message of a window. The replaced procedure goes first, while the handle and
// the record are still in place; then the links between object and window are cut in both
// directions.
void CWnd::OnNcDestroy() {
  Default();
  // The main window's end ends the program's message loop.
  if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
    PostQuitMessage(0);
    app->m_pMainWnd = nullptr;
  }
  if (CWindow* w = Find(m_hWnd); w && w->object == this) {
    w->object = nullptr;
    // The replaced procedure is put back so that anything still sent to the window no longer
    // passes through AfxWndProc.
    if (w->proc == &AfxWndProc) w->proc = m_pfnSuper ? m_pfnSuper : &DefWindowProcW;
  }
  m_hWnd = nullptr;
  // Must stay last: an override may delete the object, so no member can be touched after it.
  // m_hWnd is already null by then, which keeps the destructor from destroying the window again.
  PostNcDestroy();
}

// This and the default handlers below ignore their arguments, because Default() repeats the
// message stored in m_current. An override that calls the base handler with changed values
// therefore does not change what the replaced procedure receives.
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }

void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnInitMenu(CMenu*) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnSettingChange(UINT, LPCWSTR) { Default(); }
BOOL CWnd::OnHelpInfo(HELPINFO*) { return static_cast<BOOL>(Default()); }
BOOL CWnd::OnQueryEndSession() { return static_cast<BOOL>(Default()); }
void CWnd::OnEndSession(BOOL) { Default(); }

// Command targets.

void CCmdUI::Enable(BOOL on) {
  // An item that opens a submenu is left alone, here and in the other setters. Without a menu just
  // the flag below is set.
  if (m_pMenu && !m_pSubMenu) m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check) {
  if (m_pMenu && !m_pSubMenu) m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::SetRadio(BOOL on) {
  SetCheck(on ? 1 : 0);
  if (m_pMenu && !m_pSubMenu) {
    MENUITEMINFOW info;
    info.fMask = MIIM_FTYPE;
    m_pMenu->GetMenuItemInfo(m_nIndex, &info, TRUE);
    // The type is read first and one bit changed, so the item's other type flags survive. The bit
    // only selects a bullet instead of a tick; the mark itself comes from SetCheck.
    info.fType = on ? (info.fType | MFT_RADIOCHECK) : (info.fType & ~MFT_RADIOCHECK);
    m_pMenu->SetMenuItemInfo(m_nIndex, &info, TRUE);
  }
}

void CCmdUI::SetText(LPCWSTR text) {
  if (!m_pMenu || m_pSubMenu) return;
  UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
  if (state & MF_OWNERDRAW) return;  // the menu object keeps the texts of its owner-drawn items
  // ModifyMenu replaces the item's flags along with its text, so the greyed, disabled and checked
  // states are read beforehand and passed in again.
  m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)), m_nID, text);
}

// Asks the target to update the state through its update handler. If none called Enable and the
// caller wants it, the item is enabled or disabled according to whether the target has a handler
// for the command. The result tells only whether an update handler was found.
BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
  if (!target) return FALSE;
  m_bEnableChanged = FALSE;
  BOOL result = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
  if (disableIfNoHandler && !m_bEnableChanged) {
    // Passing a handler record asks whether the command has a handler without running it, as in
    // MFC. A null pointer here would carry the command out during a mere state update.
    AFX_CMDHANDLERINFO info;
    BOOL handler = target->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
    Enable(handler);
  }
  return result;
}

// The end of the routing: a plain target consults just its own command map, and the base map below
// is empty, so an unclaimed command comes back as FALSE.
BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) { return OnCommandMap(id, code, extra, info); }
BOOL CCmdTarget::OnCommandMap(UINT, int, void*, AFX_CMDHANDLERINFO*) { return FALSE; }
