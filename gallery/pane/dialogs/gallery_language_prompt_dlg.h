// The metadata editor's prompt for the language of a new title or keyword: one edit, pre-filled
// and selected, at most 254 characters; OK keeps what was typed.
#pragma once

#include "gallery/pane/dialogs/gallery_one_field_dlg.h"

class CGalleryLanguagePromptDlg : public CGalleryOneFieldDlg {
 public:
  static constexpr UINT kTemplateId = 15001;
  static constexpr int kLabelId = 15023;
  static constexpr int kLanguageId = 15022;
  static constexpr int kLanguageLimit = 254;

  // Placed centred horizontally on the page, its top at the page's top plus a caption's height.
  CGalleryLanguagePromptDlg(const QString& language, CWnd* page);
  QString GetLanguage() const { return m_text.trimmed(); }

 protected:
  BOOL OnInitDialog() override;

 private:
  CWnd* m_page;
};
