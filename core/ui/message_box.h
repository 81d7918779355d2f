// The program's message boxes: one dialog of its own in place of the system's, whose caption,
// text and up to four button labels come from the caller (translated there), laid out to fit the
// texts, mirrored for right-to-left UI languages and always on top.
//
// Button slots and the results they give: 1 IDYES (6), 2 IDNO (7), 3 IDCANCEL (2), 4 IDABORT (3);
// a slot with an empty text has no button. Escape and the close box answer IDCANCEL, but in a box
// of one button they answer that button. Escape reaches the box before any window's accelerators.
// Icons are the system's: 32513 (error), 32514 (question), 32515 (warning), 32516 (information).
#pragma once

#include <QString>

#include "platform/com/hresult.h"
#include "platform/ui/winuser.h"

constexpr WORD kMessageBoxErrorIcon = 32513;
constexpr WORD kMessageBoxQuestionIcon = 32514;
constexpr WORD kMessageBoxWarningIcon = 32515;
constexpr WORD kMessageBoxInformationIcon = 32516;

// A box with one button (slot 1). The owner is used only when it is a visible window. A failing
// HRESULT adds a line to the text: "(0x<code> - <text of the code>)".
void ShowHResultMessageBox(HWND owner, const QString& caption, const QString& text, const QString& button, HRESULT hr,
                           WORD icon);
void ShowErrorMessageBox(HWND owner, const QString& caption, const QString& text, const QString& button, HRESULT hr = 0);
void ShowWarningMessageBox(HWND owner, const QString& caption, const QString& text, const QString& button,
                           HRESULT hr = 0);
void ShowInfoMessageBox(HWND owner, const QString& caption, const QString& text, const QString& button, HRESULT hr = 0);
// Two buttons (slots 1 and 2) and the question icon: IDYES, IDNO, or IDCANCEL when closed.
int ShowQuestionMessageBox(HWND owner, const QString& caption, const QString& text, const QString& first,
                           const QString& second);
// The box itself: ownerless and topmost unless the owner is visible. Answers the result of the
// button that ended it.
int ShowCustomMessageBox(HWND owner, LPCWSTR caption, LPCWSTR text, WORD icon, const QString& button1,
                         const QString& button2, const QString& button3, const QString& button4);
