/*
 * Measures a text by selecting the font into a temporary screen device context, then putting the
 * previous font back.
 */
#include "dialogs/measure_text.h"

CSize MeasureText(const QString& text, CFont* font) {
  CScreenDC dc;
  HGDIOBJ previous = font && font->GetSafeHandle() ? SelectObject(dc, font->GetSafeHandle()) : nullptr;
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(text.utf16()), static_cast<int>(text.size()), &size);
  if (previous) SelectObject(dc, previous);
  return size;
}
