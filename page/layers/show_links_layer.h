// CShowLinksLayer: "Show All Links". While the page is asked to show them, every object that
// carries a link or a sound, and every group that holds one at any depth, is drawn with its link
// and sound marks in the animation that started at the given tick.
//
// Rules: the marked objects are counted references held from ShowLinks to ClearLinks or to the
// next ShowLinks; a group is marked as a whole (its own bounds), never child by child. The
// rectangle ShowLinks answers is the marks' union grown by 10 on every side, so the page can
// repaint them even after they are hidden. UI thread only.
#pragma once

#include <vector>

#include "page/layers/layer_hosts.h"
#include "page/layers/page_layer.h"
#include "platform/com/com_ptr.h"

struct IAnnotation4Base;
struct IWhiteboardPageUtilities;

class CShowLinksLayer final : public CPageLayer {
 public:
  CShowLinksLayer(const CLayerHosts& hosts, CPageLayer* next);
  ~CShowLinksLayer() override;

  void Paint(ZDGraphicsContext* context, const RECT& clip) override;

  // Marks every object with a link or a sound; answers the area the marks cover, grown by 10.
  RECT ShowLinks(DWORD phase);
  bool HasLinks();
  void ClearLinks();

  bool IsShowing() const { return m_showing; }
  int MarkedCount() const { return static_cast<int>(m_marked.size()); }

 private:
  // The area an object's marks cover; empty for an object with none.
  RECT MarkRect(IAnnotation4Base* annotation) const;

  IWhiteboardPageUtilities* m_page;
  std::vector<CComPtr<IAnnotation4Base>> m_marked;
  DWORD m_phase = 0;
  bool m_showing = false;
};
