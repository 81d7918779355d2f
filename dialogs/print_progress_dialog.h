// CPrintProgressDialog: the modeless "Printing" window with "Page x of y" and a bar, which the
// printing code shows while the document prints.
//
// Rules: the printing code creates it with Create, then sets the bar's range and position and
// the text for every page. Its template is built in code (template 623). UI thread only.
#pragma once

#include "platform/ui/controls/progress.h"
#include "platform/ui/controls/static.h"
#include "platform/ui/dialog.h"

class CPrintProgressDialog : public CDialog {
 public:
  static constexpr UINT kTemplateId = 623;
  static constexpr UINT kTextId = 1440;
  static constexpr UINT kProgressId = 1441;

  explicit CPrintProgressDialog(CWnd* parent = nullptr) : m_parent(parent) {}
  // Creates the window modelessly from the template.
  BOOL Create();
  // The dialog's template: 229 x 58 dialog units, MS Shell Dlg 8, the bar and the text.
  static platform::ui::CDialogTemplate Template();

  BOOL OnInitDialog() override;

  CProgressCtrl m_progress;
  CStatic m_text;

 private:
  CWnd* m_parent;
};
