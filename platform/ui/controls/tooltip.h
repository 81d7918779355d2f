// The tooltip window's styles and its request for a text (controls/tooltip.cpp; CWnd::EnableToolTips
// makes the window and answers the requests, platform/ui/tooltips.h).
#pragma once

#include "platform/ui/controls/common.h"

// Tooltips (the window CWnd::EnableToolTips makes carries the styles; it asks for texts).
constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;
constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTN_GETDISPINFOW = static_cast<UINT>(-530);
constexpr UINT TTN_NEEDTEXTW = TTN_GETDISPINFOW;
struct NMTTDISPINFOW {
  NMHDR hdr;
  LPWSTR lpszText = nullptr;
  WCHAR szText[80] = {};
  HINSTANCE hinst = nullptr;
  UINT uFlags = 0;
  LPARAM lParam = 0;
};
