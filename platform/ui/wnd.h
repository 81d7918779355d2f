// CWnd, the MFC-style window object, with the value types and device-context objects its
// handlers use.
//
// A CWnd owns (or is attached to) one window. The layer calls WindowProc for every message of
// the window; its default dispatches to the virtual handlers below, named as in MFC, and what a
// handler leaves to the system goes to DefWindowProc (Default()). A class that handles a private
// or registered message overrides WindowProc. Commands and notifications reach OnCommand and
// OnNotify, which reflect control notifications to the control's own object (OnChildNotify) and
// then route them through OnCmdMsg (platform/ui/cmd_target.h).
#pragma once

#include <QString>
#include <utility>

#include "platform/com/guid.h"
#include "platform/ui/cmd_target.h"
#include "platform/ui/winuser.h"

class CMenu;
class CScrollBar;
struct IUnknown;
namespace platform::ui::detail {
struct CWindow;
void AttachCreatingObject(CWindow* window);
}  // namespace platform::ui::detail

class CPoint : public POINT {
 public:
  CPoint() = default;
  CPoint(int x_, int y_) : POINT{x_, y_} {}
  CPoint(POINT p) : POINT(p) {}  // NOLINT(google-explicit-constructor)
  explicit CPoint(LPARAM lp) : POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)} {}
  void Offset(int dx, int dy) { x += dx, y += dy; }
  bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
};

class CSize : public SIZE {
 public:
  CSize() = default;
  CSize(int cx_, int cy_) : SIZE{cx_, cy_} {}
  CSize(SIZE s) : SIZE(s) {}  // NOLINT(google-explicit-constructor)
  bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
};

class CRect : public RECT {
 public:
  CRect() = default;
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  CRect(const RECT& r) : RECT(r) {}  // NOLINT(google-explicit-constructor)
  CRect(POINT topLeft, SIZE size) : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return {Width(), Height()}; }
  CPoint TopLeft() const { return {left, top}; }
  CPoint BottomRight() const { return {right, bottom}; }
  CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
  bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
  void OffsetRect(int dx, int dy) { left += dx, right += dx, top += dy, bottom += dy; }
  void InflateRect(int dx, int dy) { left -= dx, right += dx, top -= dy, bottom += dy; }
  void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
  void NormalizeRect();
  BOOL IntersectRect(const RECT& a, const RECT& b);
  BOOL UnionRect(const RECT& a, const RECT& b);
  bool operator==(const CRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  operator LPRECT() { return this; }              // NOLINT(google-explicit-constructor)
  operator LPCRECT() const { return this; }       // NOLINT(google-explicit-constructor)
};

// A device context object; it deletes nothing it did not make.
class CDC {
 public:
  CDC() = default;
  explicit CDC(HDC dc) : m_hDC(dc) {}
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  HDC GetSafeHdc() const { return m_hDC; }
  operator HDC() const { return m_hDC; }  // NOLINT(google-explicit-constructor)
  void Attach(HDC dc) { m_hDC = dc; }
  HDC Detach();
  BOOL CreateCompatibleDC(CDC* dc);

  HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
  HGDIOBJ SelectStockObject(int index) { return ::SelectObject(m_hDC, ::GetStockObject(index)); }
  COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
  COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  int SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
  DWORD SetLayout(DWORD layout) { return ::SetLayout(m_hDC, layout); }
  DWORD GetLayout() const { return ::GetLayout(m_hDC); }
  int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }
  CPoint MoveTo(int x, int y);
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
  BOOL Rectangle(LPCRECT r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
  BOOL Ellipse(LPCRECT r) { return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom); }
  BOOL Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
  void FillRect(LPCRECT r, HBRUSH brush) { ::FillRect(m_hDC, r, brush); }
  void FillSolidRect(LPCRECT r, COLORREF color);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
  // A frame of one pixel: top and left in one colour, bottom and right in the other.
  void Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
  BOOL DrawEdge(LPRECT r, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, r, edge, flags); }
  BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
  BOOL TextOut(int x, int y, const QString& text);
  BOOL ExtTextOut(int x, int y, UINT options, LPCRECT r, const QString& text);
  int DrawText(const QString& text, LPRECT r, UINT format);
  CSize GetTextExtent(const QString& text) const;
  BOOL GetTextMetrics(TEXTMETRICW* tm) const { return ::GetTextMetricsW(m_hDC, tm); }
  BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, w, h, src->m_hDC, sx, sy, rop);
  }
  BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, w, h, src->m_hDC, sx, sy, sw, sh, rop);
  }

  HDC m_hDC = nullptr;

 protected:
  bool m_owned = false;  // made by CreateCompatibleDC
};

