// The in-place rename editor (Enter commits, Escape drops, no lock while typing, the node found
// again at the commit) and the folder-name dialog, driven with Qt's key events.
#include "core/files/file_system.h"
#include "gallery/pane/dialogs/gallery_rename_folder_dlg.h"
#include "gallery/pane/dialogs/gallery_rename_host.h"
#include "gallery/pane/dialogs/gallery_rename_inline.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_model.h"
#include "gallery_dialogs_fixture.h"
#include "support/environment.h"

namespace {

using gallery_dialogs_test::GalleryDialogsTest;

// Keeps the nodes in the order they are reported. Comparing the whole vector also catches a rename
// reported twice, and an empty vector means that none was reported.
class CRecordingHost : public IGalleryRenameHost {
 public:
  void OnNodeRenamed(CGalleryObject* node) override { renamed.push_back(node); }
  std::vector<CGalleryObject*> renamed;
};

class GalleryRenameTest : public GalleryDialogsTest {
 protected:
  static QString Title(const CGalleryObject* node) { return QString::fromUtf16(CGalleryObject::GetTitleText(node)); }
  // Opens the editor on the node and returns the edit control in use, which depends on the
  // editor's kind. The checks are EXPECT because GoogleTest's ASSERT macros need a function
  // returning void.
  HWND StartOn(CGalleryRenameInline& editor, CGalleryObject* node) {
    EXPECT_TRUE(editor.Create(CGalleryRenameInline::kTemplateId, &m_owner));
    EXPECT_TRUE(editor.Start(node, RECT{20, 20, 180, 60}));
    return GetDlgItem(editor.m_hWnd, editor.EditId());
  }
  // Builds a folder under My Content and saves the manifest, so the folder is on disk before a
  // test renames it. The lock covers the whole change and is released on return, before any editor
  // opens.
  CGalleryFolder* AddFolder(const char16_t* title) {
    const CGalleryLockHolder lock;
    CGalleryFolder* folder = nullptr;
    EXPECT_EQ(CreateGalleryFolder(&folder), S_OK);
    folder->metadata->SetIdentifier(title);
    folder->metadata->title->Add(u"en", title);
    folder->SetParent(GetMyContentFolder());
    folder->SetOrganization(GetMyContentOrganization());
    EXPECT_EQ(GetMyContentFolder()->subfolders->Add(folder), S_OK);
    EXPECT_EQ(GetMyContentManifest()->Save(), S_OK);
    return folder;
  }
  CRecordingHost m_host;
};

TEST_F(GalleryRenameTest, EnterInTheTileEditorCommitsWithoutANewLine) {
  CGalleryItem* item = AddItem(u"cat.galleryitem", u"Cat");
  CGalleryRenameInline editor(EGalleryRenameKind::kItemView, &m_host);
  HWND edit = StartOn(editor, item);
  ASSERT_TRUE(editor.IsEditing());
  // Nothing is locked while the user types.
  EXPECT_FALSE(GalleryLockHeldByThisThread());
  EXPECT_EQ(editor.GetDlgItemText(CGalleryRenameInline::kMultiLineEditId), u"Cat"_qs);
  // The item view's editor uses the multi-line control, so the single-line one must stay hidden.
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(editor.m_hWnd, CGalleryRenameInline::kSingleLineEditId)));
  // With all the text selected, the first typed letter replaces Cat instead of being added to it.
  editor.SelectAllText();
  Type(edit, u"Tiger"_qs);
  // A multi-line edit would normally take Enter as a line break. The exact comparison with Tiger
  // below shows that none got into the title.
  Key(edit, Qt::Key_Return);
  EXPECT_FALSE(editor.IsEditing());
  EXPECT_FALSE(editor.IsWindowVisible());
  EXPECT_EQ(Title(item), u"Tiger"_qs);
  EXPECT_EQ(m_host.renamed, std::vector<CGalleryObject*>{item});
  EXPECT_EQ(PackageTitle(item), u"Tiger"_qs);
  // The collection is read again so that the title is checked in what was saved, not just in the
  // node in memory.
  CReread reread;
  const CGalleryItem* saved = RereadItem(reread, u"cat.galleryitem");
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(Title(saved), u"Tiger"_qs);
}

