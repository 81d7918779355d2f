/*
 * Types into a search combo box through real key events and checks its prompt, its completion and
 * the messages it sends to its parent. The helpers call Complete after each key, and this is the
 * step that adds the rest of a matching entry and tells the parent. The parent logs only the
 * watched search message, whose wParam says whether there is text to search for.
 */
#include "dialogs/search_combo_box_ex.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>

#include "support/ui_test.h"

namespace {

using testing_support::CRecordingWnd;
using testing_support::UiTest;
using testing_support::WidgetOf;

class SearchBoxTest : public UiTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_parent.CreateTopLevel());
    ASSERT_TRUE(m_box.Create(CRect(10, 10, 210, 200), &m_parent, 77));
    m_parent.Watch({CSearchComboBoxEx::kSearchTextMessage});
  }
  void TearDown() override {
    m_box.DestroyWindow();
    m_parent.DestroyWindow();
    UiTest::TearDown();
  }
  // The combo box may be the control's own widget or a child of it, so both are tried.
  QLineEdit* Edit() {
    auto* combo = qobject_cast<QComboBox*>(WidgetOf(m_box));
    if (!combo) combo = WidgetOf(m_box)->findChild<QComboBox*>();
    return combo ? combo->lineEdit() : nullptr;
  }
  // Types the keys into the field as the user does, completing after each as the gallery does.
  void Type(const QString& text) {
    for (QChar c : text) {
      testing_support::SendKey(Edit(), c.toUpper().unicode(), Qt::NoModifier, QString(c));
      m_box.Complete();
    }
  }
  void Backspace() {
    testing_support::SendKey(Edit(), Qt::Key_Backspace);
    m_box.Complete();
  }
  QString Selected() { return Edit()->selectedText(); }
  // True if the newest message told of text to search for, and false as well when nothing has been
  // logged yet.
  bool LastNotice() const { return !m_parent.log.empty() && m_parent.log.back().wParam != 0; }

  CRecordingWnd m_parent;
  CSearchComboBoxEx m_box;
};

TEST_F(SearchBoxTest, ThePromptGivesWayToTyping) {
  ASSERT_NE(Edit(), nullptr);
  EXPECT_EQ(m_box.GetWindowText(), u"Type search terms here"_qs);
  EXPECT_TRUE(m_box.ShowsPrompt());
  m_box.Complete();
  EXPECT_FALSE(LastNotice());  // the prompt is no search text
  m_box.SelectPromptText();
  EXPECT_TRUE(m_box.HasSelection());
  Edit()->setFocus();
  Type(u"c"_qs);
  EXPECT_EQ(m_box.GetWindowText(), u"c"_qs);
  EXPECT_FALSE(m_box.ShowsPrompt());
  EXPECT_TRUE(LastNotice());
  m_box.SetWindowText(QString());
  m_box.ShowPromptIfEmpty(false);
  EXPECT_TRUE(m_box.ShowsPrompt());
  // Emptying the field and leaving it brings the prompt back.
  Edit()->setFocus();
  m_box.SetWindowText(QString());
  Type(u"x"_qs);
  Backspace();
  // The emptied field stays empty while it has the focus. The prompt returns on the focus-out
  // event, which is sent directly so that the test does not depend on real window activation.
  EXPECT_EQ(m_box.GetWindowText(), QString());
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(Edit(), &out);
  EXPECT_TRUE(m_box.ShowsPrompt());
}

// The darkest grey a painted widget shows (0 black .. 255 white).
int Darkest(QWidget* widget) {
  // Takes the minimum over all pixels, so a single dark one decides the result.
  const QImage image = widget->grab().toImage();
  int darkest = 255;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
  return darkest;
}

TEST_F(SearchBoxTest, ThePromptIsGreyAndTypedTextIsNot) {
  ASSERT_TRUE(m_box.ShowsPrompt());
  const int prompt = Darkest(Edit());
  EXPECT_GE(prompt, 0x70);  // the prompt's grey, nothing darker
  EXPECT_LE(prompt, 0x90);
  Edit()->setFocus();
  m_box.SetWindowText(QString());
  Type(u"cat"_qs);
  EXPECT_LT(Darkest(Edit()), 0x50);
  // The grey comes back with the prompt.
  m_box.ClearSearchText();
  Edit()->clearFocus();
  EXPECT_GE(Darkest(Edit()), 0x70);
}

// The longer entry is added first, so taking the first match would give "application". The added
// "le" is left selected, which lets the next key replace it.
TEST_F(SearchBoxTest, CompletesFromTheShortestEntryKeepingTheTypedCase) {
  m_box.AddString(u"application"_qs);
  m_box.AddString(u"apple"_qs);
  struct Case {
    QString typed, shown, selected;
  } cases[] = {{u"app"_qs, u"apple"_qs, u"le"_qs}, {u"APP"_qs, u"APPle"_qs, u"le"_qs}};
  for (const Case& c : cases) {
    m_box.SetWindowText(QString());
    Edit()->setFocus();
    Type(c.typed);
    EXPECT_EQ(m_box.GetWindowText(), c.shown) << c.typed.toStdString();
    EXPECT_EQ(Selected(), c.selected) << c.typed.toStdString();
  }
  // Backspace removes the completed part and switches completion off.
  Backspace();
  // The key deletes just the selected "le". The helper calls Complete afterwards, and the field
  // would read "APPle" again if completion were still on.
  EXPECT_EQ(m_box.GetWindowText(), u"APP"_qs);
  EXPECT_FALSE(m_box.IsCompletionOn());
  EXPECT_TRUE(LastNotice());
}

TEST_F(SearchBoxTest, NineEntriesOrMoreCompleteNothing) {
  for (int i = 0; i < 9; ++i) m_box.AddString(u"apple"_qs + QString::number(i));
  Edit()->setFocus();
  m_box.SetWindowText(QString());
  const size_t before = m_parent.log.size();
  Type(u"app"_qs);
  EXPECT_EQ(m_box.GetWindowText(), u"app"_qs);
  // Three keys, three messages: the parent is told even when nothing is completed.
  EXPECT_EQ(m_parent.log.size(), before + 3);  // the parent still hears every change
  EXPECT_TRUE(LastNotice());
}

// The search wraps past the end, so 2 and even 5 still find "alpha" at 0. A start of -1 means the
// top of the list, while -2 finds nothing. Unlike the plain combo box message, it treats "Beta"
// and "beta" as different.
TEST_F(SearchBoxTest, FindStringExactWrapsAndKeepsCase) {
  EXPECT_EQ(m_box.FindStringExact(0, u"a"_qs), -1);  // an empty list
  m_box.AddString(u"alpha"_qs);
  m_box.AddString(u"beta"_qs);
  m_box.AddString(u"gamma"_qs);
  struct Case {
    int start;
    QString text;
    int index;
  } cases[] = {{5, u"alpha"_qs, 0}, {-1, u"beta"_qs, 1},  {2, u"alpha"_qs, 0},
               {0, u"Beta"_qs, -1}, {-2, u"beta"_qs, -1}, {1, u"gamma"_qs, 2}};
  for (const Case& c : cases) EXPECT_EQ(m_box.FindStringExact(c.start, c.text), c.index) << c.start;
}

}  // namespace
