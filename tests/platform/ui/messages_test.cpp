/*
 * Tests how messages, the quit request, registered message numbers and timers behave in one
 * program. Most tests use a recording window whose log is limited to the messages under test. They
 * post or send, look at the log before pumping, pump, and look again, which separates what runs at
 * once from what waits in the queue. Worker threads check order and blocking across threads, and a
 * manual clock lets timers fall due without real waiting.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <map>
#include <thread>

#include "platform/ui/pump.h"
#include "platform/ui/shared_message_file.h"
#include "platform/ui/winuser.h"
#include "platform/win/clock.h"
#include "platform/win/errors.h"
#include "support/ui_test.h"

namespace {

using platform::ui::PumpWaitingMessages;
using testing_support::CRecordingWnd;

class Messages : public testing_support::UiTest {};

TEST_F(Messages, PostedMessagesArriveInOrderOnTheUiThreadFromEveryThread) {
  CRecordingWnd w;
  w.only = {WM_APP + 1};
  ASSERT_TRUE(w.CreateTopLevel());
  const auto ui = std::this_thread::get_id();
  constexpr int kPerSender = 200;
  // The UI thread posts as sender 0 before any worker exists, so its 200 messages must be the
  // first in the queue.
  for (int i = 0; i < kPerSender; ++i) ASSERT_TRUE(PostMessageW(w, WM_APP + 1, 0, i));
  std::vector<std::thread> workers;
  for (WPARAM sender = 1; sender <= 2; ++sender)
    workers.emplace_back([&w, sender] {
      for (int i = 0; i < kPerSender; ++i) PostMessageW(w.m_hWnd, WM_APP + 1, sender, i);
    });
  // Joining before the pump makes sure that the full 600 messages are queued when the log is
  // checked.
  for (auto& t : workers) t.join();
  EXPECT_TRUE(w.log.empty()) << "posted messages wait for the queue";
  PumpWaitingMessages();
  ASSERT_EQ(w.log.size(), 3u * kPerSender);
  // Holds the next lParam expected from each sender, starting at 0. Senders 1 and 2 may interleave
  // freely, but neither may overtake itself.
  std::map<WPARAM, LPARAM> next;
  for (const auto& r : w.log) {
    EXPECT_EQ(r.thread, ui);
    EXPECT_EQ(r.lParam, next[r.wParam]++) << "in the order of sender " << r.wParam;
  }
  EXPECT_EQ(w.log[kPerSender - 1].wParam, 0u) << "the UI thread's posts came first";
  w.DestroyWindow();
}

TEST_F(Messages, SentMessagesRunAtOncePostedOnesLater) {
  CRecordingWnd w;
  w.only = {WM_APP + 1, WM_APP + 2};
  ASSERT_TRUE(w.CreateTopLevel());
  PostMessageW(w, WM_APP + 1, 0, 0);
  SendMessageW(w, WM_APP + 2, 0, 0);
  EXPECT_EQ(w.Messages(), (std::vector<UINT>{WM_APP + 2}));
  PumpWaitingMessages();
  EXPECT_EQ(w.Messages(), (std::vector<UINT>{WM_APP + 2, WM_APP + 1}));
  // The handle is copied first because the window object may no longer hold it after
  // DestroyWindow.
  HWND gone = w.m_hWnd;
  w.DestroyWindow();
  // Clearing the error first proves that the code read below comes from the failed post.
  SetLastError(0);
  EXPECT_FALSE(PostMessageW(gone, WM_APP + 1, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(SendMessageW(gone, WM_APP + 1, 0, 0), 0);
}

TEST_F(Messages, ASendFromAWorkerWaitsUntilTheUiThreadRanIt) {
  struct CAnswering : CRecordingWnd {
    std::atomic<bool>* returned = nullptr;
    // Starts as true, the failing value, so a handler that never ran cannot pass the check at the
    // end.
    bool returnedWhenRun = true;
    std::thread::id ranOn;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message != WM_USER + 7) return CRecordingWnd::WindowProc(message, wParam, lParam);
      returnedWhenRun = returned->load();
      ranOn = std::this_thread::get_id();
      return static_cast<LRESULT>(wParam) * 2;
    }
  } w;
  std::atomic<bool> returned{false};
  w.returned = &returned;
  ASSERT_TRUE(w.CreateTopLevel());
  LRESULT answer = 0;
  // The worker blocks inside SendMessageW until this thread handles the message. The pumping loop
  // must therefore come before join(); joining first would leave both threads waiting for each
  // other.
  std::thread worker([&] {
    answer = SendMessageW(w.m_hWnd, WM_USER + 7, 21, 0);
    returned = true;
  });
  while (!returned) PumpWaitingMessages();
  worker.join();
  EXPECT_EQ(answer, 42);
  EXPECT_EQ(w.ranOn, std::this_thread::get_id());
  EXPECT_FALSE(w.returnedWhenRun) << "the worker waited for the answer";
  w.DestroyWindow();
}

TEST_F(Messages, TheQuitMessageEndsTheLoopAfterWhatWasPostedBefore) {
  CRecordingWnd w;
  w.only = {WM_APP + 3};
  ASSERT_TRUE(w.CreateTopLevel());
  PostMessageW(w, WM_APP + 3, 0, 0);
  PostQuitMessage(3);
  // The quit was posted last, so the loop delivers the waiting message first and then returns the
  // quit code, 3.
  EXPECT_EQ(platform::ui::RunMessageLoop(), 3);
  EXPECT_EQ(w.Count(WM_APP + 3), 1u);
  w.DestroyWindow();
}

TEST_F(Messages, WhatWasPostedWhileTheProgramWaitedAllArrivesInTheLoopAfterwards) {
  CRecordingWnd w;
  w.only = {WM_APP + 4};
  ASSERT_TRUE(w.CreateTopLevel());
  int calls = 0;
  platform::ui::WaitWithEventsRunning(
      [&] {
        // The first call posts three messages and reports "not yet", the second ends the wait. The
        // messages thus arrive in the middle of waiting, which is the situation under test.
        if (calls++ == 0)
          for (WPARAM i = 0; i < 3; ++i) PostMessageW(w, WM_APP + 4, i, 0);
        return calls > 1;
      },
      1000);
  EXPECT_EQ(w.Count(WM_APP + 4), 0u) << "a waiting program takes its posted messages itself";
  PostQuitMessage(5);
  // Stuck behind a backlog, the quit would never come: the loop ends on its own after a while.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
  // The guard's -1 differs from the expected 5, so a stuck loop becomes a failed check after five
  // seconds and not a hang.
  guard.start(5000);
  EXPECT_EQ(platform::ui::RunMessageLoop(), 5);
  EXPECT_EQ(w.Count(WM_APP + 4), 3u);
  w.DestroyWindow();
}

TEST_F(Messages, RegisteredMessagesHaveOneNumberPerName) {
  UINT a = RegisterWindowMessageW(u"Kvr3000NewBM");
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(RegisterWindowMessageW(u"KVR3000NEWBM"), a) << "names compare without case";
  UINT b = RegisterWindowMessageW(u"ACTIVATEOTHERLANGUAGE");
  EXPECT_GE(b, 0xC000u);
  EXPECT_NE(a, b);
  EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
}

TEST(SharedMessageFile, OnlyNumbersOfTheRegisteredRangeCountAndEntriesReadBack) {
  using platform::ui::LookUpSharedMessage;
  using platform::ui::SharedMessageEntry;
  const struct {
    const char* what;
    QByteArray file;
    // id is the number found for the name, or 0. next is the number to hand out, one past the
    // highest valid entry: 49153 is 0xC001, so 0xC002 follows. It is 0 once 0xFFFF has been used.
    UINT id, next;
  } cases[] = {
      {"empty", "", 0, 0xC000},
      {"found without case", "49152\tOther\n49153\tkvr3000newbm\n", 0xC001, 0xC002},
      {"a system message number is no entry", "16\tKvr3000NewBM\n", 0, 0xC000},
      {"a number past the range does not end the handing out", "70000\tOther\n49160\tX\n", 0, 49161},
      {"the range used up", "65535\tOther\n", 0, 0},
      {"no number", "abc\tKvr3000NewBM\n\tKvr3000NewBM\n", 0, 0xC000},
  };
  for (const auto& c : cases) {
    const platform::ui::CSharedMessageLookup found = LookUpSharedMessage(c.file, QStringLiteral("Kvr3000NewBM"));
    EXPECT_EQ(found.id, c.id) << c.what;
    EXPECT_EQ(found.next, c.next) << c.what;
  }
  // An entry after a last line without its break starts a line of its own.
  QByteArray file = "49152\tOther";
  // The function is given the present contents so that it can tell whether a line break must come
  // first; without one, "Mine" would run into the "Other" line.
  file += SharedMessageEntry(file, 0xC001, QStringLiteral("Mine"));
  EXPECT_EQ(LookUpSharedMessage(file, QStringLiteral("Mine")).id, 0xC001u);
  EXPECT_EQ(LookUpSharedMessage(file, QStringLiteral("Other")).id, 0xC000u);
  // A line break inside a name would split the entry into two lines, so the result is empty and
  // nothing gets added.
  EXPECT_TRUE(SharedMessageEntry({}, 0xC000, QStringLiteral("two\nlines")).isEmpty());
  EXPECT_TRUE(SharedMessageEntry({}, 0xC000, QString(QChar(0xD800))).isEmpty()) << "a lone surrogate";
}

class Timers : public testing_support::UiTest {};

TEST_F(Timers, FireByIdOnTheClockAndCoalesceMissedTicks) {
  platform::CManualClock clock;
  platform::CClockScope scope(clock);
  CRecordingWnd w;
  w.only = {WM_TIMER};
  ASSERT_TRUE(w.CreateTopLevel());
  EXPECT_EQ(w.SetTimer(7, 1000), 7u);
  EXPECT_EQ(w.SetTimer(8, 60), 8u);
  auto fired = [&] {
    PumpWaitingMessages();
    std::vector<WPARAM> ids;
    for (const auto& r : w.log) ids.push_back(r.wParam);
    // The log is cleared after reading, so each call returns only what fired since the one before.
    w.Clear();
    return ids;
  };
  clock.Advance(59);
  EXPECT_TRUE(fired().empty());
  clock.Advance(1);
  EXPECT_EQ(fired(), (std::vector<WPARAM>{8}));
  // The clock now stands at 1000. Timer 8 has been due since 120 and timer 7 since just now, hence
  // the order 8, 7.
  clock.Advance(940);
  EXPECT_EQ(fired(), (std::vector<WPARAM>{8, 7})) << "one message for the periods missed, earliest due first";
  EXPECT_EQ(w.SetTimer(7, 1000), 7u) << "renewing starts the period again";
  // Timer 7 was renewed at 1000 and is next due at 2000. At 1500 only timer 8 fires; the later
  // step to 2100 brings timer 7 alone, as 8 has been killed.
  clock.Advance(500);
  EXPECT_EQ(fired(), (std::vector<WPARAM>{8}));
  EXPECT_TRUE(w.KillTimer(8));
  EXPECT_FALSE(w.KillTimer(8));
  clock.Advance(600);
  EXPECT_EQ(fired(), (std::vector<WPARAM>{7}));

  // The timer procedure is a plain function and cannot capture, so it counts in a static, which is
  // reset in case the test runs again.
  static int calls = 0;
  calls = 0;
  UINT_PTR id = SetTimer(nullptr, 0, 100, [](HWND, UINT message, UINT_PTR, DWORD) { calls += message == WM_TIMER; });
  EXPECT_NE(id, 0u);
  clock.Advance(100);
  PumpWaitingMessages();
  EXPECT_EQ(calls, 1) << "a timer without a window calls its procedure";
  EXPECT_TRUE(KillTimer(nullptr, id));

  w.DestroyWindow();
  // Timer 7 was still set when its window went, so this passes its due time with the window gone.
  clock.Advance(5000);
  PumpWaitingMessages();
  EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(0x12345), 1, 10, nullptr), 0u);
}

}  // namespace
