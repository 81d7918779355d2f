// Window classes and window records: creation, destruction, the window tree, places and texts.
#include <QApplication>
#include <QMenuBar>
#include <QPaintEvent>
#include <QScrollBar>
#include <QThread>
#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/ui/controls/control_base.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ipc.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_impl.h"
#include "platform/ui/wnd.h"
#include "platform/win/errors.h"
#include "platform/win/gdi.h"
#include "platform/win/text.h"

namespace platform::ui::detail {
namespace {

// The widget of the layer's own window classes: everything it receives becomes messages.
class CWindowWidget final : public QWidget {
 public:
  // The widget keeps the handle and not the record: it can outlive the record when its deletion is
  // put off, and Find then answers null.
  CWindowWidget(CWindow* window, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), m_hwnd(window->handle) {
    // Moves are reported with no button pressed too.
    setMouseTracking(true);
    setTabletTracking(true);  // a pen hovering in range
    setAttribute(Qt::WA_AcceptTouchEvents);
    setFocusPolicy(Qt::ClickFocus);
    // Qt is not to clear the background first; painting the whole area is up to PaintWindow.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
  }

 protected:
  bool event(QEvent* e) override {
    CWindow* w = Find(m_hwnd);
    // A widget whose window is gone, or is not registered yet, behaves as a plain QWidget.
    if (!w) return QWidget::event(e);
    if (e->type() == QEvent::Paint) {
      PaintWindow(w, this, static_cast<QPaintEvent*>(e));
      return true;
    }
    if (TranslateQtEvent(w, this, e)) return true;
    return QWidget::event(e);
  }

