// CKAVRAFileDialog: the program's file dialog, which every Open and Save As dialog uses: the
// window layer's file dialog (the desktop's own dialog on a desktop, the script's answer in
// tests) under the program's own class.
//
// Rules: the arguments are handed on unchanged. Callers pass the structure size of
// OpenFileNameSize() and set the title in the dialog's OPENFILENAME before DoModal.
#pragma once

#include "platform/ui/common_dialogs.h"

class CKAVRAFileDialog : public CFileDialog {
 public:
  CKAVRAFileDialog(BOOL openFileDialog, LPCWSTR defaultExtension, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
                   CWnd* parent, DWORD structureSize)
      : CFileDialog(openFileDialog, defaultExtension, fileName, flags, filter, parent, structureSize) {}
  ~CKAVRAFileDialog() override = default;

  // The OPENFILENAME size callers pass: 88 with the fields of Windows 2000 and later, else 76.
  static DWORD OpenFileNameSize();
};
