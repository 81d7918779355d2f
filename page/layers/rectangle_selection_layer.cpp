// The rubber band: its modes, its repaint area, the objects it selects and the tools' cursors.
#include "page/layers/rectangle_selection_layer.h"

#include <algorithm>
#include <array>

#include "Source/Main Executable/interfaces/platform_services.h"
#include "annotations/annotation.h"
#include "annotations/annotation_utils.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_pen.h"
#include "page/layers/page_rects.h"
#include "page/layers/whiteboard_page_utilities.h"
#include "page/selection/selected_annotations.h"
#include "page/tools/tool_manager_interface.h"

namespace {

// Turns a selection-tool press into a band between a fixed anchor and the pointer and keeps the
// page's selection in step with it. The press picks the mode from the keys and stores the ids
// selected at that moment. Moves rework the selection from that stored list rather than from the
// previous step, so objects the band leaves again get their earlier state back. A release with no
// move in between is handled as a click. A release or a cancelled contact ends the band through
// EndBand; events of other tools go on to the base layer.
constexpr UINT kLeftButton = 1, kShift = 4, kCtrl = 8, kBoardPen = 128;
// What a click on the page finds: icons, the body and the handle room.
constexpr DWORD kClickMask = 390;
// Bands no larger than this either way are a slip of the hand.
constexpr LONG kSmallestBand = 4;
constexpr LONG kBandMargin = 20, kTrailMargin = 10;

// Cursor types by tool kind (1 to 8); -1 sets none.
constexpr std::array<int, 9> kToolCursors{-1, 0, 11, 10, 9, 13, 7, 12, 8};

RECT Grown(const RECT& r, LONG by) { return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

RECT Spanned(POINT a, POINT b) {
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

CRectangleSelectionLayer::CRectangleSelectionLayer(const CLayerHosts& hosts, CPageLayer* next)
    : CPageLayer(next), m_tools(hosts.tools), m_page(hosts.page) {}

CRectangleSelectionLayer::~CRectangleSelectionLayer() { m_initialSelection.clear(); }

// Asks for the tool of this contact, not for the current tool. Without a tool manager the answer
// is false and pointer events go to the base layer.
bool CRectangleSelectionLayer::HoldsSelectionTool(USHORT contact) const {
  return m_tools && m_tools->GetToolKind(contact) == TOOLKIND_SELECTION;
}

bool CRectangleSelectionLayer::InInitialSelection(LONG id) const {
  return std::find(m_initialSelection.begin(), m_initialSelection.end(), id) != m_initialSelection.end();
}

void CRectangleSelectionLayer::Paint(ZDGraphicsContext* context, const RECT& clip) {
  CPageLayer::Paint(context, clip);
  if (!context || !m_active || IsEmptyPageRect(m_band)) return;
  // One view pixel in page units, such as 0.5 at zoom 2, so the outline looks equally thin at any
  // zoom.
  const float line = 1.0f / m_page->GetZoom();
  const float left = static_cast<float>(m_band.left), top = static_cast<float>(m_band.top);
  const float width = static_cast<float>(m_band.right - m_band.left);
  const float height = static_cast<float>(m_band.bottom - m_band.top);
  ZDSolidBrush fill(Gdiplus::MakeARGB(25, 0, 0, 255));
  context->FillRectangle(&fill, left, top, width, height);
  ZDPen outline(Gdiplus::MakeARGB(255, 0, 0, 255), line, false);
  // The outline lies around the fill: with left 10, width 20 and a line of 1 it runs from 9 to 30.
  context->DrawRectangle(&outline, left - line, top - line, width + line, height + line);
}

HRESULT CRectangleSelectionLayer::OnPointerDown(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y,
                                                LONG* capture) {
  if (!HoldsSelectionTool(contact)) return CPageLayer::OnPointerDown(contact, context, flags, x, y, capture);
  m_pressed = true;
  if (capture) *capture = 2;
  ISelectedAnnotations* selection = m_page->GetSelection();
  // Ctrl is tested first, so Ctrl and Shift together toggle.
  if (flags & kCtrl) {
    m_mode = kToggle;
  } else if (flags & kShift) {
    m_mode = kAdd;
  } else {
    m_mode = kReplace;
    // Must come before the ids are stored below, so that replace mode starts from an empty list.
    if (selection) selection->Clear();
  }
  m_initialSelection.clear();
  const int count = selection ? selection->GetCount() : 0;
  for (int i = 0; i < count; ++i) {
    IAnnotation4Base* held = nullptr;
    if (selection->GetAt(&held, i) == S_OK && held) m_initialSelection.push_back(GetAnnotationId(TakeReference(held)));
  }
  m_active = true;
  m_anchor = POINT{x, y};
  // An empty band is not painted, and it tells AddBandDirtyArea that there is no old outline to
  // wipe.
  m_band = RECT{};
  return S_OK;
}

HRESULT CRectangleSelectionLayer::OnPointerMove(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x,
                                                LONG y) {
  if (!(flags & (kLeftButton | kBoardPen))) m_active = false;
  if (!m_active || !HoldsSelectionTool(contact)) return CPageLayer::OnPointerMove(contact, context, flags, x, y);
  // After one move the release can no longer count as a click, even if the pointer comes back to
  // the anchor.
  m_pressed = false;
  UpdateBand(x, y);
  return S_OK;
}

HRESULT CRectangleSelectionLayer::OnPointerUp(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) {
  if (!m_active || !HoldsSelectionTool(contact)) return CPageLayer::OnPointerUp(contact, context, flags, x, y);
  ISelectedAnnotations* selection = m_page->GetSelection();
  // True for an add-mode press with something already selected; with nothing selected a
  // Shift-click is an ordinary click.
  const bool extending = m_mode == kAdd && selection && selection->GetCount() > 0;
  POINT end{x, y};
  if (m_pressed && !extending) {
    ClickAt(x, y);
    EndBand();
    return S_OK;
  }
  if (m_pressed) {
    // A Shift-click spans a band from the last selected object to the click.
    IAnnotation4Base* held = nullptr;
    // Starts as the click point, so if no object can be fetched the band is empty and selects
    // nothing.
    RECT bounds{x, y, x, y};
    if (selection->GetAt(&held, selection->GetCount() - 1) == S_OK && held) {
      TakeReference(held)->GetBounds(&bounds, true, m_page->GetZoom());
    }
    // The band covers both the object and the click: bounds {10,10,50,40} and a click at (0,20)
    // give the anchor (0,10) and the end (50,40).
    m_anchor = POINT{std::min(bounds.left, x), std::min(bounds.top, y)};
    end = POINT{std::max(bounds.right, x), std::max(bounds.bottom, y)};
    // With the stored ids gone, ApplyBand treats no object as selected earlier, so unlocked
    // objects outside this band are dropped from the selection.
    m_initialSelection.clear();
  }
  CInvalidateBatchGuard batch(m_page);
  UpdateBand(end.x, end.y);
  const RECT last = m_band;
  EndBand();
  // Paint skips the band once m_active is false, so dirtying its area after EndBand wipes it.
  m_page->AddDirtyRect(last);
  return S_OK;
}

// Handles a release without a move. In replace mode the press has already cleared the selection,
// so a click on an unlocked object adds nothing here; in toggle mode nothing changes at all.
void CRectangleSelectionLayer::ClickAt(LONG x, LONG y) {
  INotePageModel* model = m_page->GetPageModel();
  ISelectedAnnotations* selection = m_page->GetSelection();
  if (!model || !selection) return;
  LONG code = HIT_NONE;
  CComPtr<IAnnotation4Base> hit =
      TakeReference(model->HitTestAnnotations(x, y, m_page->GetZoom(), kClickMask, &code, nullptr));
  if (!hit) return;
  if (HasLockFlags(hit, LOCK_ALL)) {
    // The layers above leave locked objects alone, so this is how one gets selected.
    if (m_mode == kReplace) {
      selection->Clear();
      selection->Add(hit);
    }
  } else if (m_mode == kAdd) {
    selection->Add(hit);
  }
}

void CRectangleSelectionLayer::OnContactCancelled(LONG contact) {
  if (m_active && (contact == kEveryContact || HoldsSelectionTool(static_cast<USHORT>(contact)))) {
    const RECT last = m_band;
    EndBand();
    m_pressed = false;
    // Emptied first, so AddBandDirtyArea takes its first branch and dirties the old area with the
    // plain margin.
    m_band = RECT{};
    AddBandDirtyArea(last);
  }
  CPageLayer::OnContactCancelled(contact);
}

// Leaves m_band alone: painting goes by m_active, and the next press empties the band.
void CRectangleSelectionLayer::EndBand() {
  m_active = false;
  m_mode = kReplace;
  m_initialSelection.clear();
}

void CRectangleSelectionLayer::UpdateBand(LONG x, LONG y) {
  CInvalidateBatchGuard batch(m_page);
  const RECT band = Spanned(m_anchor, POINT{x, y});
  // Must run before m_band is overwritten, because it compares the new band with the old one.
  AddBandDirtyArea(band);
  m_band = band;
  // Both sides must be small to stop here: a band of 4 by 5 is applied. A band that shrinks back
  // to this size leaves the selection as the last larger one made it.
  if (m_band.right - m_band.left <= kSmallestBand && m_band.bottom - m_band.top <= kSmallestBand) return;
  ApplyBand();
}

// The old band's outline must be wiped wherever it reached further than the new one; elsewhere
// the new band's edge gets the extra room.
void CRectangleSelectionLayer::AddBandDirtyArea(const RECT& band) {
  if (IsEmptyPageRect(m_band)) {
    m_page->AddDirtyRect(Grown(band, kBandMargin));
    return;
  }
  RECT grown = Grown(band, kBandMargin);
  // Example: the old band {0,0,100,100} shrinks to {0,0,80,100}. The old right edge grows to 110,
  // the other sides of the new band go from 20 to 30 of margin, and the union is
  // {-30,-30,110,130}.
  RECT previous = m_band;
  (m_band.left < band.left ? previous.left : grown.left) -= kTrailMargin;
  (m_band.top < band.top ? previous.top : grown.top) -= kTrailMargin;
  (m_band.right > band.right ? previous.right : grown.right) += kTrailMargin;
  (m_band.bottom > band.bottom ? previous.bottom : grown.bottom) += kTrailMargin;
  m_page->AddDirtyRect(UnitePageRects(grown, previous));
}

// Walks the model's objects, not the selection, so adding and removing on the way does not disturb
// the loop. The result depends on the band and the stored ids, so it may run any number of times
// for one band.
void CRectangleSelectionLayer::ApplyBand() {
  INotePageModel* model = m_page->GetPageModel();
  ISelectedAnnotations* selection = m_page->GetSelection();
  if (!model || !selection) return;
  const int count = model->GetAnnotationCount();
  for (int i = 0; i < count; ++i) {
    CComPtr<IAnnotation4Base> annotation = TakeReference(model->GetAnnotationAt(i));
    if (!annotation || HasLockFlags(annotation, LOCK_ALL)) continue;
    const bool selected = selection->Contains(annotation);
    const bool inside = annotation->IsInsideRect(m_band) == RECT_MOSTLY_INSIDE;
    if (m_mode == kReplace || !InInitialSelection(GetAnnotationId(annotation))) {
      if (inside && !selected) selection->Add(annotation);
      if (!inside && selected) selection->Remove(annotation);
    } else if (m_mode == kToggle) {
      // Example: A was selected before a Ctrl press. A band over A removes it, and a band that
      // draws back from A adds it again through the next line.
      if (inside && selected) selection->Remove(annotation);
      if (!inside && !selected) selection->Add(annotation);
    } else if (!selected) {
      // Objects selected before a Shift press keep their place in the selection.
      selection->Add(annotation);
    }
  }
}

HRESULT CRectangleSelectionLayer::OnSetCursor(IPlatformServices* cursors, LONG, LONG) {
  const LONG kind = m_tools ? m_tools->GetCurrentToolKind() : 0;
  // Kinds outside the table, such as 9 or a negative one, set no cursor, and neither does kind 0
  // or a missing tool manager.
  const int cursor = kind >= 0 && kind < static_cast<LONG>(kToolCursors.size()) ? kToolCursors[kind] : -1;
  if (cursor >= 0 && cursors) cursors->SetCursorType(cursor);
  return S_OK;
}
