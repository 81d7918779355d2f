// Measuring and right-to-left helpers of the user interface that need only a device context.
#pragma once

#include <QString>

#include "platform/win/gdi.h"
#include "platform/win/types.h"

// The width of the text in the font (the device context's own when none is given); -1 without a
// device context.
int MeasureTextWidth(HDC dc, const QString& text, HFONT font = nullptr);

// While it lives, and only while the UI language reads right to left, the device context's layout
// is LAYOUT_BITMAPORIENTATIONPRESERVED, added to the layout it had when asked to keep a
// right-to-left layout; the layout it had comes back at the end.
class CDCLayoutGuard {
 public:
  CDCLayoutGuard(HDC dc, bool keepRightToLeft);
  ~CDCLayoutGuard();
  CDCLayoutGuard(const CDCLayoutGuard&) = delete;
  CDCLayoutGuard& operator=(const CDCLayoutGuard&) = delete;

 private:
  HDC m_dc = nullptr;
  DWORD m_saved = 0;
};
