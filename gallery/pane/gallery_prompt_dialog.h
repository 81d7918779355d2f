// CGalleryPromptDialog: the gallery's text prompt, a small dialog built in code with a group box
// titled with the caption, an editable drop-down list of choices and OK and Cancel.
//
// Rules: modal; the result is the text confirmed with OK (cut to 125 characters), empty after
// Cancel. UI thread only.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/ui/dialog.h"

class CGalleryPromptDialog final : public CDialog {
 public:
  static constexpr int kMaxText = 125;
  static constexpr UINT kGroupId = 1006;
  static constexpr UINT kComboId = 1005;

  CGalleryPromptDialog(const QString& caption, QStringList choices, QString initialText);
  const QString& GetResult() const { return m_result; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  static platform::ui::CDialogTemplate MakeTemplate(const QString& caption);
  QStringList m_choices;
  QString m_initialText;
  QString m_result;
};