 private:
  HWND m_hwnd;
};

// The registry owns the records and classes; the widget map and the z-order just refer to them.
struct CRegistry {
  // Taken by Find and around adding and removing a record. It is recursive, so a holder may call
  // Find.
  std::recursive_mutex mutex;
  std::unordered_map<HWND, std::unique_ptr<CWindow>> windows;
  std::unordered_map<const QWidget*, CWindow*> widgets;
  std::vector<HWND> zOrder;  // top-level windows, top first
  // Held by pointer, so that the class addresses kept in CWindow::cls stay good when the vector
  // grows.
  std::vector<std::unique_ptr<CWindowClass>> classes;
  ULONG_PTR next = 0x10010;
};

// Never deleted, so handles can still be looked up while static objects are destroyed at exit.
CRegistry& Registry() {
  static auto* r = new CRegistry();
  return *r;
}

// Class names compare without case: "Button" finds "BUTTON".
bool SameName(const std::u16string& a, LPCWSTR b) {
  return QString::fromUtf16(a.data(), static_cast<qsizetype>(a.size())).compare(QStr(b), Qt::CaseInsensitive) == 0;
}

CWindowClass* FindClass(LPCWSTR name) {
  if (!name) return nullptr;
  CRegistry& r = Registry();
  for (auto& c : r.classes)
    if (SameName(c->name, name)) return c.get();
  return nullptr;
}

// The classes every program has; each built-in control's row names its factory.
void RegisterBuiltins() {
  // Runs its body once. Registering, querying and creating all call it first, so the built-in
  // names are taken before a program can register its own.
  static bool done = false;
  if (done) return;
  done = true;
  struct B {
    const char16_t* name;
    Builtin kind;
    UINT style;
    ControlFactory factory;
  };
  const B builtins[] = {{u"#32770", Builtin::Dialog, CS_DBLCLKS, nullptr},
                        {u"BUTTON", Builtin::Button, CS_DBLCLKS, &MakeButton},
                        {u"STATIC", Builtin::Control, 0, &MakeStatic},
                        {u"EDIT", Builtin::Edit, CS_DBLCLKS, &MakeEdit},
                        {u"COMBOBOX", Builtin::Control, CS_DBLCLKS, &MakeComboBox},
                        {u"ComboBoxEx32", Builtin::Control, CS_DBLCLKS, &MakeComboBox},
                        {u"LISTBOX", Builtin::Control, CS_DBLCLKS, &MakeListBox},
                        {u"SCROLLBAR", Builtin::ScrollBar, CS_DBLCLKS, &MakeScrollBar},
                        {u"SysListView32", Builtin::Control, CS_DBLCLKS, &MakeListView},
                        {u"SysTreeView32", Builtin::Control, CS_DBLCLKS, &MakeTreeView},
                        {u"msctls_progress32", Builtin::Control, 0, &MakeProgress},
                        {u"tooltips_class32", Builtin::Control, 0, &MakeToolTip},
                        {u"SysTabControl32", Builtin::Control, CS_DBLCLKS, &MakeTabControl},
                        {u"RichEdit20W", Builtin::Edit, CS_DBLCLKS, &MakeRichEdit},
                        {u"PagoraWebBrowser", Builtin::Control, CS_DBLCLKS, &MakeWebView},
                        {u"PagoraWnd", Builtin::None, CS_DBLCLKS, nullptr}};
  for (const B& b : builtins) {
    auto c = std::make_unique<CWindowClass>();
    c->name = b.name;
    c->builtin = b.kind;
    c->style = b.style;
    c->factory = b.factory;
    // Dialogs get the dialog procedure, rows with a factory the shared control procedure, and the
    // remaining row the default one.
    c->proc = b.kind == Builtin::Dialog ? reinterpret_cast<WNDPROC>(&DefDlgProcW)
              : b.factory               ? &BuiltinControlProc
                                        : &DefWindowProcW;
    c->cursor = LoadCursorW(nullptr, IDC_ARROW);
    Registry().classes.push_back(std::move(c));
  }
}

// Numbers go up by two, 0x10010 and then 0x10012, and are not handed out again, so the handle of a
// destroyed window finds nothing instead of a newer window.
HWND NewHandle() {
  CRegistry& r = Registry();
  HWND h = reinterpret_cast<HWND>(r.next);
  r.next += 2;
  return h;
}

QWidget* WidgetOf(HWND h) {
  CWindow* w = Find(h);
  return w ? w->widget.data() : nullptr;
}

Qt::WindowFlags TopLevelFlags(DWORD style, DWORD exStyle) {
  Qt::WindowFlags f = (exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Window;
  // WS_CAPTION consists of two bits, one of them WS_BORDER, so the whole value must match: a
  // window with a mere border has no title bar and stays frameless.
  if ((style & WS_CAPTION) != WS_CAPTION) f |= Qt::FramelessWindowHint;
  if (exStyle & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
  if ((style & WS_CAPTION) == WS_CAPTION) {
    // CustomizeWindowHint turns Qt's default title-bar buttons off; the style bits below then add
    // just the ones asked for.
    f |= Qt::WindowTitleHint | Qt::CustomizeWindowHint;
    if (style & WS_SYSMENU) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & WS_MINIMIZEBOX) f |= Qt::WindowMinimizeButtonHint;
    if (style & WS_MAXIMIZEBOX) f |= Qt::WindowMaximizeButtonHint;
  }
  return f;
}

int MenuBarHeight(const CWindow* w) {
  if (!w->widget || !w->menu) return 0;
  auto* bar = w->widget->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
  // isHidden and not isVisible: a bar in a window that is not shown yet already takes its height.
  return bar && !bar->isHidden() ? bar->sizeHint().height() : 0;
}

// The physical rectangle of a child window in its parent's client area, from the logical one
// (mirrored in a right-to-left parent).
QRect PhysicalInParent(const CWindow* parent, QRect logical) {
  // In a parent 200 wide, a child at 10 with width 50 goes to 200 - 10 - 50 = 140. The same step
  // on 140 gives 10 again.
  if (parent && (parent->exStyle & WS_EX_LAYOUTRTL)) {
    int width = ClientRectInWidget(parent).width();
    logical.moveLeft(width - logical.left() - logical.width());
  }
  return logical;
}

// Places a window's widget for a window rectangle (screen for top-level windows, the parent's
// client area for children).
void PlaceWidget(CWindow* w, QRect windowRect) {
  if (!w->widget) return;
  if (IsTopLevel(w)) {
    // Qt's geometry of a top-level widget leaves the frame out, while window rectangles include
    // it. A rectangle smaller than its frame would give a negative size, hence the limits below.
    QRect client = windowRect.marginsRemoved(NonClientInsets(w->style, w->exStyle, true));
    client.setHeight(std::max(0, client.height()));
    client.setWidth(std::max(0, client.width()));
    w->widget->setGeometry(client);
  } else {
    CWindow* parent = Find(w->parent);
    // The order matters: the control may first change its rectangle, mirroring then works in
    // client coordinates, and the last shift accounts for the parent's menu bar, borders and left
    // scroll bar.
    if (w->control) windowRect = w->control->PlaceFor(windowRect);
    QRect physical = PhysicalInParent(parent, windowRect);
    if (parent) physical.translate(ClientRectInWidget(parent).topLeft());
    w->widget->setGeometry(physical);
  }
}

}  // namespace

// Undoes PlaceWidget in reverse order, first the shift and then the mirroring. What a control's
// PlaceFor changed is not undone, so a control's answer is the rectangle its widget really has.
QRect LogicalRect(const CWindow* w) {
  if (!w->widget) return {};
  if (IsTopLevel(w)) return w->widget->geometry().marginsAdded(NonClientInsets(w->style, w->exStyle, true));
  QRect r = w->widget->geometry();
  CWindow* parent = Find(w->parent);
  if (parent) {
    r.translate(-ClientRectInWidget(parent).topLeft());
    r = PhysicalInParent(parent, r);  // mirroring is its own inverse
  }
  return r;
}

namespace {

// Changes the list alone and leaves the Qt widget where it is. Handles that are not in the list,
// such as child windows, are ignored.
void RaiseInZOrder(HWND h) {
  CRegistry& r = Registry();
  auto it = std::find(r.zOrder.begin(), r.zOrder.end(), h);
  if (it == r.zOrder.end()) return;
  r.zOrder.erase(it);
  // Topmost windows stay above the others.
  CWindow* w = Find(h);
  // A window that is not topmost goes behind the leading topmost ones: with T1, T2, A, B, raising
  // B gives T1, T2, B, A.
  auto pos = r.zOrder.begin();
  if (!(w && (w->exStyle & WS_EX_TOPMOST)))
    while (pos != r.zOrder.end() && Find(*pos) && (Find(*pos)->exStyle & WS_EX_TOPMOST)) ++pos;
  r.zOrder.insert(pos, h);
}

// Answers the direct children, top first, as a list of its own, so callers may destroy windows
// while they go through it.
std::vector<HWND> ChildrenOf(HWND parent) {
  std::vector<HWND> kids;
  CWindow* p = Find(parent);
  if (!p || !p->widget) return kids;
  // Qt keeps children bottom first; the system lists them top first.
  const QObjectList& objects = p->widget->children();
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    auto* widget = qobject_cast<QWidget*>(*it);
    // Owned top-level windows are Qt children of their owner's widget as well, but they are not
    // child windows.
    if (!widget || widget->isWindow()) continue;
    CRegistry& r = Registry();
    auto found = r.widgets.find(widget);
    // A control may have several widgets on record; the first comparison counts it by its main one
    // alone.
    if (found != r.widgets.end() && found->second->widget == widget && found->second->parent == parent)
      kids.push_back(found->second->handle);
  }
  return kids;
}

void DestroyRecursively(HWND h, bool deleteWidget);

}  // namespace

// The lock covers the lookup and not the use of the result. The pointer is good until the window
// is destroyed, which any message handler may do, so callers look the handle up again after
// sending a message.
CWindow* Find(HWND handle) {
  if (!handle) return nullptr;
  CRegistry& r = Registry();
  std::lock_guard lock(r.mutex);
  auto it = r.windows.find(handle);
  return it == r.windows.end() ? nullptr : it->second.get();
}

// A widget without an entry of its own, such as one inside a control, leads to the window around
// it.
CWindow* FromWidget(const QWidget* widget) {
  CRegistry& r = Registry();
  for (; widget; widget = widget->parentWidget()) {
    auto it = r.widgets.find(widget);
    if (it != r.widgets.end()) return it->second;
  }
  return nullptr;
}

void AssociateWidget(QWidget* widget, CWindow* window) { Registry().widgets[widget] = window; }
void ForgetWidget(QWidget* widget) { Registry().widgets.erase(widget); }

bool IsTopLevel(const CWindow* w) { return !(w->style & WS_CHILD); }

// The strongest border style decides the frame, and a client edge is added to it. With frame f and
// caption c the margins are f, f + c, f, f.
QMargins NonClientInsets(DWORD style, DWORD exStyle, bool topLevel) {
  int frame = 0;
  if (style & WS_THICKFRAME)
    frame = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    frame = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER)
    frame = 1;
  if (exStyle & WS_EX_CLIENTEDGE) frame += GetSystemMetrics(SM_CXEDGE);
  int caption = (style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
  (void)topLevel;
  return QMargins(frame, frame + caption, frame, frame);
}

QRect ClientRectInWidget(const CWindow* w) {
  if (!w->widget) return {};
  QRect r = w->widget->rect();
  if (IsTopLevel(w)) {
    // A top-level window's frame lies outside its widget, so just the menu bar is taken off. A
    // child window draws its borders within the widget and loses them below; a built-in control
    // keeps its whole rectangle.
    r.setTop(r.top() + MenuBarHeight(w));
  } else if (!w->control) {
    r = r.marginsRemoved(NonClientInsets(w->style, w->exStyle, false));
  }
  if (!w->control) {
    const CScrollState& v = w->scroll[SB_VERT];
    const CScrollState& hz = w->scroll[SB_HORZ];
    // The same condition decides in LayOutScrollBars whether the bar is visible; the two must
    // agree, or a bar would cover the client area or leave a gap.
    if ((w->style & WS_VSCROLL) && v.shown) {
      int width = GetSystemMetrics(SM_CXVSCROLL);
      if (w->exStyle & WS_EX_LEFTSCROLLBAR)
        r.setLeft(r.left() + width);
      else
        r.setRight(r.right() - width);
    }
    if ((w->style & WS_HSCROLL) && hz.shown) r.setBottom(r.bottom() - GetSystemMetrics(SM_CYHSCROLL));
  }
  // A widget smaller than its borders and bars has an empty client area, never a negative one.
  r.setWidth(std::max(0, r.width()));
  r.setHeight(std::max(0, r.height()));
  return r;
}

namespace {
// A count and not a flag, because handlers send further messages from within.
int g_dispatchDepth = 0;
}  // namespace

CDispatchScope::CDispatchScope() { ++g_dispatchDepth; }
CDispatchScope::~CDispatchScope() { --g_dispatchDepth; }
bool CDispatchScope::Active() { return g_dispatchDepth > 0; }

LRESULT Dispatch(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  CWindow* w = Find(handle);
  if (!w || !w->proc) return 0;
  // While the scope lives, DestroyRecursively puts off deleting widgets, which may be in the
  // middle of the event that led here.
  CDispatchScope scope;
  NoteActivity();
  // The procedure may destroy the window, so the record is not touched after the call.
  return w->proc(handle, message, wParam, lParam);
}

bool OnUiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  // Without an application object there is no UI thread, and the answer is false.
  return app && QThread::currentThread() == app->thread();
}

