// The records behind window handles, shared by the files of platform/ui.
#pragma once

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/winuser.h"

class CWnd;
class QScrollBar;

namespace platform::ui::detail {

// The kinds of class the layer itself asks about (dialog navigation, command states, scroll
// bars); every other built-in control is a Control.
enum class Builtin {
  None,
  Dialog,
  Button,
  Edit,
  ScrollBar,
  Control,
};

class CControlBase;
struct CWindow;
// Makes a built-in control of a new window, with its widget a child of parent
// (platform/ui/controls/).
using ControlFactory = std::unique_ptr<CControlBase> (*)(CWindow* window, QWidget* parent);

struct CWindowClass {
  std::u16string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON smallIcon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  Builtin builtin = Builtin::None;
  ControlFactory factory = nullptr;  // built-in controls only
};

// What a built-in control keeps besides its widget; each control kind derives from it.
class CControl {
 public:
  virtual ~CControl() = default;
  // The widgets that receive the control's input (the control and, say, a list's viewport).
  virtual std::vector<QWidget*> InputWidgets() = 0;
  // The widget's rectangle for a window rectangle (a combo box shows its selection field).
  virtual QRect PlaceFor(const QRect& windowRect) { return windowRect; }
};

struct CScrollState {
  SCROLLINFO info;
  bool shown = true;
  bool enabled = true;
  QScrollBar* bar = nullptr;  // the widget of a window's own scroll bar
};

struct CWindow {
  HWND handle = nullptr;
  const CWindowClass* cls = nullptr;
  QString title;
  DWORD style = 0;
  DWORD exStyle = 0;
  UINT_PTR id = 0;
  HWND parent = nullptr;  // child windows
  HWND owner = nullptr;   // top-level windows
  QPointer<QWidget> widget;
  CWnd* object = nullptr;  // the CWnd attached to the window, if any
  std::unique_ptr<CWnd> proxy;  // CWnd::FromHandle's object for a window without one
  WNDPROC proc = nullptr;
  LONG_PTR userData = 0;
  LONG_PTR dialogResult = 0;  // DWLP_MSGRESULT
  std::vector<BYTE> extra;
  std::map<std::u16string, HANDLE> props;
  HFONT font = nullptr;
  HICON icons[2] = {};
  HMENU menu = nullptr;
  // Painting: the client surface and what is to be painted again.
  QImage surface;
  QRegion invalid;
  bool erase = false;
  bool inPaint = false;
  QRegion paintRegion;
  CScrollState scroll[2];
  std::unique_ptr<CControl> control;
  bool destroying = false;
  bool trackLeave = false;
  bool visibleWanted = false;  // shown by the program (a hidden parent may still hide it)
  bool enabled = true;
  // The state of the window's input-method context (platform/ui/imm.h).
  bool imeOpen = false;
  DWORD imeConversion = 0;
  DWORD imeSentence = 0;
  QSize sentSize{-1, -1};  // the client size and place of the last WM_SIZE and WM_MOVE
  QPoint sentPos{-1000000, -1000000};
  // The painter the window's device contexts share while any lives.
  std::unique_ptr<QPainter> surfacePainter;
  int surfacePainterUsers = 0;
};

// Counts a message being handled, for the widgets' lifetime (a widget in the middle of its own
// event is deleted later).
class CDispatchScope {
 public:
  CDispatchScope();
  ~CDispatchScope();
  CDispatchScope(const CDispatchScope&) = delete;
  CDispatchScope& operator=(const CDispatchScope&) = delete;
  static bool Active();
};

// The window of a handle, or null (UI thread).
CWindow* Find(HWND handle);
// The window a widget stands for (walking up to the nearest one), or null.
CWindow* FromWidget(const QWidget* widget);
void AssociateWidget(QWidget* widget, CWindow* window);
void ForgetWidget(QWidget* widget);
// The window's client area in its widget's coordinates (window scroll bars and borders excluded).
QRect ClientRectInWidget(const CWindow* window);
// A top-level window's non-client insets, from its styles.
QMargins NonClientInsets(DWORD style, DWORD exStyle, bool topLevel);
bool IsTopLevel(const CWindow* window);

// This program's top-level window of a class and title (null: any), or null (UI thread).
HWND FindLocalWindow(LPCWSTR className, LPCWSTR title);
// Posts a message to every top-level window of this program (UI thread).
void PostToTopLevelWindows(UINT message, WPARAM wParam, LPARAM lParam);

// Runs a message through the window's procedure (UI thread).
LRESULT Dispatch(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
bool OnUiThread();

// The Qt event a window is handling, so that default processing can hand it back to Qt.
struct CQtEventContext {
  HWND window = nullptr;
  UINT message = 0;
  QEvent* event = nullptr;
  bool passToQt = false;
};
CQtEventContext* CurrentQtEvent();
// Default processing of input by a control: its Qt widget handles the event that produced the
// message, or an equivalent Qt event when the message was sent by the program.
LRESULT ControlDefault(CWindow* window, UINT message, WPARAM wParam, LPARAM lParam);

// Converts a Qt event of one of a window's widgets into messages; true when it was consumed.
bool TranslateQtEvent(CWindow* window, QWidget* source, QEvent* event);
// Paints a window for a Qt paint event of its widget; true when the layer painted it.
bool PaintWindow(CWindow* window, QWidget* widget, QPaintEvent* event);
// Sends WM_PAINT to every visible window with an invalid part, parents first.
void PaintInvalidWindows();
// Sends WM_SIZE and WM_MOVE when the client size or the place changed since they were last sent.
void NotifySizeAndMove(CWindow* window);
// The window rectangle in the parent's client coordinates (screen for top-level windows).
QRect LogicalRect(const CWindow* window);
// A resized window's surface and invalid area.
void SurfaceResized(CWindow* window);
// Lays out a window's own scroll bars (after a size or scroll-bar change).
void LayOutScrollBars(CWindow* window);
void CreateScrollBars(CWindow* window);
// Connects a scroll bar widget to a scroll state of a window (SB_HORZ, SB_VERT or SB_CTL).
void BindScrollBar(CScrollState& state, QScrollBar* bar, HWND window, int which);
// The scroll state of a scroll-bar control, or null.
CScrollState* ControlScrollState(CWindow* window);

// Messages a control sends its parent.
LRESULT NotifyParentCommand(CWindow* control, WORD code);
LRESULT NotifyParent(CWindow* control, NMHDR* header);

// Built-in controls: the widget for a new window of a built-in class, the class procedure, and
// what a change of the control's style changes.
QWidget* CreateControlWidget(CWindow* window, QWidget* parent);
LRESULT BuiltinControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void ControlStyleChanged(CWindow* window, DWORD oldStyle);
void InstallControlFilter(CWindow* window, QWidget* widget);

// The CWnd whose window is being created takes its messages from WM_CREATE on.
void SetCreatingObject(CWnd* object);
void AttachCreatingObject(CWindow* window);
// A top-level window's menu bar (platform/ui/menu.cpp).
void AttachMenuBar(QWidget* widget, HMENU menu, HWND owner);
void WindowMenuChanged(CWindow* window);

// Message queue and timers.
// Runs the messages other threads sent the UI thread and are waiting for.
void DeliverSentMessages();
void FireDueTimers();
void ForgetTimers(HWND window);
void NoteMessageTime(const MSG& msg);
// While the program looks at its queue for input, input events become queued messages.
bool QueuingInput();
// Waits for events while looking at the queue (input is queued meanwhile).
void WaitForMessages();
void QueueInput(const MSG& msg, QEvent* event);
// The last message the program's pump took (GetMessageTime, GetMessagePos).
const MSG& LastMessage();

// Offers an input message to the PreTranslateMessage chain and dialog navigation; true when
// it was taken.
bool PreTranslateInput(MSG* msg);

// Focus and capture bookkeeping.
void FocusChangedByQt(CWindow* gained);
void WindowGone(HWND window);
HWND CaptureWindow();
void NoteCursorPos(QPoint global);

// The current key and button state as MK_ flags.
WPARAM MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
// The virtual key of a Qt key event (0 when there is none).
UINT VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);
// The Qt key of a virtual key.
int QtKeyOf(UINT virtualKey);
void NoteKey(UINT virtualKey, bool down);

// Idle processing ran since a message was handled?
void NoteActivity();

}  // namespace platform::ui::detail
