// The "STATIC" control: text, icons, bitmaps, etched lines and owner-drawn statics.
#include <QFrame>
#include <QLabel>
#include <QPaintEvent>

#include "platform/ui/controls/control_base.h"
#include "platform/win/gdi.h"
#include "platform/win/text.h"

namespace platform::ui::detail {
namespace {

// Shows a static window through one of three widgets, chosen once from the type bits of the style:
// a self-painting widget for owner drawing, a sunken line, or a label. The label serves text,
// icons and bitmaps alike, and a null m_label marks the other two kinds. Images arrive by message
// and take precedence over text, which is rebuilt from the window title and style whenever either
// changes.
constexpr DWORD SS_REALSIZECONTROL = 0x0040;

class COwnerDrawStatic final : public QWidget {
 public:
  // Keeps the handle and not the CWindow pointer, so each paint looks the window up again and
  // draws nothing once it can't be found.
  COwnerDrawStatic(HWND window, QWidget* parent) : QWidget(parent), m_window(window) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    if (CWindow* w = Find(m_window)) {
      QPainter p(this);
      DrawOwnerItem(w, &p, ODT_STATIC, 0, ODA_DRAWENTIRE, isEnabled() ? 0 : ODS_DISABLED, rect(), rect(), 0);
    }
  }

 private:
  HWND m_window;
};

class CStaticControl final : public CControlBase {
 public:
  CStaticControl(CWindow* w, QWidget* parent) : CControlBase(w) {
    const DWORD type = Style() & SS_TYPEMASK;
    if (type == SS_OWNERDRAW) {
      m_widget = new COwnerDrawStatic(w->handle, parent);
    } else if (type == SS_ETCHEDHORZ) {
      auto* f = new QFrame(parent);
      f->setFrameShape(QFrame::HLine);
      f->setFrameShadow(QFrame::Sunken);
      m_widget = f;
    } else {
      m_label = new QLabel(parent);
      m_widget = m_label;
      ApplyText();
    }
    // Without SS_NOTIFY the widget lets the mouse through to whatever lies beneath it. With the
    // style it receives clicks, which WM_LBUTTONUP turns into STN_CLICKED.
    m_widget->setAttribute(Qt::WA_TransparentForMouseEvents, !(Style() & SS_NOTIFY));
  }
  QWidget* Widget() const override { return m_widget; }
  std::vector<QWidget*> InputWidgets() override { return {m_widget}; }
  // Only a label showing text asks for a colour message; 0 stands for none.
  UINT ColorMessage() const override { return m_label && !m_icon && !m_bitmap ? WM_CTLCOLORSTATIC : 0; }

  LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case STM_SETICON: {
        // The previous icon goes back to the sender, and this class destroys neither handle. A
        // null icon gives an empty image, which clears the label and makes FitToIcon return early.
        HICON old = std::exchange(m_icon, reinterpret_cast<HICON>(wParam));
        const QImage image = m_icon ? platform::IconImageOfSize(m_icon, 0, 0) : QImage();
        if (m_label) m_label->setPixmap(QPixmap::fromImage(image));
        FitToIcon(image.size());
        return reinterpret_cast<LRESULT>(old);
      }
      case STM_GETICON: return reinterpret_cast<LRESULT>(m_icon);
      case STM_SETIMAGE: {
        // A wParam of 1 means an icon, whose handle travels in lParam here but in wParam for
        // STM_SETICON. Other values are handled as a bitmap.
        if (wParam == 1) return Proc(STM_SETICON, static_cast<WPARAM>(lParam), 0);
        HBITMAP old = std::exchange(m_bitmap, reinterpret_cast<HBITMAP>(lParam));
        const QImage* image = platform::BitmapImage(m_bitmap);
        if (m_label) m_label->setPixmap(image ? QPixmap::fromImage(*image) : QPixmap());
        return reinterpret_cast<LRESULT>(old);
      }
      case STM_GETIMAGE: return wParam == 1 ? reinterpret_cast<LRESULT>(m_icon) : reinterpret_cast<LRESULT>(m_bitmap);
      case WM_SETTEXT:
        // The default handling has to come first, because ApplyText reads the text from the
        // window's title and not from lParam.
        DefWindowProcW(Handle(), message, wParam, lParam);
        ApplyText();
        return TRUE;
      case WM_LBUTTONUP:
        if (Style() & SS_NOTIFY) NotifyParentCommand(m_window, STN_CLICKED);
        return Default(message, wParam, lParam);
      default: return Default(message, wParam, lParam);
    }
  }

  void StyleChanged(DWORD) override { ApplyText(); }

 private:
  // An icon static takes the size of its icon (the template's size only places it), unless it
  // centres the icon in itself or keeps its own size.
  void FitToIcon(QSize size) {
    if ((Style() & SS_TYPEMASK) != SS_ICON || (Style() & (SS_CENTERIMAGE | SS_REALSIZECONTROL)) || size.isEmpty())
      return;
    SetWindowPos(Handle(), nullptr, 0, 0, size.width(), size.height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void ApplyText() {
    // Setting text on a QLabel drops its pixmap, so a static with an image must leave here before
    // setText.
    if (!m_label || m_icon || m_bitmap) return;
    const DWORD type = Style() & SS_TYPEMASK;
    if (type == SS_ICON || type == SS_BITMAP) return;
    QString text = (Style() & SS_NOPREFIX) ? m_window->title : WithoutPrefixes(m_window->title);
    // Plain text keeps a title that contains markup from being rendered as rich text.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setText(text);
    Qt::Alignment h = type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
    // A mirrored window swaps its sides whatever the text reads like: left-aligned text stands at
    // the right.
    if ((m_window->exStyle & WS_EX_LAYOUTRTL) && type != SS_CENTER)
      h = (type == SS_RIGHT ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute;
    m_label->setAlignment(h | ((Style() & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
    // Types 0 to 2 (left, centre, right) wrap, while SS_LEFTNOWORDWRAP (0x0C) does not. A style of
    // 0x0202 gives type 2 with SS_CENTERIMAGE: right-aligned, vertically centred and wrapped.
    m_label->setWordWrap(type <= SS_RIGHT && !(Style() & SS_ENDELLIPSIS));
  }

  QWidget* m_widget = nullptr;
  QLabel* m_label = nullptr;
  HICON m_icon = nullptr;
  HBITMAP m_bitmap = nullptr;
};

}  // namespace

std::unique_ptr<CControlBase> MakeStatic(CWindow* w, QWidget* parent) {
  return std::make_unique<CStaticControl>(w, parent);
}

}  // namespace platform::ui::detail