TEST_F(GalleryRenameTest, EscapeAndAnUnchangedNameWriteNothing) {
  CGalleryItem* item = AddItem(u"dog.galleryitem", u"Dog");
  const std::string manifest = QString::fromUtf16(GetMyContentManifest()->GetPath()).toStdString();
  // Taken before the editor opens, so the comparison at the end covers both the Escape and the
  // unchanged Enter.
  const std::string before = testing_support::ReadFile(manifest);
  CGalleryRenameInline editor(EGalleryRenameKind::kItemView, &m_host);
  HWND edit = StartOn(editor, item);
  SetWindowTextW(edit, u"Wolf");
  Key(edit, Qt::Key_Escape);
  EXPECT_FALSE(editor.IsEditing());
  EXPECT_EQ(Title(item), u"Dog"_qs);

  // The same editor and edit control are used again after Escape. Start has to put Dog back into
  // the control, or Enter would commit the Wolf left there.
  ASSERT_TRUE(editor.Start(item, RECT{20, 20, 180, 60}));
  Key(edit, Qt::Key_Return);
  EXPECT_TRUE(m_host.renamed.empty());
  EXPECT_EQ(testing_support::ReadFile(manifest), before);
}

TEST_F(GalleryRenameTest, AnEmptiedTreeNameBecomesUntitled) {
  CGalleryFolder* folder = AddFolder(u"Animals");
  CGalleryRenameInline editor(EGalleryRenameKind::kTree, &m_host);
  HWND edit = StartOn(editor, folder);
  // The tree's editor uses the single-line control, unlike the item view's.
  EXPECT_EQ(GetDlgCtrlID(edit), CGalleryRenameInline::kSingleLineEditId);
  EXPECT_EQ(editor.GetDlgItemText(CGalleryRenameInline::kSingleLineEditId), u"Animals"_qs);
  SetWindowTextW(edit, u"");
  Key(edit, Qt::Key_Return);
  EXPECT_EQ(Title(folder), u"Untitled"_qs);
  // An emptied name is still a rename: the title is replaced and the host is told, rather than the
  // edit being dropped.
  EXPECT_EQ(m_host.renamed, std::vector<CGalleryObject*>{folder});
}

// The collection was reloaded while the user typed: the node is gone, the rename beeps.
TEST_F(GalleryRenameTest, ANodeGoneWhileTypingKeepsItsName) {
  CGalleryItem* item = AddItem(u"bat.galleryitem", u"Bat");
  CGalleryRenameInline editor(EGalleryRenameKind::kItemView, &m_host);
  HWND edit = StartOn(editor, item);
  {
    // The lock ends with this block, so this thread no longer holds it when Enter commits.
    const CGalleryLockHolder lock;
    CGalleryItemList* items = GetMyContentFolder()->items;
    for (uint32_t i = 0; i < items->GetCount(); ++i)
      if (items->GetAt(i) == item) items->RemoveAt(i);
  }
  SetWindowTextW(edit, u"Vampire");
  Key(edit, Qt::Key_Return);
  EXPECT_TRUE(m_host.renamed.empty());
  EXPECT_EQ(Title(item), u"Bat"_qs);
  // Released last, because the title is still read from the item after it has left the list.
  ReleaseGalleryItem(&item);
}

TEST_F(GalleryRenameTest, TheFolderNameDialogTakesEnterAndEscape) {
  platform::ui::CUiScript script;
  CGalleryRenameFolderDlg dialog(&m_owner);
  dialog.SetName(u"Plants"_qs);
  // Queued before DoModal, which runs this callback while the dialog is open and the test is
  // blocked in the call.
  script.Dialog([&](HWND d) {
    HWND edit = GetDlgItem(d, CGalleryRenameFolderDlg::kNameId);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(dialog.GetDlgItemText(CGalleryRenameFolderDlg::kNameId), u"Plants"_qs);
    Key(edit, Qt::Key_Tab);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDOK);
    // Shift+Tab goes back from OK to the edit, so the two are neighbours in the tab order.
    Key(GetFocus(), Qt::Key_Tab, Qt::ShiftModifier);
    SetWindowTextW(edit, u"Trees");
    Key(edit, Qt::Key_Return);
    return static_cast<INT_PTR>(IDCANCEL);  // Enter has ended it already
  });
  // IDOK although the callback returned IDCANCEL: the Enter key decided the result, not the
  // script.
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetName(), u"Trees"_qs);

  CGalleryRenameFolderDlg again(&m_owner);
  again.SetName(u"Trees"_qs);
  script.Dialog([](HWND d) {
    HWND edit = GetDlgItem(d, CGalleryRenameFolderDlg::kNameId);
    SetWindowTextW(edit, u"Shrubs");
    Key(edit, Qt::Key_Escape);
    // The opposite of what Escape gives, so the IDCANCEL expected below can only come from the
    // key.
    return static_cast<INT_PTR>(IDOK);
  });
  EXPECT_EQ(again.DoModal(), IDCANCEL);
  // Shrubs was in the control but Escape does not copy it, so the name given to SetName remains.
  EXPECT_EQ(again.GetName(), u"Trees"_qs);
}

}  // namespace
