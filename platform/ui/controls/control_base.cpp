// The built-in controls' machinery: input, default processing, painting, notifications and
// owner drawing, the creation of a control through its class's factory, and the class
// procedure every built-in control shares.
#include "platform/ui/controls/control_base.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <algorithm>
#include <cmath>

#include "platform/ui/program_input.h"
#include "platform/win/gdi.h"
#include "platform/win/text.h"

namespace platform::ui::detail {

QString WithoutPrefixes(const QString& text) {
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == u'&') {
      // The character after a prefix is taken here and skipped by the loop, so the second "&" of a
      // pair is not read as a new prefix. "A&&B&" gives "A&B": a lone "&" at the end is dropped.
      if (i + 1 < text.size()) out += text[++i];
      continue;
    }
    out += text[i];
  }
  return out;
}

// The size counts the terminating null: "Hello" into 4 units stores "Hel" and a null and answers
// 3. A null buffer or a size of 0 or less writes nothing.
LRESULT CopyText(const QString& text, LPWSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  int n = std::min<int>(static_cast<int>(text.size()), size - 1);
  std::copy(text.utf16(), text.utf16() + n, buffer);
  buffer[n] = 0;
  return n;
}

// A RECT's right and bottom lie one past the last pixel, while QRect::right() is the last pixel
// itself. Left 10 and width 5 must give 15, not 14, hence the sums.
RECT ToRECT(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// Only the corner is mapped and the size is kept. QWidget::mapTo needs the control's widget to be
// an ancestor of the one the rectangle comes from.
QRect ToClient(CWindow* control, QWidget* from, const QRect& rect) {
  if (!control->widget || from == control->widget) return rect;
  return QRect(from->mapTo(control->widget, rect.topLeft()), rect.size());
}

// The parent draws into an image of the item's own, through a device context shifted so that the
// control's client coordinates hold; the image is then put at targetRect's top left corner.
// targetRect's size is not used, so nothing is scaled to it.
void DrawOwnerItem(CWindow* w, QPainter* target, UINT type, int item, UINT action, UINT state, const QRect& targetRect,
                   const QRect& rect, ULONG_PTR data) {
  if (rect.isEmpty()) return;
  // At the ratio of the pixels the target paints (the window's backing store, or what a render
  // redirects it to), so that the owner draws at the screen's resolution: an image of one pixel
  // a unit comes out with its pixels doubled on a finer screen.
  QPaintDevice* pixels = target->paintEngine() ? target->paintEngine()->paintDevice() : target->device();
  const qreal ratio = pixels ? pixels->devicePixelRatio() : 1.0;
  // Rounding up keeps a partly covered last pixel: 21 units at a ratio of 1.5 are 31.5 pixels, so
  // the image gets 32.
  QImage image(
      QSize(static_cast<int>(std::ceil(rect.width() * ratio)), static_cast<int>(std::ceil(rect.height() * ratio))),
      QImage::Format_RGB32);
  // Set before the painter opens, so that painting is in units and not in pixels.
  image.setDevicePixelRatio(ratio);
  // A new QImage holds undefined pixels, so whatever the parent leaves unpainted shows the window
  // colour.
  COLORREF back = GetSysColor(COLOR_WINDOW);
  image.fill(QColor(GetRValue(back), GetGValue(back), GetBValue(back)));
  // The item's image stands where the item is in the control's client area (mirrored there for a
  // right-to-left control).
  const bool rtl = (w->exStyle & WS_EX_LAYOUTRTL) != 0;
  const QSize client = ClientRectInWidget(w).size();
  QPainter painter(&image);
  // An item at left 40, top 60 shifts by (-40, -60), which puts its corner at the image's origin.
  // Right to left, in a client area 200 wide, an item at left 10 and 50 wide stands at 200 - 10 -
  // 50 = 140, so the shift is -140.
  painter.translate(-(rtl ? client.width() - rect.left() - rect.width() : rect.left()), -rect.top());
  HDC dc = platform::CreatePainterDC(&painter, client);
  SetLayout(dc, rtl ? LAYOUT_RTL : 0);
  DRAWITEMSTRUCT dis;
  dis.CtlType = type;
  dis.CtlID = static_cast<UINT>(w->id);
  dis.itemID = static_cast<UINT>(item);
  dis.itemAction = action;
  dis.itemState = state;
  dis.hwndItem = w->handle;
  dis.hDC = dc;
  dis.rcItem = ToRECT(rect);
  dis.itemData = data;
  HWND parent = w->parent;
  SendMessageW(parent, WM_DRAWITEM, w->id, reinterpret_cast<LPARAM>(&dis));
  // The device context draws through the painter, so it goes first; the painter must end before
  // the image is used as a source.
  DeleteDC(dc);
  painter.end();
  target->drawImage(targetRect.topLeft(), image);
}

UINT MeasureOwnerItem(CWindow* w, UINT type, int item, ULONG_PTR data, UINT defaultHeight, UINT* width) {
  MEASUREITEMSTRUCT mis;
  mis.CtlType = type;
  mis.CtlID = static_cast<UINT>(w->id);
  mis.itemID = static_cast<UINT>(item);
  // Filled in beforehand, so a parent that does not answer leaves the default height standing.
  mis.itemHeight = defaultHeight;
  mis.itemData = data;
  SendMessageW(w->parent, WM_MEASUREITEM, w->id, reinterpret_cast<LPARAM>(&mis));
  if (width) *width = mis.itemWidth;
  return mis.itemHeight;
}

LRESULT NotifyParentCommand(CWindow* w, WORD code) {
  if (!w->parent) return 0;
  // Id 5 with code 1 makes a wParam of 0x00010005. Only the low 16 bits of the id fit.
  return SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), code),
                      reinterpret_cast<LPARAM>(w->handle));
}

