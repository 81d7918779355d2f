// CPagoraRectTracker: the frame of the in-place text editor — a hatched border with circular
// resize handles outside the editor's window rectangle, drawn into the view's back buffer after
// the page.
//
// Rules: the style is a hatched border with outside handles (20), the handle size 10 pixels.
// A plain text box offers only its left and right handles (its height follows its text);
// otherwise the four corners always and the edge middles when the rectangle has room for them.
// UI thread only.
#pragma once

#include "platform/ui/rect_tracker.h"

class ZDGraphicsContext;

class CPagoraRectTracker : public CRectTracker {
 public:
  static constexpr int kHandleSize = 10;
  static constexpr UINT kLeftAndRight = 0xA0;

  CPagoraRectTracker();
  ~CPagoraRectTracker() override;

  UINT GetHandleMask() const override;
  // The hatched bands and the handles of the mask, around m_rect (view client coordinates).
  void DrawFrame(ZDGraphicsContext* context) const;

  bool m_leftAndRightHandlesOnly = false;
};
