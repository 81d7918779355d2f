// CSplash: the start-up picture in a borderless tool window centred on a monitor. It hides itself
// at the first tick of its 100 ms timer at which another window of the UI thread follows it in
// z-order.
//
// Rules: a null monitor creates no window; destroying the object is always safe. A picture that
// cannot be loaded leaves a window of 2m x (2m + 4) pixels (m the dialog frame) at the screen's
// origin with nothing drawn. UI thread only.
#pragma once

#include <memory>

#include "core/zd/zd_image.h"
#include "platform/ui/wnd.h"

class CSplash : public CWnd {
 public:
  static constexpr UINT kTimerId = 10;
  static constexpr UINT kTimerPeriod = 100;
  static constexpr WORD kIconResource = 13053;
  static constexpr WORD kSmallIconResource = 100;

  CSplash(UINT imageResourceId, HMONITOR monitor);
  ~CSplash() override;

  ZDBitmap* GetImage() const { return m_image.get(); }

 protected:
  int OnCreate(LPCREATESTRUCTW cs) override;
  void OnPaint() override;
  void OnTimer(UINT_PTR id) override;

 private:
  std::unique_ptr<ZDBitmap> m_image;
};
