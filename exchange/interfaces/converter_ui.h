// IConverterUi: what the external converters show, as the shell or the view shows it: the
// error and warning boxes (caption "KAVRA Pagora Interactive Viewer", one "OK" button, texts
// translated by their English wording when shown) and the modal progress of a sound or video
// conversion.
#pragma once

#include <QString>

class CConvertFiles;

struct IConverterUi {
  virtual ~IConverterUi() = default;
  // An error box; with lastError the last system error follows the text as an HRESULT.
  virtual void ShowError(const QString& caption, const QString& text, bool lastError) = 0;
  virtual void ShowWarning(const QString& text) = 0;
  // Runs the progress dialog modally: OnTimer every 500 ms until it answers a result, Cancel
  // when the person cancels. IDOK, IDCANCEL or IDNO.
  virtual int RunProgress(CConvertFiles& progress) = 0;
};
