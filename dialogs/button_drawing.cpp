#include "dialogs/button_drawing.h"

#include <algorithm>

namespace {

void FillPixels(HDC dc, COLORREF color, const RECT& r) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

}  // namespace

// The two polylines of the edge, from (left, bottom - 1) over (left, top) to (right - 1, top) in
// the first colour and on round to (left, bottom - 1) in the second, each leaving out its last
// point as GDI lines do; drawn as the runs of pixels they cover.
void DrawButtonEdge(HDC dc, const RECT& r, int look, RECT* content) {
  if (look == BUTTON_LOOK_FLAT) return;
  const bool sunken = look == BUTTON_LOOK_SUNKEN;
  const COLORREF first = GetSysColor(sunken ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
  const COLORREF second = GetSysColor(sunken ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
  FillPixels(dc, first, {r.left, r.top, r.left + 1, r.bottom});
  FillPixels(dc, first, {r.left, r.top, r.right - 1, r.top + 1});
  FillPixels(dc, second, {r.right - 1, r.top, r.right, r.bottom});
  FillPixels(dc, second, {r.left + 1, r.bottom - 1, r.right, r.bottom});
  if (sunken && content) {
    content->left += 1, content->right += 1;
    content->top += 1, content->bottom += 1;
  }
}

bool IsVisualStyleActive() {
  const CUxThemeLoader& ux = GetUxThemeLoader();
  return ux.IsAppThemed() && ux.IsThemeActive();
}

CToolbarTheme::CToolbarTheme(HWND window) {
  if (IsVisualStyleActive()) m_theme = GetUxThemeLoader().OpenThemeData(window, u"ToolBar");
}

CToolbarTheme::~CToolbarTheme() {
  if (m_theme) GetUxThemeLoader().CloseThemeData(m_theme);
}

void CToolbarTheme::DrawBackground(HDC dc, int part, int state, const RECT& rect) const {
  if (!m_theme) return;
  const CUxThemeLoader& ux = GetUxThemeLoader();
  if (ux.IsThemeBackgroundPartiallyTransparent(m_theme, part, state))
    FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
  ux.DrawThemeBackground(m_theme, dc, part, state, &rect, nullptr);
}

Gdiplus::ARGB ArgbOfColorRef(COLORREF color, BYTE alpha) {
  return Gdiplus::MakeARGB(alpha, GetRValue(color), GetGValue(color), GetBValue(color));
}

COLORREF ScaledColorRef(COLORREF color, double factor) {
  auto scale = [factor](BYTE channel) { return static_cast<BYTE>(std::clamp(channel * factor, 0.0, 255.0)); };
  return RGB(scale(GetRValue(color)), scale(GetGValue(color)), scale(GetBValue(color)));
}

HFONT WindowFontOrDefault(HWND window) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}
