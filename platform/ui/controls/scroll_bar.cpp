// The "SCROLLBAR" control: a scroll bar of its own window, with the scroll state windows
// keep for their own bars.
#include <QScrollBar>

#include "platform/ui/controls/control_base.h"

namespace platform::ui::detail {
namespace {

// Puts a QScrollBar behind a window handle and answers the scroll messages sent to it. The
// constructor ties the bar to m_state, which ScrollState() hands out, so the handlers keep no
// position or range of their own. Set and get messages go on to the window scroll functions with
// SB_CTL. Keys take another route: they become scroll messages to the parent, and the bar is not
// moved here.
class CScrollBarControl final : public CControlBase {
 public:
  CScrollBarControl(CWindow* w, QWidget* parent) : CControlBase(w) {
    m_bar = new QScrollBar((Style() & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    // The upper end is set before the bind, so the bar is tied to a state that already has a
    // range.
    m_state.info.nMax = 100;
    BindScrollBar(m_state, m_bar, w->handle, SB_CTL);
  }
  QWidget* Widget() const override { return m_bar; }
  CScrollState* ScrollState() override { return &m_state; }

  LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case SBM_SETSCROLLINFO:
        return SetScrollInfo(Handle(), SB_CTL, reinterpret_cast<LPCSCROLLINFO>(lParam), static_cast<BOOL>(wParam));
      case SBM_GETSCROLLINFO: return GetScrollInfo(Handle(), SB_CTL, reinterpret_cast<LPSCROLLINFO>(lParam));
      case SBM_SETPOS: return SetScrollPos(Handle(), SB_CTL, static_cast<int>(wParam), static_cast<BOOL>(lParam));
      case SBM_GETPOS: return GetScrollPos(Handle(), SB_CTL);
      // Both parameters are taken up by the ends of the range, which leaves none for a redraw
      // flag, hence the fixed FALSE.
      case SBM_SETRANGE:
        return SetScrollRange(Handle(), SB_CTL, static_cast<int>(wParam), static_cast<int>(lParam), FALSE);
      case SBM_GETRANGE:
        return GetScrollRange(Handle(), SB_CTL, reinterpret_cast<LPINT>(wParam), reinterpret_cast<LPINT>(lParam));
      case WM_KEYDOWN:
      case WM_KEYUP: {
        // The arrows, page keys, Home and End scroll as on the system (Qt turns a horizontal
        // scroll bar's arrows round).
        int code = -1;
        switch (wParam) {
          case VK_LEFT:
          case VK_UP: code = SB_LINEUP; break;
          case VK_RIGHT:
          case VK_DOWN: code = SB_LINEDOWN; break;
          case VK_PRIOR: code = SB_PAGEUP; break;
          case VK_NEXT: code = SB_PAGEDOWN; break;
          case VK_HOME: code = SB_TOP; break;
          case VK_END: code = SB_BOTTOM; break;
          default: break;
        }
        // SB_LINEUP is 0, a valid code, so "not a scroll key" has to be the negative value.
        if (code < 0) return Default(message, wParam, lParam);
        HWND parent = m_window->parent;
        UINT scroll = (Style() & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
        // Page Down on a vertical bar sends WM_VSCROLL with SB_PAGEDOWN, and its release sends
        // SB_ENDSCROLL. The handle in lParam tells the parent that a control scrolled and not its
        // own window bar.
        SendMessageW(parent, scroll, MAKEWPARAM(message == WM_KEYDOWN ? code : SB_ENDSCROLL, 0),
                     reinterpret_cast<LPARAM>(Handle()));
        return 0;
      }
      default: return Default(message, wParam, lParam);
    }
  }

 private:
  QScrollBar* m_bar;
  CScrollState m_state;
};

}  // namespace

std::unique_ptr<CControlBase> MakeScrollBar(CWindow* w, QWidget* parent) {
  return std::make_unique<CScrollBarControl>(w, parent);
}

}  // namespace platform::ui::detail
