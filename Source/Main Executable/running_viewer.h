// Handing a file to the viewer that already runs: a file manager starts the viewer once per
// double click, and the user's running viewer should open the file rather than a second window.
//
// Rules: only a command line that names one file to open is handed over (switches, print
// requests and capture group files never are); the path goes as an absolute path, since the
// running viewer has a working folder of its own. The running viewer is the window of the main
// frame's class that answers the recognition message; it takes the path in WM_COPYDATA, answers
// at once and opens the file afterwards (opening may ask questions, and the sender must not
// wait for them). Several files at once (as a desktop entry's %F gives them): the first only,
// since the viewer shows one document. UI thread only.
#pragma once

#include <QString>
#include <QStringList>

#include "Source/Main Executable/handed_path.h"
#include "platform/ui/ipc.h"
#include "platform/ui/winuser.h"

class CMainWindow;

// The arguments the viewer acts on: several file names (no switch among them) become the first.
QStringList ViewerArguments(const QStringList& arguments);
// The absolute path of the one file the command line opens; empty when it asks for anything else.
QString FileToHandOver(const QString& commandLine);
// Gives the path to the running viewer; true when one took it.
bool HandToRunningViewer(const QString& path);

// The main frame's side (the path it takes: handed_path.h).
// WM_COPYDATA from another instance: 1 when it held a path (now queued), else 0.
LRESULT AcceptHandedFile(CMainWindow* frame, LPARAM copyData);
// The message the frame posts itself to open the queued paths.
UINT HandedFileMessage();
// The board's new-page request one viewer hands to another ("Kvr3000NewBM"): wParam 0, lParam
// whether a page is to be inserted; the receiving main window passes it to its view.
UINT BoardNewPageMessage();
void OpenHandedFiles(CMainWindow* frame);
