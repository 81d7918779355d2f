// The page sheet and the empty page's menu.
#include "page/layers/template_layer.h"

#include "annotations/font_info.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_pen.h"
#include "document/page_preview.h"
#include "document/undo_kinds.h"
#include "page/layers/whiteboard_page_utilities.h"

namespace {

// The page menu's choices.
enum : int { kMenuClear = 1, kMenuBackgroundColor = 2, kMenuSelectAll = 3 };

// The sheet reaches this far past each page edge, so no seam shows at fractional zooms.
constexpr float kSheetOverlap = 2;

}  // namespace

// The white is only a starting value: Paint recolours the brush from the model before each fill.
CTemplateLayer::CTemplateLayer(const CLayerHosts& hosts, CPageLayer* next)
    : CPageLayer(next), m_page(hosts.page), m_brush(std::make_unique<ZDSolidBrush>(0xFFFFFFFF)) {}

CTemplateLayer::~CTemplateLayer() = default;

void CTemplateLayer::Paint(ZDGraphicsContext* context, const RECT& clip) {
  CPageLayer::Paint(context, clip);
  INotePageModel* model = m_page->GetPageModel();
  if (!model) return;
  const LONG height = model->GetPageHeight();
  // The alpha is fixed at 0xFF because a COLORREF carries none; the sheet is thus opaque and
  // covers whatever the context held.
  m_brush->SetColor(MakeArgbFromColorRef(0xFF, static_cast<COLORREF>(model->GetBackgroundColor())));
  // The origin moves out by 2 and each size grows by 4, so the right edge lands at kPageWidth + 2
  // and the bottom at height + 2.
  context->FillRectangle(m_brush.get(), -kSheetOverlap, -kSheetOverlap, kPageWidth + 2 * kSheetOverlap,
                         static_cast<float>(height) + 2 * kSheetOverlap);
  CComPtr<IAnnotation4Base> pattern = TakeReference(model->GetBackgroundPattern());
  CComPtr<IAnnotation4Base> repeating = TakeReference(model->GetRepeatingPattern());
  // Drawn after the colour, or the fill would hide them. They get the exact page rectangle,
  // without the overlap.
  if (pattern || repeating) {
    DrawPageBackgroundPatterns(context, RECT{0, 0, kPageWidth, height}, pattern.Get(), repeating.Get(), false);
  }
}

// The menu hands back the user's choice as a number; one that matches no case changes nothing.
// Clearing needs a controller and is skipped without one.
HRESULT CTemplateLayer::OnContextMenu(UINT, LONG x, LONG y) {
  INotePageController* controller = m_page->GetPageController();
  switch (m_page->ShowPageMenu(static_cast<float>(x), static_cast<float>(y))) {
    case kMenuClear:
      if (!controller) break;
      controller->RecordPageState(UNDO_CLEAR_PAGE, false);
      controller->ClearPage();
      break;
    case kMenuBackgroundColor: SetBackgroundColor(); break;
    case kMenuSelectAll: m_page->SelectAll(); break;
    default: break;
  }
  return S_OK;
}

void CTemplateLayer::SetBackgroundColor() {
  INotePageModel* model = m_page->GetPageModel();
  INotePageController* controller = m_page->GetPageController();
  if (!model || !controller) return;
  LONG chosen = 0;
  // When the chooser answers false, the method leaves before the undo step is recorded, so a
  // cancelled choice adds nothing to the history.
  if (!m_page->ChooseColorAtCursor(0, model->GetBackgroundColor(), &chosen)) return;
  controller->RecordBackgroundColor();
  controller->SetBackgroundColor(chosen);
}
