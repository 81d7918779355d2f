// The pattern of the gallery's small modal prompts of one text: a label over an edit, OK and
// Cancel. The edit opens with the text given, wholly selected; OK keeps what was typed. Each
// prompt is a row of layout (caption, label, control ids, length limit) and what it adds.
#pragma once

#include <QString>

#include "platform/ui/dialog.h"

struct CGalleryOneFieldLayout {
  const char* caption;  // English, translated when shown
  const char* label;
  int labelId;
  int editId;
  int limit;  // 0: the edit's own
};

class CGalleryOneFieldDlg : public CDialog {
 public:
  CGalleryOneFieldDlg(const CGalleryOneFieldLayout& layout, CWnd* parent);
  static platform::ui::CDialogTemplate Template(const CGalleryOneFieldLayout& layout);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

  const CGalleryOneFieldLayout& m_layout;
  QString m_text;
};
