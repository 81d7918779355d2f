// Erasing along the eraser's path, the scrub-then-tap clearing of an outline, and the eraser's ring.
#include "page/layers/eraser_layer.h"

#include <cmath>

#include "annotations/annotation_props.h"
#include "core/stats/stat_collector.h"
#include "core/zd/zd_geometry.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_pen.h"
#include "document/undo_kinds.h"
#include "page/layers/whiteboard_page_utilities.h"
#include "page/selection/selected_annotations.h"
#include "page/tools/tool_manager_interface.h"
#include "platform/win/clock.h"

using Gdiplus::PointF;

namespace {

constexpr UINT kBoardPen = 128;
constexpr int kUsageErasing = 6;
// A move nearer than this to the last accepted point (squared, page units) waits for the time.
constexpr float kAcceptDistanceSquared = 400;
constexpr DWORD kAcceptAfterMilliseconds = 1001;
// A tap clears the scrubbed outline only this soon after the scrub.
constexpr DWORD kTapWithinMilliseconds = 1000;
// A scrub needs more collected points than this to make an outline.
constexpr size_t kFewestOutlinePoints = 8;
constexpr float kSamePoint = 0.0001f;

RECT AroundPoint(const PointF& point, double reach) {
  return RECT{static_cast<LONG>(point.X - reach), static_cast<LONG>(point.Y - reach),
              static_cast<LONG>(point.X + reach), static_cast<LONG>(point.Y + reach)};
}

}  // namespace

// --- CEraserContext ---------------------------------------------------------------------------

void CEraserContext::Start(double diameter, UINT flags, float x, float y) {
  m_lastTime = GetTickCount();
  m_isBoardPen = (flags & kBoardPen) != 0;
  m_eraserDiameter = diameter;
  m_lastPoint = m_startPoint = PointF(x, y);
  m_moveAccepted = true;
  m_collectingOutline = false;
}

bool CEraserContext::Advance(const PointF& point, UINT flags, PointF* from, PointF* to) {
  if (((flags & kBoardPen) != 0) != m_isBoardPen) return false;
  const DWORD now = GetTickCount();
  if (!m_moveAccepted) {
    const float dx = point.X - m_lastPoint.X, dy = point.Y - m_lastPoint.Y;
    if (dx * dx + dy * dy < kAcceptDistanceSquared && now - m_lastTime < kAcceptAfterMilliseconds) return false;
    m_moveAccepted = true;
    if (!m_collectingOutline) {
      m_outlinePoints.clear();
      m_collectingOutline = true;
    }
  }
  if (m_collectingOutline) m_outlinePoints.push_back(point);
  *from = m_lastPoint;
  *to = point;
  m_lastPoint = point;
  m_lastTime = now;
  m_moveAccepted = false;
  return true;
}

// --- CEraserLayer -----------------------------------------------------------------------------

CEraserLayer::CEraserLayer(const CLayerHosts& hosts, CPageLayer* next)
    : CPageLayer(next), m_tools(hosts.tools), m_page(hosts.page), m_eraseRegion(std::make_unique<ZDRegion>()) {
  m_eraseRegion->SetEmpty();
}

CEraserLayer::~CEraserLayer() {
  m_eraserContexts.clear();
  m_eraseRegion.reset();
}

bool CEraserLayer::IsEraser(USHORT contact) const {
  return m_tools && m_tools->GetToolKind(contact) == TOOLKIND_ERASER;
}

CEraserContext* CEraserLayer::ContextOf(USHORT contact) const {
  const auto found = m_eraserContexts.find(contact);
  return found == m_eraserContexts.end() ? nullptr : found->second.get();
}

void CEraserLayer::Paint(ZDGraphicsContext* context, const RECT& clip) {
  CPageLayer::Paint(context, clip);
  if (!context || m_eraserContexts.empty()) return;
  ZDPen ring(Gdiplus::MakeARGB(255, 255, 255, 255), 3, false);
  ZDPen edge(Gdiplus::MakeARGB(255, 0, 0, 0), 1, false);
  for (const auto& [contact, eraser] : m_eraserContexts) {
    const PointF c = eraser->GetLastPoint();
    const float r = static_cast<float>(eraser->GetRadius());
    context->DrawEllipse(&ring, c.X - r + 1, c.Y - r + 1, 2 * r - 2, 2 * r - 2);
    context->DrawEllipse(&edge, c.X - r, c.Y - r, 2 * r, 2 * r);
  }
}

HRESULT CEraserLayer::OnPointerDown(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y,
                                    LONG* capture) {
  if (!IsEraser(contact)) return CPageLayer::OnPointerDown(contact, context, flags, x, y, capture);
  m_erasingActive = true;
  if (ISelectedAnnotations* selection = m_page->GetSelection()) selection->Clear();
  // A second press of the same contact (its release never came) starts the gesture afresh.
  auto& eraser = m_eraserContexts[contact];
  eraser = std::make_unique<CEraserContext>();
  CLongProp width(ANNPROP_LINE_WIDTH, 0);
  m_tools->GetToolProperty(contact, width);
  GetStatCollector()->Log(kUsageErasing, "si", "Erase Start", static_cast<int>(width.Value()));
  eraser->Start(static_cast<double>(width.Value()), flags, static_cast<float>(x), static_cast<float>(y));
  if (capture) *capture = 1;
  return S_OK;
}

HRESULT CEraserLayer::OnPointerMove(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) {
  if (!m_erasingActive && !IsEraser(contact)) return CPageLayer::OnPointerMove(contact, context, flags, x, y);
  // While any eraser is at work, moves of other contacts stop here too.
  CEraserContext* eraser = ContextOf(contact);
  if (!eraser) return S_OK;
  PointF from, to;
  if (!eraser->Advance(PointF(static_cast<float>(x), static_cast<float>(y)), flags, &from, &to)) return S_OK;
  const PointF start = eraser->GetStartPoint();
  const bool first = std::fabs(from.X - start.X) < kSamePoint && std::fabs(from.Y - start.Y) < kSamePoint;
  EraseSegment(from, to, eraser->GetRadius(), first);
  return S_OK;
}

