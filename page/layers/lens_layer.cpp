// Window pixels to page units, the swallowing of input beside the page, and its grey margins.
#include "page/layers/lens_layer.h"

#include "Source/Main Executable/interfaces/platform_services.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_pen.h"
#include "document/page_model.h"
#include "document/ui_state.h"
#include "page/layers/whiteboard_page_utilities.h"

namespace {

// Most calls that arrive here carry a point in window pixels; ToPage converts it with the visible
// rectangle and zoom of that moment, and the base class hands the result to the next layer.
// Drag-out queries, presses, cursor requests and context menus first test the converted point and
// may be answered here. Releases and moves go down wherever they fall, so a gesture begun on the
// page can end beside it. The layer stores only its two host pointers, so scrolling or zooming
// needs no notice to it.
constexpr UINT kRightButton = 2;
constexpr int kArrowCursor = 0;
constexpr Gdiplus::ARGB kMarginColour = 0xFFD3D3D3;
constexpr Gdiplus::ARGB kPageEdgeColour = 0xFF000000;

// Both edges count as page: x 0 and x 800 pass, -1 and 801 are beside it.
bool BesidePage(LONG pageX) { return pageX < 0 || pageX > kPageWidth; }

}  // namespace

CLensLayer::CLensLayer(const CLayerHosts& hosts, CPageLayer* next)
    : CPageLayer(next), m_uiState(hosts.uiState), m_page(hosts.page) {}

// The quotient is truncated before the whole-unit offset is added. At zoom 2 with the visible left
// at -100, pixel 301 gives 150.5, then 150, then page x 50. The zoom must not be zero, since the
// cast of an infinite quotient is undefined.
POINT CLensLayer::ToPage(LONG x, LONG y) {
  RECT visible{};
  m_uiState->GetVisibleRect(&visible);
  const float zoom = m_page->GetZoom();
  return POINT{static_cast<LONG>(static_cast<float>(x) / zoom) + visible.left,
               static_cast<LONG>(static_cast<float>(y) / zoom) + visible.top};
}

bool CLensLayer::CanDragOut(LONG x, LONG y) {
  const POINT p = ToPage(x, y);
  // A drag cannot start in the margin, so the layers below are not even asked.
  if (BesidePage(p.x)) return false;
  return CPageLayer::CanDragOut(p.x, p.y);
}

HRESULT CLensLayer::BeginDragOut(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) {
  const POINT p = ToPage(x, y);
  return CPageLayer::BeginDragOut(contact, context, flags, p.x, p.y);
}

void CLensLayer::Paint(ZDGraphicsContext* context, const RECT& clip) {
  // The layers below paint first, so the margins cover whatever of theirs sticks out past the
  // page's sides.
  CPageLayer::Paint(context, clip);
  RECT visible{};
  m_uiState->GetVisibleRect(&visible);
  if (visible.left >= 0 && visible.right <= kPageWidth) return;
  ZDSolidBrush margin(kMarginColour);
  ZDPen edge(kPageEdgeColour, m_page->GetZoom(), false);
  const float top = static_cast<float>(visible.top), bottom = static_cast<float>(visible.bottom);
  const float height = bottom - top + 4;
  if (visible.left < 0) {
    const float left = static_cast<float>(visible.left);
    // The fill starts 2 units outside the view and ends exactly at x 0: with left at -50 it runs
    // from -52 for 52 units. The height likewise adds 2 units above and 2 below.
    context->FillRectangle(&margin, left - 2, top - 2, 2 - left, height);
    // The edge line comes after the fill, which would otherwise paint over its outer half.
    context->DrawLine(&edge, 0, top, 0, bottom);
  }
  if (visible.right > kPageWidth) {
    // 798 is the page width less the same 2 units: with the view ending at 900 the fill is 102
    // wide, from 800 to 902.
    context->FillRectangle(&margin, kPageWidth, top - 2, static_cast<float>(visible.right) - 798, height);
    context->DrawLine(&edge, kPageWidth, top, kPageWidth, bottom);
  }
}

