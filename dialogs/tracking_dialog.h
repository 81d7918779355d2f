// CTrackingDialog: asks at start-up whether the viewer may record anonymous usage statistics.
//
// Rules: DoModal answers 1 for Yes and OK, 0 for No and OK (No is preselected), 2 when cancelled
// or closed; -1 when OK finds neither choice checked. The caller stores 1 and 0 and asks again at
// a later start after 2.
#pragma once

#include "platform/ui/controls/button.h"
#include "platform/ui/dialog.h"

class CTrackingDialog : public CDialog {
 public:
  enum : UINT { kNoId = 1574, kYesId = 1575, kTextId = 1576 };
  static constexpr int kCancelled = 2;

  explicit CTrackingDialog(CWnd* parent = nullptr);
  static platform::ui::CDialogTemplate Template();

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  CButton m_no, m_yes;
};
