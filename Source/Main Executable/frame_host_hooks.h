// The pieces of the main window's answers to its view that need no window: where the board
// software's screen-capture program is, and the product page the "Learn More..." command opens.
//
// Rules: nothing here starts a program or touches the network. A product page is offered only
// for an http or https address with a host. UI thread only.
#pragma once

#include <QString>

// The screen-capture program's file in the board software's install folder.
inline constexpr const char* kScreenCaptureProgramName = "ScreenCapture";

// The screen-capture program's path; empty when the board software or the program is missing.
QString ScreenCaptureProgram();
// The maker's product page: the home page of the site the update address names; empty for any
// address that is not http or https.
QString ProductPageAddress(const QString& updateAddress);
