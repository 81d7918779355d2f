// CForegroundLayer: paints the page's objects with their link and sound icons, lets a single press
// on an object act on it (follow its link, toggle its sound, press its movie, select it), finds the
// object under a drag of sound files so a dropped sound becomes that object's sound, answers the
// select-all requests, and, as the objects' IRedrawAdvise, repaints objects with live content.
//
// Rules: objects are painted in the page model's order (index 0 first, later ones on top), only
// where they meet the clip; a paint visits only the objects that the layer's spatial index finds
// near the clip, and the index forgets what it knew when the page controller's geometry version,
// the order's version or the zoom changes (so every road that changes an object's geometry
// outside the controller must report it with NoteGeometryChanged). Every object of the order is
// entered once in the advised map, at the first paint after it joined the order; its live
// objects are stopped when the layer ends. The hover drop target is held with a reference from a
// drag-over of sound files above it until the drag leaves, drops or moves elsewhere. A fully
// locked object is never a drop target; objects with any lock bit are not selected by a click
// here. UI thread only; live objects call back from timers of the UI thread.
#pragma once

#include <unordered_map>
#include <vector>

#include "document/spatial_index.h"
#include "page/interfaces/redraw_advise.h"
#include "page/layers/layer_hosts.h"
#include "page/layers/page_layer.h"
#include "platform/com/com_ptr.h"

struct IAnnotation4Base;
struct INotePageModel;
struct IToolManager;
struct IWhiteboardPageUtilities;

class CForegroundLayer final : public CPageLayer, public IRedrawAdvise {
 public:
  CForegroundLayer(const CLayerHosts& hosts, CPageLayer* next);
  ~CForegroundLayer() override;

  bool CanDragOut(LONG x, LONG y) override;
  HRESULT BeginDragOut(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) override;
  void Paint(ZDGraphicsContext* context, const RECT& clip) override;
  HRESULT OnPointerDown(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y, LONG* capture) override;
  HRESULT OnPointerMove(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) override;
  HRESULT OnSetCursor(IPlatformServices* cursors, LONG x, LONG y) override;
  HRESULT OnContextMenu(UINT flags, LONG x, LONG y) override;
  HRESULT OnDrop(LONG dropKind, LONG x, LONG y, const std::vector<CFilePath>& files) override;
  bool CanAcceptDrop(LONG dropKind, LONG x, LONG y) override;
  void OnDragLeave() override;
  bool OnDragOver(LONG dropKind, BYTE copy, LONG x, LONG y) override;
  HRESULT SelectAll() override;
  HRESULT SelectAllLocked() override;
  HRESULT OnAppActivate(BYTE active) override;

  // IRedrawAdvise
  void RedrawObject(LONG objectId) override;

  // Stops the object's live content before the selection deletes it, and forgets it.
  void ForgetAnnotation(LONG objectId);
  // Whether an object shows its hover glow now.
  bool IsHovering() const { return m_hoverTarget != nullptr; }

 private:
  // The top-most object hit with the mask (a reference held), and its hit code.
  CComPtr<IAnnotation4Base> HitTest(LONG x, LONG y, DWORD mask, LONG* code, const std::vector<LONG>* skip = nullptr);
  bool IsDraggable(LONG x, LONG y);
  CComPtr<IAnnotation4Base> DropTargetAt(LONG x, LONG y);
  void AdviseRedraw(IAnnotation4Base* annotation);
  // Advises every object of the order not yet advised, once per order version.
  void AdviseOrder(INotePageModel* model);
  // The ids, in drawing order, of the objects whose indexed bounds meet the clip.
  const std::vector<LONG>& ObjectsMeeting(INotePageModel* model, const RECT& clip, float zoom);
  void ToggleSound(IAnnotation4Base* annotation, LONG x, LONG y);
  void RepaintHover();
  HRESULT SelectAllWhere(bool locked);

  IWhiteboardPageUtilities* m_page;
  IToolManager* m_tools;
  std::unordered_map<LONG, bool> m_advised;
  bool m_advisedAll = false;
  unsigned m_advisedVersion = 0;
  CSpatialIndex m_index;
  unsigned m_indexGeometry = 0;
  float m_indexZoom = 0;
  std::vector<LONG> m_candidates;
  CComPtr<IAnnotation4Base> m_hoverTarget;
};
