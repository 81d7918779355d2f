// Small window utilities: drag detection, the input method's state, moving text in and out of
// rich edit controls, restoring a window's stored placement, the installed font faces in a
// combo box, and the device pixel ratio a window is shown at.
#pragma once

#include <QString>
#include <string>

#include "platform/ui/winuser.h"
#include "platform/win/registry.h"

// Called on a left button press: captures the mouse and watches the window's queue (dispatching
// what is not mouse input) until the pointer has moved from where it was by more than three
// times the drag size (SM_CXDRAG, SM_CYDRAG), or by more than the drag size once 300 milliseconds
// have passed: true; or until the left button is released or double-clicked: false, the message
// staying queued. Other mouse messages are dropped. The previous capture comes back.
bool DetectDrag(HWND window);
// Whether the window's input method is open and in native conversion mode.
bool IsImeInNativeMode(HWND window);
// The device pixels per unit of the screen the window is on (1 without a window).
double WindowDevicePixelRatio(HWND window);
// The rich edit control's text with CR LF line ends (at most 10001 characters, up to its first
// null); answers its length in bytes.
int GetRichEditTextUnicode(HWND richEdit, QString& text);
// Streams the RTF text (with its terminating null) into the control, replacing everything or only
// the selection; true when the control reported no error.
bool StreamRtfIntoRichEdit(HWND richEdit, const std::string& rtf, bool replaceSelection);

// The message a window gets after its placement was restored (both parameters 0).
constexpr UINT WM_PLACEMENT_RESTORED = WM_USER + 2;
// Loads the placement stored under the key (LoadWindowPlacementFromRegistry, the window's
// rectangle as the default) and applies it; false when none is stored.
bool RestoreWindowPlacement(HKEY root, const QString& key, HWND window);

// Adds every installed TrueType face (of any character set) to the combo box, each item's data
// being its font type * 65536 + its character set.
void FillFontComboBox(HWND comboBox);
