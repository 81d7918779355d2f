/*
 * Checks the texts, bar positions and size of the progress window, and the starting state of the
 * print progress dialog. For saving, the window is given a title and the numbers of pages and
 * attachments, and has a bar. For loading it is given just an owner, has no bar and shows texts
 * without totals. The tests call the progress methods directly and read the text and the bar after
 * each call.
 */
#include "dialogs/progress_wnd.h"

#include <gtest/gtest.h>

#include "core/win/system_facts.h"
#include "dialogs/print_progress_dialog.h"
#include "support/ui_test.h"

namespace {

using testing_support::UiTest;

class ProgressWndTest : public UiTest {};

int BarRangeHigh(CProgressCtrl* bar) {
  int low = 0, high = 0;
  bar->GetRange(low, high);
  return high;
}

TEST_F(ProgressWndTest, SavingThreePagesAndTwoAttachments) {
  CProgressWnd window(nullptr, u"Saving Pagora File"_qs, 3, 2);
  ASSERT_TRUE(window.GetSafeHwnd());
  CProgressCtrl* bar = window.GetProgressBar();
  ASSERT_NE(bar, nullptr);
  // Positions count from 0, so 3 pages and 2 attachments end at 3 + 2 - 1 = 4.
  EXPECT_EQ(BarRangeHigh(bar), 4);
  EXPECT_EQ(window.GetStatusText(), u"Saving Page 1..."_qs);

  struct Step {
    bool attachment;
    int index;
    const char16_t* text;
    int position;
  };
  // A page index names the page just saved, so the text is about the next item: index 0 gives
  // "page 2" and position 1. After the last page that item is the first attachment. An attachment
  // index names the one being saved, so its position is 3 pages + index, and index 0 repeats the
  // text and position of page index 2.
  const Step steps[] = {
      {false, 0, u"Saving page 2 of 3", 1},       {false, 1, u"Saving page 3 of 3", 2},
      {false, 2, u"Saving attachment 1 of 2", 3}, {true, 0, u"Saving attachment 1 of 2", 3},
      {true, 1, u"Saving attachment 2 of 2", 4},  {true, 2, u"", 4},  // position 5 shows as the end
  };
  for (const Step& s : steps) {
    if (s.attachment)
      window.OnAttachmentProgress(s.index);
    else
      window.OnPageProgress(s.index);
    SCOPED_TRACE(testing::Message() << (s.attachment ? "attachment " : "page ") << s.index);
    EXPECT_EQ(window.GetStatusText(), QString::fromUtf16(s.text));
    EXPECT_EQ(bar->GetPos(), s.position);
  }
}

TEST_F(ProgressWndTest, OnePageWithoutAttachmentsEmptiesTheText) {
  CProgressWnd window(nullptr, u"Saving Pagora File"_qs, 1, 0);
  ASSERT_NE(window.GetProgressBar(), nullptr);
  EXPECT_EQ(BarRangeHigh(window.GetProgressBar()), 0);
  // The only page is done and no attachment follows, so there is no next item to name.
  window.OnPageProgress(0);
  EXPECT_EQ(window.GetStatusText(), QString());
}

TEST_F(ProgressWndTest, LoadingHasNoBar) {
  CProgressWnd window(nullptr);
  ASSERT_TRUE(window.GetSafeHwnd());
  EXPECT_EQ(window.GetProgressBar(), nullptr);
  EXPECT_EQ(window.GetDlgItem(CProgressWnd::kProgressBarId), nullptr);
  EXPECT_EQ(window.GetStatusText(), u"Loading Page 1..."_qs);
  // There is no bar to move here; the call shows that a loading window takes it all the same.
  window.SetPosition(3);
  window.OnPageProgress(4);
  // When loading, the page number appears as it was passed, while the attachment number below is
  // one more than its index.
  EXPECT_EQ(window.GetStatusText(), u"Loaded page 4"_qs);
  window.OnAttachmentProgress(0);
  EXPECT_EQ(window.GetStatusText(), u"Loading attachment 1"_qs);
}

TEST_F(ProgressWndTest, WindowSizeAndHighContrast) {
  // Read from the system, so the expected sizes follow the platform's caption and frame.
  const int caption = GetSystemMetrics(SM_CYCAPTION), frame = GetSystemMetrics(SM_CYDLGFRAME);
  CRect normal, contrast;
  {
    CProgressWnd window(nullptr, u"t"_qs, 2, 0);
    window.GetWindowRect(&normal);
  }
  {
    CSystemFacts facts;
    facts.highContrastOn = true;
    // Must be in force before the window is built, because the size is fixed then. Being declared
    // first, it also outlasts the window.
    CSystemFactsScope scope(facts);
    CProgressWnd window(nullptr, u"t"_qs, 2, 0);
    window.GetWindowRect(&contrast);
  }
  // Width 250 - 55 + 2 frames + 10; height caption + 58 + 2 frames, and 10 more at the bottom.
  EXPECT_EQ(normal.Width(), 205 + 2 * frame);
  EXPECT_EQ(normal.Height(), caption + 58 + 2 * frame + 10);
  EXPECT_EQ(contrast.Width(), normal.Width() + 100);
  EXPECT_EQ(contrast.Height(), normal.Height() + 5);
}

TEST_F(ProgressWndTest, PrintProgressStartsAtOneOfFive) {
  CPrintProgressDialog dialog;
  ASSERT_TRUE(dialog.Create());
  EXPECT_EQ(dialog.GetWindowText(), u"Printing"_qs);
  int low = 0, high = 0;
  // The range starts at 1, not 0, so the first position is the low end.
  dialog.m_progress.GetRange(low, high);
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 5);
  EXPECT_EQ(dialog.m_progress.GetPos(), 1);
  EXPECT_EQ(dialog.m_text.GetWindowText(), u"Page x of y"_qs);
  dialog.DestroyWindow();
}

}  // namespace
