// The Save As dialog of documents: the current format and the two older ones, with the typed
// name's extension kept in step with the chosen format.
//
// Rules: filter 1 is the current format (".pagora"), 2 and 3 the older ones (".vqk"); a change
// of format changes the extension of a typed name that has one and leaves a name without a "."
// as it is. The caller sets the filter index before DoModal and reads it and the path after it.
#pragma once

#include <QString>

#include "dialogs/kavra_file_dialog.h"

inline constexpr DWORD kSaveAsFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN;

class CFileSaveAsDialog : public CKAVRAFileDialog {
 public:
  CFileSaveAsDialog(const QString& initialFileName, CWnd* parent = nullptr);

  // The filter list "%s|%s|%s||" of the three formats.
  static QString FilterList();

  // The user picked another format (m_ofn.nFilterIndex).
  void OnTypeChange() override;
};
