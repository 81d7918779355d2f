#include "core/ui/message_box.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/lang/gui_lang.h"
#include "core/lang/lang_test_support.h"
#include "core/ui/ui_test_support.h"
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/script.h"

namespace {

using ui_test::ExStyleOf;
using ui_test::PlaceOf;
using ui_test::StyleOf;
using ui_test::TextOf;

struct CButtonSeen {
  int id = 0;
  QString text;
  DWORD style = 0;
  RECT place;
};

// A box as it showed.
struct CBoxSeen {
  QString caption;
  HWND owner = nullptr;
  DWORD exStyle = 0;
  RECT window;
  RECT client;
  QString text;
  RECT textPlace;
  int textInkLeft = -1;  // the leftmost column of the text's ink in its control
  int textNeeds = 0;     // the height the text's label needs at its width
  RECT iconPlace;
  HICON icon = nullptr;
  std::vector<CButtonSeen> buttons;
};

CBoxSeen Look(HWND box) {
  CBoxSeen seen;
  seen.caption = TextOf(box);
  seen.owner = GetWindow(box, GW_OWNER);
  seen.exStyle = ExStyleOf(box);
  GetWindowRect(box, &seen.window);
  GetClientRect(box, &seen.client);
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(child) > 0) {
      seen.buttons.push_back({GetDlgCtrlID(child), TextOf(child), StyleOf(child), PlaceOf(child)});
    } else if ((StyleOf(child) & 0xF) == SS_ICON) {
      seen.iconPlace = PlaceOf(child);
      seen.icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
    } else {
      seen.text = TextOf(child);
      seen.textPlace = PlaceOf(child);
      const QWidget* label = testing_support::WidgetOf(child);
      seen.textNeeds = label->heightForWidth(label->width());
      const QImage shot = testing_support::WidgetOf(child)->grab().toImage();
      for (int x = 0; x < shot.width() && seen.textInkLeft < 0; ++x)
        for (int y = 0; y < shot.height(); ++y)
          if (qGray(shot.pixel(x, y)) < 128) {
            seen.textInkLeft = x;
            break;
          }
    }
  }
  return seen;
}

constexpr DWORD kFirstButtonStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_MULTILINE | BS_DEFPUSHBUTTON;
constexpr DWORD kOtherButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_MULTILINE;

class MessageBoxes : public testing_support::UiTest {
 protected:
  // Answers the next box by pressing a button (0: by its close box) after looking at it.
  void Answer(int button) {
    m_script.Dialog([this, button](HWND box) -> INT_PTR {
      m_seen = Look(box);
      if (button)
        SendMessageW(GetDlgItem(box, button), BM_CLICK, 0, 0);
      else
        SendMessageW(box, WM_CLOSE, 0, 0);
      return -1;
    });
  }

  platform::CDisplayFactsScope m_display{ui_test::OneMonitor()};
  platform::ui::CUiScript m_script;
  CBoxSeen m_seen;
};

TEST_F(MessageBoxes, AOneLineMessageIsCentredOnTheIcon) {
  Answer(IDYES);
  ShowInfoMessageBox(nullptr, QStringLiteral("Saving"), QStringLiteral("The file was saved."), QStringLiteral("OK"));
  ASSERT_EQ(m_script.Requests().size(), 1u);
  EXPECT_EQ(m_script.Requests()[0].caption, QStringLiteral("Saving"));
  EXPECT_EQ(m_seen.caption, QStringLiteral("Saving"));
  EXPECT_EQ(m_seen.text, QStringLiteral("The file was saved."));
  EXPECT_EQ(m_seen.icon, LoadIconW(nullptr, IDI_INFORMATION));

  // The content is 32 + 60 pixels high, plus the caption bar; the box is centred on the work area.
  const LONG height = 92 + GetSystemMetrics(SM_CYCAPTION);
  EXPECT_EQ(m_seen.window, (RECT{287, (738 - height) / 2, 287 + 450, (738 - height) / 2 + height}));
  EXPECT_EQ(m_seen.iconPlace, (RECT{10, 10, 42, 42}));
  const LONG h = ui_test::Measured(m_seen.text, 386).cy;
  ASSERT_LT(h, 32);
  EXPECT_EQ(m_seen.textPlace, (RECT{52, 10 + (32 - h) / 2, 438, 42}));

  // One default button, 60 x 24 for a short text, centred, its top 36 pixels above the bottom.
  ASSERT_EQ(m_seen.buttons.size(), 1u);
  const CButtonSeen& ok = m_seen.buttons[0];
  EXPECT_EQ(ok.id, IDYES);
  EXPECT_EQ(ok.text, QStringLiteral("OK"));
  EXPECT_EQ(ok.style, kFirstButtonStyle | BS_CENTER);
  const LONG left = (m_seen.client.right - 60) / 2;
  EXPECT_EQ(ok.place, (RECT{left, m_seen.client.bottom - 36, left + 60, m_seen.client.bottom - 12}));

  // Without an owner the box is on top of everything.
  EXPECT_EQ(m_seen.owner, nullptr);
  EXPECT_TRUE(m_seen.exStyle & WS_EX_TOPMOST);
  EXPECT_FALSE(m_seen.exStyle & WS_EX_LAYOUTRTL);
}