// The client area of a window while it paints (BeginPaint .. EndPaint).
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* window);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps;

 private:
  HWND m_hWnd;
};

// The client area of a window outside painting (GetDC .. ReleaseDC).
class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* window);
  ~CClientDC() override;

 private:
  HWND m_hWnd;
};

// A GDI object that deletes its handle.
template <class Handle>
class CGdiHandle {
 public:
  CGdiHandle() = default;
  ~CGdiHandle() { DeleteObject(); }
  CGdiHandle(const CGdiHandle&) = delete;
  CGdiHandle& operator=(const CGdiHandle&) = delete;
  operator Handle() const { return m_handle; }  // NOLINT(google-explicit-constructor)
  Handle GetSafeHandle() const { return m_handle; }
  BOOL DeleteObject() {
    if (!m_handle) return FALSE;
    BOOL ok = ::DeleteObject(m_handle);
    m_handle = nullptr;
    return ok;
  }
  void Attach(Handle h) {
    DeleteObject();
    m_handle = h;
  }
  Handle Detach() { return std::exchange(m_handle, nullptr); }

 protected:
  Handle m_handle = nullptr;
};

class CPen : public CGdiHandle<HPEN> {
 public:
  CPen() = default;
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  BOOL CreatePen(int style, int width, COLORREF color) {
    Attach(::CreatePen(style, width, color));
    return m_handle != nullptr;
  }
};

class CBrush : public CGdiHandle<HBRUSH> {
 public:
  CBrush() = default;
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  BOOL CreateSolidBrush(COLORREF color) {
    Attach(::CreateSolidBrush(color));
    return m_handle != nullptr;
  }
};

class CFont : public CGdiHandle<HFONT> {
 public:
  BOOL CreateFontIndirect(const LOGFONTW* lf) {
    Attach(::CreateFontIndirectW(lf));
    return m_handle != nullptr;
  }
  // A font of a face and a size in tenths of a point on the screen.
  BOOL CreatePointFont(int tenthsOfPoint, LPCWSTR face);
  int GetLogFont(LOGFONTW* lf) const { return ::GetObjectW(m_handle, sizeof(LOGFONTW), lf); }
};

class CBitmap : public CGdiHandle<HBITMAP> {
 public:
  BOOL CreateCompatibleBitmap(CDC* dc, int width, int height) {
    Attach(::CreateCompatibleBitmap(dc->GetSafeHdc(), width, height));
    return m_handle != nullptr;
  }
};

class CWnd : public CCmdTarget {
 public:
  CWnd();
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // The object of a window: its own CWnd, or an object of the layer standing for it.
  static CWnd* FromHandle(HWND window);
  // The window's own CWnd, or null.
  static CWnd* FromHandlePermanent(HWND window);

