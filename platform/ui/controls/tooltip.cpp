// The "tooltips_class32" window: it carries the styles and shows the texts
// CWnd::EnableToolTips finds (platform/ui/tooltips.cpp).

#include "platform/ui/controls/control_base.h"

namespace platform::ui::detail {
namespace {

// The tooltip window: it carries the styles and shows the texts CWnd::EnableToolTips finds.
class CToolTipControl final : public CControlBase {
 public:
  CToolTipControl(CWindow* w, QWidget* parent) : CControlBase(w) {
    m_widget = new QWidget(parent);
    m_widget->hide();
  }
  QWidget* Widget() const override { return m_widget; }
  LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override { return Default(message, wParam, lParam); }

 private:
  QWidget* m_widget;
};

}  // namespace

std::unique_ptr<CControlBase> MakeToolTip(CWindow* w, QWidget* parent) {
  return std::make_unique<CToolTipControl>(w, parent);
}

}  // namespace platform::ui::detail
