// The link and sound marks of the objects of a page.
#include "page/layers/show_links_layer.h"

#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "annotations/annotation_utils.h"
#include "page/layers/page_rects.h"
#include "page/layers/whiteboard_page_utilities.h"

namespace {

constexpr LONG kMarkMargin = 10;

// A read that fails and a property holding empty text both count as having none.
bool HasText(IAnnotation4Base* annotation, LONG id) {
  CStringProp text(id);
  return SUCCEEDED(annotation->GetProperty(text)) && !text.Value().isEmpty();
}

}  // namespace

CShowLinksLayer::CShowLinksLayer(const CLayerHosts& hosts, CPageLayer* next) : CPageLayer(next), m_page(hosts.page) {}

CShowLinksLayer::~CShowLinksLayer() { m_marked.clear(); }

// An object with its own link or sound answers at once with its bounds. A group without one asks
// its children recursively, but their united rectangles only decide whether it is marked: the
// answer is then the group's own bounds, not the union.
RECT CShowLinksLayer::MarkRect(IAnnotation4Base* annotation) const {
  RECT bounds{};
  if (HasText(annotation, ANNPROP_LINK) || HasText(annotation, ANNPROP_SOUND)) {
    annotation->GetBounds(&bounds, false, m_page->GetZoom());
    return bounds;
  }
  if (annotation->GetKind() != ANNKIND_GROUP) return RECT{};
  RECT children{};
  if (const CAnnotationArray* list = GetAnnotationChildren(annotation)) {
    for (IAnnotation4Base* child : *list) children = UnitePageRects(children, MarkRect(child));
  }
  if (IsEmptyPageRect(children)) return RECT{};
  annotation->GetBounds(&bounds, false, m_page->GetZoom());
  return bounds;
}

// Starts afresh on each call. With nothing marked, area stays all zeros and the answer is (-10,
// -10, 10, 10), which is not an empty rectangle.
RECT CShowLinksLayer::ShowLinks(DWORD phase) {
  m_phase = phase;
  m_showing = true;
  m_marked.clear();
  RECT area{};
  CInvalidateBatchGuard batch(m_page);
  INotePageModel* model = m_page->GetPageModel();
  const int count = model ? model->GetAnnotationCount() : 0;
  for (int i = 0; i < count; ++i) {
    CComPtr<IAnnotation4Base> annotation = TakeReference(model->GetAnnotationAt(i));
    if (!annotation) continue;
    const RECT marks = MarkRect(annotation);
    if (IsEmptyPageRect(marks)) continue;
    m_marked.push_back(annotation);
    area = UnitePageRects(area, marks);
  }
  return RECT{area.left - kMarkMargin, area.top - kMarkMargin, area.right + kMarkMargin, area.bottom + kMarkMargin};
}

// Stops at the first object with a mark and leaves m_marked and m_showing alone, so it can be
// asked whether or not marks are on show.
bool CShowLinksLayer::HasLinks() {
  CInvalidateBatchGuard batch(m_page);
  INotePageModel* model = m_page->GetPageModel();
  const int count = model ? model->GetAnnotationCount() : 0;
  for (int i = 0; i < count; ++i) {
    CComPtr<IAnnotation4Base> annotation = TakeReference(model->GetAnnotationAt(i));
    if (annotation && !IsEmptyPageRect(MarkRect(annotation))) return true;
  }
  return false;
}

// Drops the references but asks for no repaint; the caller needs the rectangle ShowLinks answered
// to wipe the marks.
void CShowLinksLayer::ClearLinks() {
  m_marked.clear();
  m_showing = false;
}

void CShowLinksLayer::Paint(ZDGraphicsContext* context, const RECT& clip) {
  CPageLayer::Paint(context, clip);
  if (!context) return;
  const float zoom = m_page->GetZoom();
  for (const CComPtr<IAnnotation4Base>& annotation : m_marked) {
    RECT bounds{};
    // Read anew at each paint with the present zoom, so the clip test follows objects moved or
    // zoomed since ShowLinks.
    annotation->GetBounds(&bounds, true, zoom);
    if (PageRectsMeet(bounds, clip)) annotation->DrawDecorations(context, zoom, m_phase);
  }
}