void WindowMenuChanged(CWindow* w) {
  if (!w->widget) return;
  // The menu bar comes first, since its height is part of the client rectangle that the surface
  // and the scroll bars are measured by.
  AttachMenuBar(w->widget, w->menu, w->handle);
  SurfaceResized(w);
  LayOutScrollBars(w);
}

namespace {

void DestroyRecursively(HWND h, bool deleteWidget) {
  CWindow* w = Find(h);
  // A handler of the messages below may destroy the same window again; the mark ends such a second
  // round here.
  if (!w || w->destroying) return;
  w->destroying = true;
  CRegistry& r = Registry();
  // Owned windows go first, then the window, then its children (WM_DESTROY parent first).
  std::vector<HWND> owned;
  // The handles are gathered first, because each DestroyWindow removes entries from the map being
  // walked.
  for (auto& [handle, other] : r.windows)
    if (other->owner == h && !other->destroying) owned.push_back(handle);
  for (HWND o : owned) DestroyWindow(o);
  if (w->widget) w->widget->hide();
  // The record, the widget and the children all still exist while the program handles WM_DESTROY.
  Dispatch(h, WM_DESTROY, 0, 0);
  // Children do not delete their widgets: those are Qt children of this window's widget and go
  // with it.
  for (HWND child : ChildrenOf(h)) DestroyRecursively(child, false);
  ForgetTimers(h);
  WindowGone(h);
  // Sent when the children are gone; the handle stays valid until the procedure returns.
  Dispatch(h, WM_NCDESTROY, 0, 0);
  QWidget* widget = w->widget;
  std::unique_ptr<CWindow> record;
  {
    std::lock_guard lock(r.mutex);
    auto it = r.windows.find(h);
    // The record leaves the map but lives to the end of this function: its address is needed to
    // find its widgets, and it is destroyed outside the lock.
    record = std::move(it->second);
    r.windows.erase(it);
    r.zOrder.erase(std::remove(r.zOrder.begin(), r.zOrder.end(), h), r.zOrder.end());
  }
  if (widget) {
    // Removes the entries of all the window's widgets, so that FromWidget cannot reach the dead
    // record.
    for (auto it = r.widgets.begin(); it != r.widgets.end();)
      it = it->second == record.get() ? r.widgets.erase(it) : std::next(it);
    // The widgets' signals would reach a window that is gone.
    widget->blockSignals(true);
    // The widgets inside, such as scroll bars, are silenced one by one, as blocking the outer
    // widget does not cover them.
    for (QObject* o : widget->findChildren<QObject*>()) o->blockSignals(true);
    if (deleteWidget) {
      // While any message is being handled the widget (or one of its children) may be in the
      // middle of its own event: it goes once the event is done.
      if (CDispatchScope::Active()) {
        // Detached at once, so that deleting the parent widget cannot take this one along in the
        // middle of its event.
        widget->setParent(nullptr);
        widget->deleteLater();
      } else {
        delete widget;
      }
    }
  }
  // Messages still queued for the window find no window.
}

}  // namespace
}  // namespace platform::ui::detail

