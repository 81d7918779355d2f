// The shell's icon of a file, in the manner of SHGetFileInfoW: the icon the desktop shows for the
// file's type, from Qt's file icon provider.
#pragma once

#include "platform/ui/winuser.h"

constexpr UINT SHGFI_LARGEICON = 0x000;
constexpr UINT SHGFI_SMALLICON = 0x001;
constexpr UINT SHGFI_ICON = 0x100;

struct SHFILEINFOW {
  HICON hIcon = nullptr;
  int iIcon = 0;
  DWORD dwAttributes = 0;
  WCHAR szDisplayName[260] = {};
  WCHAR szTypeName[80] = {};
};

// With SHGFI_ICON, hIcon receives a new icon (32 pixels, or 16 with SHGFI_SMALLICON) that the
// caller destroys. Answers 0 when the file does not exist or has no icon.
DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags);
