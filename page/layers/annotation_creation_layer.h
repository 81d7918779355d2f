// CAnnotationCreationLayer: turns a pointer stroke into a new page object made with the
// contact's tool (pen, highlighter and creative-pen ink, connector lines, shapes), one object per
// contact, several contacts at once.
//
// Rules: an object lives in the creation map, holding one reference, only from its contact's
// pointer down to its pointer up; it is not on the page until then. At pointer up it is kept when
// it spans more than 2 units either way, or when it is ink (a dot of ink stays), and committed
// with one undo step; anything else is dropped without a trace. Every path that ends a stroke
// (pointer up, a cancelled contact, the layer's end) releases the entry. Events of a contact without an object pass
// through. UI thread only.
#pragma once

#include <unordered_map>

#include "page/layers/layer_hosts.h"
#include "page/layers/page_layer.h"
#include "platform/com/com_ptr.h"

struct IAnnotation4Base;
struct IToolManager;
struct IWhiteboardPageUtilities;

class CAnnotationCreationLayer final : public CPageLayer {
 public:
  CAnnotationCreationLayer(const CLayerHosts& hosts, CPageLayer* next);
  // Objects still being created are released and never reach the page.
  ~CAnnotationCreationLayer() override;

  bool CanDragOut(LONG x, LONG y) override;
  void Paint(ZDGraphicsContext* context, const RECT& clip) override;
  HRESULT OnPointerDown(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y, LONG* capture) override;
  HRESULT OnPointerUp(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) override;
  void OnToolChanged(LONG toolKind, LONG contact) override;
  // The contact's object is dropped, as a stroke too small to keep is.
  void OnContactCancelled(LONG contact) override;
  HRESULT OnPointerMove(USHORT contact, ZDGraphicsContext* context, UINT flags, LONG x, LONG y) override;
  HRESULT OnSetCursor(IPlatformServices* cursors, LONG x, LONG y) override;
  HRESULT OnContextMenu(UINT flags, LONG x, LONG y) override;
  void OnDragEnter(LONG dropKind, ZDImage* dragImage, BYTE copy, LONG x, LONG y) override;
  HRESULT OnChar(LONG x, LONG y, UINT character) override;

  // The contact's object in creation (no reference added), or null.
  IAnnotation4Base* GetContactAnnotation(USHORT contact) const;
  int CreatingCount() const { return static_cast<int>(m_creating.size()); }

 private:
  void CommitAnnotation(int undoKind, IAnnotation4Base* annotation);
  void EndInkGroup();
  LONG ZoomPercent() const;

  IWhiteboardPageUtilities* m_page;
  IToolManager* m_tools;
  std::unordered_map<USHORT, CComPtr<IAnnotation4Base>> m_creating;
};
