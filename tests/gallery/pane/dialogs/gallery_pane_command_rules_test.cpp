// The pane's window-free command rules: which drops copy, the file title of an added page, and the
// usage events' letters.
#include "gallery/pane/dialogs/gallery_pane_command_rules.h"

#include <cstring>

#include "gallery_dialogs_fixture.h"
#include "platform/ui/ole.h"

namespace {

using gallery_dialogs_test::GalleryDialogsTest;

class GalleryPaneCommandRulesTest : public GalleryDialogsTest {};

TEST_F(GalleryPaneCommandRulesTest, OnlyAFolderThatTakesContentFromElsewhereGetsACopy) {
  CGalleryFolder* folder = GetMyContentFolder();
  CGalleryItem* item = AddItem(u"cat.galleryitem", u"Cat");
  // Most rows differ from an accepted one in a single point. The first offers copy and move and
  // gets copy alone; the fourth has the same folder and source but offers only move, and gets
  // nothing.
  struct Case {
    const CGalleryObject* node;
    const CGalleryObject* source;
    DWORD offered;
    DWORD expected;
  } cases[] = {
      {folder, nullptr, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY},
      {folder, item, DROPEFFECT_COPY, DROPEFFECT_COPY},
      {folder, folder, DROPEFFECT_COPY, DROPEFFECT_NONE},  // tiles dropped where they are shown from
      {folder, nullptr, DROPEFFECT_MOVE, DROPEFFECT_NONE},
      {item, nullptr, DROPEFFECT_COPY, DROPEFFECT_NONE},
      {nullptr, nullptr, DROPEFFECT_COPY, DROPEFFECT_NONE},
  };
  for (const Case& c : cases) EXPECT_EQ(GalleryDropEffect(c.node, c.source, c.offered), c.expected);
}

TEST_F(GalleryPaneCommandRulesTest, PageTitlesAndUsageLetters) {
  // An empty title falls back to a fixed word, so an added page still gets a file name.
  EXPECT_EQ(GalleryPageItemTitle(QString()), u"page"_qs);
  // The nine characters that Windows forbids in file names are dropped, not replaced, which leaves
  // the ten letters side by side.
  EXPECT_EQ(GalleryPageItemTitle(u"a<b>c:d\"e/f\\g|h?i*j"_qs), u"abcdefghij"_qs);
  EXPECT_EQ(GalleryPageItemTitle(u"Lesson 1"_qs), u"Lesson 1"_qs);
  EXPECT_STREQ(GalleryCommandUsageLetters("Shortcut"), "siiis");
  EXPECT_STREQ(GalleryCommandUsageLetters("Paste"), "ss");
  // An unknown command gives a null pointer, not an empty string, so it is compared with
  // EXPECT_EQ; EXPECT_STREQ above compares contents.
  EXPECT_EQ(GalleryCommandUsageLetters("Unknown"), nullptr);
}

}  // namespace