using namespace platform::ui::detail;

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  if (!wc || !wc->lpszClassName || wc->cbSize != sizeof(WNDCLASSEXW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Before the name check, so that a program cannot take a built-in name.
  RegisterBuiltins();
  if (FindClass(wc->lpszClassName)) {
    SetLastError(1410);  // ERROR_CLASS_ALREADY_EXISTS
    return 0;
  }
  auto c = std::make_unique<CWindowClass>();
  c->name = platform::U16(platform::QStr(wc->lpszClassName));
  c->style = wc->style;
  c->proc = wc->lpfnWndProc ? wc->lpfnWndProc : &DefWindowProcW;
  // A negative number of extra bytes counts as none; creation uses this value as a size.
  c->wndExtra = std::max(0, wc->cbWndExtra);
  c->instance = wc->hInstance;
  c->icon = wc->hIcon;
  c->smallIcon = wc->hIconSm;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  CRegistry& r = Registry();
  r.classes.push_back(std::move(c));
  // The atom follows the number of classes after the addition: the 16 built-in ones are there, so
  // a program's first class gets 0xC011.
  return static_cast<ATOM>(0xC000 + r.classes.size());
}

// WNDCLASSW has no size and no small icon; those two members keep the values a WNDCLASSEXW starts
// with.
ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc) return 0;
  WNDCLASSEXW ex;
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.cbWndExtra = wc->cbWndExtra;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszClassName = wc->lpszClassName;
  return RegisterClassExW(&ex);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  CWindowClass* c = FindClass(className);
  // Built-in classes stay, except the one built-in row of kind None, which counts as a program's
  // class here.
  if (!c || c->builtin != Builtin::None) return FALSE;
  CRegistry& r = Registry();
  // Windows point straight at their class, so one still in use must not be erased.
  for (auto& [h, w] : r.windows)
    if (w->cls == c) return FALSE;  // windows of the class still exist
  r.classes.erase(std::remove_if(r.classes.begin(), r.classes.end(), [c](auto& p) { return p.get() == c; }),
                  r.classes.end());
  return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE, LPCWSTR className, WNDCLASSEXW* wc) {
  RegisterBuiltins();
  CWindowClass* c = FindClass(className);
  if (!c || !wc) return FALSE;
  wc->style = c->style;
  wc->lpfnWndProc = c->proc;
  wc->cbWndExtra = c->wndExtra;
  wc->hInstance = c->instance;
  wc->hIcon = c->icon;
  wc->hIconSm = c->smallIcon;
  wc->hCursor = c->cursor;
  wc->hbrBackground = c->background;
  // The caller's own pointer comes back, so it lives as long as the caller's string.
  wc->lpszClassName = className;
  return TRUE;
}

int GetClassNameW(HWND window, LPWSTR name, int size) {
  CWindow* w = Find(window);
  if (!w || !name || size <= 0) return 0;
  // One place is kept for the ending zero: "BUTTON" into a buffer of 4 gives "BUT" and the answer
  // 3.
  int n = std::min<int>(static_cast<int>(w->cls->name.size()), size - 1);
  std::copy(w->cls->name.begin(), w->cls->name.begin() + n, name);
  name[n] = 0;
  return n;
}

