// The gallery's small windows: the message box's buttons and answers by caption, the file
// dialogs' filter, the prompt and the progress window.
#include "gallery/pane/gallery_tools.h"

#include <gtest/gtest.h>

#include "gallery/pane/gallery_progress_dialog.h"
#include "platform/ui/dialog.h"
#include "platform/win/window_constants.h"
#include "support/ui_test.h"

namespace {

// Checks the message box helpers, the file dialog filter and the progress window. No message box
// is shown: one helper turns captions into a button set, and a second turns that set and the
// pressed button's id into the answer. The progress window is created for real, and its Cancel
// button is pressed by sending it the command message.
TEST(GalleryTools, TheCaptionsChooseTheButtonsAndTheAnswers) {
  struct Case {
    const char16_t *b1, *b2, *b3;
    UINT buttons;
    int id;
    int answer;
  };
  const Case cases[] = {
      {u"OK", u"", u"", MB_OK, IDOK, 1},
      {u"OK", u"Cancel", u"", MB_OKCANCEL, IDCANCEL, 0},
      {u"Yes", u"No", u"", MB_YESNO, IDNO, 2},
      {u"Yes", u"No", u"Cancel", MB_YESNOCANCEL, IDCANCEL, 3},  // Escape
      {u"Yes", u"No", u"Cancel", MB_YESNOCANCEL, IDYES, 1},
      {u"Abort", u"", u"", MB_ABORTRETRYIGNORE, IDRETRY, 2},
      {u"Abort", u"", u"", MB_ABORTRETRYIGNORE, IDIGNORE, 3},
      {u"Retry", u"Cancel", u"", MB_RETRYCANCEL, IDRETRY, 1},
      {u"Retry", u"Cancel", u"", MB_RETRYCANCEL, IDCANCEL, 2},
      {u"Close", u"", u"", MB_OK, IDOK, 1},
  };
  // The set computed from the captions feeds the second call, because an id has no fixed answer:
  // IDCANCEL gives 0 for OK/Cancel, 3 for Yes/No/Cancel and 2 for Retry/Cancel.
  for (const Case& c : cases) {
    const UINT buttons =
        CGalleryTools::MessageBoxButtons(QString::fromUtf16(c.b1), QString::fromUtf16(c.b2), QString::fromUtf16(c.b3));
    EXPECT_EQ(buttons, c.buttons) << QString::fromUtf16(c.b1).toStdString();
    EXPECT_EQ(CGalleryTools::MessageBoxAnswer(buttons, c.id), c.answer) << c.id;
  }
  EXPECT_EQ(CGalleryTools::MessageBoxIcon(2), MB_ICONQUESTION);
  EXPECT_EQ(CGalleryTools::MessageBoxIcon(5), 0u);
}

TEST(GalleryTools, TheFilterBecomesPairsEndedTwice) {
  // The length is passed because the literal holds nulls that would otherwise end it early: 15
  // characters, a null, 3 characters and two nulls make 21.
  EXPECT_EQ(CGalleryTools::FileDialogFilter(QString()), std::u16string(u"All Files (*.*)\0*.*\0\0", 21));
  EXPECT_EQ(CGalleryTools::FileDialogFilter(QStringLiteral("Pictures|*.png;*.jpg")),
            std::u16string(u"Pictures\0*.png;*.jpg\0\0", 22));
}

TEST(GalleryTools, TheProgressWindowTruncatesAndCancelsWithoutClosing) {
  auto dialog = CreateGalleryProgressDialog(QString());
  ASSERT_NE(dialog, nullptr);
  auto* window = static_cast<CProgressDialogImpl*>(dialog.get());
  EXPECT_EQ(window->GetWindowText(), QStringLiteral("Progress"));
  // 99.9 percent is cut to 99, not rounded up to a full bar, while 2.0 is held at 100.
  dialog->SetProgress(0.999f);
  EXPECT_EQ(window->GetProgressPosition(), 99);
  dialog->SetProgress(2.0f);
  EXPECT_EQ(window->GetProgressPosition(), 100);
  EXPECT_FALSE(dialog->IsCancelled());
  window->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_TRUE(dialog->IsCancelled());
  EXPECT_TRUE(::IsWindow(window->GetSafeHwnd()));
  // Cancelling has only set the flag; Close destroys the window, and the dialog object outlives
  // it, so its handle can still be asked for.
  dialog->Close();
  EXPECT_FALSE(::IsWindow(window->GetSafeHwnd()));
  platform::ui::PumpWaitingMessages();
}

}  // namespace
