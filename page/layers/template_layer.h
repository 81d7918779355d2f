// CTemplateLayer: the innermost layer of a page's chain. It paints the page sheet (background
// colour and patterns) before anything else, and answers the context menu of the empty page.
//
// Rules: it has no next layer, so every event nobody above took ends here unanswered (the base's
// defaults). The page menu's changes record their undo step before the page changes. UI thread
// only.
#pragma once

#include <memory>

#include "page/layers/layer_hosts.h"
#include "page/layers/page_layer.h"

class ZDSolidBrush;
struct IWhiteboardPageUtilities;

class CTemplateLayer final : public CPageLayer {
 public:
  CTemplateLayer(const CLayerHosts& hosts, CPageLayer* next);
  ~CTemplateLayer() override;

  void Paint(ZDGraphicsContext* context, const RECT& clip) override;
  // Always S_OK.
  HRESULT OnContextMenu(UINT flags, LONG x, LONG y) override;

 private:
  void SetBackgroundColor();

  IWhiteboardPageUtilities* m_page;
  std::unique_ptr<ZDSolidBrush> m_brush;
};
