// CExtendPageLayer: the "Extend Page" link inside a page of the multi-page whiteboard, which has
// no window-level button of its own. It sits at the head of the page's chain, in front of the
// lens layer, draws the link centred near the page bottom and grows the page by 200 units when
// pressed.
//
// Rules: the link keeps its on-screen size (100 x 16 pixels, a 10.5-pixel font) at every drawing
// zoom, so its rectangle and font are recomputed in page units from the page's current drawing
// zoom at every use. Presses and cursor queries outside it pass on unchanged; so does everything
// else. The label stays "Extend Page" until the page supplies a non-empty one. UI thread only.
#pragma once

#include <QString>

#include "core/zd/zd_types.h"
#include "page/layers/layer_hosts.h"
#include "page/layers/page_layer.h"

struct IWhiteboardPageUtilities;

class CExtendPageLayer final : public CPageLayer {
 public:
  CExtendPageLayer(const CLayerHosts& hosts, CPageLayer* next);

  // An empty text keeps the current label.
  void SetLabel(const QString& label);
  const QString& Label() const { return m_label; }

  void Paint(ZDGraphicsContext* context, const RECT& clip) override;
  HRESULT OnPointerDown(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y, LONG* capture) override;
  HRESULT OnPointerUp(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) override;
  HRESULT OnSetCursor(IPlatformServices* cursors, LONG x, LONG y) override;

  // The link in page units at the page's drawing zoom and height, and its font size.
  Gdiplus::RectF ButtonRect();
  float LabelFontSize();

 private:
  bool InButton(LONG x, LONG y);
  Gdiplus::ARGB LabelColour();

  IWhiteboardPageUtilities* m_page;
  QString m_label;
};
