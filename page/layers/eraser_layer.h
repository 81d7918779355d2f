// CEraserLayer: erases ink while a contact holds the eraser tool. It follows each eraser along its
// path, asks the page controller to erase around every accepted point and along every segment,
// shows each eraser as a ring, lets a closed scrubbing motion followed by a quick tap clear what
// lies inside the scrubbed outline, and records one Erasing undo step per release.
// CEraserContext: the gesture state of one erasing contact, so several board erasers work at once.
//
// Rules: a gesture runs from an eraser press of a contact to the next release that reaches the
// layer while erasing is active, or to its cancel; every such release records exactly one undo step, even when
// nothing was erased or the contact never pressed here. Moves of the press's kind (board pen or
// not) only are followed; a move is accepted when it is at least 20 units from the last accepted
// point or at least 1001 ms after it (the first move after the press always). The scrubbed
// outline stays armed until the next release that ends a context, and is consumed there by a tap
// inside it within 1000 ms. Points are page units, times the tick counter of the installable
// clock. UI thread only.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "core/zd/zd_types.h"
#include "page/layers/layer_hosts.h"
#include "page/layers/page_layer.h"

class ZDRegion;
struct IToolManager;
struct IWhiteboardPageUtilities;

class CEraserContext {
 public:
  CEraserContext() = default;
  virtual ~CEraserContext() = default;

  void Start(double diameter, UINT flags, float x, float y);
  // The segment from the last accepted point to the point, when the point is accepted.
  bool Advance(const Gdiplus::PointF& point, UINT flags, Gdiplus::PointF* from, Gdiplus::PointF* to);
  bool IsCollecting() const { return m_collectingOutline; }
  Gdiplus::PointF GetStartPoint() const { return m_startPoint; }
  double GetRadius() const { return m_eraserDiameter / 2; }
  Gdiplus::PointF GetLastPoint() const { return m_lastPoint; }
  std::vector<Gdiplus::PointF>& OutlinePoints() { return m_outlinePoints; }

 private:
  std::vector<Gdiplus::PointF> m_outlinePoints;
  Gdiplus::PointF m_lastPoint;
  Gdiplus::PointF m_startPoint;
  double m_eraserDiameter = 0;
  bool m_isBoardPen = false;
  bool m_moveAccepted = true;
  bool m_collectingOutline = false;
  DWORD m_lastTime = 0;
};

class CEraserLayer final : public CPageLayer {
 public:
  CEraserLayer(const CLayerHosts& hosts, CPageLayer* next);
  ~CEraserLayer() override;

  void Paint(ZDGraphicsContext* context, const RECT& clip) override;
  HRESULT OnPointerDown(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y, LONG* capture) override;
  HRESULT OnPointerUp(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) override;
  HRESULT OnPointerMove(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) override;
  // The contact's gesture ends where it got to: what it erased stays and is one undo step, and
  // it arms no outline.
  void OnContactCancelled(LONG contact) override;

  // What tests look at: the contexts in progress and whether a scrubbed outline is armed.
  int ContextCount() const { return static_cast<int>(m_eraserContexts.size()); }
  bool RegionArmed() const { return m_regionTime != 0; }
  bool IsErasing() const { return m_erasingActive; }

 private:
  bool IsEraser(USHORT contact) const;
  CEraserContext* ContextOf(USHORT contact) const;
  void EraseSegment(const Gdiplus::PointF& from, const Gdiplus::PointF& to, double radius, bool first);
  void SetEraseRegion(CEraserContext* context, size_t count);
  void ClearEraseRegion();
  void RecordErasing();
  // The page units the contact's ring covers.
  static RECT RingArea(const CEraserContext& eraser);
  // Consumes the armed outline when (x, y) is a quick tap inside it.
  void TapRegion(const CEraserContext* context, LONG x, LONG y);

  IToolManager* m_tools;
  IWhiteboardPageUtilities* m_page;
  std::map<USHORT, std::unique_ptr<CEraserContext>> m_eraserContexts;
  bool m_erasingActive = false;
  std::unique_ptr<ZDRegion> m_eraseRegion;
  DWORD m_regionTime = 0;
  Gdiplus::PointF m_regionFirst;
  Gdiplus::PointF m_regionLast;
};