TEST_F(MessageBoxes, EveryLineOfALongMessageShows) {
  // Messages of one to five lines, broken by the box and by the text itself.
  const QString sentence =
      QStringLiteral("The file you are trying to save must be converted from its old file format. ");
  const QString texts[] = {sentence, sentence + sentence, sentence + sentence + sentence,
                           QStringLiteral("First line.\nSecond line.\nThird line."),
                           QStringLiteral("One.\nTwo.\nThree.\nFour.\nFive.")};
  for (const QString& text : texts) {
    Answer(IDYES);
    ShowInfoMessageBox(nullptr, QStringLiteral("Saving"), text, QStringLiteral("OK"));
    EXPECT_GE(m_seen.textPlace.bottom - m_seen.textPlace.top, m_seen.textNeeds) << text.toStdString();
    // The buttons stay below the text.
    ASSERT_EQ(m_seen.buttons.size(), 1u);
    EXPECT_GE(m_seen.buttons[0].place.top, m_seen.textPlace.top + m_seen.textNeeds) << text.toStdString();
  }
}

TEST_F(MessageBoxes, AFailingHResultAddsItsLine) {
  const struct {
    HRESULT hr;
    const char* text;
  } cases[] = {
      {E_FAIL, "Could not save.\n(0x80004005 - Unspecified error)"},
      {static_cast<HRESULT>(0x80070005), "Could not save.\n(0x80070005 - Access is denied.)"},
      {S_FALSE, "Could not save."},
      {S_OK, "Could not save."},
  };
  for (const auto& c : cases) {
    Answer(IDYES);
    ShowErrorMessageBox(nullptr, QStringLiteral("Saving"), QStringLiteral("Could not save."), QStringLiteral("OK"),
                        c.hr);
    EXPECT_EQ(m_seen.text, QString::fromUtf8(c.text));
    EXPECT_EQ(m_seen.icon, LoadIconW(nullptr, IDI_ERROR));
  }
  Answer(IDYES);
  ShowWarningMessageBox(nullptr, QStringLiteral("Saving"), QStringLiteral("Careful."), QStringLiteral("OK"));
  EXPECT_EQ(m_seen.icon, LoadIconW(nullptr, IDI_WARNING));
}

TEST_F(MessageBoxes, QuestionsAnswerByTheButtonPressed) {
  const struct {
    int press;
    int result;
  } cases[] = {{IDYES, IDYES}, {IDNO, IDNO}, {0, IDCANCEL}};
  for (const auto& c : cases) {
    Answer(c.press);
    EXPECT_EQ(ShowQuestionMessageBox(nullptr, QStringLiteral("Closing"), QStringLiteral("Save the changes?"),
                                     QStringLiteral("Save"), QStringLiteral("Discard")),
              c.result);
  }
  EXPECT_EQ(m_seen.icon, LoadIconW(nullptr, IDI_QUESTION));
  ASSERT_EQ(m_seen.buttons.size(), 2u);
  const CButtonSeen& save = m_seen.buttons[0];
  const CButtonSeen& discard = m_seen.buttons[1];
  EXPECT_EQ(save.style, kFirstButtonStyle | BS_CENTER);
  EXPECT_EQ(discard.style, kOtherButtonStyle | BS_CENTER);
  // The row: gaps of 12 between and around buttons as wide as their texts need (at least 60).
  const LONG saveWidth = std::max<LONG>(60, ui_test::Measured(QStringLiteral("Save")).cx + 16);
  const LONG discardWidth = std::max<LONG>(60, ui_test::Measured(QStringLiteral("Discard")).cx + 16);
  const LONG first = (m_seen.client.right - (saveWidth + 12 + discardWidth)) / 2;
  EXPECT_EQ(save.place.left, first);
  EXPECT_EQ(save.place.right - save.place.left, saveWidth);
  EXPECT_EQ(discard.place.left, first + saveWidth + 12);
  EXPECT_EQ(discard.place.right - discard.place.left, discardWidth);
  EXPECT_EQ(discard.place.top, save.place.top);
}

// A window that takes Escape as its own command, as the main window does to leave full screen.
class CEscapeOwner : public testing_support::CRecordingWnd {
 public:
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message != WM_KEYDOWN || msg->wParam != VK_ESCAPE) return FALSE;
    ++escapes;
    return TRUE;
  }
  int escapes = 0;
};