// The caller sets the code and may pass the header of a larger structure, such as NMCBEENDEDITW;
// the parent gets the header's address and can read the fields behind it. The structure must live
// until the call returns.
LRESULT NotifyParent(CWindow* w, NMHDR* header) {
  header->hwndFrom = w->handle;
  header->idFrom = w->id;
  if (!w->parent) return 0;
  return SendMessageW(w->parent, WM_NOTIFY, w->id, reinterpret_cast<LPARAM>(header));
}

namespace {

// A depth and not a flag, because such sends can nest: the filter stays out of the way until the
// outermost one has returned.
thread_local int t_bypass = 0;  // Qt events the layer sends to a control's own handling
// The events made for messages the program sent to controls, innermost last.
thread_local std::vector<const QEvent*> t_programSent;

// Turns the events of a control's widgets into messages of the control's window.
class CControlFilter final : public QObject {
 public:
  // The filter keeps the handle and looks the window up for each event, since a message handler
  // may destroy the window. The widget given as parent owns the filter.
  CControlFilter(HWND window, QObject* parent) : QObject(parent), m_window(window) {}

 protected:
  // An answer of true ends the event here, false lets Qt deliver it to the widget. Painting of the
  // control's main widget becomes WM_PAINT; painting of its other widgets stays with Qt once the
  // colours are applied; the rest goes to TranslateQtEvent.
  bool eventFilter(QObject* object, QEvent* e) override {
    if (t_bypass) return false;
    CWindow* w = Find(m_window);
    auto* widget = qobject_cast<QWidget*>(object);
    if (!w || !widget) return false;
    if (e->type() == QEvent::Paint && widget == w->widget) return PaintControl(w, widget, static_cast<QPaintEvent*>(e));
    if (e->type() == QEvent::Paint && w->control) {
      // An input widget of its own (a combo box's edit field) paints apart from the control.
      static_cast<CControlBase*>(w->control.get())->ApplyControlColors();
      // The colour request may have destroyed the window, and then the paint event must not go on
      // to the widget.
      if (!Find(m_window)) return true;
      return false;
    }
    return TranslateQtEvent(w, widget, e);
  }

