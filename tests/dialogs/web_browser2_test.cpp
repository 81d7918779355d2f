/*
 * Exercises a browser control that shows local pages in a QTextBrowser and passes web addresses on
 * to the shell. SetUp writes two linked pages to a temporary folder and creates the control under
 * a visible parent. The tests then navigate by call or by a simulated click on a link, and read
 * back the text shown, the location and the recorded shell requests.
 */
#include "dialogs/web_browser2.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>

#include "platform/shell/shell_execute.h"
#include "support/ui_test.h"

namespace {

using testing_support::UiTest;
using testing_support::WidgetOf;

class WebBrowserTest : public UiTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    Write(u"first.html"_qs,
          u"<p>First page <a href=\"second.html\">Next</a> <a href=\"https://example.org/x\">Web</a></p>"_qs);
    Write(u"second.html"_qs, u"<p>Second page</p>"_qs);
    ASSERT_TRUE(m_parent.CreateTopLevel());
    ASSERT_TRUE(m_browser.Create(u"Item", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &m_parent, 1001));
    m_parent.ShowWindow(SW_SHOW);  // links are laid out where they show
  }
  void TearDown() override {
    // The child goes before its parent, while its own window still exists.
    m_browser.DestroyWindow();
    m_parent.DestroyWindow();
    UiTest::TearDown();
  }
  void Write(const QString& name, const QString& html) {
    QFile file(m_dir.filePath(name));
    // A fatal assertion returns from this helper alone; the calling test runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(html.toUtf8());
  }
  // Null when the control's widget is not a QTextBrowser, which the first navigation test rules
  // out before using it.
  QTextBrowser* View() { return qobject_cast<QTextBrowser*>(WidgetOf(m_browser)); }
  // Clicks the middle of a link's text as the user does.
  void ClickLink(const QString& text) {
    QTextCursor found = View()->document()->find(text);
    ASSERT_FALSE(found.isNull()) << text.toStdString();
    QTextCursor middle(View()->document());
    // Aiming at the middle keeps the click off the link's edges. In the first page "Next" spans
    // positions 11 to 15, so the cursor goes to 13.
    middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
    // cursorRect answers in viewport coordinates, so the click must go to the viewport and not to
    // the widget around it.
    const QRect at = View()->cursorRect(middle);
    testing_support::Click(View()->viewport(), at.center());
  }

  QTemporaryDir m_dir;
  testing_support::CRecordingWnd m_parent;
  CWebBrowser2 m_browser;
};

TEST(WebBrowserClass, IsCreatedByName) {
  const CRuntimeClass* record = CRuntimeClass::FromName("CWebBrowser2");
  ASSERT_EQ(record, RUNTIME_CLASS(CWebBrowser2));
  EXPECT_EQ(record->m_nObjectSize, static_cast<int>(sizeof(CWebBrowser2)));
  // CreateObject hands over a new object, which the unique_ptr deletes.
  std::unique_ptr<CCmdTarget> object(record->CreateObject());
  EXPECT_NE(dynamic_cast<CWebBrowser2*>(object.get()), nullptr);
  EXPECT_EQ(CRuntimeClass::FromName("CNoSuchClass"), nullptr);
}

TEST_F(WebBrowserTest, ShowsLocalPagesAndFollowsTheirLinks) {
  ASSERT_NE(View(), nullptr);
  EXPECT_EQ(m_browser.Navigate(m_dir.filePath(u"first.html"_qs)), S_OK);
  EXPECT_TRUE(View()->toPlainText().contains(u"First page"_qs));
  EXPECT_TRUE(m_browser.GetLocationURL().endsWith(u"/first.html"_qs));
  ClickLink(u"Next"_qs);
  EXPECT_TRUE(View()->toPlainText().contains(u"Second page"_qs));
  EXPECT_EQ(m_browser.GoBack(), S_OK);
  EXPECT_TRUE(View()->toPlainText().contains(u"First page"_qs));
}

TEST_F(WebBrowserTest, WebAddressesGoToTheUsersBrowser) {
  // Shell requests are recorded while this object lives, so it must exist before the link is
  // clicked.
  platform::ScopedShellRecorder shell;
  ASSERT_EQ(m_browser.Navigate(m_dir.filePath(u"first.html"_qs)), S_OK);
  ClickLink(u"Web"_qs);
  ASSERT_EQ(shell.Requests().size(), 1u);
  EXPECT_EQ(shell.Requests()[0].kind, platform::ShellRequest::kOpenAddress);
  EXPECT_EQ(shell.Requests()[0].target, u"https://example.org/x"_qs);
  EXPECT_TRUE(View()->toPlainText().contains(u"First page"_qs));  // not loaded here
  // S_FALSE tells that the address was handed on and not loaded here; the location stays on the
  // local page.
  EXPECT_EQ(m_browser.Navigate(u"http://example.org/"_qs), S_FALSE);
  EXPECT_EQ(shell.Requests().size(), 2u);
  EXPECT_TRUE(m_browser.GetLocationURL().endsWith(u"/first.html"_qs));
}

TEST_F(WebBrowserTest, BadAddressesAndOtherControlsFail) {
  EXPECT_EQ(m_browser.Navigate(QString()), E_INVALIDARG);
  EXPECT_EQ(m_browser.Navigate(m_dir.filePath(u"missing.html"_qs)), E_FAIL);
  CWnd other;
  EXPECT_FALSE(other.CreateControl(IID_IUnknown, u"", WS_CHILD, CRect(0, 0, 10, 10), &m_parent, 2));
  // Never given a window, so navigation fails even though the page exists.
  CWebBrowser2 unmade;
  EXPECT_EQ(unmade.Navigate(m_dir.filePath(u"first.html"_qs)), E_FAIL);
  m_browser.DestroyWindow();
  // Without its window the control reports an empty location.
  EXPECT_EQ(m_browser.GetLocationURL(), QString());
}

}  // namespace
