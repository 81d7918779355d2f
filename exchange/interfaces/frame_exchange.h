// What the main window and its view's command states reach of the clipboard subsystem: whether
// the clipboard holds anything the page can paste, and the scanner dialog of the Insert menu.
//
// Rules: the shell may not include the subsystem, so it calls through this table, which the
// subsystem fills (ClipboardFrameExchangeCalls, defined in exchange/frame_exchange_calls.cpp).
// The program's start-up hands it to the application object (CExchangeTables), which gives the
// check to the view's command states and the scanner dialog to the main window.
// An empty entry means the piece is not there: the clipboard holds nothing to paste (0), the
// dialog counts as cancelled (IDCANCEL). UI thread only.
#pragma once

#include <QString>
#include <vector>

#include "platform/win/types.h"

class CWnd;

struct CFrameExchangeCalls {
  // The clipboard's drop kind as ClassifyDataObject tells it with the sound mask; 0 when it holds
  // nothing the page can paste (or cannot be opened).
  int (*classifyClipboard)(DWORD soundMask) = nullptr;
  // "Insert Scanned Picture" for the parent: IDOK with the scanned pictures' scratch files
  // appended (the caller deletes them), else IDCANCEL.
  INT_PTR (*runScannerDialog)(CWnd* parent, std::vector<QString>* files) = nullptr;
};

// The subsystem's clipboard classification and scanner dialog.
CFrameExchangeCalls ClipboardFrameExchangeCalls();
