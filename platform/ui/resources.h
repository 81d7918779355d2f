// Icons, cursors and bitmaps: the system's own and the program's resources.
//
// The program's icons are RT_GROUP_ICON resources holding an icon file (PNG or 32-bit entries)
// and its cursors RT_GROUP_CURSOR resources holding a cursor file (with hot spots); bitmaps are
// RT_BITMAP resources holding a packed DIB. platform::ui::RegisterIconResource and
// RegisterCursorResource make such resources from images. The system's icons are the layer's own
// drawings; its cursors are Qt's.
#pragma once

#include <QCursor>
#include <QImage>
#include <vector>

#include "platform/win/resources.h"
#include "platform/win/types.h"

inline LPCWSTR const IDC_ARROW = MAKEINTRESOURCEW(32512);
inline LPCWSTR const IDC_IBEAM = MAKEINTRESOURCEW(32513);
inline LPCWSTR const IDC_WAIT = MAKEINTRESOURCEW(32514);
inline LPCWSTR const IDC_CROSS = MAKEINTRESOURCEW(32515);
inline LPCWSTR const IDC_UPARROW = MAKEINTRESOURCEW(32516);
inline LPCWSTR const IDC_SIZENWSE = MAKEINTRESOURCEW(32642);
inline LPCWSTR const IDC_SIZENESW = MAKEINTRESOURCEW(32643);
inline LPCWSTR const IDC_SIZEWE = MAKEINTRESOURCEW(32644);
inline LPCWSTR const IDC_SIZENS = MAKEINTRESOURCEW(32645);
inline LPCWSTR const IDC_SIZEALL = MAKEINTRESOURCEW(32646);
inline LPCWSTR const IDC_NO = MAKEINTRESOURCEW(32648);
inline LPCWSTR const IDC_HAND = MAKEINTRESOURCEW(32649);
inline LPCWSTR const IDC_APPSTARTING = MAKEINTRESOURCEW(32650);
inline LPCWSTR const IDC_HELP = MAKEINTRESOURCEW(32651);

inline LPCWSTR const IDI_APPLICATION = MAKEINTRESOURCEW(32512);
inline LPCWSTR const IDI_HAND = MAKEINTRESOURCEW(32513);
inline LPCWSTR const IDI_ERROR = IDI_HAND;
inline LPCWSTR const IDI_QUESTION = MAKEINTRESOURCEW(32514);
inline LPCWSTR const IDI_EXCLAMATION = MAKEINTRESOURCEW(32515);
inline LPCWSTR const IDI_WARNING = IDI_EXCLAMATION;
inline LPCWSTR const IDI_ASTERISK = MAKEINTRESOURCEW(32516);
inline LPCWSTR const IDI_INFORMATION = IDI_ASTERISK;

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_SHARED = 0x8000;

// With a null instance the system's icon or cursor; else the program's resource. Icons and
// cursors loaded so are shared and need no destroying.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
// An icon or cursor at a size (0 and LR_DEFAULTSIZE: the system's size; 0 alone: the resource's
// own), or a bitmap; LR_LOADFROMFILE reads the name as a file path.
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
BOOL DestroyCursor(HCURSOR cursor);

namespace platform::ui {

// Registers an icon resource (an icon file of PNG entries) made of images.
void RegisterIconResource(HMODULE module, WORD id, const std::vector<QImage>& images);
// Registers a cursor resource made of an image and its hot spot.
void RegisterCursorResource(HMODULE module, WORD id, const QImage& image, QPoint hotSpot);
// The data of such an icon or cursor resource, for resources made on first use.
QByteArray IconResourceData(const std::vector<QImage>& images);
QByteArray CursorResourceData(const QImage& image, QPoint hotSpot);
// The Qt cursor of a cursor handle (the arrow for an unknown one).
QCursor QtCursorOf(HCURSOR cursor);

}  // namespace platform::ui
