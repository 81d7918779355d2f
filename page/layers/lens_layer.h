// CLensLayer: the head of every page's chain. It turns the window pixels the view delivers into
// page units (800 across the page) for every layer below, keeps presses beside the page away
// from them, and covers what lies left or right of the page with a grey margin.
//
// Rules: a page point is truncate(pixel / zoom) plus the visible rectangle's left and top. A
// right-button press never reaches the layers below; a press or a context menu beside the page
// (x below 0 or above 800) is answered S_OK and goes no further, except that a press right of the
// page still reaches the text editor while it edits. UI thread only.
#pragma once

#include "page/layers/layer_hosts.h"
#include "page/layers/page_layer.h"

struct IDocumentUIState;
struct IWhiteboardPageUtilities;

class CLensLayer final : public CPageLayer {
 public:
  CLensLayer(const CLayerHosts& hosts, CPageLayer* next);

  bool CanDragOut(LONG x, LONG y) override;
  HRESULT BeginDragOut(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) override;
  void Paint(ZDGraphicsContext* context, const RECT& clip) override;
  HRESULT OnPointerDown(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y, LONG* capture) override;
  HRESULT OnPointerUp(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) override;
  HRESULT OnPointerMove(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) override;
  HRESULT OnDoubleClick(LONG x, LONG y) override;
  HRESULT OnSetCursor(IPlatformServices* cursors, LONG x, LONG y) override;
  HRESULT OnContextMenu(UINT flags, LONG x, LONG y) override;
  void OnDragEnter(LONG dropKind, ZDImage* dragImage, BYTE copy, LONG x, LONG y) override;
  HRESULT OnDrop(LONG dropKind, LONG x, LONG y, const std::vector<CFilePath>& files) override;
  bool CanAcceptDrop(LONG dropKind, LONG x, LONG y) override;
  POINT GetDropPosition(LONG x, LONG y) override;
  bool OnDropMove(LONG x, LONG y) override;
  bool OnDragOver(LONG dropKind, BYTE copy, LONG x, LONG y) override;
  HRESULT OnChar(LONG x, LONG y, UINT character) override;

  // The page point of a window pixel.
  POINT ToPage(LONG x, LONG y);

 private:
  IDocumentUIState* m_uiState;
  IWhiteboardPageUtilities* m_page;
};
