// The clipboard subsystem's side of the page sorter: fills the shell's table of page transfers
// ("Source/Main Executable/interfaces/page_transfer.h") with the page data object, the clipboard,
// the drop source, the format tests and the import of data as pages.
//
// Rules: the program calls it once at start-up, before the side bar exists; calling it again
// changes nothing. Defined in exchange/page_transfer_services.cpp. UI thread only.
#pragma once

void InstallPageTransferServices();
