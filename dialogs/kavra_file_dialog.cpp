/*
 * Picks the OPENFILENAME size that suits the running Windows version.
 */
#include "dialogs/kavra_file_dialog.h"

#include "core/win/system_facts.h"

DWORD CKAVRAFileDialog::OpenFileNameSize() { return IsWindows2000OrLater() ? 88 : 76; }
