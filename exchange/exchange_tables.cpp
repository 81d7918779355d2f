// The clipboard, import and export subsystem's tables, gathered for the program's start-up.
#include "exchange/interfaces/exchange_tables.h"

CExchangeTables ClipboardExchangeTables() {
  return CExchangeTables{ClipboardDocumentExports(), ClipboardDropImportCalls(), ClipboardFrameExchangeCalls()};
}
