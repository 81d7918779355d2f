// CExchangeTables: the clipboard, import and export subsystem's tables as the program's start-up
// hands them to the application object, which passes them on (the drop calls and the clipboard
// check to the view, the document commands' calls and the scanner dialog to the main window, the
// presentation program to its own start).
//
// Rules: the start-up owns them (ClipboardExchangeTables, defined in exchange/exchange_tables.cpp)
// and they outlive the application object; an empty table, as tests build one, means each piece
// is not there (see each table's header). UI thread only.
#pragma once

#include "exchange/interfaces/document_exports.h"
#include "exchange/interfaces/drop_import.h"
#include "exchange/interfaces/frame_exchange.h"

struct CExchangeTables {
  CDocumentExports exports;
  CDropImportCalls drops;
  CFrameExchangeCalls frame;
};

// The subsystem's own dialogs, exporters, converters, drop calls and clipboard check.
CExchangeTables ClipboardExchangeTables();