// Escape pressed in a box ends it, before the accelerators of the program's main window that owns
// it: a box with Cancel (or with two answers) answers IDCANCEL, a box of one button answers that
// button.
TEST_F(MessageBoxes, EscapeEndsTheBoxBeforeTheMainWindowsKeys) {
  CEscapeOwner owner;
  ASSERT_TRUE(owner.CreateTopLevel());
  owner.ShowWindow(SW_SHOW);
  CWinApp app{QStringLiteral("message box test")};
  app.m_pMainWnd = &owner;
  const struct {
    const char* buttons[4];
    int result;
  } cases[] = {
      {{"OK", "", "", ""}, IDYES},
      {{"Yes", "No", "", ""}, IDCANCEL},
      {{"Yes", "No", "Cancel", ""}, IDCANCEL},
  };
  for (const auto& c : cases) {
    m_script.Dialog([](HWND box) -> INT_PTR {
      // The key as Qt delivers it to the focused button.
      testing_support::SendKey(testing_support::WidgetOf(GetFocus() ? GetFocus() : box), Qt::Key_Escape);
      return -1;
    });
    EXPECT_EQ(ShowCustomMessageBox(owner.GetSafeHwnd(), u"Closing", u"Save the changes?", kMessageBoxQuestionIcon,
                                   QString::fromLatin1(c.buttons[0]), QString::fromLatin1(c.buttons[1]),
                                   QString::fromLatin1(c.buttons[2]), QString::fromLatin1(c.buttons[3])),
              c.result)
        << c.buttons[0] << " " << c.buttons[1];
  }
  EXPECT_EQ(owner.escapes, 0);
  app.m_pMainWnd = nullptr;
  owner.DestroyWindow();
}

TEST_F(MessageBoxes, ButtonsAfterAnEmptySlotStartAGroup) {
  Answer(IDCANCEL);
  EXPECT_EQ(ShowCustomMessageBox(nullptr, u"Update", u"A new version is ready.", kMessageBoxInformationIcon,
                                 QStringLiteral("Install"), QString(), QStringLiteral("Later"), QString()),
            IDCANCEL);
  ASSERT_EQ(m_seen.buttons.size(), 2u);
  EXPECT_EQ(m_seen.buttons[0].id, IDYES);
  EXPECT_EQ(m_seen.buttons[1].id, IDCANCEL);
  EXPECT_EQ(m_seen.buttons[0].style, kFirstButtonStyle | BS_CENTER);
  EXPECT_EQ(m_seen.buttons[1].style, kFirstButtonStyle | BS_CENTER);

  // Closed without a cancel button it still answers IDCANCEL; slot 4 answers IDABORT.
  Answer(0);
  EXPECT_EQ(ShowCustomMessageBox(nullptr, u"Update", u"Failed.", kMessageBoxErrorIcon, QStringLiteral("Retry"),
                                 QString(), QString(), QStringLiteral("Stop")),
            IDCANCEL);
  Answer(IDABORT);
  EXPECT_EQ(ShowCustomMessageBox(nullptr, u"Update", u"Failed.", kMessageBoxErrorIcon, QStringLiteral("Retry"),
                                 QString(), QString(), QStringLiteral("Stop")),
            IDABORT);
  EXPECT_EQ(m_script.Unanswered(), 0);
}

TEST_F(MessageBoxes, OwnersTallTextsAndRightToLeft) {
  ui_test::CTestWindow hidden(RECT{100, 100, 300, 300});
  ui_test::CTestWindow owner(RECT{800, 100, 1000, 400});
  owner.ShowWindow(SW_SHOW);

  // An invisible owner is not used.
  Answer(IDYES);
  ShowInfoMessageBox(hidden.m_hWnd, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("OK"));
  EXPECT_EQ(m_seen.owner, nullptr);
  EXPECT_TRUE(m_seen.exStyle & WS_EX_TOPMOST);

  // A visible one is; the box is centred over it as far as the work area lets it. A text of
  // several lines makes the box taller, by as much as its label shows.
  QString tall;
  for (int i = 0; i < 40; ++i) tall += QStringLiteral("A long message wraps. ");
  const LONG h = ui_test::Measured(tall, 386).cy;
  ASSERT_GT(h, 32);
  Answer(IDYES);
  ShowInfoMessageBox(owner.m_hWnd, QStringLiteral("A"), tall, QStringLiteral("OK"));
  EXPECT_EQ(m_seen.owner, owner.m_hWnd);
  const LONG shown = m_seen.textNeeds;
  EXPECT_GT(shown, h);
  const LONG height = shown + 60 + GetSystemMetrics(SM_CYCAPTION);
  EXPECT_EQ(m_seen.window, (RECT{1024 - 450, 250 - height / 2, 1024, 250 - height / 2 + height}));
  EXPECT_EQ(m_seen.textPlace, (RECT{52, 10, 438, shown + 10}));

  // A right-to-left UI language mirrors the box.
  lang_test::CFixedLanguage hebrew(1037, true, false);
  SetGUILang(&hebrew);
  Answer(IDYES);
  ShowInfoMessageBox(nullptr, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("OK"));
  SetGUILang(nullptr);
  EXPECT_TRUE(m_seen.exStyle & WS_EX_LAYOUTRTL);
  EXPECT_GT(m_seen.textInkLeft, (m_seen.textPlace.right - m_seen.textPlace.left) / 2)
      << "the text stands at the right of the mirrored box";
}

}  // namespace
