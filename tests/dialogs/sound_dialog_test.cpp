/*
 * Runs CSoundDialog modally and works it from inside. Run queues the test's action, and answers
 * for any message boxes, with the UI script and then calls DoModal, so the checks on controls
 * happen in the action and the checks on the result after Run. Sound and time are simulated, which
 * lets playback end by moving the clock. The dialog object outlives its window, so GetSound and
 * IsCorner are read once it has closed.
 */
#include "dialogs/sound_dialog.h"

#include <gtest/gtest.h>

#include "platform/sound/mci.h"
#include "platform/ui/pump.h"
#include "platform/ui/script.h"
#include "platform/win/clock.h"
#include "support/environment.h"
#include "support/ui_test.h"
#include "support/wave_file.h"

namespace {

using platform::ui::CUiRequest;
using testing_support::UiTest;
using testing_support::WidgetOf;

class SoundDialogTest : public UiTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_owner.CreateTopLevel());
    const std::string dir = testing_support::MakeTempFolder("sound-dialog");
    // The length of 1200 milliseconds is what the times in the playback test rest on.
    m_wave = QString::fromStdString(testing_support::WriteFile(dir + "/beep.wav", testing_support::MakeWave(1200)));
  }
  void TearDown() override {
    m_owner.DestroyWindow();
    UiTest::TearDown();
  }
  // Runs the dialog; the action works it and answers how it ends when it has not ended itself.
  INT_PTR Run(CSoundDialog& dialog, std::function<INT_PTR(CSoundDialog&)> action, int boxes = 0) {
    // The answers are used in the order queued: the dialog itself first, then its boxes as they
    // appear. All must be queued before DoModal, which returns only when the dialog has closed.
    m_script.Dialog([&](HWND) { return action(dialog); });
    // The message boxes are dialogs of their own: each keeps its caption and texts.
    for (int i = 0; i < boxes; ++i)
      m_script.Dialog([this](HWND box) {
        QString texts;
        // Gathers the text of every child, so a test can look for a message without knowing which
        // control carries it.
        for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
          texts += CWnd::FromHandle(child)->GetWindowText() + u"|"_qs;
        m_boxes.push_back({CWnd::FromHandle(box)->GetWindowText(), texts});
        // Closes the box with OK; the dialog's handler that opened it then carries on.
        return static_cast<INT_PTR>(IDOK);
      });
    return dialog.DoModal();
  }
  struct CBox {
    QString caption, texts;
  };
  std::vector<CBox> m_boxes;
  // Sent, not posted: the dialog has handled the click when this returns, and the next line can
  // check its effect.
  static void Click(CSoundDialog& d, UINT id) {
    ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(d, id)));
  }
  static bool Enabled(CSoundDialog& d, int id) { return ::IsWindowEnabled(::GetDlgItem(d, id)) != FALSE; }

  // Declared before the scope that installs it, so the clock is there first and is destroyed after
  // the scope.
  platform::CManualClock m_clock;
  platform::CClockScope m_clockScope{m_clock};
  platform::CSimulatedSoundScope m_simulated;
  platform::ui::CUiScript m_script;
  testing_support::CRecordingWnd m_owner;
  QString m_wave;
};

TEST_F(SoundDialogTest, ShowsTheTokenAndKeepsItWithoutChanges) {
  struct Case {
    QString sound;
    QString shown;
  } cases[] = {{u"sounds/beep.wav"_qs, u"beep"_qs}, {u"snd/a.wav"_qs, u"Attached Sound"_qs}};
  // A file in "sounds/" is shown by its bare name and another path as "Attached Sound". The shown
  // text is no path, so an OK without changes must return the original string and not what the box
  // says.
  for (const Case& c : cases) {
    CSoundDialog dialog(c.sound, false, CFilePath(m_wave), false, &m_owner);
    EXPECT_EQ(Run(dialog,
                  [&](CSoundDialog& d) {
                    EXPECT_EQ(d.GetDlgItemText(CSoundDialog::kEditId), c.shown);
                    EXPECT_EQ(d.IsDlgButtonChecked(CSoundDialog::kObjectId), static_cast<UINT>(BST_CHECKED));
                    EXPECT_EQ(d.GetWindowText(), u"Insert Sound"_qs);
                    // This ends the dialog with IDOK first, so the IDCANCEL returned below does
                    // not count. If OK had failed to close it, Run would return IDCANCEL and the
                    // test would fail.
                    d.OnOK();
                    return IDCANCEL;
                  }),
              IDOK);
    EXPECT_EQ(dialog.GetSound(), c.sound);
    EXPECT_FALSE(dialog.IsCorner());
  }
}

TEST_F(SoundDialogTest, AnEmptySoundDisablesTheChoiceUntilSomethingIsTyped) {
  CSoundDialog dialog(QString(), true, CFilePath(), false, &m_owner);
  Run(dialog, [](CSoundDialog& d) {
    EXPECT_FALSE(Enabled(d, CSoundDialog::kPlayId));
    EXPECT_FALSE(Enabled(d, IDOK));
    EXPECT_FALSE(Enabled(d, CSoundDialog::kRemoveId));
    QWidget* edit = WidgetOf(::GetDlgItem(d, CSoundDialog::kEditId));
    // The text comes in as key events and not through SetDlgItemText, so the buttons are checked
    // against real typing. Backspace empties the box again and must disable OK once more.
    edit->setFocus();
    testing_support::SendKey(edit, Qt::Key_X, Qt::NoModifier, u"x"_qs);
    EXPECT_EQ(d.GetDlgItemText(CSoundDialog::kEditId), u"x"_qs);
    EXPECT_TRUE(Enabled(d, CSoundDialog::kPlayId));
    EXPECT_TRUE(Enabled(d, IDOK));
    testing_support::SendKey(edit, Qt::Key_Backspace);
    EXPECT_FALSE(Enabled(d, IDOK));
    return IDCANCEL;
  });
}