 private:
  // The control paints itself (WM_PAINT's default), then what was drawn into its device
  // context shows on top.
  static bool PaintControl(CWindow* w, QWidget* widget, QPaintEvent* e) {
    if (w->surface.size() != widget->size()) SurfaceResized(w);
    // Cleared for each paint, so that only what this WM_PAINT draws lies over the widget's own
    // look.
    w->surface.fill(Qt::transparent);
    HWND h = w->handle;
    if (w->control) static_cast<CControlBase*>(w->control.get())->ApplyControlColors();
    // ApplyControlColors sends a message to the program, so the old pointer may be dangling; the
    // window is looked up again, and once more after the dispatch.
    w = Find(h);
    if (!w) return true;
    {
      CDispatchScope scope;
      // The context lets ControlDefault recognise this paint and reach its Qt event. A window
      // procedure that never passes WM_PAINT on to the default gets only its own drawing shown.
      // The context lives on the stack, so it must be popped before this block ends.
      CQtEventContext context{h, WM_PAINT, e, false};
      PushContext(&context);
      Dispatch(h, WM_PAINT, 0, 0);
      PopContext();
    }
    w = Find(h);
    if (!w) return true;
    QPainter p(widget);
    p.drawImage(0, 0, w->surface);
    return true;
  }

 public:
  // Sends the event to the widget once more with the filter bypassed; without the bypass the
  // filter would turn it into WM_PAINT again without end.
  static void DrawQt(QWidget* widget, QEvent* e) {
    ++t_bypass;
    QCoreApplication::sendEvent(widget, e);
    --t_bypass;
  }
  static void PushContext(CQtEventContext* c);
  static void PopContext();

 private:
  HWND m_window;
};

std::vector<CQtEventContext*>& PaintContexts() {
  static std::vector<CQtEventContext*> contexts;
  return contexts;
}
void CControlFilter::PushContext(CQtEventContext* c) { PaintContexts().push_back(c); }
void CControlFilter::PopContext() { PaintContexts().pop_back(); }

// A Qt event equivalent to an input message the program sent to a control.
std::unique_ptr<QEvent> EventFor(CWindow* w, QWidget* target, UINT message, WPARAM wParam, LPARAM lParam) {
  Qt::KeyboardModifiers mods;
  if (GetKeyState(VK_SHIFT) < 0) mods |= Qt::ShiftModifier;
  if (GetKeyState(VK_CONTROL) < 0) mods |= Qt::ControlModifier;
  if (GetKeyState(VK_MENU) < 0) mods |= Qt::AltModifier;
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
      bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
      // The key event carries no text; text comes with WM_CHAR below, so a key sent as both
      // messages does not type its character twice.
      return std::make_unique<QKeyEvent>(down ? QEvent::KeyPress : QEvent::KeyRelease,
                                         QtKeyOf(static_cast<UINT>(wParam)), mods);
    }
    case WM_CHAR:
      return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_unknown, mods,
                                         QString(QChar(static_cast<char16_t>(wParam))));
    default: break;
  }
  // Null tells the caller that there is no equivalent event, and it falls back on DefWindowProcW;
  // the wheel takes this way.
  if (message < WM_MOUSEFIRST || message > WM_MOUSELAST || message == WM_MOUSEWHEEL) return nullptr;
  // The coordinates are signed: a low word of 0xFFFB is -5, a point left of the client area.
  QPoint client(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  QPoint local = target == w->widget ? client : target->mapFrom(w->widget, client);
  QPoint global = target->mapToGlobal(local);
  Qt::MouseButton button = Qt::NoButton;
  QEvent::Type type = QEvent::MouseMove;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      button = Qt::LeftButton;
      type = message == WM_LBUTTONDOWN ? QEvent::MouseButtonPress : QEvent::MouseButtonDblClick;
      break;
    case WM_RBUTTONDOWN:
      button = Qt::RightButton;
      type = QEvent::MouseButtonPress;
      break;
    case WM_LBUTTONUP:
      button = Qt::LeftButton;
      type = QEvent::MouseButtonRelease;
      break;
    case WM_RBUTTONUP:
      button = Qt::RightButton;
      type = QEvent::MouseButtonRelease;
      break;
    default: break;
  }
  // The held buttons come from the message's own flags and not from the real mouse, which may be
  // doing something else.
  Qt::MouseButtons buttons;
  if (wParam & MK_LBUTTON) buttons |= Qt::LeftButton;
  if (wParam & MK_RBUTTON) buttons |= Qt::RightButton;
  return std::make_unique<QMouseEvent>(type, QPointF(local), QPointF(global), button, buttons, mods);
}

}  // namespace

