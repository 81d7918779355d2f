// The real dialogs behind the view's dialog services: the Insert Link dialog, the properties
// dialog, the colour popup, the sound player and the Insert menu's file dialog.
//
// Rules: only entries the caller left empty are filled, so tests and the shell keep their own;
// every dialog is modal, owned by the view window and ends before the call returns. UI thread only.
#pragma once

#include <QString>

#include "core/files/path.h"

struct CViewServices;
class CWhiteboardView;

void FillRealDialogs(CWhiteboardView* view, CViewServices* services);

// The Insert menu's file-type filter of a command ("Picture File...", "Flash File...", "Flash Video
// File...", "Gallery Item File..."); empty for any other command.
QString InsertFileFilter(UINT command);
