// The transparency panel: opacity steps as cells.
#include "dialogs/transparency_panel.h"

#include <algorithm>
#include <memory>

#include "annotations/annotation_factory.h"
#include "core/zd/zd_backing_store.h"
#include "core/zd/zd_image.h"

namespace {

struct CReleaser {
  void operator()(IAnnotation4Base* annotation) const { annotation->Release(); }
};

constexpr char kEllipseSvg[] = R"(<ellipse cx="20" cy="20" rx="32" ry="12" stroke="#000000" stroke-width="1"/>)";

}  // namespace

CTransparencyPanel::CTransparencyPanel(int initialOpacity, IChangeNotifier* notifier, const QString& title,
                                       int cellWidth, int cellHeight, const int* steps, int stepCount,
                                       const std::vector<ZDImage*>* stepImages)
    : CPropertyPanel(notifier, title, cellWidth, cellHeight, std::max(stepCount, 0)),
      m_steps(steps, steps + std::max(stepCount, 0)),
      m_initialOpacity(initialOpacity),
      m_images(stepImages) {
  m_columns = m_cellCount;
  m_rows = 1;
  m_selected = IndexOfStep(initialOpacity);
}

int CTransparencyPanel::IndexOfStep(int opacity) const {
  const auto found = std::find(m_steps.begin(), m_steps.end(), opacity);
  return found == m_steps.end() ? -1 : static_cast<int>(found - m_steps.begin());
}

int CTransparencyPanel::GetValue() const {
  return m_selected >= 0 && m_selected < static_cast<int>(m_steps.size()) ? m_steps[m_selected] : -1;
}

void CTransparencyPanel::SetValue(int opacity) {
  const int index = IndexOfStep(opacity);
  if (index < 0) {
    // No step holds the value: nothing stays selected.
    if (m_selected >= 0 && m_hWnd) {
      const CRect old = CellRect(m_selected);
      InvalidateRect(&old, FALSE);
    }
    m_selected = -1;
    return;
  }
  SelectCell(index, false);
}

void CTransparencyPanel::OnCellSelected(int) {
  if (m_notifier) m_notifier->OnChange(CLongProp(ANNPROP_OPACITY, GetValue()), true);
}

void CTransparencyPanel::DrawCell(HDC dc, const RECT& cell, bool selected, int index) {
  const int width = cell.right - cell.left, height = cell.bottom - cell.top;
  const RECT buffer{cell.left - 1, cell.top - 1, cell.right, cell.bottom};
  CSafeZDGraphicsAndHDCTranslator context(buffer, true, dc, nullptr);
  DrawCellBackground(&context, width, height, selected);
  const RECT content{1 + 6, 1 + 6, 1 + width - 6, 1 + height - 6};
  if (m_images) {
    ZDImage* image = index >= 0 && index < static_cast<int>(m_images->size()) ? (*m_images)[index] : nullptr;
    if (!image) return;
    const int w = static_cast<int>(image->GetWidth()), h = static_cast<int>(image->GetHeight());
    const int x = content.left + (content.right - content.left - w) / 2;
    const int y = content.top + (content.bottom - content.top - h) / 2 + 1;
    context.DrawImageAtI(image, x, y);
    return;
  }
  if (index >= 0 && index < static_cast<int>(m_steps.size())) DrawEllipses(&context, content, m_steps[index]);
}

void CTransparencyPanel::DrawEllipses(ZDGraphicsContext* context, const RECT& content, int opacity) {
  const int l = content.left, t = content.top, r = content.right, b = content.bottom;
  const int w = r - l, h = b - t;
  const int w4 = static_cast<int>(0.4 * w), h4 = static_cast<int>(0.4 * h), w29 = static_cast<int>(w * 2.0 / 9.0);
  struct Placed {
    COLORREF fill;
    RECT place;
  };
  const Placed ellipses[] = {
      {0xFF0000, {l + w4, t + h4, r - 2, b - 2}},
      {0x0000FF, {l + 2, t + h4, r - w4, b - 2}},
      {0x00FFFF, {l + w29, t + 2, r - w29, b - h4}},
  };
  const RECT clip{0, 0, w + 13, h + 13};
  for (const Placed& e : ellipses) {
    IAnnotation4Base* made = nullptr;
    if (FAILED(ParseAnnotationFromSvgText(kEllipseSvg, nullptr, &made)) || !made) continue;
    std::unique_ptr<IAnnotation4Base, CReleaser> ellipse(made);
    ellipse->SetProperty(CLongProp(ANNPROP_LINE_WIDTH, 1));
    ellipse->SetProperty(CColorProp(ANNPROP_COLOR, 0));
    ellipse->SetProperty(CLongProp(ANNPROP_OPACITY, opacity));
    ellipse->SetProperty(CColorProp(ANNPROP_FILL_COLOR, static_cast<LONG>(e.fill)));
    ellipse->SetRect(static_cast<float>(e.place.left), static_cast<float>(e.place.top),
                     static_cast<float>(e.place.right), static_cast<float>(e.place.bottom));
    ellipse->DrawClipped(context, &clip, true, 1.0f);
  }
}