HRESULT CEraserLayer::OnPointerUp(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) {
  if (!m_erasingActive && !IsEraser(contact)) return CPageLayer::OnPointerUp(contact, context, flags, x, y);
  m_erasingActive = false;
  if (CEraserContext* eraser = ContextOf(contact)) {
    const double radius = eraser->GetRadius();
    PointF from, to;
    if (eraser->Advance(PointF(static_cast<float>(x), static_cast<float>(y)), flags, &from, &to)) {
      EraseSegment(from, to, radius, false);
    }
    if (!eraser->IsCollecting()) {
      TapRegion(eraser, x, y);
    } else if (eraser->OutlinePoints().size() > kFewestOutlinePoints) {
      SetEraseRegion(eraser, eraser->OutlinePoints().size());
    } else {
      ClearEraseRegion();
    }
    const LONG r = static_cast<LONG>(radius);
    m_eraserContexts.erase(contact);
    GetStatCollector()->Log(kUsageErasing, "si", "Erase End", static_cast<int>(contact));
    m_page->AddDirtyRect(RECT{x - r - 20, y - r - 20, x + r + 20, y + r + 20});
  }
  // One step per release, whatever was erased: the user's undo always has this gesture to take.
  RecordErasing();
  return S_OK;
}

void CEraserLayer::OnContactCancelled(LONG contact) {
  bool dropped = false;
  for (auto entry = m_eraserContexts.begin(); entry != m_eraserContexts.end();) {
    if (contact != kEveryContact && entry->first != contact) {
      ++entry;
      continue;
    }
    m_page->AddDirtyRect(RingArea(*entry->second));
    entry = m_eraserContexts.erase(entry);
    dropped = true;
  }
  if (dropped) {
    m_erasingActive = !m_eraserContexts.empty();
    ClearEraseRegion();
    // The ink it took is gone already; undo must still have the gesture to give it back.
    RecordErasing();
  }
  CPageLayer::OnContactCancelled(contact);
}

RECT CEraserLayer::RingArea(const CEraserContext& eraser) {
  const PointF at = eraser.GetLastPoint();
  const LONG x = static_cast<LONG>(at.X), y = static_cast<LONG>(at.Y), r = static_cast<LONG>(eraser.GetRadius());
  return RECT{x - r - 20, y - r - 20, x + r + 20, y + r + 20};
}

void CEraserLayer::RecordErasing() {
  if (INotePageController* controller = m_page->GetPageController()) {
    controller->RecordPageState(UNDO_ERASING, false);
    controller->SplitErasedStrokes();
  }
}

void CEraserLayer::TapRegion(const CEraserContext* context, LONG x, LONG y) {
  // An empty region contains no point, so the containment test also asks whether one is armed.
  const bool inside = m_eraseRegion->IsVisiblePoint(PointF(static_cast<float>(x), static_cast<float>(y)));
  if (inside && GetTickCount() - m_regionTime < kTapWithinMilliseconds) {
    // The outline's closing gap is erased too, so the cleared area has no seam.
    EraseSegment(m_regionFirst, m_regionLast, context->GetRadius(), false);
    if (INotePageController* controller = m_page->GetPageController()) controller->EraseInRegion(*m_eraseRegion);
  }
  ClearEraseRegion();
}

void CEraserLayer::ClearEraseRegion() {
  m_eraseRegion->SetEmpty();
  m_regionTime = 0;
}

void CEraserLayer::SetEraseRegion(CEraserContext* context, size_t count) {
  std::vector<PointF> outline(context->OutlinePoints().begin(), context->OutlinePoints().begin() + count);
  m_regionFirst = outline.front();
  m_regionLast = outline.back();
  // The path fills by the alternate rule, so a scrub that crosses itself leaves holes unerased.
  ZDGraphicsPath path;
  path.AddPolygon(outline.data(), static_cast<INT>(outline.size()));
  m_eraseRegion->SetPath(&path);
  m_regionTime = GetTickCount();
  context->OutlinePoints().clear();
}

void CEraserLayer::EraseSegment(const PointF& from, const PointF& to, double radius, bool first) {
  CInvalidateBatchGuard batch(m_page);
  INotePageController* controller = m_page->GetPageController();
  if (!controller) return;
  const float r = static_cast<float>(radius);
  if (first) controller->EraseAtPoint(from.X, from.Y, r);
  const double dx = to.X - from.X, dy = to.Y - from.Y;
  const double lengthSquared = dx * dx + dy * dy;
  // A segment shorter than the radius lies inside the discs at its ends; a zero-length one has
  // no direction to build a band from.
  if (lengthSquared > 0 && radius * radius <= lengthSquared) {
    const double scale = radius / std::sqrt(lengthSquared);
    const PointF n(static_cast<float>(scale * (from.Y - to.Y)), static_cast<float>(scale * (to.X - from.X)));
    const PointF corners[4] = {PointF(from.X + n.X, from.Y + n.Y), PointF(from.X - n.X, from.Y - n.Y),
                               PointF(to.X - n.X, to.Y - n.Y), PointF(to.X + n.X, to.Y + n.Y)};
    controller->EraseInPolygon(corners);
  }
  controller->EraseAtPoint(to.X, to.Y, r);
  m_page->AddDirtyRect(AroundPoint(from, radius + 5));
  m_page->AddDirtyRect(AroundPoint(to, radius + 5));
}
