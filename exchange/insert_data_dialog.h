// CInsertDataDialog: "Insert Scanned Picture", the dialog that lets the user pick a scanner and
// scan; after IDOK the caller takes the scanned files (scratch BMP files). No command of the
// viewer opens it yet: it stands ready beside the viewer's commands.
//
// Rules: a scan already running is not started again (a warning); a scan whose drivers report an
// error keeps the dialog open (an error box); cancelling a running scan asks first. Texts are
// translated; right-to-left UI languages get the mirrored layout.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "exchange/my_twain.h"
#include "platform/ui/dialog.h"

class CInsertDataDialog final : public CDialog {
 public:
  enum : WORD { kIdd = 114, kLabel = 1265, kSourceList = 737 };

  explicit CInsertDataDialog(CWnd* parent = nullptr);
  ~CInsertDataDialog() override;

  const std::vector<QString>& GetAcquiredFiles() const { return m_files; }
  // The scanner access, for the program's own sources and for tests.
  CMyTwain& Twain() { return *m_twain; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  // The template of dialog 114, in dialog units.
  static platform::ui::CDialogTemplate Template();

 private:
  std::unique_ptr<CMyTwain> m_twain;
  std::vector<QString> m_files;
};
