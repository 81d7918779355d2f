// CDOMEventLayer: runs an object's click script. When a press and its release both hit an object
// that carries a click script, and the pointer stayed within 10 units of the press on each axis
// in between, the script text goes to the script service of the broker.
//
// Rules: presses always pass on (the layers below still select or move the object); only the
// release that completes a script click is taken, answered S_OK whether or not a service ran the
// script. The layer is armed by a press on a scripted object and disarmed by a move of more than
// 10 units, by any release, and by a press that hits no scripted object, so one script click
// never swallows later releases. UI thread only.
#pragma once

#include "page/layers/layer_hosts.h"
#include "page/layers/page_layer.h"

struct IWhiteboardPageUtilities;

class CDOMEventLayer final : public CPageLayer {
 public:
  CDOMEventLayer(const CLayerHosts& hosts, CPageLayer* next);
  ~CDOMEventLayer() override = default;

  HRESULT OnPointerDown(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y, LONG* capture) override;
  HRESULT OnPointerUp(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) override;
  HRESULT OnPointerMove(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) override;

  bool IsArmed() const { return m_armed; }

 private:
  // The click script of the top-most object at the point; false when there is none.
  bool ScriptAt(LONG x, LONG y, QString* script) const;
  void RunClickScript(LONG x, LONG y);

  IWhiteboardPageUtilities* m_page;
  bool m_armed = false;
  POINT m_press{-1, -1};
};
