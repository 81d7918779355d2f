// The drawing of the selection, the hover glow and the link and sound icons. Until that drawing
// lands, the base draws nothing and says so.
#include "annotations/annotation_base.h"

HRESULT CAnnotationBase::DrawSelection(ZDGraphicsContext*, float, DWORD, bool) { return E_NOTIMPL; }
HRESULT CAnnotationBase::DrawDecorations(ZDGraphicsContext*, float, DWORD) { return E_NOTIMPL; }
HRESULT CAnnotationBase::DrawHoverGlow(ZDGraphicsContext*, float) { return E_NOTIMPL; }
HRESULT CAnnotationBase::DrawLinkIcon(ZDGraphicsContext*, float) { return E_NOTIMPL; }
HRESULT CAnnotationBase::DrawSoundIcon(ZDGraphicsContext*, float) { return E_NOTIMPL; }
