#include "core/win/gdi_helpers.h"

#include "core/lang/gui_lang.h"
#include "platform/win/text.h"

int MeasureTextWidth(HDC dc, const QString& text, HFONT font) {
  if (!dc) return -1;
  HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
  SIZE extent;
  GetTextExtentPoint32W(dc, platform::WStr(text), static_cast<int>(text.size()), &extent);
  if (font) SelectObject(dc, previous);
  return extent.cx;
}

// SetLayout exists on every system the program runs on, so the layer's own is called.
CDCLayoutGuard::CDCLayoutGuard(HDC dc, bool keepRightToLeft) {
  if (!dc || !IsGUILangRightToLeft()) return;
  m_dc = dc;
  m_saved = GetLayout(dc);
  SetLayout(dc, keepRightToLeft ? m_saved | LAYOUT_BITMAPORIENTATIONPRESERVED : LAYOUT_BITMAPORIENTATIONPRESERVED);
}

CDCLayoutGuard::~CDCLayoutGuard() {
  if (m_dc) SetLayout(m_dc, m_saved);
}
