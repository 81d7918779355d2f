// The screen shade: painting, its hit test, edge and body drags, the close box and restoring.
#include "page/layers/screen_shade_layer.h"

#include <algorithm>
#include <cstdlib>

#include "Source/Main Executable/interfaces/platform_services.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_image.h"
#include "core/zd/zd_pen.h"
#include "document/page_model.h"
#include "document/ui_state.h"
#include "page/layers/whiteboard_page_utilities.h"

namespace {

// Type bits: which edges carry a handle.
constexpr LONG kBottomBit = 1, kTopBit = 2, kRightBit = 4, kLeftBit = 8, kFullShade = 15;
constexpr int kUndoMoveShade = 54, kUndoHideShade = 56;
// View pixels, divided by the zoom where they are used: at zoom 2 the inset of 30 is 15 page
// units.
constexpr float kHandleInset = 30, kHandleReach = 20, kHandleSize = 10;
// Page units, compared without the zoom.
constexpr LONG kDecideDistance = 10;
constexpr int kCloseBoxSize = 23;
constexpr int kCursorArrow = 0, kCursorVertical = 1, kCursorHorizontal = 5, kCursorBody = 6;

// The right and bottom edges are outside, so a rectangle with no width or height holds no point.
bool Inside(const RECT& r, LONG x, LONG y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The mode numbers are those of the layer's private Mode enum, which cannot be named here. HitTest
// returns them as they are, so the two must change together.
struct HandleRule {
  LONG bit;
  int mode;
};
// The order the hit test asks the handles in: top, bottom, left, right.
constexpr HandleRule kHitOrder[] = {{kTopBit, 1}, {kBottomBit, 2}, {kLeftBit, 3}, {kRightBit, 4}};

// Where a handle sits: centred on its edge, 30/zoom inside it, but not past the middle.
Gdiplus::PointF HandlePosition(LONG bit, const RECT& r, float zoom) {
  // With a bottom at 800, a top at 0 and zoom 1 the bottom handle lies at y 770. In a shade only
  // 40 high, 30 inside the edge would be y 10, past the middle, so it stays at 20.
  const float cx = (r.left + r.right) / 2.0f, cy = (r.top + r.bottom) / 2.0f, inset = kHandleInset / zoom;
  switch (bit) {
    case kBottomBit: return {cx, std::max(cy, r.bottom - inset)};
    case kTopBit: return {cx, std::min(cy, r.top + inset)};
    case kRightBit: return {std::max(cx, r.right - inset), cy};
    default: return {std::min(cx, r.left + inset), cy};
  }
}

// The hit area is a square reaching 20 view pixels each way from the handle's position, so it is
// larger than the 10-pixel knob that Paint draws.
bool InHandle(LONG bit, const RECT& r, float zoom, LONG x, LONG y) {
  const Gdiplus::PointF at = HandlePosition(bit, r, zoom);
  const float reach = kHandleReach / zoom;
  return std::abs(x - at.X) <= reach && std::abs(y - at.Y) <= reach;
}

}  // namespace

CScreenShadeLayer::CScreenShadeLayer(const CLayerHosts& hosts, CPageLayer* next)
    : CPageLayer(next), m_tools(hosts.tools), m_uiState(hosts.uiState), m_page(hosts.page) {}

// Page units, cut to a whole number: a 23-pixel box at zoom 2 gives 11. Apply builds the smallest
// shade size from it.
LONG CScreenShadeLayer::CloseBoxWidth() {
  ZDImage* image = m_page->GetCloseBoxImage();
  const float width = image ? static_cast<float>(image->GetWidth()) : kCloseBoxSize;
  return static_cast<LONG>(width / m_page->GetZoom());
}

// The close box sits in the shade's top-right corner: the image's size there in view pixels,
// shrunk by one, moved 3 left and 3 down, and back in page units.
RECT CScreenShadeLayer::CloseBox(const RECT& shade) {
  ZDImage* image = m_page->GetCloseBoxImage();
  const LONG width = image ? static_cast<LONG>(image->GetWidth()) : kCloseBoxSize;
  const LONG height = image ? static_cast<LONG>(image->GetHeight()) : kCloseBoxSize;
  RECT visible{};
  m_uiState->GetVisibleRect(&visible);
  const float zoom = m_page->GetZoom();
  // The steps of 1 and 3 below are view pixels, so the corner is first taken relative to the
  // visible area and scaled. Example at zoom 2 with a 23 by 23 box, a shade corner at (1000,0) and
  // the visible area at the origin: view {1975,4,1996,25} becomes {987,2,998,12} in page units.
  const LONG right = static_cast<LONG>((shade.right - visible.left) * zoom);
  const LONG top = static_cast<LONG>((shade.top - visible.top) * zoom);
  const RECT view{right - width + 1 - 3, top + 1 + 3, right - 1 - 3, top + height - 1 + 3};
  auto back = [&](LONG v, LONG origin) { return static_cast<LONG>(v / zoom) + origin; };
  return RECT{back(view.left, visible.left), back(view.top, visible.top), back(view.right, visible.left),
              back(view.bottom, visible.top)};
}

// Also refreshes m_type from the model, which a drag started by this hit then edits. The close box
// is tested before the handles, and the body is what remains.
int CScreenShadeLayer::HitTest(LONG x, LONG y) {
  INotePageModel* model = m_page->GetPageModel();
  if (!model) return kNone;
  RECT shade{};
  m_type = model->GetScreenShade(&shade.left, &shade.top, &shade.right, &shade.bottom);
  if (m_type == 0 || !Inside(shade, x, y)) return kNone;
  if (Inside(CloseBox(shade), x, y)) return kClose;
  // With one handle left, the whole shade acts as that handle.
  for (const HandleRule& rule : kHitOrder) {
    // With type 1 a point anywhere in the shade except the close box gives 2, the bottom handle.
    if ((m_type & rule.bit) && (m_type == rule.bit || InHandle(rule.bit, shade, m_page->GetZoom(), x, y)))
      return rule.mode;
  }
  return kBody;
}

bool CScreenShadeLayer::CanDragOut(LONG x, LONG y) { return HitTest(x, y) == kNone && CPageLayer::CanDragOut(x, y); }

HRESULT CScreenShadeLayer::OnContextMenu(UINT flags, LONG x, LONG y) {
  return HitTest(x, y) == kNone ? CPageLayer::OnContextMenu(flags, x, y) : S_OK;
}

HRESULT CScreenShadeLayer::OnSetCursor(IPlatformServices* cursors, LONG x, LONG y) {
  // Indexed by the hit code, so its order must follow the Mode enum; the -1 for no hit is never
  // used, as that case returns first.
  static constexpr int kCursors[] = {
      -1, kCursorVertical, kCursorVertical, kCursorHorizontal, kCursorHorizontal, kCursorBody, kCursorArrow};
  const int hit = HitTest(x, y);
  if (hit == kNone) return CPageLayer::OnSetCursor(cursors, x, y);
  if (cursors) cursors->SetCursorType(kCursors[hit]);
  return S_OK;
}

HRESULT CScreenShadeLayer::OnPointerDown(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y,
                                         LONG* capture) {
  m_undoRecorded = false;
  m_mode = HitTest(x, y);
  if (m_mode == kNone) return CPageLayer::OnPointerDown(contact, context, flags, x, y, capture);
  m_page->FinishTextEditing();
  INotePageController* controller = m_page->GetPageController();
  if (m_mode == kClose) {
    // Recorded while the shade is still there, so undo can bring it back.
    controller->RecordScreenShade(kUndoHideShade);
    // With no mode set, the move and release after this press go to the base layer.
    m_mode = kNone;
    controller->SetScreenShade(0, 0, 0, 0, 0, true);
    return S_OK;
  }
  m_last = POINT{x, y};
  if (capture) *capture = 1;
  return S_OK;
}

HRESULT CScreenShadeLayer::OnPointerMove(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) {
  if (m_mode == kNone) return CPageLayer::OnPointerMove(contact, context, flags, x, y);
  // Until a body grab has a direction m_last stays at the press point, so the first step carries
  // the whole distance moved so far.
  if (DecideDirection(x, y)) Apply(x, y, false);
  return S_OK;
}

HRESULT CScreenShadeLayer::OnPointerUp(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) {
  if (m_mode == kNone) return CPageLayer::OnPointerUp(contact, context, flags, x, y);
  // A body grab that never got a direction changes nothing and records no undo step.
  if (m_mode != kBody) Apply(x, y, true);
  m_mode = kNone;
  return S_OK;
}

void CScreenShadeLayer::OnContactCancelled(LONG contact) {
  // Applying the last point again gives a distance of zero: the edge stays where it is, and the
  // controller gets the final call that ends the drag.
  if (m_mode != kNone && m_mode != kBody) Apply(m_last.x, m_last.y, true);
  m_mode = kNone;
  CPageLayer::OnContactCancelled(contact);
}

HRESULT CScreenShadeLayer::OnDoubleClick(LONG x, LONG y) {
  if (HitTest(x, y) == kNone) return CPageLayer::OnDoubleClick(x, y);
  INotePageController* controller = m_page->GetPageController();
  INotePageModel* model = m_page->GetPageModel();
  controller->RecordScreenShade(kUndoMoveShade);
  controller->SetScreenShade(0, 0, kPageWidth, model->GetPageHeight(), kFullShade, true);
  // Drops a grab that a press of the double click may have begun, so its release cannot move the
  // restored shade.
  m_mode = kNone;
  return S_OK;
}

// Edits m_type along with m_mode; Apply then stores the type in the model. Called on every move,
// so an edge already chosen just has its opposite handle cleared again.
bool CScreenShadeLayer::DecideDirection(LONG x, LONG y) {
  switch (m_mode) {
    // The handle opposite the moving edge goes while it moves.
    case kTop: m_type &= ~kBottomBit; return true;
    case kBottom: m_type &= ~kTopBit; return true;
    case kLeft: m_type &= ~kRightBit; return true;
    case kRight: m_type &= ~kLeftBit; return true;
    case kBody: break;
    default: return true;
  }
  const LONG dx = std::abs(m_last.x - x), dy = std::abs(m_last.y - y);
  if (std::max(dx, dy) < kDecideDistance) return false;
  // An equal distance both ways counts as vertical.
  if (dx > dy) {
    // With one of the pair missing, the edge that still has its handle moves, whichever way the
    // pointer goes.
    if (!(m_type & kRightBit) || !(m_type & kLeftBit)) {
      m_mode = (m_type & kLeftBit) ? kLeft : kRight;
    } else if (x > m_last.x) {
      // Example: type 15, pressed at (500,400) and now at (512,405). The pull to the right wins
      // with 12 against 5, so the left edge follows and the type becomes 11.
      m_type &= ~kRightBit;
      m_mode = kLeft;
    } else {
      m_type &= ~kLeftBit;
      m_mode = kRight;
    }
  } else if (!(m_type & kTopBit) || !(m_type & kBottomBit)) {
    m_mode = (m_type & kTopBit) ? kTop : kBottom;
  } else if (y > m_last.y) {
    m_type &= ~kBottomBit;
    m_mode = kTop;
  } else {
    m_type &= ~kTopBit;
    m_mode = kBottom;
  }
  return true;
}

// Moves one edge by the distance since the last point, starting from the rectangle the model holds
// now, and gives the opposite handle back when the edge reaches its own page border.
void CScreenShadeLayer::Apply(LONG x, LONG y, bool final) {
  const LONG dx = x - m_last.x, dy = y - m_last.y;
  // Moves on even when the edge is held by a limit, so the edge starts back as soon as the pointer
  // turns.
  m_last = POINT{x, y};
  INotePageModel* model = m_page->GetPageModel();
  RECT r{};
  model->GetScreenShade(&r.left, &r.top, &r.right, &r.bottom);
  // The least size left to the shade: its close box and 6 page units, 29 for a 23-pixel box at
  // zoom 1.
  const LONG m = CloseBoxWidth() + 6, h = model->GetPageHeight();
  switch (m_mode) {
    case kTop:
      // With a page height and a bottom of 800 and m of 29 the top stops at 771.
      r.top = std::min({std::max<LONG>(0, r.top + dy), h - m, r.bottom - m});
      if (r.top == 0) m_type |= kBottomBit;
      break;
    case kBottom:
      // The lower limit is m itself and not top plus m, because the bottom edge moves while the
      // top lies on the border at 0.
      r.bottom = std::max(std::min(r.bottom + dy, h), m);
      if (r.bottom == h) m_type |= kTopBit;
      break;
    case kLeft:
      r.left = std::min(std::max<LONG>(0, r.left + dx), kPageWidth - m);
      if (r.left == 0) m_type |= kRightBit;
      break;
    case kRight:
      r.right = std::max(std::min<LONG>(r.right + dx, kPageWidth), m);
      if (r.right == kPageWidth) m_type |= kLeftBit;
      break;
    default: break;
  }
  INotePageController* controller = m_page->GetPageController();
  // Recorded before the first change of a drag and not again until the next press, so undo returns
  // to the position before the drag.
  if (!m_undoRecorded) {
    controller->RecordScreenShade(kUndoMoveShade);
    m_undoRecorded = true;
  }
  controller->SetScreenShade(r.left, r.top, r.right, r.bottom, m_type, final);
}

void CScreenShadeLayer::Paint(ZDGraphicsContext* context, const RECT& clip) {
  CPageLayer::Paint(context, clip);
  INotePageModel* model = m_page->GetPageModel();
  if (!model || !context) return;
  RECT r{};
  // Read into a local, not into m_type, so painting cannot disturb a drag in progress.
  const LONG type = model->GetScreenShade(&r.left, &r.top, &r.right, &r.bottom);
  if (type == 0) return;
  const float zoom = m_page->GetZoom();
  ZDSolidBrush grey(Gdiplus::MakeARGB(255, 164, 164, 164));
  context->FillRectangle(&grey, r.left, r.top, r.right - r.left, r.bottom - r.top);
  // Knob size and position are divided by the zoom, so handles look the same at every zoom.
  for (LONG bit : {kLeftBit, kRightBit, kTopBit, kBottomBit}) {
    if (!(type & bit)) continue;
    const Gdiplus::PointF at = HandlePosition(bit, r, zoom);
    const Gdiplus::RectF square(at.X, at.Y, kHandleSize / zoom, kHandleSize / zoom);
    ZDLinearGradientBrush knob(square, Gdiplus::MakeARGB(255, 60, 60, 60), Gdiplus::MakeARGB(255, 230, 230, 230),
                               Gdiplus::LinearGradientModeForwardDiagonal);
    context->FillEllipseRect(&knob, square);
  }
  const RECT box = CloseBox(r);
  const Gdiplus::RectF boxRect(box.left, box.top, box.right - box.left, box.bottom - box.top);
  // Without an image a red disc with a black cross is drawn in the same rectangle, so the hit area
  // stays the same.
  if (ZDImage* image = m_page->GetCloseBoxImage()) {
    context->DrawImageRectF(image, boxRect);
    return;
  }
  ZDLinearGradientBrush red(boxRect, Gdiplus::MakeARGB(255, 240, 128, 128), Gdiplus::MakeARGB(255, 80, 30, 30),
                            Gdiplus::LinearGradientModeForwardDiagonal);
  context->FillEllipseRect(&red, boxRect);
  ZDPen cross(Gdiplus::MakeARGB(255, 0, 0, 0), 2 / zoom, false);
  const float inset = 4 / zoom;
  context->DrawLine(&cross, boxRect.X + inset, boxRect.Y + inset, boxRect.X + boxRect.Width - inset,
                    boxRect.Y + boxRect.Height - inset);
  context->DrawLine(&cross, boxRect.X + boxRect.Width - inset, boxRect.Y + inset, boxRect.X + inset,
                    boxRect.Y + boxRect.Height - inset);
}
