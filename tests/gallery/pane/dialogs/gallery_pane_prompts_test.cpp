// The copy question from 21 nodes on, the report of files not added, and the update program's
// command with its placeholders filled per argument.
#include "gallery/pane/dialogs/gallery_pane_prompts.h"

#include <gtest/gtest.h>

#include "gallery/pane/dialogs/gallery_update_application.h"
#include "platform/ui/dialog.h"
#include "platform/ui/script.h"
#include "support/ui_test.h"

namespace {

using testing_support::UiTest;
using Args = std::vector<std::u16string>;

// GoogleTest builds a new fixture for each test, so the queued answers and the recorded requests
// start empty. The checks on counts and on indexes such as Requests()[0] rely on that.
class GalleryPanePromptsTest : public UiTest {
 protected:
  platform::ui::CUiScript m_script;
};

TEST_F(GalleryPanePromptsTest, CopyingAsksFromTwentyOneNodes) {
  // 20 is the largest count that passes without a question. No answer is queued here, and the
  // empty request list shows that true did not come from a box.
  EXPECT_TRUE(ConfirmGalleryCopy(20, nullptr));
  EXPECT_TRUE(m_script.Requests().empty());

  // Answers are used up in the order they are queued, one per box: the first 21 gets Yes, the
  // second 21 gets No and 135 gets Cancel. Only Yes lets the copy go on; No and Cancel both give
  // false.
  m_script.MessageBox(IDYES).MessageBox(IDNO).MessageBox(IDCANCEL);
  EXPECT_TRUE(ConfirmGalleryCopy(21, nullptr));
  EXPECT_FALSE(ConfirmGalleryCopy(21, nullptr));
  EXPECT_FALSE(ConfirmGalleryCopy(135, nullptr));
  ASSERT_EQ(m_script.Requests().size(), 3u);
  const platform::ui::CUiRequest& box = m_script.Requests()[0];
  EXPECT_EQ(box.caption, u"Pagora Software"_qs);
  EXPECT_EQ(box.type, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONEXCLAMATION));
  EXPECT_EQ(box.text,
            u"Adding 21 items to the Gallery may take as much as 2 minutes to complete. During this time, "
            u"Pagora may appear unresponsive.\r\n\r\nAre you sure you want to copy these 21 objects?"_qs);
  // With the 2 minutes for 21 nodes, this fits one minute per ten nodes rounded to the nearest:
  // 2.1 gives 2 and 13.5 gives 14, where cutting off the fraction would give 13.
  EXPECT_TRUE(m_script.Requests()[2].text.contains(u"as much as 14 minutes"_qs));
}

TEST_F(GalleryPanePromptsTest, FilesNotAddedAreListedInOneBox) {
  EXPECT_EQ(ReportUnaddedObjects({}, nullptr), S_OK);
  EXPECT_TRUE(m_script.Requests().empty());
  // Each path gets its own line with a leading tab, and the last one ends in a newline too. A
  // blank inside a path is kept without quotes.
  EXPECT_EQ(GalleryUnaddedObjectsText({u"/home/u/a.swf"_qs, u"/home/u/b c.xyz"_qs}),
            u"Unable to add the following objects to the Gallery:\n\t/home/u/a.swf\n\t/home/u/b c.xyz\n"_qs);
  m_script.Dialog(IDOK);
  // Closing the box with OK does not turn the result into success: E_FAIL still tells the caller
  // that something was not added.
  EXPECT_EQ(ReportUnaddedObjects({u"/home/u/a.swf"_qs}, nullptr), E_FAIL);
  ASSERT_EQ(m_script.Requests().size(), 1u);
  EXPECT_EQ(m_script.Requests()[0].caption, u"KAVRA Pagora Interactive Viewer"_qs);
}

// Values go into their own argument only, whatever quotes, blanks or placeholders they hold.
TEST_F(GalleryPanePromptsTest, UpdatePlaceholdersAreFilledInsideTheirArguments) {
  CGalleryUpdateRecord record;
  record.name = u"{1234}"_qs;
  record.imsManifestXml = u"/srv/team content/imsmanifest.xml"_qs;
  // This value holds quotes, blanks and another placeholder at once, so it would break apart if
  // the line were split after filling, and change if filled text were scanned again.
  record.metadataXml = u"/srv/x\" --evil \"%GUID%/metadata.xml"_qs;
  record.appPath = u"/opt/updater/update"_qs;
  struct Case {
    QString args;
    QString language;
    Args expected;
  } cases[] = {
      {u"-l %LANG% -v %VER%"_qs, u"de"_qs, {u"-l", u"de", u"-v", u"9.5"}},
      {u"--manifest=%IMSMANIFESTXML% %GUID%"_qs,
       u"en"_qs,
       {u"--manifest=/srv/team content/imsmanifest.xml", u"{1234}"}},
      {u"\"%METADATAXML%\""_qs, u"en"_qs, {u"/srv/x\" --evil \"%GUID%/metadata.xml"}},
      {u"%LANG%"_qs, u"en; rm -rf ~"_qs, {u"en; rm -rf ~"}},
      {u"%LANG%%VER%%UNKNOWN%"_qs, u"fr"_qs, {u"fr9.5%UNKNOWN%"}},
      {QString(), u"en"_qs, {}},
  };
  // The quotes in a template group an argument and are dropped, while those inside a value stay.
  // Placeholders side by side join into one argument, so %LANG%%VER%%UNKNOWN% with fr gives
  // fr9.5%UNKNOWN%, the unknown name left as written. An empty template gives no arguments.
  for (const Case& c : cases) {
    record.args = c.args;
    EXPECT_EQ(ExpandGalleryUpdateArguments(record, c.language), c.expected) << c.args.toStdString();
  }
}

TEST_F(GalleryPanePromptsTest, UpdateProgramStartsFromItsArgumentVectorOrIsReported) {
  CGalleryUpdateRecord record;
  record.appPath = u"/opt/updater/update"_qs;
  record.args = u"%LANG%"_qs;
  Args started;
  EXPECT_EQ(RunGalleryUpdateApplication(record, u"de"_qs, nullptr,
                                        [&](const Args& a) {
                                          started = a;
                                          return true;
                                        }),
            S_OK);
  // The program's path comes first in the vector, followed by the expanded arguments.
  EXPECT_EQ(started, (Args{u"/opt/updater/update", u"de"}));

  // A program without an absolute path is never looked up; a failed start is reported.
  record.appPath = u"update"_qs;
  bool called = false;
  m_script.MessageBox(IDOK).MessageBox(IDOK);
  // This starter would report success if it were called, so E_FAIL can only come from the path
  // check made before it.
  EXPECT_EQ(RunGalleryUpdateApplication(record, u"de"_qs, nullptr, [&](const Args&) { return called = true; }), E_FAIL);
  EXPECT_FALSE(called);
  record.appPath = u"/nonexistent/update"_qs;
  // No starter is passed, so the default one runs. The path is absolute and gets past the check,
  // and the launch itself fails.
  EXPECT_EQ(RunGalleryUpdateApplication(record, u"de"_qs, nullptr), E_FAIL);
  ASSERT_EQ(m_script.Requests().size(), 2u);
  EXPECT_EQ(m_script.Requests()[1].caption, u"Check for Updates..."_qs);
  EXPECT_EQ(m_script.Requests()[1].text,
            u"The update application /nonexistent/update failed to launch. Please check "
            u"with the publisher for more information."_qs);
}

}  // namespace
