// The "msctls_progress32" control and the CProgressCtrl wrapper.
#include <QProgressBar>
#include <algorithm>

#include "platform/ui/controls/control_base.h"

namespace platform::ui::detail {
namespace {

// Keeps range, position and step itself and uses the Qt bar only for display. Changes go through
// SetRange or SetPos, which hold m_pos inside the range and then call Show.
class CProgressControl final : public CControlBase {
 public:
  CProgressControl(CWindow* w, QWidget* parent) : CControlBase(w) {
    m_bar = new QProgressBar(parent);
    m_bar->setTextVisible(false);
    m_bar->setOrientation((Style() & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
    Show();
  }
  QWidget* Widget() const override { return m_bar; }

  LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case PBM_SETRANGE: {
        // Packs the old limits into two 16-bit halves: 0 to 100 gives 6553600. Larger limits are
        // cut off here, while PBM_GETRANGE reports them in full.
        LRESULT old = MAKELONG(static_cast<WORD>(m_low), static_cast<WORD>(m_high));
        SetRange(LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
        return old;
      }
      case PBM_SETRANGE32: {
        LRESULT old = MAKELONG(static_cast<WORD>(m_low), static_cast<WORD>(m_high));
        SetRange(static_cast<int>(static_cast<LONG>(wParam)), static_cast<int>(lParam));
        return old;
      }
      case PBM_GETRANGE:
        if (lParam) *reinterpret_cast<PBRANGE*>(lParam) = PBRANGE{m_low, m_high};
        return wParam ? m_low : m_high;
      case PBM_SETPOS: return SetPos(static_cast<int>(static_cast<LONG>(wParam)));
      case PBM_DELTAPOS: return SetPos(m_pos + static_cast<int>(static_cast<LONG>(wParam)));
      case PBM_SETSTEP: return std::exchange(m_step, static_cast<int>(static_cast<LONG>(wParam)));
      case PBM_STEPIT: {
        // With a range of 0 to 100, position 95 and step 10, next is 105 and becomes 5. Landing
        // exactly on 100 does not wrap.
        int next = m_pos + m_step;
        // Past the end the bar starts over from the beginning.
        if (next > m_high) next = m_low + (next - m_high);
        return SetPos(next);
      }
      case PBM_GETPOS: return m_pos;
      default: return Default(message, wParam, lParam);
    }
  }

 private:
  void SetRange(int low, int high) {
    m_low = low;
    m_high = high;
    // The limits may come in either order, but std::clamp needs the lower one first.
    m_pos = std::clamp(m_pos, std::min(low, high), std::max(low, high));
    Show();
  }
  LRESULT SetPos(int pos) {
    int old = m_pos;
    m_pos = std::clamp(pos, std::min(m_low, m_high), std::max(m_low, m_high));
    Show();
    return old;
  }
  void Show() {
    // The range goes first, because QProgressBar ignores a value outside its current range.
    m_bar->setRange(m_low, std::max(m_low, m_high));
    m_bar->setValue(m_pos);
  }

  QProgressBar* m_bar;
  int m_low = 0;
  int m_high = 100;
  int m_pos = 0;
  int m_step = 10;
};

}  // namespace

std::unique_ptr<CControlBase> MakeProgress(CWindow* w, QWidget* parent) {
  return std::make_unique<CProgressControl>(w, parent);
}

}  // namespace platform::ui::detail

// The MFC wrapper.

void CProgressCtrl::GetRange(int& lower, int& upper) const {
  PBRANGE r;
  // TRUE affects only the return value, which is not used; both limits arrive through r.
  SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r));
  lower = r.iLow;
  upper = r.iHigh;
}
