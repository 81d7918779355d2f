// The shared geometry of page objects: drawn bounds, rectangle classification, handles, icons,
// the menu handle, hit tests, the drawing transform, interactive resizing and rotating, mapping into
// a new rectangle and the click-or-drag rule.
#include "annotations/annotation_base.h"

HRESULT CAnnotationBase::GetBounds(RECT* bounds, bool, float) {
  if (bounds) *bounds = RECT{};
  return E_NOTIMPL;
}
LONG CAnnotationBase::HitTestPoint(LONG, LONG, float, DWORD, QString*) { return HIT_NONE; }
LONG CAnnotationBase::IsInsideRect(const RECT&) { return RECT_OUTSIDE; }
LONG CAnnotationBase::IntersectsRect(const RECT&) { return RECT_OUTSIDE; }
HRESULT CAnnotationBase::DragHandle(LONG, float, float, float, bool, float*) { return E_NOTIMPL; }
HRESULT CAnnotationBase::MapRect(float, float, float, float, float, float, float, float, float) { return E_NOTIMPL; }
HRESULT CAnnotationBase::GetLinkIconAnchor(Gdiplus::PointF*) { return E_NOTIMPL; }
LONG CAnnotationBase::HitTestHandles(float, float, float, DWORD) { return HIT_NONE; }
LONG CAnnotationBase::HitTestLinkIcon(DWORD, float, float, float, QString*) { return HIT_NONE; }
LONG CAnnotationBase::HitTestSoundIcon(DWORD, float, float, float, QString*) { return HIT_NONE; }
LONG CAnnotationBase::HitTestMenuHandle(float, float, float, DWORD) { return HIT_NONE; }
LONG CAnnotationBase::HitTestBody(float, float, float, DWORD) { return HIT_NONE; }
HRESULT CAnnotationBase::GetMenuHandlePos(Gdiplus::PointF*, float) { return E_NOTIMPL; }
HRESULT CAnnotationBase::GetLinkIconRect(Gdiplus::RectF*, float) { return E_NOTIMPL; }
HRESULT CAnnotationBase::GetSoundIconRect(Gdiplus::RectF*, float) { return E_NOTIMPL; }
HRESULT CAnnotationBase::DrawSelection(ZDGraphicsContext*, float, DWORD, bool) { return E_NOTIMPL; }
HRESULT CAnnotationBase::DrawDecorations(ZDGraphicsContext*, float, DWORD) { return E_NOTIMPL; }
HRESULT CAnnotationBase::DrawHoverGlow(ZDGraphicsContext*, float) { return E_NOTIMPL; }
HRESULT CAnnotationBase::DrawLinkIcon(ZDGraphicsContext*, float) { return E_NOTIMPL; }
HRESULT CAnnotationBase::DrawSoundIcon(ZDGraphicsContext*, float) { return E_NOTIMPL; }
bool CAnnotationBase::MustWriteAsPicture(int) { return false; }
HRESULT CAnnotationBase::ReadSvg(const TiXmlElement*) { return S_OK; }
