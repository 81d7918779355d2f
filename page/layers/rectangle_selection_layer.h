// CRectangleSelectionLayer: rubber-band selection. A selection-tool press on a part of the page no
// layer above took starts a band that follows the pointer; every unlocked object lying inside it
// is selected, replacing the selection (no key), toggling it (Ctrl) or adding to it (Shift). The
// layer also sets the cursor of the current tool when no layer above set one.
//
// Rules: objects with any lock bit are never banded; a click on one selects it alone (replace
// mode only). Bands of at most 4 by 4 units select nothing but still repaint. Objects that were
// selected at a Shift press stay selected whatever the band does. A band ends at the release, or
// at a move that arrives without the button (a release the layer never saw). The band is page
// units, normalised. UI thread only.
#pragma once

#include <vector>

#include "page/layers/layer_hosts.h"
#include "page/layers/page_layer.h"

struct IToolManager;
struct IWhiteboardPageUtilities;

class CRectangleSelectionLayer final : public CPageLayer {
 public:
  enum Mode : int { kReplace = 0, kToggle = 1, kAdd = 2 };

  CRectangleSelectionLayer(const CLayerHosts& hosts, CPageLayer* next);
  ~CRectangleSelectionLayer() override;

  void Paint(ZDGraphicsContext* context, const RECT& clip) override;
  HRESULT OnPointerDown(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y, LONG* capture) override;
  HRESULT OnPointerUp(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) override;
  HRESULT OnPointerMove(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) override;
  HRESULT OnSetCursor(IPlatformServices* cursors, LONG x, LONG y) override;
  // The band goes; what it selected so far stays selected.
  void OnContactCancelled(LONG contact) override;

  // What tests look at.
  bool IsActive() const { return m_active; }
  int GetMode() const { return m_mode; }
  const RECT& Band() const { return m_band; }

 private:
  bool HoldsSelectionTool(USHORT contact) const;
  void UpdateBand(LONG x, LONG y);
  void AddBandDirtyArea(const RECT& band);
  void ApplyBand();
  void ClickAt(LONG x, LONG y);
  void EndBand();
  bool InInitialSelection(LONG id) const;

  IToolManager* m_tools;
  IWhiteboardPageUtilities* m_page;
  RECT m_band{};
  POINT m_anchor{};
  std::vector<LONG> m_initialSelection;
  bool m_pressed = false;
  int m_mode = kReplace;
  bool m_active = false;
};
