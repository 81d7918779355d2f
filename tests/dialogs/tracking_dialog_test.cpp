/*
 * Runs a modal yes or no dialog once for each way of leaving it and checks the number DoModal
 * returns: 0 for No, 1 for Yes, -1 for neither and 2 for Cancel or the close box. Each case queues
 * its action in a script before DoModal, which runs it once the dialog is up.
 */
#include "dialogs/tracking_dialog.h"

#include <gtest/gtest.h>

#include "platform/ui/script.h"
#include "support/ui_test.h"

namespace {

using testing_support::UiTest;

TEST(TrackingDialogTest, AnswersFollowTheChoiceAndCloseIsCancel) {
  struct Case {
    const char* name;
    std::function<void(CTrackingDialog&)> act;
    INT_PTR answer;
  } cases[] = {
      {"OK untouched", [](CTrackingDialog& d) { d.OnOK(); }, 0},
      {"Yes then OK",
       [](CTrackingDialog& d) {
         d.CheckRadioButton(CTrackingDialog::kNoId, CTrackingDialog::kYesId, CTrackingDialog::kYesId);
         d.OnOK();
       },
       1},
      {"neither checked",
       [](CTrackingDialog& d) {
         d.CheckDlgButton(CTrackingDialog::kNoId, BST_UNCHECKED);
         d.OnOK();
       },
       -1},
      {"close box", [](CTrackingDialog& d) { ::SendMessageW(d, WM_CLOSE, 0, 0); }, 2},
      {"Cancel", [](CTrackingDialog& d) { d.SendMessage(WM_COMMAND, IDCANCEL); }, 2},
  };
  for (const Case& c : cases) {
    CTrackingDialog dialog;
    platform::ui::CUiScript script;
    script.Dialog([&](HWND) {
      // Holds in every case, since it is checked before the action: No starts out chosen.
      EXPECT_EQ(dialog.IsDlgButtonChecked(CTrackingDialog::kNoId), static_cast<UINT>(BST_CHECKED)) << c.name;
      EXPECT_EQ(dialog.GetWindowText(), u"KAVRA Technologies Inc."_qs);
      c.act(dialog);
      // 99 is no case's answer, so an action that failed to close the dialog would show up as a
      // mismatch.
      return static_cast<INT_PTR>(99);
    });
    EXPECT_EQ(dialog.DoModal(), c.answer) << c.name;
  }
  platform::ui::PumpWaitingMessages();
}

}  // namespace
