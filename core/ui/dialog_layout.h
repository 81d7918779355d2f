// Dialog layout after translation: buttons, labels and columns of controls sized to the texts they
// were given, rows of buttons along the bottom of a dialog, and mirroring of dialogs, windows and
// menus for right-to-left UI languages.
//
// Texts are measured in DEFAULT_GUI_FONT as DrawTextW lays them out (DT_CALCRECT | DT_WORDBREAK |
// DT_NOPREFIX); rectangles are pixels in the dialog's client coordinates.
#pragma once

#include <QString>

#include "platform/ui/menu.h"
#include "platform/ui/winuser.h"

// ---- measuring and fitting ------------------------------------------------------------------------

// The size a control needs for the text, as a rectangle at the origin: from 60 x 24 (or from the
// control's own size when asked), widened to the text's width plus 16 when that is more; the
// height stays.
void MeasureControlText(RECT& measure, HWND dialog, const QString& text, bool useControlSize, int controlId);
// Sets the text and sizes the control to it (at least 60 x 24, 24 high), keeping its left edge or
// centred in the dialog, and never ending less than 10 pixels before the dialog's right edge.
void FitControlToText(HWND dialog, int controlId, const QString& text, bool centre);
// The same sizing, centred on the reference control; the top stays.
void FitControlToTextCenteredOn(HWND dialog, int controlId, const QString& text, int referenceId);
// Sizes the control (a "Browse..." button) to the text keeping its right edge and height, sets the
// text, and makes the neighbour before it (an edit box) end 8 pixels before it.
void PlaceControlAfterText(HWND dialog, int neighbourId, int controlId, const QString& text);
// Widens a column of controls to the widest of their texts (at least 60): each control grows by
// what the first lacks, to the right, or in a mirrored dialog to the left and 6 pixels further
// right; the dialog grows by as much (to the left when mirrored) when the first control would pass
// its right edge.
void FitControlsToText(HWND dialog, bool mirrored, const int* controlIds, int count);

// ---- button rows ------------------------------------------------------------------------------------

// Sets the texts of up to four buttons (buttons 2 to 4 only when their id is not 0), sizes them to
// their texts (or their own sizes), puts them side by side half a button height apart, centred
// or right-aligned, with their bottoms half a button height above the client area's bottom, and
// adds BS_CENTER. Answers the row's width: the buttons' widths and a gap before, between and after
// them.
int LayoutDialogButtons(bool centre, HWND dialog, int id1, const QString& text1, int id2, const QString& text2,
                        int id3, const QString& text3, int id4, const QString& text4, bool useControlSize = false);
// The same row, starting one gap from the left.
int LayoutDialogButtonRow(HWND dialog, int id1, const QString& text1, int id2, const QString& text2, int id3,
                          const QString& text3, int id4, const QString& text4, bool useControlSize = false);

// ---- right to left ------------------------------------------------------------------------------------

// Sets or clears WS_EX_LAYOUTRTL of the window, or only WS_EX_LEFTSCROLLBAR (setting it clears
// WS_EX_LAYOUTRTL), and invalidates the window. True when the style changed.
bool SetWindowRightToLeft(HWND window, bool enable, bool scrollBarOnly);
// Mirrors a dialog (enable only; false otherwise): SetWindowRightToLeft on it; the controls of the
// first zero-terminated id list get WS_EX_LAYOUTRTL, those of the second BS_RIGHT | BS_LEFTTEXT;
// every listed control moves to the mirrored place (its left edge the dialog's window width less
// its old right edge). True.
bool MirrorDialogLayout(HWND dialog, bool enable, bool scrollBarOnly, const int* controlIds, const int* otherIds);
// Adds MFT_RIGHTORDER | MFT_RIGHTJUSTIFY to every item of the menu and its submenus (enable only;
// false otherwise or without a menu).
bool SetMenuRightToLeft(HMENU menu, bool enable);
