// The messages of rich edit controls (window class "RichEdit20W") that move text in and out:
// EM_GETTEXTEX copies the text into a buffer, EM_STREAMIN reads text or RTF through a callback.
#pragma once

#include "platform/ui/winuser.h"

constexpr UINT EM_STREAMIN = WM_USER + 73;
constexpr UINT EM_GETTEXTEX = WM_USER + 94;

// EM_GETTEXTEX: the buffer's size in bytes, GT_ flags and the code page of the text (1200:
// UTF-16); answers the characters copied.
constexpr DWORD GT_DEFAULT = 0;
constexpr DWORD GT_USECRLF = 1;
constexpr DWORD GT_SELECTION = 2;
struct GETTEXTEX {
  DWORD cb = 0;
  DWORD flags = GT_DEFAULT;
  UINT codepage = 1200;
  LPCSTR lpDefaultChar = nullptr;
  BOOL* lpUsedDefChar = nullptr;
};

// EM_STREAMIN (wParam: the format, lParam: the EDITSTREAM): the control calls the callback for
// bytes until it answers an error (non-zero) or no bytes; dwError holds that error afterwards.
constexpr WPARAM SF_TEXT = 0x0001;
constexpr WPARAM SF_RTF = 0x0002;
constexpr WPARAM SFF_SELECTION = 0x8000;
using EDITSTREAMCALLBACK = DWORD (*)(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* read);
struct EDITSTREAM {
  DWORD_PTR dwCookie = 0;
  DWORD dwError = 0;
  EDITSTREAMCALLBACK pfnCallback = nullptr;
};
