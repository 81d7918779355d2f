// The metadata editor's prompt for the language of a new title or keyword: one edit, pre-filled
// and selected, at most 254 characters; OK keeps what was typed.
#pragma once

#include <QString>

#include "platform/ui/dialog.h"

class CGalleryLanguagePromptDlg : public CDialog {
 public:
  static constexpr UINT kTemplateId = 15001;
  static constexpr int kLabelId = 15023;
  static constexpr int kLanguageId = 15022;
  static constexpr int kLanguageLimit = 254;

  // Placed centred horizontally on the page, its top at the page's top plus a caption's height.
  CGalleryLanguagePromptDlg(const QString& language, CWnd* page);
  QString GetLanguage() const { return m_language; }
  static platform::ui::CDialogTemplate Template();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  QString m_language;
  CWnd* m_page;
};
