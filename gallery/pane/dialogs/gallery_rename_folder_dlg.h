// The modal folder-name dialog: the folder's name in one edit, its whole text selected; OK keeps
// what was typed.
#pragma once

#include "gallery/pane/dialogs/gallery_one_field_dlg.h"

class CGalleryRenameFolderDlg : public CGalleryOneFieldDlg {
 public:
  static constexpr UINT kTemplateId = 984;
  static constexpr int kLabelId = 1521;
  static constexpr int kNameId = 1517;

  explicit CGalleryRenameFolderDlg(CWnd* parent = nullptr);
  void SetName(const QString& name) { m_text = name; }
  QString GetName() const { return m_text; }

 protected:
  BOOL OnInitDialog() override;
};
