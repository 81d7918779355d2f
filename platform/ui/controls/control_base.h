// What the built-in controls share. Each control is one file of this folder: its class (derived
// from CControlBase, answering its own messages in Proc), its factory and the MFC wrapper's
// methods. A control becomes a window class through one row of the class table
// (platform/ui/windows.cpp) naming its factory; the shared class procedure (control_base.cpp)
// answers what every control answers and passes the rest to Proc.
#pragma once

#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/window_impl.h"

namespace platform::ui::detail {

class CControlBase : public CControl {
 public:
  explicit CControlBase(CWindow* window) : m_window(window) {}
  // The control's own messages; everything else goes to ControlDefault.
  virtual LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // The window's style changed.
  virtual void StyleChanged(DWORD) {}
  // The notification codes of the focus messages, 0 for none.
  virtual WORD FocusCode(bool gained) const {
    (void)gained;
    return 0;
  }
  std::vector<QWidget*> InputWidgets() override { return {m_window->widget}; }
  // The widget that stands for the control's window.
  virtual QWidget* Widget() const = 0;
  // The scroll state of a scroll-bar control, or null.
  virtual CScrollState* ScrollState() { return nullptr; }
  // The colour request (WM_CTLCOLOR...) the control sends before it paints, 0 for none; the
  // window it asks (the parent; a combo box asks itself for its edit field, as the field's parent
  // does); and the widget that shows the answer.
  virtual UINT ColorMessage() const { return 0; }
  virtual HWND ColorOwner() const { return m_window->parent; }
  virtual QWidget* ColorWidget() const { return Widget(); }
  // Asks for the control's colours and shows the text colour and font the answer selected into
  // the device context; without an answer of its own the control keeps its own look.
  void ApplyControlColors();

 protected:
  CWindow* m_window;
  HWND Handle() const { return m_window->handle; }
  DWORD Style() const { return m_window->style; }
  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) { return ControlDefault(m_window, message, wParam, lParam); }

 private:
  bool m_colorsKnown = false;  // the widget's own palette and font are saved below
  QPalette m_ownPalette;
  QFont m_widgetFont, m_ownFont;
};

// Text without its prefix characters ("&&" shows "&", "&x" shows x).
QString WithoutPrefixes(const QString& text);
// Copies a text into a caller's buffer of size units; answers the units copied.
LRESULT CopyText(const QString& text, LPWSTR buffer, int size);
// Asks the control's parent to draw one item through WM_DRAWITEM and paints the result at
// target (painter coordinates); rect is the item's rectangle as the parent sees it (the
// control's client coordinates).
void DrawOwnerItem(CWindow* control, QPainter* painter, UINT type, int item, UINT action, UINT state,
                   const QRect& target, const QRect& rect, ULONG_PTR data);
// Asks the control's parent for an item's height through WM_MEASUREITEM.
UINT MeasureOwnerItem(CWindow* control, UINT type, int item, ULONG_PTR data, UINT defaultHeight, UINT* width = nullptr);
// The rectangle of a widget-relative rectangle in the control's client coordinates.
QRect ToClient(CWindow* control, QWidget* from, const QRect& rect);
RECT ToRECT(const QRect& r);
// True while the layer itself changes a control (no notifications of user changes).
class CQuiet {
 public:
  explicit CQuiet(int& depth) : m_depth(depth) { ++m_depth; }
  ~CQuiet() { --m_depth; }
  CQuiet(const CQuiet&) = delete;
  CQuiet& operator=(const CQuiet&) = delete;

 private:
  int& m_depth;
};

// The factories the class table names, one in each control's file: a new control of a window
// and its widget, made a child of parent.
std::unique_ptr<CControlBase> MakeButton(CWindow* window, QWidget* parent);
std::unique_ptr<CControlBase> MakeStatic(CWindow* window, QWidget* parent);
std::unique_ptr<CControlBase> MakeEdit(CWindow* window, QWidget* parent);
std::unique_ptr<CControlBase> MakeComboBox(CWindow* window, QWidget* parent);
std::unique_ptr<CControlBase> MakeListBox(CWindow* window, QWidget* parent);
std::unique_ptr<CControlBase> MakeScrollBar(CWindow* window, QWidget* parent);
std::unique_ptr<CControlBase> MakeListView(CWindow* window, QWidget* parent);
std::unique_ptr<CControlBase> MakeTreeView(CWindow* window, QWidget* parent);
std::unique_ptr<CControlBase> MakeProgress(CWindow* window, QWidget* parent);
std::unique_ptr<CControlBase> MakeToolTip(CWindow* window, QWidget* parent);
std::unique_ptr<CControlBase> MakeTabControl(CWindow* window, QWidget* parent);
std::unique_ptr<CControlBase> MakeRichEdit(CWindow* window, QWidget* parent);
std::unique_ptr<CControlBase> MakeWebView(CWindow* window, QWidget* parent);
// The automation object of a web browser control's window, null for any other window.
IUnknown* WebViewAutomation(CWindow* window);

}  // namespace platform::ui::detail