// The record is registered first, then the widget is made, styled and placed, and after that
// WM_CREATE runs; showing comes last. Handlers can therefore use the handle, the widget and the
// client size from their first message on.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param) {
  // Widgets may be made on the UI thread alone.
  if (!OnUiThread()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  RegisterBuiltins();
  CWindowClass* cls = FindClass(className);
  if (!cls) {
    SetLastError(1407);  // ERROR_CANNOT_FIND_WND_CLASS
    return nullptr;
  }
  CWindow* parentWindow = parent ? Find(parent) : nullptr;
  if (parent && !parentWindow) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  const bool child = (style & WS_CHILD) != 0;
  if (child && !parentWindow) {
    SetLastError(1406);  // ERROR_TLW_WITH_WSCHILD
    return nullptr;
  }
  // Children of a right-to-left window are right-to-left too.
  if (child && (parentWindow->exStyle & WS_EX_LAYOUTRTL)) exStyle |= WS_EX_LAYOUTRTL;
  CRegistry& r = Registry();
  auto record = std::make_unique<CWindow>();
  CWindow* w = record.get();
  w->handle = NewHandle();
  w->cls = cls;
  w->title = platform::QStr(title);
  w->style = style;
  w->exStyle = exStyle;
  w->proc = cls->proc;
  // The extra bytes start as zero and are reached through GetWindowLongPtrW and SetWindowLongPtrW.
  w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
  if (child) {
    w->parent = parent;
    // The same argument is a child's identifier and a top-level window's menu.
    w->id = reinterpret_cast<UINT_PTR>(menuOrId);
  } else {
    // A top-level window's parent is its owner (the owner's own top-level window).
    HWND owner = parentWindow ? GetAncestor(parent, GA_ROOT) : nullptr;
    w->owner = owner;
    w->menu = menuOrId;
  }
  {
    std::lock_guard lock(r.mutex);
    // Registered before the widget exists, so that events arriving while it is made find the
    // window. Moving the unique_ptr leaves the record where it is, and w stays good.
    r.windows[w->handle] = std::move(record);
    // Put at the front so that RaiseInZOrder finds it and then moves it below the topmost windows
    // if need be.
    if (!child) r.zOrder.insert(r.zOrder.begin(), w->handle);
  }
  if (!child) RaiseInZOrder(w->handle);

  // A top-level window's widget becomes a Qt child of its owner's widget.
  QWidget* parentWidget = child ? parentWindow->widget.data() : (w->owner ? WidgetOf(w->owner) : nullptr);
  QWidget* widget = nullptr;
  if (cls->factory) {
    widget = CreateControlWidget(w, parentWidget);
  } else {
    widget = new CWindowWidget(w, parentWidget, child ? Qt::Widget : TopLevelFlags(style, exStyle));
  }
  w->widget = widget;
  // A new child window goes to the bottom of its siblings (the first child is on top).
  if (child) widget->lower();
  AssociateWidget(widget, w);
  if (exStyle & WS_EX_LAYOUTRTL) widget->setLayoutDirection(Qt::RightToLeft);
  if (!child) widget->setWindowTitle(w->title);
  if (style & WS_DISABLED) {
    w->enabled = false;
    widget->setEnabled(false);
  }
  // Needs w->widget, which the bars are children of. Built-in controls do their own scrolling.
  if (!w->control) CreateScrollBars(w);
  if (w->menu) WindowMenuChanged(w);

  // The window's rectangle; CW_USEDEFAULT places top-level windows near the origin.
  if (x == CW_USEDEFAULT) x = y = 0;
  // A default width replaces the height as well, whatever was passed: on a screen of 1920 by 1080
  // the window gets 1440 by 810.
  if (width == CW_USEDEFAULT) {
    width = GetSystemMetrics(SM_CXSCREEN) * 3 / 4;
    height = GetSystemMetrics(SM_CYSCREEN) * 3 / 4;
  }
  PlaceWidget(w, QRect(x, y, std::max(0, width), std::max(0, height)));
  SurfaceResized(w);

  // A CWnd being created takes the window's messages from the start.
  AttachCreatingObject(w);

  // Carries the place and size already worked out, not CW_USEDEFAULT, and the extended style
  // including an inherited right-to-left layout.
  CREATESTRUCTW cs;
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menuOrId;
  cs.hwndParent = parent;
  cs.cx = width;
  cs.cy = height;
  cs.x = x;
  cs.y = y;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = title;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  HWND handle = w->handle;
  // An answer of -1 refuses the creation. The window is then destroyed in the usual way, so it
  // still gets WM_DESTROY and WM_NCDESTROY.
  if (Dispatch(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(handle);
    SetLastError(1400);
    return nullptr;
  }
  // The handler may have destroyed the window; from here on w is known to be alive.
  if (!Find(handle)) return nullptr;
  // The last sent size and place start at impossible values, so the first WM_SIZE and WM_MOVE
  // follow WM_CREATE.
  NotifySizeAndMove(w);
  if (style & WS_VISIBLE) {
    // With the bit still set, ShowWindow would take the window for visible already and would not
    // send WM_WINDOWPOSCHANGING.
    w->style &= ~WS_VISIBLE;
    ShowWindow(handle, SW_SHOW);
  }
  // Parents of other built-in kinds, dialogs among them, are not told.
  if (child && parentWindow && !(exStyle & WS_EX_NOPARENTNOTIFY) && parentWindow->cls->builtin == Builtin::None)
    Dispatch(parent, WM_PARENTNOTIFY, MAKEWPARAM(static_cast<WORD>(WM_CREATE), static_cast<WORD>(w->id)),
             reinterpret_cast<LPARAM>(handle));
  return handle;
}

BOOL DestroyWindow(HWND window) {
  CWindow* w = Find(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A call from within the window's own destruction counts as success and changes nothing.
  if (w->destroying) return TRUE;
  DestroyRecursively(window, true);
  return TRUE;
}

BOOL IsWindow(HWND window) {
  // Windows of other programs are not in this registry, so their handles are sorted out first.
  if (platform::ui::IsRemoteWindow(window)) return platform::ui::RemoteWindowExists(window);
  return Find(window) != nullptr;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
  CWindow* w = Find(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_ID:
      return static_cast<LONG_PTR>(w->id);
    case GWL_STYLE:
      // Passing through LONG keeps the sign: a style with WS_POPUP, the highest bit, comes back
      // negative.
      return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
      return static_cast<LONG>(w->exStyle);
    case GWLP_USERDATA:
      return w->userData;
    default:
      // The whole value must lie within the extra bytes: with 8 extra bytes and an 8-byte
      // LONG_PTR, 0 is the one valid index. memcpy is used because the offset need not be aligned.
      if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
        LONG_PTR v;
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
      }
      // Dialogs keep their message result at offset 0.
      if (index == DWLP_MSGRESULT && w->cls->builtin == Builtin::Dialog) return w->dialogResult;
      SetLastError(1413);  // ERROR_INVALID_INDEX
      return 0;
  }
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
  CWindow* w = Find(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Read before the change, as the answer is the former value.
  LONG_PTR old = GetWindowLongPtrW(window, index);
  switch (index) {
    case GWLP_WNDPROC:
      w->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWLP_ID:
      w->id = static_cast<UINT_PTR>(value);
      break;
    case GWL_STYLE: {
      DWORD before = w->style;
      w->style = static_cast<DWORD>(value);
      // A newly set bit may need a bar made; a cleared one needs its bar hidden and the client
      // area given back.
      if (((before ^ w->style) & (WS_VSCROLL | WS_HSCROLL)) && !w->control) {
        CreateScrollBars(w);
        LayOutScrollBars(w);
      }
      // The style is stored already, but EnableWindow compares with w->enabled, so it still sees a
      // change and sends WM_ENABLE.
      if ((before ^ w->style) & WS_DISABLED) EnableWindow(window, !(w->style & WS_DISABLED));
      // ShowWindow finds the stored bit set when showing, so the window is not asked with
      // WM_WINDOWPOSCHANGING on this path.
      if ((before ^ w->style) & WS_VISIBLE) ShowWindow(window, (w->style & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
      ControlStyleChanged(w, before);
      break;
    }
    case GWL_EXSTYLE: {
      DWORD before = w->exStyle;
      w->exStyle = static_cast<DWORD>(value);
      if ((before ^ w->exStyle) & WS_EX_LAYOUTRTL)
        w->widget->setLayoutDirection((w->exStyle & WS_EX_LAYOUTRTL) ? Qt::RightToLeft : Qt::LeftToRight);
      if ((before ^ w->exStyle) & WS_EX_LEFTSCROLLBAR) LayOutScrollBars(w);
      break;
    }
    case GWLP_USERDATA:
      w->userData = value;
      break;
    default:
      if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
        // Extra bytes come before the dialog result: a class that has them uses offset 0 for its
        // own data.
        std::memcpy(w->extra.data() + index, &value, sizeof value);
      } else if (index == DWLP_MSGRESULT && w->cls->builtin == Builtin::Dialog) {
        w->dialogResult = value;
      } else {
        SetLastError(1413);
        return 0;
      }
  }
  return old;
}

// The text functions go through messages and not to w->title, so a control or a replaced procedure
// answers for its own text.
BOOL SetWindowTextW(HWND window, LPCWSTR text) {
  return Find(window) ? static_cast<BOOL>(SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text))) : FALSE;
}

int GetWindowTextW(HWND window, LPWSTR text, int size) {
  if (!text || size <= 0 || !Find(window)) return 0;
  return static_cast<int>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthW(HWND window) {
  return Find(window) ? static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

BOOL SetPropW(HWND window, LPCWSTR name, HANDLE data) {
  CWindow* w = Find(window);
  if (!w || !name) return FALSE;
  // Names are stored in upper case, so "Data" and "DATA" are one property; a second call replaces
  // the first value.
  w->props[platform::U16(platform::QStr(name).toUpper())] = data;
  return TRUE;
}

HANDLE GetPropW(HWND window, LPCWSTR name) {
  CWindow* w = Find(window);
  if (!w || !name) return nullptr;
  auto it = w->props.find(platform::U16(platform::QStr(name).toUpper()));
  // Null means either no such property or a stored null.
  return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemovePropW(HWND window, LPCWSTR name) {
  CWindow* w = Find(window);
  if (!w || !name) return nullptr;
  auto it = w->props.find(platform::U16(platform::QStr(name).toUpper()));
  if (it == w->props.end()) return nullptr;
  // The handle goes back to the caller; the object behind it is not freed.
  HANDLE h = it->second;
  w->props.erase(it);
  return h;
}

HWND GetParent(HWND window) {
  CWindow* w = Find(window);
  if (!w) return nullptr;
  // A window that is neither a child nor a popup gives null even when it has an owner; GetWindow
  // with GW_OWNER tells that one.
  return (w->style & WS_CHILD) ? w->parent : ((w->style & WS_POPUP) ? w->owner : nullptr);
}

HWND SetParent(HWND window, HWND newParent) {
  CWindow* w = Find(window);
  CWindow* p = newParent ? Find(newParent) : nullptr;
  if (!w || (newParent && !p) || !w->widget) return nullptr;
  HWND old = GetParent(window);
  // Taken before the move: the numbers stay the same and are read in the new parent's client area
  // afterwards.
  QRect r = LogicalRect(w);
  if (p) {
    w->parent = newParent;
    w->widget->setParent(p->widget, Qt::Widget);
  } else {
    w->parent = nullptr;
    w->widget->setParent(nullptr, TopLevelFlags(w->style, w->exStyle));
    RaiseInZOrder(window);
  }
  PlaceWidget(w, r);
  // Qt hides a widget when its parent changes, so a window the program had shown is shown again.
  if (w->visibleWanted) w->widget->show();
  return old;
}

HWND GetWindow(HWND window, UINT relation) {
  CWindow* w = Find(window);
  if (!w) return nullptr;
  CRegistry& r = Registry();
  if (relation == GW_OWNER) return IsTopLevel(w) ? w->owner : nullptr;
  if (relation == GW_CHILD) {
    auto kids = ChildrenOf(window);
    return kids.empty() ? nullptr : kids.front();
  }
  // Both lists run from top to bottom, so GW_HWNDNEXT is the window below and GW_HWNDPREV the one
  // above.
  std::vector<HWND> siblings = IsTopLevel(w) ? r.zOrder : ChildrenOf(w->parent);
  auto it = std::find(siblings.begin(), siblings.end(), window);
  if (it == siblings.end()) return nullptr;
  switch (relation) {
    case GW_HWNDFIRST:
      return siblings.front();
    case GW_HWNDLAST:
      return siblings.back();
    case GW_HWNDNEXT:
      return std::next(it) == siblings.end() ? nullptr : *std::next(it);
    case GW_HWNDPREV:
      return it == siblings.begin() ? nullptr : *std::prev(it);
    default:
      return nullptr;
  }
}

HWND GetAncestor(HWND window, UINT flags) {
  CWindow* w = Find(window);
  if (!w) return nullptr;
  // Null for a top-level window, whose owner does not count as a parent here. Other flags are all
  // answered with the root.
  if (flags == GA_PARENT) return w->parent;
  while (w && (w->style & WS_CHILD) && w->parent) w = Find(w->parent);
  return w ? w->handle : nullptr;
}

// Null stands for the screen, as it does in MapWindowPoints.
HWND GetDesktopWindow() { return nullptr; }

BOOL IsChild(HWND parent, HWND window) {
  CWindow* w = Find(window);
  // Follows child links alone, so a dialog is not a child of its owner, and a window is not its
  // own child.
  while (w && (w->style & WS_CHILD)) {
    if (w->parent == parent) return TRUE;
    w = Find(w->parent);
  }
  return FALSE;
}

HWND GetDlgItem(HWND dialog, int id) {
  for (HWND child : ChildrenOf(dialog)) {
    CWindow* w = Find(child);
    // Looks at direct children only; when two share an identifier, the upper one wins.
    if (w && static_cast<int>(w->id) == id) return child;
  }
  SetLastError(1421);  // ERROR_CONTROL_ID_NOT_FOUND
  return nullptr;
}

int GetDlgCtrlID(HWND window) {
  CWindow* w = Find(window);
  // The identifier belongs to child windows; a top-level window answers 0.
  return w && (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
  if (!proc) return FALSE;
  // Goes depth first, each child before its own children. A false from the callback ends the whole
  // walk, and the function still answers TRUE.
  std::function<bool(HWND)> walk = [&](HWND h) {
    for (HWND child : ChildrenOf(h)) {
      // An earlier callback may have destroyed this child, since the list was made before.
      if (!Find(child)) continue;
      if (!proc(child, param)) return false;
      if (!walk(child)) return false;
    }
    return true;
  };
  walk(parent);
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
  if (!proc) return FALSE;
  // A copy, because the callback may create, raise or destroy windows.
  std::vector<HWND> order = Registry().zOrder;
  for (HWND h : order)
    if (Find(h) && !proc(h, param)) break;
  return TRUE;
}

namespace {
// A null argument matches everything. The class compares without case, the title exactly.
bool Matches(CWindow* w, LPCWSTR className, LPCWSTR title) {
  if (className && !SameName(w->cls->name, className)) return false;
  if (title && w->title != platform::QStr(title)) return false;
  return true;
}
}  // namespace

namespace platform::ui::detail {

// Answers the uppermost match; hidden windows count too.
HWND FindLocalWindow(LPCWSTR className, LPCWSTR title) {
  for (HWND h : Registry().zOrder) {
    CWindow* w = Find(h);
    if (w && Matches(w, className, title)) return h;
  }
  return nullptr;
}

void PostToTopLevelWindows(UINT message, WPARAM wParam, LPARAM lParam) {
  std::vector<HWND> order = Registry().zOrder;
  for (HWND h : order) PostMessageW(h, message, wParam, lParam);
}

}  // namespace platform::ui::detail

HWND FindWindowW(LPCWSTR className, LPCWSTR title) {
  // The registry is searched on the UI thread alone. Other threads, and names not found here, go
  // on to the other programs' windows.
  if (OnUiThread())
    if (HWND local = FindLocalWindow(className, title)) return local;
  return platform::ui::FindRemoteWindow(className, title);
}

HWND FindWindowExW(HWND parent, HWND after, LPCWSTR className, LPCWSTR title) {
  std::vector<HWND> candidates = parent ? ChildrenOf(parent) : Registry().zOrder;
  auto it = candidates.begin();
  if (after) {
    // The search goes on below the given window. One that is not among the candidates puts the
    // start at the end, so nothing is found.
    it = std::find(candidates.begin(), candidates.end(), after);
    if (it != candidates.end()) ++it;
  }
  for (; it != candidates.end(); ++it) {
    CWindow* w = Find(*it);
    if (w && Matches(w, className, title)) return *it;
  }
  return nullptr;
}

HWND WindowFromPoint(POINT point) {
  QWidget* widget = QApplication::widgetAt(QPoint(point.x, point.y));
  CWindow* w = FromWidget(widget);
  return w ? w->handle : nullptr;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) {
  CWindow* p = Find(parent);
  if (!p || !p->widget) return nullptr;
  RECT client;
  GetClientRect(parent, &client);
  // Null means outside the client area, while the parent itself means inside it but over no child;
  // CWnd::OnToolHitTest tells the two apart.
  if (point.x < 0 || point.y < 0 || point.x >= client.right || point.y >= client.bottom) return nullptr;
  // Top first, so of overlapping children the upper one answers. Hidden children are not left out.
  for (HWND child : ChildrenOf(parent)) {
    CWindow* c = Find(child);
    QRect r = LogicalRect(c);
    if (r.contains(point.x, point.y)) return child;
  }
  return parent;
}

BOOL ShowWindow(HWND window, int command) {
  CWindow* w = Find(window);
  if (!w || !w->widget) return FALSE;
  // The answer is the state before the call, not success: showing a hidden window gives FALSE.
  BOOL wasVisible = (w->style & WS_VISIBLE) != 0;
  if (command != SW_HIDE && !wasVisible) {
    // The window may refuse to be shown.
    WINDOWPOS position;
    position.hwnd = window;
    position.flags = SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
    SendMessageW(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
    // The handler may have cleared SWP_SHOWWINDOW or destroyed the window; the record is therefore
    // looked up again below.
    if (!Find(window) || !(position.flags & SWP_SHOWWINDOW)) return FALSE;
    w = Find(window);
  }
  QWidget* widget = w->widget;
  switch (command) {
    case SW_HIDE:
      w->style &= ~WS_VISIBLE;
      w->visibleWanted = false;
      widget->hide();
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
      // WS_MAXIMIZE is left as it is, so a window can carry both bits; GetWindowPlacement looks at
      // the minimized one first.
      w->style |= WS_VISIBLE | WS_MINIMIZE;
      w->visibleWanted = true;
      // A child has no minimized form in Qt and is just shown; the style bit records the state.
      IsTopLevel(w) ? widget->showMinimized() : widget->show();
      break;
    case SW_SHOWMAXIMIZED:
      w->style = (w->style | WS_VISIBLE | WS_MAXIMIZE) & ~WS_MINIMIZE;
      w->visibleWanted = true;
      IsTopLevel(w) ? widget->showMaximized() : widget->show();
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
      w->style = (w->style | WS_VISIBLE) & ~(WS_MINIMIZE | WS_MAXIMIZE);
      w->visibleWanted = true;
      IsTopLevel(w) ? widget->showNormal() : widget->show();
      break;
    default:
      w->style |= WS_VISIBLE;
      w->visibleWanted = true;
      if (command == SW_SHOWNA || command == SW_SHOWNOACTIVATE) widget->setAttribute(Qt::WA_ShowWithoutActivating);
      widget->show();
      break;
  }
  // Showing activates a top-level window unless the command asks for no activation or puts it
  // away.
  if (IsTopLevel(w) && command != SW_HIDE && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
      command != SW_MINIMIZE && command != SW_SHOWMINIMIZED)
    SetActiveWindow(window);
  return wasVisible;
}

BOOL IsWindowVisible(HWND window) {
  // Another program's window counts as visible as long as it exists.
  if (platform::ui::IsRemoteWindow(window)) return platform::ui::RemoteWindowExists(window);
  CWindow* w = Find(window);
  if (!w) return FALSE;
  // Visible when it and every parent are shown.
  for (CWindow* c = w; c; c = (c->style & WS_CHILD) ? Find(c->parent) : nullptr)
    if (!(c->style & WS_VISIBLE)) return FALSE;
  return TRUE;
}

BOOL IsIconic(HWND window) {
  CWindow* w = Find(window);
  return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND window) {
  CWindow* w = Find(window);
  return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  CWindow* w = Find(window);
  if (!w) return FALSE;
  BOOL wasDisabled = !w->enabled;
  // No change means no WM_ENABLE, which also ends the round trip with SetWindowLongPtrW.
  if (w->enabled == (enable != FALSE)) return wasDisabled;
  w->enabled = enable != FALSE;
  if (enable)
    w->style &= ~WS_DISABLED;
  else
    w->style |= WS_DISABLED;
  if (w->widget) {
    // A disabled parent takes no input for its children either; their own state stays theirs.
    w->widget->setEnabled(enable != FALSE);
  }
  // A disabled window must not keep the keyboard. This comes before WM_ENABLE, whose handler may
  // destroy the window.
  if (!enable && GetFocus() == window) SetFocus(nullptr);
  Dispatch(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
  CWindow* w = Find(window);
  // Tells the window's own state; a disabled parent does not show here.
  return w && w->enabled ? TRUE : FALSE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Works in a fixed order: stacking, then place and size, then the frame, and showing or hiding
// last, so the window appears where it belongs.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  CWindow* w = Find(window);
  if (!w || !w->widget) return FALSE;
  QRect current = LogicalRect(w);
  QRect target(flags & SWP_NOMOVE ? current.topLeft() : QPoint(x, y),
               flags & SWP_NOSIZE ? current.size() : QSize(std::max(0, width), std::max(0, height)));
  // HWND_TOP is the null handle, so a caller who passes null and wants the order kept must give
  // SWP_NOZORDER.
  if (!(flags & SWP_NOZORDER)) {
    if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
      bool top = insertAfter == HWND_TOPMOST;
      // Set before RaiseInZOrder, which reads this bit to find the window's place.
      w->exStyle = top ? (w->exStyle | WS_EX_TOPMOST) : (w->exStyle & ~WS_EX_TOPMOST);
      if (IsTopLevel(w)) {
        // Changing the flag makes the window anew, placed by its frame: its client area keeps its place.
        const QRect geometry = w->widget->geometry();
        w->widget->setWindowFlag(Qt::WindowStaysOnTopHint, top);
        w->widget->setGeometry(geometry);
        if (w->visibleWanted) w->widget->show();
        RaiseInZOrder(window);
      }
    } else if (insertAfter == HWND_TOP) {
      w->widget->raise();
      if (IsTopLevel(w)) RaiseInZOrder(window);
    } else if (insertAfter == HWND_BOTTOM) {
      w->widget->lower();
      if (IsTopLevel(w)) {
        CRegistry& r = Registry();
        r.zOrder.erase(std::remove(r.zOrder.begin(), r.zOrder.end(), window), r.zOrder.end());
        r.zOrder.push_back(window);
      }
    } else if (QWidget* above = WidgetOf(insertAfter)) {
      // A child goes directly below the given sibling. A top-level window keeps its place in the
      // order.
      if (!IsTopLevel(w)) w->widget->stackUnder(above);
    }
  }
  if (target != current) {
    QSize oldClient = ClientRectInWidget(w).size();
    PlaceWidget(w, target);
    // A move alone leaves the client size as it was, and the surface is kept. NotifySizeAndMove
    // below finds out for itself what to report.
    if (ClientRectInWidget(w).size() != oldClient) {
      SurfaceResized(w);
      LayOutScrollBars(w);
    }
    NotifySizeAndMove(w);
  }
  if (flags & SWP_FRAMECHANGED) {
    SurfaceResized(w);
    LayOutScrollBars(w);
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
  return TRUE;
}

BOOL BringWindowToTop(HWND window) { return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL SetForegroundWindow(HWND window) {
  CWindow* w = Find(window);
  if (!w) return FALSE;
  // A child window brings its whole top-level window to the front.
  HWND root = GetAncestor(window, GA_ROOT);
  BringWindowToTop(root);
  SetActiveWindow(root);
  return TRUE;
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
  CWindow* w = Find(window);
  if (!w || !rect || !w->widget) return FALSE;
  QRect r = LogicalRect(w);
  if (!IsTopLevel(w)) {
    // Both corners are mapped because a right-to-left parent swaps them: with its client area at
    // 100 and 200 wide, a child at 10 with width 50 maps to 290 and 240, and the rectangle runs
    // from 240 to 290.
    POINT origin{r.left(), r.top()}, end{r.left() + r.width(), r.top() + r.height()};
    ClientToScreen(w->parent, &origin);
    ClientToScreen(w->parent, &end);
    *rect = RECT{std::min(origin.x, end.x), origin.y, std::max(origin.x, end.x), end.y};
    return TRUE;
  }
  *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
  CWindow* w = Find(window);
  if (!w || !rect) return FALSE;
  QRect c = ClientRectInWidget(w);
  *rect = RECT{0, 0, c.width(), c.height()};
  return TRUE;
}

namespace {

// Client to screen for one coordinate pair; edges of right-to-left windows count from the right.
bool MapClient(HWND window, LPPOINT p, bool toScreen) {
  CWindow* w = Find(window);
  if (!w || !w->widget || !p) return false;
  QRect client = ClientRectInWidget(w);
  QPoint origin = w->widget->mapToGlobal(client.topLeft());
  bool mirrored = (w->exStyle & WS_EX_LAYOUTRTL) != 0;
  // The mirrored formula is the same both ways: with the origin at 100 and a width of 200, 10
  // becomes 290 and 290 becomes 10.
  if (toScreen) {
    p->x = mirrored ? origin.x() + client.width() - p->x : origin.x() + p->x;
    p->y = origin.y() + p->y;
  } else {
    p->x = mirrored ? origin.x() + client.width() - p->x : p->x - origin.x();
    p->y = p->y - origin.y();
  }
  return true;
}

}  // namespace

BOOL ClientToScreen(HWND window, LPPOINT point) { return MapClient(window, point, true) ? TRUE : FALSE; }
BOOL ScreenToClient(HWND window, LPPOINT point) { return MapClient(window, point, false) ? TRUE : FALSE; }

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  if (!points) return 0;
  for (UINT i = 0; i < count; ++i) {
    // A null window means the screen, so its step is left out.
    if (from) ClientToScreen(from, &points[i]);
    if (to) ScreenToClient(to, &points[i]);
  }
  // A rectangle mapped across a mirrored window keeps left below right.
  CWindow* f = Find(from);
  CWindow* t = Find(to);
  bool mirror = (f && (f->exStyle & WS_EX_LAYOUTRTL)) != (t && (t->exStyle & WS_EX_LAYOUTRTL));
  // Two points are taken for a rectangle's corners. The swap is needed when just one side is
  // mirrored; two mirrored windows cancel out.
  if (count == 2 && mirror) std::swap(points[0].x, points[1].x);
  return 0;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  // Adds what PlaceWidget takes off, so a wanted client rectangle gives the window rectangle to
  // ask for.
  QMargins m = NonClientInsets(style, exStyle, !(style & WS_CHILD));
  rect->left -= m.left();
  // There is no window to measure, so the menu counts with the system's height.
  rect->top -= m.top() + (menu ? GetSystemMetrics(SM_CYMENUSIZE) : 0);
  rect->right += m.right();
  rect->bottom += m.bottom();
  return TRUE;
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags) {
  RECT r;
  // A window without a rectangle, such as a destroyed one, falls back to the screen's origin
  // unless the caller wants null.
  if (!GetWindowRect(window, &r)) return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorFromPoint(POINT{0, 0}, flags);
  return MonitorFromRect(&r, flags);
}

BOOL FlashWindow(HWND window, BOOL) {
  CWindow* w = Find(window);
  if (!w || !w->widget) return FALSE;
  // Attention is asked for the top-level window around the given one.
  QApplication::alert(w->widget->window());
  return TRUE;
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
  CWindow* w = Find(window);
  if (!w || !w->widget || !placement || placement->length != sizeof(WINDOWPLACEMENT)) return FALSE;
  placement->flags = 0;
  placement->showCmd = IsIconic(window) ? SW_SHOWMINIMIZED : IsZoomed(window) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  placement->ptMinPosition = placement->ptMaxPosition = POINT{-1, -1};
  GetWindowRect(window, &placement->rcNormalPosition);
  // Qt remembers the normal geometry without the frame, so the insets are added. When it has none,
  // the current rectangle from above stays.
  if (IsTopLevel(w) && (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) && w->widget->normalGeometry().isValid()) {
    const QRect normal = w->widget->normalGeometry().marginsAdded(NonClientInsets(w->style, w->exStyle, true));
    placement->rcNormalPosition = RECT{normal.left(), normal.top(), normal.left() + normal.width(),
                                       normal.top() + normal.height()};
  }
  return TRUE;
}

BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement) {
  CWindow* w = Find(window);
  if (!w || !w->widget || !placement || placement->length != sizeof(WINDOWPLACEMENT)) return FALSE;
  // The normal rectangle is the window's own while it is in the normal state.
  if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ShowWindow(window, SW_RESTORE);
  const RECT& r = placement->rcNormalPosition;
  // Placed while in the normal state and before showCmd is applied, so a later restore comes back
  // to this rectangle.
  SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(window, static_cast<int>(placement->showCmd));
  return TRUE;
}

BOOL LockWindowUpdate(HWND window) {
  // One window can be locked at a time. The QPointer turns null when its widget is deleted, which
  // frees the lock by itself.
  static QPointer<QWidget> locked;
  if (!window) {
    if (locked) locked->setUpdatesEnabled(true);
    locked = nullptr;
    return TRUE;
  }
  CWindow* w = Find(window);
  if (!w || !w->widget || locked) return FALSE;
  locked = w->widget;
  locked->setUpdatesEnabled(false);
  return TRUE;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  // Counts as handling a message just as Dispatch does, so a widget destroyed by the procedure is
  // deleted later.
  CDispatchScope scope;
  return proc(window, message, wParam, lParam);
}