namespace {

QColor ColorOf(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF ColorRefOf(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

}  // namespace

// The program's answer is found by comparison: a scratch device context gets the control's own
// text colour and font, the owner handles the message, and whatever differs afterwards was chosen
// by the owner.
void CControlBase::ApplyControlColors() {
  const UINT message = ColorMessage();
  QWidget* target = ColorWidget();
  const HWND owner = ColorOwner();
  if (!message || !target || !owner) return;
  // Saved only once, before any answer is applied. Saved later, an answered colour would pass for
  // the control's own and could not be undone.
  if (!m_colorsKnown) {
    m_ownPalette = target->palette();
    m_widgetFont = target->font();
    m_colorsKnown = true;
  }
  // The font the control was given (WM_SETFONT), else the widget's first, is the one an answer
  // starts from.
  m_ownFont = m_widgetFont;
  if (m_window->font) {
    LOGFONTW lf;
    if (GetObjectW(m_window->font, sizeof lf, &lf) == sizeof lf) m_ownFont = platform::QFontFromLogFont(lf);
  }
  const QPalette::ColorRole role = message == WM_CTLCOLOREDIT ? QPalette::Text : QPalette::WindowText;
  const COLORREF ownText = ColorRefOf(m_ownPalette.color(role));
  HDC dc = CreateCompatibleDC(nullptr);
  SetTextColor(dc, ownText);
  HGDIOBJ ownFont = m_window->font ? static_cast<HGDIOBJ>(m_window->font) : GetStockObject(DEFAULT_GUI_FONT);
  HGDIOBJ before = SelectObject(dc, ownFont);
  const HWND self = Handle();
  SendMessageW(owner, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(self));
  // Putting the earlier font back also answers the one selected now, and frees the chosen font
  // from the context before that is deleted.
  HGDIOBJ chosen = SelectObject(dc, before);
  // Colour and context are dealt with before the check below, so the context is released even when
  // the control is gone.
  const COLORREF text = GetTextColor(dc);
  DeleteDC(dc);
  if (!Find(self)) return;  // the answer destroyed the control
  // Starting from the saved palette brings the control's own colour back when the owner stops
  // answering.
  QPalette palette = m_ownPalette;
  if (text != ownText) {
    palette.setColor(QPalette::Text, ColorOf(text));
    palette.setColor(QPalette::WindowText, ColorOf(text));
  }
  // Changing a widget's look repaints it, so only a change is applied.
  if (target->palette() != palette) target->setPalette(palette);
  QFont font = m_ownFont;
  if (chosen && chosen != ownFont) {
    LOGFONTW lf;
    if (GetObjectW(chosen, sizeof lf, &lf) == sizeof lf) font = platform::QFontFromLogFont(lf);
  }
  if (target->font() != font) target->setFont(font);
}

// WM_PAINT draws the widget or schedules a repaint, and messages that are not input go to
// DefWindowProcW. Input that stems from a Qt event in progress only marks that event; input the
// program sent is turned into a new Qt event.
LRESULT ControlDefault(CWindow* w, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool input =
      (message >= WM_KEYDOWN && message <= WM_SYSCHAR) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
  if (message == WM_PAINT) {
    if (!PaintContexts().empty() && PaintContexts().back()->window == w->handle) {
      CQtEventContext* c = PaintContexts().back();
      // The widget is drawn once per paint, even if a window procedure calls the default twice.
      if (!c->passToQt) {
        c->passToQt = true;
        CControlFilter::DrawQt(w->widget, c->event);
      }
    } else if (w->widget) {
      // Outside a paint event Qt widgets cannot be painted, so a WM_PAINT from elsewhere only asks
      // for a repaint.
      w->widget->update();
    }
    return 0;
  }
  if (!input) return DefWindowProcW(w->handle, message, wParam, lParam);
  CQtEventContext* c = CurrentQtEvent();
  if (c && c->window == w->handle && c->message == message) {
    c->passToQt = true;
    return 0;
  }
  // A message the program sent: the control's widget gets an equivalent Qt event.
  if (!w->widget || !w->control) return 0;
  std::vector<QWidget*> targets = w->control->InputWidgets();
  // Keys go to the first input widget and mouse messages to the last when there are several. A
  // focused widget that belongs to this window takes the keys before either.
  QWidget* target = targets.empty() ? w->widget.data() : targets.front();
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && targets.size() > 1) target = targets.back();
  if (QWidget* focused = QApplication::focusWidget();
      focused && message >= WM_KEYDOWN && message <= WM_SYSCHAR && FromWidget(focused) == w)
    target = focused;
  std::unique_ptr<QEvent> event = EventFor(w, target, message, wParam, lParam);
  if (!event) return DefWindowProcW(w->handle, message, wParam, lParam);
  // Without the bypass the filter would translate the event back into a message, which would
  // arrive here again.
  ++t_bypass;
  t_programSent.push_back(event.get());
  QCoreApplication::sendEvent(target, event.get());
  // Removed before the event is freed at the end of the function, so the list holds no dangling
  // pointer.
  t_programSent.pop_back();
  --t_bypass;
  return 0;
}

// Compares addresses, so an event counts only while its delivery from ControlDefault is under way.
bool IsProgramSentInput(const QEvent* event) {
  return std::find(t_programSent.begin(), t_programSent.end(), event) != t_programSent.end();
}

void InstallControlFilter(CWindow* w, QWidget* widget) {
  widget->installEventFilter(new CControlFilter(w->handle, widget));
  // Qt otherwise reports mouse moves only while a button is held.
  widget->setMouseTracking(true);
  AssociateWidget(widget, w);
}

QWidget* CreateControlWidget(CWindow* w, QWidget* parent) {
  std::unique_ptr<CControlBase> control = w->cls->factory(w, parent);
  QWidget* widget = control->Widget();
  // Control and widget must be stored before InputWidgets is asked, since the base class answers
  // with the window's widget.
  w->control = std::move(control);
  w->widget = widget;
  widget->setAttribute(Qt::WA_Hover);
  widget->hide();
  const std::vector<QWidget*> inputs = w->control->InputWidgets();
  for (QWidget* input : inputs) InstallControlFilter(w, input);
  // The main widget needs the filter too, because its paint event becomes WM_PAINT. The search
  // keeps it from getting a second filter, which would handle its events twice.
  if (std::find(inputs.begin(), inputs.end(), widget) == inputs.end()) InstallControlFilter(w, widget);
  return widget;
}

LRESULT BuiltinControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CWindow* w = Find(window);
  if (!w) return 0;
  auto* control = static_cast<CControlBase*>(w->control.get());
  // With no control object attached to the window, only default processing is possible.
  if (!control) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Both focus messages end here and do not reach Proc; a control takes part only through its
      // FocusCode, where 0 sends nothing.
      if (WORD code = control->FocusCode(message == WM_SETFOCUS)) NotifyParentCommand(w, code);
      return 0;
    case WM_SETFONT:
      DefWindowProcW(window, message, wParam, lParam);
      // A null font leaves the widgets' fonts alone at this point. Otherwise the input widgets are
      // set as well, since they may be separate from the main one.
      if (w->widget && wParam) {
        LOGFONTW lf;
        if (GetObjectW(reinterpret_cast<HFONT>(wParam), sizeof lf, &lf) == sizeof lf) {
          QFont font = platform::QFontFromLogFont(lf);
          w->widget->setFont(font);
          for (QWidget* input : control->InputWidgets()) input->setFont(font);
        }
      }
      return 0;
    case WM_ENABLE: return 0;
    case CCM_SETUNICODEFORMAT:
    case WM_NOTIFYFORMAT: return TRUE;
    case CCM_SETVERSION: return 6;
    default: return control->Proc(message, wParam, lParam);
  }
}

// The control is handed the old style and reads the current one from its window, so it can compare
// the two. A window without a control is skipped.
void ControlStyleChanged(CWindow* w, DWORD oldStyle) {
  if (auto* control = static_cast<CControlBase*>(w->control.get())) control->StyleChanged(oldStyle);
}

CScrollState* ControlScrollState(CWindow* w) {
  auto* control = static_cast<CControlBase*>(w->control.get());
  return control ? control->ScrollState() : nullptr;
}

}  // namespace platform::ui::detail

// Only the pointer is checked: dwICC is not read and nothing is registered.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls) { return controls ? TRUE : FALSE; }
