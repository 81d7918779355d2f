// What the toolbar buttons share when they draw: the three edge looks of the flat style, the
// visual style's "ToolBar" parts, and colours for the graphics wrapper.
//
// Rules: without a visual style (or when the "ToolBar" theme data cannot be opened) every routine
// draws the flat style; nothing here keeps state between calls.
#pragma once

#include "core/win/library_loader.h"
#include "core/zd/zd_types.h"
#include "platform/ui/wnd.h"

// The edge looks of the flat style.
enum ButtonLook : int {
  BUTTON_LOOK_RAISED = 0,  // hot: highlight top and left, shadow bottom and right
  BUTTON_LOOK_SUNKEN = 1,  // pressed: the other way round, content one pixel right and down
  BUTTON_LOOK_FLAT = 2,    // no edge
};

// The "ToolBar" parts and states of the visual style.
enum : int {
  TOOLBAR_PART_BUTTON = 1,
  TOOLBAR_PART_SPLITBUTTON = 3,
  TOOLBAR_PART_SPLITBUTTONDROPDOWN = 4,
  TOOLBAR_STATE_NORMAL = 1,
  TOOLBAR_STATE_HOT = 2,
  TOOLBAR_STATE_PRESSED = 3,
  TOOLBAR_STATE_DISABLED = 4,
};

// Draws the edge of the look and moves the content rectangle as the look does (when given).
void DrawButtonEdge(HDC dc, const RECT& rect, int look, RECT* content = nullptr);

// True when a visual style is in use for the program.
bool IsVisualStyleActive();

// The "ToolBar" theme data of a window for the lifetime of the object; Active() is false without
// a visual style or when the data cannot be opened.
class CToolbarTheme {
 public:
  explicit CToolbarTheme(HWND window);
  ~CToolbarTheme();
  CToolbarTheme(const CToolbarTheme&) = delete;
  CToolbarTheme& operator=(const CToolbarTheme&) = delete;

  bool Active() const { return m_theme != nullptr; }
  // The part's background in the state; first the button face where the part is partly
  // transparent.
  void DrawBackground(HDC dc, int part, int state, const RECT& rect) const;

 private:
  HTHEME m_theme = nullptr;
};

// A 0x00BBGGRR colour with an alpha as ARGB, and the colour with every channel scaled.
Gdiplus::ARGB ArgbOfColorRef(COLORREF color, BYTE alpha = 255);
COLORREF ScaledColorRef(COLORREF color, double factor);

// The window's font, the default GUI font when it has none.
HFONT WindowFontOrDefault(HWND window);
