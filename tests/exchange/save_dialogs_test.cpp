// The Save As dialog (its filters, flags and extension sync) and the hidden Flash-save wait (its
// polls on the clock, its two answers, never shown).
#include <algorithm>

#include "annotations/annotation.h"
#include "annotations/media/flash_annotation.h"
#include "exchange/file_save_as_dialog.h"
#include "exchange/flash_save_dialog.h"
#include "fakes/flash_container_fake.h"
#include "platform/ui/script.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"
#include "support/ui_test.h"

namespace {

using platform::ui::CUiScript;

class SaveAsDialog : public testing_support::UiTest {};

TEST_F(SaveAsDialog, OffersTheThreeFormatsWithTheSaveFlags) {
  CFileSaveAsDialog dialog(QStringLiteral("/tmp/out/lesson.pagora"));
  // Filter indexes count from 1: 1 is .pagora, 2 and 3 are both .vqk. The extension therefore
  // cannot tell the two older formats apart; only the index can.
  EXPECT_EQ(CFileSaveAsDialog::FilterList(),
            QStringLiteral("KAVRA Pagora 9.5 (*.pagora)|*.pagora|KAVRA Pagora 9.0/9.1 (*.vqk)|*.vqk|"
                           "KAVRA Pagora 8.0 (*.vqk)|*.vqk||"));
  // Masked, so only the four bits of 0x8806 are required and further flags do not fail the test.
  EXPECT_EQ(dialog.m_ofn.Flags & 0x8806u, 0x8806u);
  EXPECT_EQ(dialog.m_ofn.lStructSize, 88u);
  EXPECT_EQ(platform::QStr(dialog.m_ofn.lpstrDefExt), QStringLiteral("pagora"));

  // The caller's filter index goes in; the chosen path comes out, a bare name with the chosen
  // format's extension (the second format is the legacy one).
  dialog.m_ofn.nFilterIndex = 2;
  CUiScript script;
  script.SaveFile(QStringLiteral("/tmp/out/renamed"));
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(script.Requests()[0].text, QStringLiteral("/tmp/out/lesson.pagora"));
  // The added extension follows filter 2 and not the default extension, which is "pagora".
  EXPECT_EQ(dialog.GetPathName(), QStringLiteral("/tmp/out/renamed.vqk"));
  EXPECT_EQ(dialog.m_ofn.nFilterIndex, 2u);
}

TEST_F(SaveAsDialog, TheTypedExtensionFollowsTheChosenFormat) {
  struct Case {
    QString typed;
    DWORD filter;
    QString after;
  };
  // Only the last extension is replaced, so "my.notes.txt" becomes "my.notes.pagora". A name
  // without one is left bare here, although closing the dialog adds one.
  const Case cases[] = {{QStringLiteral("lesson.txt"), 3, QStringLiteral("lesson.vqk")},
                        {QStringLiteral("lesson.vqk"), 1, QStringLiteral("lesson.pagora")},
                        {QStringLiteral("lesson.pagora"), 2, QStringLiteral("lesson.vqk")},
                        {QStringLiteral("my.notes.txt"), 1, QStringLiteral("my.notes.pagora")},
                        {QStringLiteral("lesson"), 3, QStringLiteral("lesson")}};
  for (const Case& c : cases) {
    CFileSaveAsDialog dialog(QStringLiteral("/tmp/out/") + c.typed);
    dialog.m_ofn.nFilterIndex = c.filter;
    // Called directly, with no dialog on screen; the format comes from the filter index set just
    // before.
    dialog.OnTypeChange();
    EXPECT_EQ(dialog.GetTypedFileName(), c.after) << c.typed.toStdString();
    EXPECT_EQ(platform::QStr(dialog.m_ofn.lpstrFile), QStringLiteral("/tmp/out/") + c.after) << "the folder stays";
  }
}

// Runs the dialog on a clock moved by hand, so that five seconds of polling take no real time and
// each poll can be met exactly. Flash objects made here belong to the fixture, which releases them
// in TearDown.
class FlashSaveDialog : public testing_support::UiTest {
 protected:
  // A Flash object whose movie keeps a state (hasMovie) or has none to write.
  IUnknown* MakeFlash(bool hasMovie, CFlashContainerFake** container) {
    auto* flash = new CoAnnotationFlash(nullptr, ANNKIND_FLASH);
    auto* fake = new CFlashContainerFake;
    fake->hasMovie = hasMovie;
    flash->SetContainer(fake);
    *container = fake;
    // The conversion names IFlashAnnotation as the way to IUnknown. A test that needs the class
    // again has to cast back through the same interface, or the pointer could be wrong.
    objects.push_back(static_cast<IFlashAnnotation*>(flash));
    return objects.back();
  }
  void TearDown() override {
    for (IUnknown* o : objects) o->Release();
    UiTest::TearDown();
  }
  // Runs the dialog on the clock, polling until it ends; the hook runs before each poll.
  INT_PTR Run(CFlashSaveDialog& dialog, const std::function<void(int)>& beforePoll = nullptr) {
    CUiScript script;
    script.Dialog([&](HWND d) {
      // Never on screen, whatever asks to show it.
      ShowWindow(d, SW_SHOW);
      EXPECT_FALSE(IsWindowVisible(d));
      // Twelve polls are more than the ten after which the dialog gives up, so a wait that should
      // have ended shows up in the tick count.
      for (int poll = 1; poll <= 12; ++poll) {
        if (beforePoll) beforePoll(poll);
        // 499 ms and then 1 ms make one interval of 500 ms: nothing may be counted after the first
        // step, and one poll after the second.
        clock.Advance(499);
        platform::ui::PumpWaitingMessages();
        EXPECT_EQ(dialog.TickCount(), std::min(poll - 1, ended)) << "not before half a second";
        clock.Advance(1);
        platform::ui::PumpWaitingMessages();
        // An ended dialog no longer counts. If it ended at poll 1, poll 2 still finds a count of
        // 1, and the loop stops.
        if (dialog.TickCount() < poll) break;
        ended = poll;
      }
      return IDCANCEL;
    });
    return dialog.DoModal();
  }
  platform::CManualClock clock;
  // Must stay below the clock it refers to: members are destroyed in reverse order, so the scope
  // goes first.
  platform::CClockScope scope{clock};
  std::vector<IUnknown*> objects;
  int ended = 100;
};

TEST_F(FlashSaveDialog, EveryStateWrittenAtTheFirstPollEndsWithOne) {
  CFlashContainerFake* noMovie = nullptr;
  IUnknown* first = MakeFlash(false, &noMovie);
  // Objects that are no Flash annotation count as done.
  CFlashSaveDialog dialog({first, nullptr});
  EXPECT_EQ(Run(dialog), kFlashSaveAllWritten);
  EXPECT_EQ(dialog.TickCount(), 1);
}

TEST_F(FlashSaveDialog, AMovieThatNeverAnswersEndsWithThreeAfterFiveSeconds) {
  CFlashContainerFake* silent = nullptr;
  CFlashSaveDialog dialog({MakeFlash(true, &silent)});
  EXPECT_EQ(Run(dialog), kFlashSaveTimedOut);
  // Ten polls of half a second make the five seconds.
  EXPECT_EQ(dialog.TickCount(), 10);
  EXPECT_NE(std::find(silent->calls.begin(), silent->calls.end(), "WriteState"), silent->calls.end())
      << "the movie was asked to write its state";
}

TEST_F(FlashSaveDialog, TheWaitEndsWhenTheLastMovieAnswers) {
  CFlashContainerFake* quick = nullptr;
  CFlashContainerFake* slow = nullptr;
  IUnknown* a = MakeFlash(true, &quick);
  IUnknown* b = MakeFlash(true, &slow);
  CFlashSaveDialog dialog({a, b});
  auto* flashA = static_cast<CoAnnotationFlash*>(static_cast<IFlashAnnotation*>(a));
  auto* flashB = static_cast<CoAnnotationFlash*>(static_cast<IFlashAnnotation*>(b));
  EXPECT_EQ(Run(dialog,
                [&](int poll) {
                  // Storing the state stands for the movie's answer. The quick movie's answer at
                  // poll 1 must not end the wait; the slow one answers at poll 10, the very poll
                  // at which the time runs out.
                  if (poll == 1) flashA->SetPersistenceData(QStringLiteral("<a/>"));
                  if (poll == 10) flashB->SetPersistenceData(QStringLiteral("<b/>"));
                }),
            kFlashSaveAllWritten)
      << "one wins over three at the tenth poll";
  EXPECT_EQ(dialog.TickCount(), 10);
}

}  // namespace
