// Click scripts: armed at the press, requested of the script service at the release.
#include "page/layers/dom_event_layer.h"

#include <cstdlib>

#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "flash/interfaces/script_service.h"
#include "page/layers/whiteboard_page_utilities.h"

namespace {

// Flash content, the link and sound icons and the body (objects answer a body hit to bit 2 only).
constexpr DWORD kClickMask = 1412 | HIT_BODY;
// A pointer that wanders further than this from the press on either axis is no click.
constexpr LONG kClickSlack = 10;

}  // namespace

CDOMEventLayer::CDOMEventLayer(const CLayerHosts& hosts, CPageLayer* next) : CPageLayer(next), m_page(hosts.page) {}

bool CDOMEventLayer::ScriptAt(LONG x, LONG y, QString* script) const {
  INotePageModel* model = m_page->GetPageModel();
  if (!model) return false;
  LONG code = HIT_NONE;
  CComPtr<IAnnotation4Base> hit =
      TakeReference(model->HitTestAnnotations(x, y, m_page->GetZoom(), kClickMask, &code, nullptr));
  if (!hit) return false;
  CStringProp onClick(ANNPROP_ONCLICK);
  if (FAILED(hit->GetProperty(onClick))) return false;
  *script = onClick.Value();
  return true;
}

HRESULT CDOMEventLayer::OnPointerDown(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y,
                                      LONG* capture) {
  QString script;
  // A press elsewhere ends an earlier click that never saw its release here.
  m_armed = ScriptAt(x, y, &script);
  if (m_armed) m_press = POINT{x, y};
  return CPageLayer::OnPointerDown(contact, context, flags, x, y, capture);
}

HRESULT CDOMEventLayer::OnPointerMove(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) {
  if (m_armed && (std::labs(x - m_press.x) > kClickSlack || std::labs(y - m_press.y) > kClickSlack)) m_armed = false;
  return CPageLayer::OnPointerMove(contact, context, flags, x, y);
}

HRESULT CDOMEventLayer::OnPointerUp(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) {
  if (!m_armed) return CPageLayer::OnPointerUp(contact, context, flags, x, y);
  m_armed = false;
  RunClickScript(x, y);
  return S_OK;
}

void CDOMEventLayer::RunClickScript(LONG x, LONG y) {
  QString script;
  if (!ScriptAt(x, y, &script)) return;
  CComponentRef<IScriptService> service;
  if (!service.Bind(flash::kScriptServiceGuid)) return;
  if (IScriptService* scripts = service.Get()) scripts->RequestScript(script);
}
