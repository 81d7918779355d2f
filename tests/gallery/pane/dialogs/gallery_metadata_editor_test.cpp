// The content creator's metadata editor: the href change asked about (Yes moves the file, No
// keeps it, a failed move keeps the old href and says so), the Title and Keywords pages' in-place
// edits with Enter and Escape, removing rows, read-only nodes, and the sheet's own keys.
#include "gallery/pane/dialogs/gallery_metadata_editor.h"

#include "gallery/pane/dialogs/gallery_language_prompt_dlg.h"
#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_name_value_list.h"
#include "gallery/store/gallery_organization.h"
#include "gallery_dialogs_fixture.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/property_sheet.h"

namespace {

using gallery_dialogs_test::GalleryDialogsTest;
using Page = CGalleryMetadataPropertiesPage;

class GalleryMetadataEditorTest : public GalleryDialogsTest {
 protected:
  static QString Href(const CGalleryItem* item) { return QString::fromUtf16(item->GetHref()); }
  bool OnDisk(const char16_t* name) const {
    return FileExists(MyContentFolderOnDisk().Combine(QString::fromUtf16(name)));
  }
  platform::ui::CUiScript m_script;
};

TEST_F(GalleryMetadataEditorTest, AnHrefChangeAsksWhetherToMoveTheFile) {
  CGalleryItem* item = AddItem(u"cat.galleryitem", u"Cat");
  CGalleryMetadataEditor editor({}, &m_owner);
  editor.Open(item);
  ASSERT_TRUE(editor.IsOpen());
  Page& page = editor.PropertiesPage();
  EXPECT_EQ(page.GetDlgItemText(Page::kHrefId), u"cat.galleryitem"_qs);
  EXPECT_EQ(page.GetDlgItemText(Page::kIdentifierId), u"cat.galleryitem"_qs);

  // Yes: the file moves and the href follows; the other fields go in too.
  page.SetDlgItemText(Page::kHrefId, u"tiger.galleryitem"_qs);
  page.SetDlgItemText(Page::kSortKeyId, u"007"_qs);
  EXPECT_TRUE(editor.IsModified());
  m_script.MessageBox(IDYES);
  editor.Apply();
  ASSERT_EQ(m_script.Requests().size(), 1u);
  EXPECT_EQ(m_script.Requests()[0].text,
            u"You have changed this item's HREF property. Do you want to rename the file on disk?"_qs);
  EXPECT_EQ(Href(item), u"tiger.galleryitem"_qs);
  EXPECT_TRUE(OnDisk(u"tiger.galleryitem"));
  EXPECT_FALSE(OnDisk(u"cat.galleryitem"));
  EXPECT_EQ(PackageTitle(item), u"Cat"_qs);  // the metadata went into the moved package
  EXPECT_EQ(m_observer.events, std::vector<int>{kGalleryEventNodeChanged});
  {
    CReread reread;
    const CGalleryItem* saved = RereadItem(reread, u"cat.galleryitem");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(Href(saved), u"tiger.galleryitem"_qs);
    EXPECT_EQ(QString::fromUtf16(saved->metadata->GetSortKey()), u"007"_qs);
  }

  // No: the file stays, the href is stored.
  page.SetDlgItemText(Page::kHrefId, u"lion.galleryitem"_qs);
  m_script.MessageBox(IDNO);
  editor.Apply();
  EXPECT_EQ(Href(item), u"lion.galleryitem"_qs);
  EXPECT_TRUE(OnDisk(u"tiger.galleryitem"));
}

TEST_F(GalleryMetadataEditorTest, AFailedMoveOrAnHrefOutsideTheCollectionKeepsTheOldHref) {
  CGalleryItem* item = AddItem(u"cat.galleryitem", u"Cat");
  AddItem(u"taken.galleryitem", u"Taken");
  CGalleryMetadataEditor editor({}, &m_owner);
  editor.Open(item);
  Page& page = editor.PropertiesPage();
  page.SetDlgItemText(Page::kHrefId, u"taken.galleryitem"_qs);  // the move refuses to overwrite
  m_script.MessageBox(IDYES).MessageBox(IDOK);
  editor.Apply();
  ASSERT_EQ(m_script.Requests().size(), 2u);
  EXPECT_EQ(m_script.Requests()[1].text, u"The file could not be renamed on disk, so the item keeps its HREF."_qs);
  EXPECT_EQ(Href(item), u"cat.galleryitem"_qs);
  EXPECT_TRUE(OnDisk(u"cat.galleryitem"));

  editor.Open(item);
  editor.PropertiesPage().SetDlgItemText(Page::kHrefId, u"../outside.galleryitem"_qs);
  m_script.MessageBox(IDNO).MessageBox(IDOK);
  editor.Apply();
  EXPECT_EQ(Href(item), u"cat.galleryitem"_qs);
  EXPECT_TRUE(m_script.Requests().back().text.startsWith(u"This HREF cannot be used"_qs));
}

// Applying writes back what the pages edit and nothing else, however often it runs.
TEST_F(GalleryMetadataEditorTest, ApplyingKeepsTheNodesOwnRequirementsAndOrigin) {
  CGalleryItem* item = AddItem(u"yak.galleryitem", u"Yak");
  item->metadata->minimumVersions->Add(u"Pagora", u"12");
  CGalleryMetadataEditor editor({}, &m_owner);
  editor.Open(item);
  for (const char16_t* version : {u"2", u"3"}) {
    editor.PropertiesPage().SetDlgItemText(Page::kVersionId, QString::fromUtf16(version));
    editor.Apply();
  }
  EXPECT_EQ(QString::fromUtf16(item->metadata->GetVersion()), u"3"_qs);
  EXPECT_EQ(item->metadata->minimumVersions->GetCount(), 1);
  EXPECT_TRUE(IsEmptyGalleryText(item->metadata->GetOriginalId()));
}

TEST_F(GalleryMetadataEditorTest, KeywordsAreAddedEditedAndRemovedInTheirPage) {
  CGalleryItem* item = AddItem(u"owl.galleryitem", u"Owl", {u"bird", u"night"});
  CGalleryMetadataEditor editor({}, &m_owner);
  editor.Open(item);
  CGalleryMetadataTextPage& keywords = editor.KeywordsPage();
  ASSERT_EQ(keywords.List().GetItemCount(), 2);

  // "+" asks for the language, then edits the new row's text; Enter keeps it.
  m_script.Dialog([](HWND prompt) {
    SetDlgItemTextW(prompt, CGalleryLanguagePromptDlg::kLanguageId, u"fr");
    SendMessageW(prompt, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return static_cast<INT_PTR>(IDOK);
  });
  const int addId = CGalleryMetadataTextPage::Row(EGalleryTextPage::kKeywords).addId;
  keywords.SendMessage(WM_COMMAND, MAKEWPARAM(addId, BN_CLICKED),
                       reinterpret_cast<LPARAM>(GetDlgItem(keywords.m_hWnd, addId)));
  ASSERT_TRUE(keywords.IsEditingLabel());
  SetWindowTextW(GetFocus(), u"chouette");
  Key(GetFocus(), Qt::Key_Return);
  EXPECT_FALSE(keywords.IsEditingLabel());
  ASSERT_EQ(keywords.List().GetItemCount(), 3);
  EXPECT_EQ(keywords.List().GetItemText(2, 1), u"fr"_qs);
  EXPECT_TRUE(editor.GetSheet()->IsWindowVisible());  // Enter ended the edit, not the sheet

  // Escape drops an edit.
  ASSERT_TRUE(keywords.BeginLabelEdit(0));
  SetWindowTextW(GetFocus(), u"fish");
  Key(GetFocus(), Qt::Key_Escape);
  EXPECT_EQ(keywords.List().GetItemText(0, 0), u"bird"_qs);
  EXPECT_TRUE(editor.GetSheet()->IsWindowVisible());

  // "-" removes the selected row, and that is applied like any change.
  keywords.List().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  const int removeId = CGalleryMetadataTextPage::Row(EGalleryTextPage::kKeywords).removeId;
  ASSERT_TRUE(IsWindowEnabled(GetDlgItem(keywords.m_hWnd, removeId)));
  keywords.SendMessage(WM_COMMAND, MAKEWPARAM(removeId, BN_CLICKED),
                       reinterpret_cast<LPARAM>(GetDlgItem(keywords.m_hWnd, removeId)));
  editor.Apply();
  const CGalleryMultilingualString* saved = item->metadata->keywords;
  ASSERT_EQ(saved->GetCount(), 2);
  EXPECT_EQ(QString::fromUtf16(saved->GetTextAt(0)), u"bird"_qs);
  EXPECT_EQ(QString::fromUtf16(saved->GetTextAt(1)), u"chouette"_qs);
  EXPECT_EQ(QString::fromUtf16(saved->GetLanguageAt(1)), u"fr"_qs);
}

TEST_F(GalleryMetadataEditorTest, AReadOnlyNodeShowsEverythingReadOnly) {
  CGalleryItem* item = AddItem(u"ant.galleryitem", u"Ant", {u"insect"});
  GetMyContentOrganization()->SetReadOnly(true);
  CGalleryMetadataEditor editor({}, &m_owner);
  editor.Open(item);
  EXPECT_FALSE(editor.IsEditable());
  EXPECT_TRUE(GetWindowLongPtrW(GetDlgItem(editor.PropertiesPage().m_hWnd, Page::kFormatId), GWL_STYLE) & ES_READONLY);
  const int addId = CGalleryMetadataTextPage::Row(EGalleryTextPage::kTitle).addId;
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(editor.TitlePage().m_hWnd, addId)));
  EXPECT_FALSE(editor.TitlePage().BeginLabelEdit(0));
  GetMyContentOrganization()->SetReadOnly(false);
}

// Escape in a page cancels the sheet; the next message the pane filters lets the sheet go.
TEST_F(GalleryMetadataEditorTest, EscapeClosesTheSheet) {
  CGalleryItem* item = AddItem(u"elk.galleryitem", u"Elk");
  CGalleryMetadataEditor editor({}, &m_owner);
  editor.Open(item);
  HWND field = GetDlgItem(editor.PropertiesPage().m_hWnd, Page::kVersionId);
  SetFocus(field);
  Key(field, Qt::Key_Tab);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), Page::kSortKeyId);
  Key(GetFocus(), Qt::Key_Escape);
  EXPECT_FALSE(editor.IsOpen());
  MSG msg{};
  msg.message = WM_NULL;
  editor.PreTranslateMessage(&msg);
  EXPECT_EQ(editor.GetSheet(), nullptr);
}

}  // namespace