HRESULT CLensLayer::OnPointerDown(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y,
                                  LONG* capture) {
  // Returning here leaves *capture as the caller set it, so a right press captures nothing.
  if (flags & kRightButton) return S_OK;
  const POINT p = ToPage(x, y);
  if (p.x < 0 || (p.x > kPageWidth && !m_page->IsEditingText())) return S_OK;
  return CPageLayer::OnPointerDown(contact, context, flags, p.x, p.y, capture);
}

HRESULT CLensLayer::OnPointerUp(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) {
  const POINT p = ToPage(x, y);
  return CPageLayer::OnPointerUp(contact, context, flags, p.x, p.y);
}

HRESULT CLensLayer::OnPointerMove(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) {
  const POINT p = ToPage(x, y);
  return CPageLayer::OnPointerMove(contact, context, flags, p.x, p.y);
}

HRESULT CLensLayer::OnDoubleClick(LONG x, LONG y) {
  const POINT p = ToPage(x, y);
  return CPageLayer::OnDoubleClick(p.x, p.y);
}

HRESULT CLensLayer::OnSetCursor(IPlatformServices* cursors, LONG x, LONG y) {
  const POINT p = ToPage(x, y);
  RECT area{};
  m_uiState->GetVisibleRect(&area);
  // Once the view reaches past the right edge, the test area becomes the whole page from its
  // origin, whatever part is scrolled into view; before that it is the visible rectangle itself. A
  // page without a model counts as having the minimum height.
  if (area.right > kPageWidth) {
    INotePageModel* model = m_page->GetPageModel();
    area = RECT{0, 0, kPageWidth, model ? model->GetPageHeight() : kMinPageHeight};
  }
  // The right and bottom bounds are exclusive, so x 800 is outside here although BesidePage counts
  // it as page.
  const bool inside = p.x >= area.left && p.x < area.right && p.y >= area.top && p.y < area.bottom;
  if (inside || m_page->IsEditingText()) return CPageLayer::OnSetCursor(cursors, p.x, p.y);
  if (cursors) cursors->SetCursorType(kArrowCursor);
  return S_OK;
}

HRESULT CLensLayer::OnContextMenu(UINT flags, LONG x, LONG y) {
  const POINT p = ToPage(x, y);
  // Text editing makes no exception here, unlike for a press right of the page.
  if (BesidePage(p.x)) return S_OK;
  return CPageLayer::OnContextMenu(flags, p.x, p.y);
}

void CLensLayer::OnDragEnter(LONG dropKind, ZDImage* dragImage, BYTE copy, LONG x, LONG y) {
  const POINT p = ToPage(x, y);
  CPageLayer::OnDragEnter(dropKind, dragImage, copy, p.x, p.y);
}

HRESULT CLensLayer::OnDrop(LONG dropKind, LONG x, LONG y, const std::vector<CFilePath>& files) {
  const POINT p = ToPage(x, y);
  return CPageLayer::OnDrop(dropKind, p.x, p.y, files);
}

bool CLensLayer::CanAcceptDrop(LONG dropKind, LONG x, LONG y) {
  const POINT p = ToPage(x, y);
  return CPageLayer::CanAcceptDrop(dropKind, p.x, p.y);
}

// Only the incoming point is converted; the answer comes back from the layers below as they gave
// it.
POINT CLensLayer::GetDropPosition(LONG x, LONG y) {
  const POINT p = ToPage(x, y);
  return CPageLayer::GetDropPosition(p.x, p.y);
}

bool CLensLayer::OnDropMove(LONG x, LONG y) {
  const POINT p = ToPage(x, y);
  return CPageLayer::OnDropMove(p.x, p.y);
}

bool CLensLayer::OnDragOver(LONG dropKind, BYTE copy, LONG x, LONG y) {
  const POINT p = ToPage(x, y);
  return CPageLayer::OnDragOver(dropKind, copy, p.x, p.y);
}

HRESULT CLensLayer::OnChar(LONG x, LONG y, UINT character) {
  const POINT p = ToPage(x, y);
  return CPageLayer::OnChar(p.x, p.y, character);
}