  // Creation. A null class name gives the layer's default window class (double clicks, arrow
  // cursor, no background brush).
  virtual BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, LPVOID param = nullptr);
  virtual BOOL Create(LPCWSTR className, LPCWSTR title, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Control-site services (controls/web_view.cpp): a child window hosting the control of a class
  // identity (the web browser control is the one known here; FALSE for any other), and the
  // control's automation object (no reference added; null for a window without one).
  BOOL CreateControl(REFCLSID clsid, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  IUnknown* GetControlUnknown() const;
  virtual BOOL DestroyWindow();
  BOOL Attach(HWND window);
  HWND Detach();
  // Attaches this object in front of the window's current procedure.
  BOOL SubclassWindow(HWND window);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();

  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }  // NOLINT(google-explicit-constructor)

  // Messages.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Default();
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual BOOL PreCreateWindow(CREATESTRUCTW& cs);
  // After the window is gone (WM_NCDESTROY); self-deleting windows delete themselves here.
  virtual void PostNcDestroy() {}
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  // Offers a message to the chain of PreTranslateMessage from its window up to the stop window.
  static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
  }
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
  }
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE) const;

  // Window tree and place.
  CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
  CWnd* GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
  CWnd* GetTopLevelParent() const;
  CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  BOOL IsChild(const CWnd* window) const { return ::IsChild(m_hWnd, window ? window->m_hWnd : nullptr); }
  BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, w, h, repaint); }
  void MoveWindow(LPCRECT r, BOOL repaint = TRUE) { MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, repaint); }
  BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags);
  void GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
  void GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
  void ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
  void ClientToScreen(LPRECT r) const;
  void ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
  void ScreenToClient(LPRECT r) const;
  void CenterWindow(CWnd* alternateOwner = nullptr);
  void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
  BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
  BOOL LockWindowUpdate() { return ::LockWindowUpdate(m_hWnd); }
  void UnlockWindowUpdate() { ::LockWindowUpdate(nullptr); }

  // Styles, text, font, icons.
  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
  DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)); }
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0);
  void SetWindowText(const QString& text);
  QString GetWindowText() const;
  void SetFont(HFONT font, BOOL redraw = TRUE) { SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw); }
  HFONT GetFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }
  HICON SetIcon(HICON icon, BOOL big);
  HICON GetIcon(BOOL big) const { return reinterpret_cast<HICON>(SendMessage(WM_GETICON, big ? ICON_BIG : ICON_SMALL)); }
  CMenu* GetMenu() const;
  BOOL SetMenu(CMenu* menu);
  void DrawMenuBar();

  // Painting.
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void InvalidateRect(LPCRECT r, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, r, erase); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  BOOL RedrawWindow(LPCRECT r = nullptr, HRGN region = nullptr, UINT flags = RDW_INVALIDATE | RDW_ERASE) {
    return ::RedrawWindow(m_hWnd, r, region, flags);
  }

  // Timers, focus, capture, scroll bars.
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr) { return ::SetTimer(m_hWnd, id, elapse, proc); }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
  CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
  static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
  CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
  static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
  BOOL SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw = TRUE) { return ::SetScrollInfo(m_hWnd, bar, info, redraw); }
  BOOL GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask = SIF_ALL) const;
  int GetScrollPos(int bar) const { return ::GetScrollPos(m_hWnd, bar); }
  int SetScrollPos(int bar, int pos, BOOL redraw = TRUE) { return ::SetScrollPos(m_hWnd, bar, pos, redraw); }
  void GetScrollRange(int bar, LPINT min, LPINT max) const { ::GetScrollRange(m_hWnd, bar, min, max); }
  void SetScrollRange(int bar, int min, int max, BOOL redraw = TRUE) { ::SetScrollRange(m_hWnd, bar, min, max, redraw); }
  void ShowScrollBar(UINT bar, BOOL show = TRUE) { ::ShowScrollBar(m_hWnd, static_cast<int>(bar), show); }
  BOOL EnableScrollBar(int bar, UINT arrows = ESB_ENABLE_BOTH) { return ::EnableScrollBar(m_hWnd, static_cast<UINT>(bar), arrows); }
  // The last position the thumb can take (the maximum less the page, plus one).
  int GetScrollLimit(int bar) const;

  // Sets the state of every child control with an id from the target's command-state handlers.
  void UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler);
  // Tooltips for this window's children: hovering a tool asks this window for its text with
  // TTN_NEEDTEXTW (from the tooltip window the layer makes).
  BOOL EnableToolTips(BOOL enable = TRUE);
  // The tool at a client point: by default the child window there, given by its handle with
  // TTF_IDISHWND; -1 for none.
  virtual INT_PTR OnToolHitTest(CPoint point, UINT* flags) const;

  HWND m_hWnd = nullptr;

 protected:
  // Handlers of the messages, called by WindowProc; each default passes the message on.
  virtual int OnCreate(LPCREATESTRUCTW cs);
  virtual void OnDestroy();
  virtual void OnNcDestroy();
  virtual void OnPaint();
  virtual BOOL OnEraseBkgnd(CDC* dc);
  virtual void OnSize(UINT type, int cx, int cy);
  virtual void OnMove(int x, int y);
  virtual void OnLButtonDown(UINT flags, CPoint point);
  virtual void OnLButtonUp(UINT flags, CPoint point);
  virtual void OnLButtonDblClk(UINT flags, CPoint point);
  virtual void OnRButtonDown(UINT flags, CPoint point);
  virtual void OnRButtonUp(UINT flags, CPoint point);
  virtual void OnMouseMove(UINT flags, CPoint point);
  virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  virtual void OnMouseLeave();
  virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
  virtual void OnKeyUp(UINT key, UINT repeat, UINT flags);
  virtual void OnChar(UINT ch, UINT repeat, UINT flags);
  virtual BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  virtual void OnTimer(UINT_PTR id);
  virtual void OnSetFocus(CWnd* old);
  virtual void OnKillFocus(CWnd* next);
  virtual void OnActivate(UINT state, CWnd* other, BOOL minimized);
  virtual void OnActivateApp(BOOL active, DWORD threadId);
  // The window lost the mouse capture to the window given (null: to none).
  virtual void OnCaptureChanged(CWnd* gaining);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual void OnContextMenu(CWnd* window, CPoint screenPoint);
  virtual void OnClose();
  virtual void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  virtual void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  virtual void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);
  virtual void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis);
  virtual void OnGetMinMaxInfo(MINMAXINFO* info);
  virtual void OnInitMenu(CMenu* menu);
  virtual void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
  virtual void OnSysCommand(UINT id, LPARAM lParam);
  virtual void OnSettingChange(UINT flags, LPCWSTR section);
  virtual BOOL OnHelpInfo(HELPINFO* info);
  virtual BOOL OnQueryEndSession();
  virtual void OnEndSession(BOOL ending);

  // Reflected notifications: a control's object sees them before its parent.
  virtual BOOL OnReflectedCommand(WORD code);                 // TRUE: the parent does not see it
  virtual BOOL OnReflectedNotify(NMHDR* header, LRESULT* result);
  // A control's own answer to its colour request (WM_CTLCOLOR... reflected): a brush for its
  // background after setting the text colour or font in dc, or null to leave it to the parent.
  virtual HBRUSH CtlColor(CDC* dc, UINT ctlColor);
  // The parent's answer for a control that gave none; null leaves the default colours.
  virtual HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor);
  virtual void DrawItem(LPDRAWITEMSTRUCT dis);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT mis);
  virtual BOOL HasOwnerDraw() const { return FALSE; }

  WNDPROC m_pfnSuper = nullptr;  // the procedure messages go to by default

 private:
  friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
  friend void platform::ui::detail::AttachCreatingObject(platform::ui::detail::CWindow* window);
  const MSG* m_current = nullptr;  // the message being handled (Default)
};

// The handle of a window object that may be null.
inline HWND SafeHwnd(const CWnd* window) { return window ? window->m_hWnd : nullptr; }

// The procedure of windows that carry a CWnd.
LRESULT AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
