// The modal folder-name dialog: one edit with the name, its whole text selected; OK keeps what
// was typed.
#pragma once

#include <QString>

#include "platform/ui/dialog.h"

class CGalleryRenameFolderDlg : public CDialog {
 public:
  static constexpr UINT kTemplateId = 984;
  static constexpr int kLabelId = 1521;
  static constexpr int kNameId = 1517;

  explicit CGalleryRenameFolderDlg(CWnd* parent = nullptr);
  void SetName(const QString& name) { m_name = name; }
  QString GetName() const { return m_name; }
  static platform::ui::CDialogTemplate Template();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  QString m_name;
};
