/*
 * Tests CStaticLink: how the shown text becomes the address to open, and how a click changes the
 * colour. Links are created as children of a recording window and clicked through their widgets,
 * while a ScopedShellRecorder takes the shell requests and gives the answer, so nothing is really
 * opened. It has to be in place before the first click.
 */
#include "dialogs/static_link.h"

#include <gtest/gtest.h>

#include "platform/shell/shell_execute.h"
#include "support/ui_test.h"

namespace {

using testing_support::UiTest;
using testing_support::WidgetOf;

TEST(StaticLinkTarget, MailAddressesGetMailto) {
  struct Case {
    QString text, target;
  } cases[] = {
      {u"support@example.com"_qs, u"mailto:support@example.com"_qs},
      {u"http://example.org/a@b"_qs, u"http://example.org/a@b"_qs},
      {u"mailto:me@example.com"_qs, u"mailto:me@example.com"_qs},
      {u"a@b.cde"_qs, u"a@b.cde"_qs},  // 7 characters: opened as it is
      {u"ab@c.def"_qs, u"mailto:ab@c.def"_qs},
      {u"www.example.org"_qs, u"www.example.org"_qs},
  };
  for (const Case& c : cases) EXPECT_EQ(CStaticLink::TargetForText(c.text), c.target) << c.text.toStdString();
}

class StaticLinkTest : public UiTest {
 protected:
  void SetUp() override { ASSERT_TRUE(m_parent.CreateTopLevel()); }
  void TearDown() override {
    m_parent.DestroyWindow();
    UiTest::TearDown();
  }
  testing_support::CRecordingWnd m_parent;
};

TEST_F(StaticLinkTest, AClickOpensTheTextAndMarksTheLinkVisited) {
  platform::ScopedShellRecorder shell;
  // No address is given here, so the link takes its target from the window text passed to Create.
  CStaticLink link(QString(), false, true);
  ASSERT_TRUE(link.Create(u"support@example.com", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 20), &m_parent, 1021));
  EXPECT_EQ(link.GetColor(), CStaticLink::kUnvisitedColor);
  testing_support::Click(WidgetOf(link), QPoint(5, 5));
  ASSERT_EQ(shell.Requests().size(), 1u);
  EXPECT_EQ(shell.Requests()[0].target, u"mailto:support@example.com"_qs);
  EXPECT_EQ(link.GetColor(), CStaticLink::kVisitedColor);

  // A failed opening only beeps: the colour stays.
  shell.SetAnswer(2);
  CStaticLink web(u"http://example.org/"_qs, false, true);
  ASSERT_TRUE(web.Create(u"Web", WS_CHILD | WS_VISIBLE, CRect(0, 30, 200, 50), &m_parent, 1020));
  testing_support::Click(WidgetOf(web), QPoint(5, 5));
  // The attempt is recorded even though it fails. The shell counts answers up to 32 as errors, so
  // with 2 the link must stay unvisited.
  ASSERT_EQ(shell.Requests().size(), 2u);
  EXPECT_EQ(shell.Requests()[1].kind, platform::ShellRequest::kOpenAddress);
  EXPECT_EQ(web.GetColor(), CStaticLink::kUnvisitedColor);

  // A disabled link opens nothing.
  CStaticLink off(u"http://example.org/"_qs, false, false);
  ASSERT_TRUE(off.Create(u"Off", WS_CHILD | WS_VISIBLE, CRect(0, 60, 200, 80), &m_parent, 1022));
  testing_support::Click(WidgetOf(off), QPoint(5, 5));
  // Still two requests: the click on the disabled link never reached the shell.
  EXPECT_EQ(shell.Requests().size(), 2u);
  link.DestroyWindow();
  web.DestroyWindow();
  off.DestroyWindow();
}

// True when a painted widget shows a pixel near a colour.
bool Shows(QWidget* widget, QColor color) {
  // Grabbing makes the widget paint itself, so the picture shows its present colour.
  const QImage image = widget->grab().toImage();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      // Adds up the differences of the three channels and accepts a sum below 40, which allows for
      // slightly blended edges. Blue and purple are 128 + 127 = 255 apart, so no pixel can count
      // as both.
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) + std::abs(c.blue() - color.blue()) <
          40)
        return true;
    }
  return false;
}

TEST_F(StaticLinkTest, ATextLinkPaintsUnderlinedInItsColour) {
  platform::ScopedShellRecorder shell;
  CStaticLink link(u"http://example.org/"_qs, false, true);
  ASSERT_TRUE(link.Create(u"Example web site", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 20), &m_parent, 1020));
  QWidget* widget = WidgetOf(link);
  const QColor blue(0, 0, 255), purple(128, 0, 128);
  EXPECT_TRUE(Shows(widget, blue));
  EXPECT_FALSE(Shows(widget, purple));
  EXPECT_TRUE(widget->font().underline());
  // The recorder's answer has not been changed here, so the opening succeeds and the text turns
  // from blue to purple.
  testing_support::Click(widget, QPoint(5, 5));
  EXPECT_TRUE(Shows(widget, purple));
  EXPECT_FALSE(Shows(widget, blue));

  // A picture static keeps its own look.
  CStaticLink icon(QString(), false, true);
  ASSERT_TRUE(icon.Create(u"", WS_CHILD | WS_VISIBLE | SS_ICON, CRect(0, 30, 32, 62), &m_parent, 1030));
  // Forces a paint first, so the check below would notice an underline set while painting.
  WidgetOf(icon)->grab();
  EXPECT_FALSE(WidgetOf(icon)->font().underline());
  link.DestroyWindow();
  icon.DestroyWindow();
}

}  // namespace
