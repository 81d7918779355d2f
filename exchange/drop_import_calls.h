// Fills the view's table of import calls (exchange/interfaces/drop_import.h) with this
// subsystem's classification, drag data and content importer.
//
// Rules: call once at start-up, before any view takes a drop; calling it again changes nothing.
#pragma once

void InstallDropImportCalls();
