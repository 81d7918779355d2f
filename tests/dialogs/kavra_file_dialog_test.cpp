/*
 * Checks that the file dialog picks its structure size by system version and passes its arguments
 * and answers through the scripted dialogs.
 */
#include "dialogs/kavra_file_dialog.h"

#include <gtest/gtest.h>

#include "core/win/system_facts.h"
#include "platform/ui/dialog.h"
#include "platform/ui/script.h"
#include "support/ui_test.h"

namespace {

TEST(KavraFileDialog, StructureSizeFollowsTheSystem) {
  EXPECT_EQ(CKAVRAFileDialog::OpenFileNameSize(), 88u);
  CSystemFacts facts;
  facts.majorVersion = 4;  // NT 4
  // Puts the changed facts in force until the test ends, so the same call that gave 88 before now
  // gives 76.
  CSystemFactsScope scope(facts);
  EXPECT_EQ(CKAVRAFileDialog::OpenFileNameSize(), 76u);
}

TEST(KavraFileDialog, HandsItsArgumentsOnAndRunsTheLayersDialog) {
  platform::ui::CUiScript script;
  // The missing path for the save dialog plays a cancel, so its DoModal returns IDCANCEL.
  script.OpenFile({u"/tmp/lesson.pagora"_qs}).SaveFile(std::nullopt);
  CKAVRAFileDialog open(TRUE, u"pagora", nullptr, OFN_FILEMUSTEXIST, u"Pagora Files (*.pagora)|*.pagora||", nullptr,
                        CKAVRAFileDialog::OpenFileNameSize());
  EXPECT_EQ(open.GetOFN().lStructSize, 88u);
  // Set after construction but before DoModal, the title must still arrive as the request's
  // caption.
  open.GetOFN().lpstrTitle = u"Open";
  EXPECT_EQ(open.DoModal(), IDOK);
  EXPECT_EQ(open.GetPathName(), u"/tmp/lesson.pagora"_qs);

  CKAVRAFileDialog save(FALSE, u"pagora", u"Untitled", OFN_OVERWRITEPROMPT, nullptr, nullptr, 88);
  EXPECT_EQ(save.DoModal(), IDCANCEL);
  ASSERT_EQ(script.Requests().size(), 2u);
  EXPECT_EQ(script.Requests()[0].kind, platform::ui::CUiRequest::Kind::OpenFile);
  EXPECT_EQ(script.Requests()[0].caption, u"Open"_qs);
  EXPECT_EQ(script.Requests()[1].kind, platform::ui::CUiRequest::Kind::SaveFile);
}

}  // namespace