// After 600 of the sound's 1200 milliseconds the player is still there; another 1000 makes 1600,
// which is past the end.
TEST_F(SoundDialogTest, PlayPreviewsUntilTheSoundEnds) {
  CSoundDialog dialog(u"sounds/beep.wav"_qs, true, CFilePath(m_wave), false, &m_owner);
  Run(dialog, [this](CSoundDialog& d) {
    Click(d, CSoundDialog::kPlayId);  // the shown text stands for the current sound file
    EXPECT_NE(d.Player(), nullptr);
    EXPECT_EQ(d.GetDlgItemText(CSoundDialog::kPlayId), u"Stop"_qs);
    m_clock.Advance(600);
    platform::ui::PumpWaitingMessages();
    EXPECT_NE(d.Player(), nullptr);
    m_clock.Advance(1000);
    // The end is noticed while messages are handled, so the test waits for it and moves the clock
    // on at each look.
    testing_support::WaitFor([&] {
      m_clock.Advance(500);
      return d.Player() == nullptr;
    });
    EXPECT_EQ(d.Player(), nullptr);
    EXPECT_EQ(d.GetDlgItemText(CSoundDialog::kPlayId), u"Play"_qs);
    // Play, then Stop by the same button.
    Click(d, CSoundDialog::kPlayId);
    EXPECT_NE(d.Player(), nullptr);
    Click(d, CSoundDialog::kPlayId);
    // The second click drops the player at once, with no time passing.
    EXPECT_EQ(d.Player(), nullptr);
    return IDCANCEL;
  });
}

TEST_F(SoundDialogTest, AMissingFileWarnsAndOkStaysOpen) {
  CSoundDialog dialog(u"sounds/beep.wav"_qs, true, CFilePath(m_wave), false, &m_owner);
  const INT_PTR result = Run(
      dialog,
      [this](CSoundDialog& d) {
        d.SetDlgItemText(CSoundDialog::kEditId, m_wave + u".gone"_qs);
        // Opens the first of the two boxes, and the OK that follows the second. Both come from the
        // same missing file, and neither may close the dialog or leave a player.
        Click(d, CSoundDialog::kPlayId);
        EXPECT_EQ(d.Player(), nullptr);
        d.OnOK();
        // Still open: a real file then ends it.
        d.SetDlgItemText(CSoundDialog::kEditId, m_wave);
        d.OnOK();
        return IDCANCEL;
      },
      2);
  EXPECT_EQ(result, IDOK);
  // A path typed in by hand is returned as it is.
  EXPECT_EQ(dialog.GetSound(), m_wave);
  ASSERT_EQ(m_boxes.size(), 2u);  // at Play and at OK
  for (const CBox& box : m_boxes) {
    EXPECT_TRUE(box.texts.contains(u"The specified sound file does not exist."_qs)) << box.texts.toStdString();
    EXPECT_EQ(box.caption, u"KAVRA Pagora Interactive Viewer"_qs);
  }
  EXPECT_EQ(m_script.Unanswered(), 0);
}

// Three dialogs follow: one removes the sound, one is opened with the object choice barred, and
// one is confirmed with an empty box.
TEST_F(SoundDialogTest, RemoveSoundAndTheDisabledObjectChoice) {
  CSoundDialog remove(u"sounds/beep.wav"_qs, false, CFilePath(m_wave), false, &m_owner);
  EXPECT_EQ(Run(remove,
                [](CSoundDialog& d) {
                  // Closes the dialog by itself with IDOK, so the returned IDCANCEL has no effect.
                  // The corner is then chosen too, although the dialog was opened with the object.
                  Click(d, CSoundDialog::kRemoveId);
                  return IDCANCEL;
                }),
            IDOK);
  EXPECT_TRUE(remove.GetSound().isEmpty());
  EXPECT_TRUE(remove.IsCorner());

  // The fourth argument bars the object choice and outweighs the second, which asks for it: the
  // corner is checked from the start and stays after OK.
  CSoundDialog corner(u"sounds/beep.wav"_qs, false, CFilePath(m_wave), true, &m_owner);
  Run(corner, [](CSoundDialog& d) {
    EXPECT_FALSE(Enabled(d, CSoundDialog::kObjectId));
    EXPECT_EQ(d.IsDlgButtonChecked(CSoundDialog::kCornerId), static_cast<UINT>(BST_CHECKED));
    d.OnOK();
    return IDCANCEL;
  });
  EXPECT_TRUE(corner.IsCorner());

  // An emptied edit box empties the sound.
  CSoundDialog emptied(u"sounds/beep.wav"_qs, false, CFilePath(m_wave), false, &m_owner);
  Run(emptied, [](CSoundDialog& d) {
    d.SetDlgItemText(CSoundDialog::kEditId, QString());
    d.OnOK();
    return IDCANCEL;
  });
  EXPECT_TRUE(emptied.GetSound().isEmpty());
}

TEST_F(SoundDialogTest, HelpIsComingSoon) {
  CSoundDialog dialog(u"sounds/beep.wav"_qs, false, CFilePath(m_wave), false, &m_owner);
  Run(
      dialog,
      [](CSoundDialog& d) {
        // The help box is modal, so Click returns only after the one scripted answer has closed
        // it.
        Click(d, CSoundDialog::kHelpId);
        return IDCANCEL;
      },
      1);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_TRUE(m_boxes[0].texts.contains(u"Comming Soon"_qs));
  EXPECT_EQ(m_boxes[0].caption, u"Help"_qs);
}

}  // namespace
