// CScreenShadeLayer: draws the page's screen shade (an opaque grey cover the presenter pulls back
// one edge at a time) with its edge handles and close box, and answers the pointer over it:
// dragging an edge or the body, closing, restoring with a double click.
//
// Rules: the shade lives in the page model; the layer keeps only the drag in progress (its mode,
// last point and whether it has recorded its undo step) and the type word the last hit test
// read. One drag is one undo step, recorded before its first change; the pointer up is the one
// path that ends a drag. An edge moves only while the opposite edge sits on the page border, and
// the shade never becomes smaller than its close box needs. Pointer events, context menus and
// drag-out tests over the shade never reach the content below. UI thread only.
#pragma once

#include "page/layers/layer_hosts.h"
#include "page/layers/page_layer.h"

struct IDocumentUIState;
struct IToolManager;
struct IWhiteboardPageUtilities;

class CScreenShadeLayer final : public CPageLayer {
 public:
  CScreenShadeLayer(const CLayerHosts& hosts, CPageLayer* next);

  bool CanDragOut(LONG x, LONG y) override;
  void Paint(ZDGraphicsContext* context, const RECT& clip) override;
  HRESULT OnPointerDown(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y, LONG* capture) override;
  HRESULT OnPointerUp(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) override;
  HRESULT OnPointerMove(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) override;
  HRESULT OnDoubleClick(LONG x, LONG y) override;
  HRESULT OnSetCursor(IPlatformServices* cursors, LONG x, LONG y) override;
  HRESULT OnContextMenu(UINT flags, LONG x, LONG y) override;
  // A drag of the shade's edge ends at the last point it reached.
  void OnContactCancelled(LONG contact) override;

  // What part of the shade is at the page point: 0 none, 1-4 the top, bottom, left and right
  // handles, 5 the body, 6 the close box.
  int HitTest(LONG x, LONG y);

 private:
  enum Mode { kNone = 0, kTop = 1, kBottom = 2, kLeft = 3, kRight = 4, kBody = 5, kClose = 6 };

  RECT CloseBox(const RECT& shade);
  LONG CloseBoxWidth();
  // Turns a body grab into an edge drag once it has gone far enough; false until then.
  bool DecideDirection(LONG x, LONG y);
  void Apply(LONG x, LONG y, bool final);

  IToolManager* m_tools;
  IDocumentUIState* m_uiState;
  IWhiteboardPageUtilities* m_page;
  int m_mode = kNone;
  LONG m_type = 0;
  bool m_undoRecorded = false;
  POINT m_last{};
};
