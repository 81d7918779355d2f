// The gallery pane's commands as the menus reach them: the context menu's entries and what the
// chosen ones do to the model and the files (properties, delete, copy and paste, rename in place),
// the options menu's entries and the update programs of the records' own id range.
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>

#include "core/files/file_system.h"
#include "core/files/zip_package.h"
#include "core/settings/settings_store.h"
#include "document/file_lock.h"
#include "document/page_list.h"
#include "document/pagora_document.h"
#include "fakes/document_parent_fake.h"
#include "gallery/display/gallery_display.h"
#include "gallery/pane/dialogs/gallery_item_properties.h"
#include "gallery/pane/dialogs/gallery_metadata_editor.h"
#include "gallery/pane/dialogs/gallery_pane_command_ids.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_repository_info.h"
#include "gallery_pane_fixture.h"
#include "platform/ui/script.h"
#include "platform/win/window_constants.h"

namespace {

using platform::ui::CMenuItemSnapshot;

const CMenuItemSnapshot* FindEntry(const std::vector<CMenuItemSnapshot>& items, UINT id) {
  for (const CMenuItemSnapshot& item : items) {
    if (item.id == id && !item.separator) return &item;
    if (const CMenuItemSnapshot* inner = FindEntry(item.items, id)) return inner;
  }
  return nullptr;
}

class GalleryPaneCommandsTest : public GalleryPaneTest {
 protected:
  void TearDown() override {
    DeleteSettingKey(0, QString::fromUtf16(kGallerySettingsKey) + u'\\' + QString::fromUtf16(kTeamContentCategory));
    GalleryPaneTest::TearDown();
  }

  // An item whose package lies beside My Content's manifest, listed in the folder (the manifest
  // is left as it is on disk, so the polling task reloads nothing meanwhile).
  CGalleryItem* AddPackagedItem(CGalleryFolder* folder, const char16_t* href, const char16_t* title) {
    const CFolderPath place = GetMyContentManifest()->GetFolder();
    EXPECT_TRUE(ZipEntriesFromMemory(place.Combine(QString::fromUtf16(href)),
                                     {{QStringLiteral("page0.svg"), QByteArray("<svg/>")}}));
    CGalleryItem* item = AddItem(folder, href, title);
    const CGalleryLockHolder lock;
    item->SetHref(href);
    return item;
  }
  // The pane once the item view shows My Content (the tree's first browse has ended, so no late
  // result of it shows the folder without what a test adds next).
  void MakeBrowsingPane(CGalleryPaneServices services = {}) {
    MakePane(std::move(services));
    ASSERT_TRUE(WaitFor([&] { return m_pane->View().IsBrowseShown(); }));
  }
  // My Content in the item view with the item selected.
  void ShowWithSelection(CGalleryItem* item) {
    m_pane->ShowNode(GetMyContentFolder());
    // Until the browse that lists the item has ended, an earlier one may be shown without it.
    ASSERT_TRUE(WaitFor([&] {
      return m_pane->View().IsBrowseShown() && SUCCEEDED(m_pane->View().SelectNodes({item})) &&
             m_pane->View().GetCommandStates().selection.size() == 1;
    }));
  }
  HRESULT ContextMenuOnItem(CGalleryItem* item, std::function<UINT(const std::vector<CMenuItemSnapshot>&)> choose) {
    platform::ui::CUiScript script;
    script.PopupMenu(std::move(choose));
    return m_pane->ShowContextMenu(kGalleryContextBrowse, &m_pane->View(), CPoint(10, 10), GetMyContentFolder(),
                                   {item});
  }
  static uint32_t ItemCount(const CGalleryFolder* folder) {
    const CGalleryLockHolder lock;
    return folder->GetItems() ? folder->GetItems()->GetCount() : 0;
  }
};

TEST_F(GalleryPaneCommandsTest, TheItemMenuFollowsTheStatesAndPropertiesOpensTheItemsWindow) {
  MakeBrowsingPane();
  CGalleryItem* item = AddPackagedItem(GetMyContentFolder(), u"fox.galleryitem", u"Fox");
  ShowWithSelection(item);
  std::vector<CMenuItemSnapshot> shown;
  EXPECT_EQ(ContextMenuOnItem(item,
                              [&shown](const std::vector<CMenuItemSnapshot>& items) {
                                shown = items;
                                return kGalleryCmdProperties;
                              }),
            S_OK);
  for (UINT id : {kGalleryCmdInsert, kGalleryCmdCopy, kGalleryCmdDelete, kGalleryCmdRename, kGalleryCmdProperties}) {
    const CMenuItemSnapshot* entry = FindEntry(shown, id);
    ASSERT_NE(entry, nullptr) << id;
    EXPECT_TRUE(entry->enabled) << id;
  }
  // The commands whose states are never set stay out of the menu.
  for (UINT id : {kGalleryCmdCut, kGalleryCmdNewManifest, kGalleryCmdNewRepository})
    EXPECT_EQ(FindEntry(shown, id), nullptr) << id;
  ASSERT_NE(m_pane->Properties(), nullptr);
  EXPECT_TRUE(m_pane->Properties()->IsOpen());
  auto* dialog = dynamic_cast<CGalleryItemProperties*>(m_pane->Properties());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetNode(), item);
  EXPECT_EQ(dialog->GetDlgItemText(CGalleryItemProperties::kTitleId), QStringLiteral("Fox"));
  // Without a node there is no menu.
  EXPECT_EQ(m_pane->ShowContextMenu(kGalleryContextBrowse, &m_pane->View(), CPoint(), nullptr, {}), E_INVALIDARG);
}

TEST_F(GalleryPaneCommandsTest, WithTheContentCreatorToolsPropertiesOpensTheMetadataSheet) {
  const QString key = QString::fromUtf16(kGallerySettingsKey);
  const QString name = QString::fromUtf16(kContentCreatorToolsValue);
  ASSERT_EQ(SetSettingInt(0, key, name, 1), 0u);
  MakeBrowsingPane();
  CGalleryItem* item = AddPackagedItem(GetMyContentFolder(), u"hen.galleryitem", u"Hen");
  ShowWithSelection(item);
  EXPECT_EQ(ContextMenuOnItem(item, [](const std::vector<CMenuItemSnapshot>&) { return kGalleryCmdProperties; }), S_OK);
  DeleteSetting(0, key, name);
  auto* editor = dynamic_cast<CGalleryMetadataEditor*>(m_pane->Properties());
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->IsOpen());
  EXPECT_EQ(editor->GetNode(), item);
  // Its keys reach it through the pane's filter, as the main window hands them over.
  ASSERT_NE(editor->GetSheet(), nullptr);
  MSG msg{};
  msg.hwnd = editor->GetSheet()->GetSafeHwnd();
  msg.message = WM_KEYDOWN;
  msg.wParam = VK_HOME;
  EXPECT_TRUE(m_pane->FilterMessage(&msg));
  msg.hwnd = m_pane->GetSafeHwnd();
  EXPECT_FALSE(m_pane->FilterMessage(&msg));
}

TEST_F(GalleryPaneCommandsTest, DeleteAsksFirstAndOnlyYesDeletes) {
  MakeBrowsingPane();
  CGalleryItem* item = AddPackagedItem(GetMyContentFolder(), u"owl.galleryitem", u"Owl");
  const CFilePath package = item->GetFilePath();
  struct Case {
    int answer;
    HRESULT result;
    uint32_t itemsAfter;
  };
  for (const Case c : {Case{IDNO, S_FALSE, 1}, Case{IDYES, S_OK, 0}}) {
    platform::ui::CUiScript script;
    script.MessageBox(c.answer);
    EXPECT_EQ(m_pane->DeleteNodes({item}), c.result);
    ASSERT_EQ(script.Requests().size(), 1u);
    EXPECT_EQ(script.Requests()[0].text, QStringLiteral("Are you sure you want to permanently delete this item?"));
    EXPECT_EQ(ItemCount(GetMyContentFolder()), c.itemsAfter);
  }
  EXPECT_FALSE(FileExists(package));
}

TEST_F(GalleryPaneCommandsTest, CopiedItemsArePastedIntoAnotherFolderWithTheirPackages) {
  MakeBrowsingPane();
  CGalleryItem* item = AddPackagedItem(GetMyContentFolder(), u"cat.galleryitem", u"Cat");
  CGalleryFolder* target = AddFolder(GetMyContentFolder(), u"animals", u"Animals");
  ShowWithSelection(item);
  EXPECT_EQ(ContextMenuOnItem(item, [](const std::vector<CMenuItemSnapshot>&) { return kGalleryCmdCopy; }), S_OK);
  EXPECT_EQ(m_pane->PasteInto(target), S_OK);
  ASSERT_EQ(ItemCount(target), 1u);
  const CGalleryLockHolder lock;
  const CGalleryItem* copy = target->GetItems()->GetAt(0);
  EXPECT_TRUE(FileExists(copy->GetFilePath()));
  EXPECT_NE(copy->GetFilePath().ToString(), item->GetFilePath().ToString());
  // An item is no folder to paste into.
  EXPECT_EQ(m_pane->PasteInto(item), S_FALSE);
}

TEST_F(GalleryPaneCommandsTest, RenameFromTheMenuEditsTheTileInPlaceAndWritesTheCollection) {
  MakeBrowsingPane();
  CGalleryItem* item = AddPackagedItem(GetMyContentFolder(), u"dog.galleryitem", u"Dog");
  ShowWithSelection(item);
  EXPECT_EQ(ContextMenuOnItem(item, [](const std::vector<CMenuItemSnapshot>&) { return kGalleryCmdRename; }), S_OK);
  CGalleryRenameInline* editor = m_pane->View().RenameEditor();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->IsEditing());
  HWND edit = ::GetDlgItem(editor->GetSafeHwnd(), CGalleryRenameInline::kMultiLineEditId);
  QWidget* widget = testing_support::WidgetOf(edit);
  ASSERT_NE(widget, nullptr);
  for (QChar c : QStringLiteral("Puppy"))
    testing_support::SendKey(widget, c.toUpper().unicode(), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier,
                             QString(c));
  testing_support::SendKey(widget, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  EXPECT_FALSE(editor->IsEditing());
  // The keys go to the item view again, not to the hidden editor.
  EXPECT_EQ(::GetFocus(), m_pane->View().GetSafeHwnd());
  const CGalleryLockHolder lock;
  EXPECT_EQ(QString::fromUtf16(CGalleryObject::GetTitleText(item)), QStringLiteral("Puppy"));
  QFile manifest(QString::fromUtf16(GetMyContentManifest()->GetPath()));
  ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
  EXPECT_TRUE(manifest.readAll().contains("Puppy"));
}

TEST_F(GalleryPaneCommandsTest, NewFolderInTheTreeMakesTheFolderAndStartsRenamingIt) {
  MakePane();
  CGalleryFolder* root = GetMyContentFolder();
  CGalleryCommandStates states;
  states.Compute(kGalleryContextTree, root, {root}, false);
  ASSERT_TRUE(IsGalleryCommandEnabled(states[kGallerySlotNewFolder]));
  EXPECT_EQ(m_pane->RunContextCommand(kGalleryCmdNewFolder, states, {root}), S_OK);
  {
    const CGalleryLockHolder lock;
    ASSERT_EQ(root->GetSubfolders()->GetCount(), 1u);
    EXPECT_EQ(m_pane->TreeCtrl().GetCurrentNode(), root->GetSubfolders()->GetAt(0));
  }
  ASSERT_NE(m_pane->TreeCtrl().RenameEditor(), nullptr);
  EXPECT_TRUE(m_pane->TreeCtrl().RenameEditor()->IsEditing());
}

TEST_F(GalleryPaneCommandsTest, TheContentLocationsEntryNeedsTheSwitchAndTheMachineStore) {
  struct Case {
    bool administrator;
    bool writable;
    bool offered;
  };
  Case now{};
  CGalleryPaneServices services;
  services.host.administrator = [&now] { return now.administrator; };
  services.dialogs.machineStoreWritable = [&now] { return now.writable; };
  MakePane(std::move(services));
  for (const Case c : {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
    now = c;
    std::vector<CMenuItemSnapshot> shown;
    {
      platform::ui::CUiScript script;
      script.PopupMenu([&shown](const std::vector<CMenuItemSnapshot>& items) {
        shown = items;
        return 0u;
      });
      EXPECT_EQ(m_pane->ShowOptionsMenu(), S_FALSE);
    }
    EXPECT_EQ(FindEntry(shown, kGalleryOptAdministration) != nullptr, c.offered) << c.administrator << c.writable;
    // Without records the updates entry is one greyed item; without a document the page is blank.
    const CMenuItemSnapshot* updates = FindEntry(shown, kGalleryUpdateCommands.first);
    ASSERT_NE(updates, nullptr);
    EXPECT_FALSE(updates->enabled);
    const CMenuItemSnapshot* page = FindEntry(shown, kGalleryOptAddCurrentPage);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->enabled);
    // A command chosen anyway is refused to whoever may not have the dialog.
    if (!c.offered) EXPECT_EQ(m_pane->RunOptionsCommand(kGalleryOptAdministration), E_ACCESSDENIED);
  }
}

TEST_F(GalleryPaneCommandsTest, EachUpdateEntryRunsItsOwnRecordsProgram) {
  for (const char* name : {"a-first", "b-second"}) {
    CGalleryRepositoryInfo record;
    record.category = QString::fromUtf16(kTeamContentCategory);
    record.name = QString::fromLatin1(name);
    record.imsManifestXml = QStringLiteral("/c/%1/imsmanifest.xml").arg(name);
    record.metadataXml = QStringLiteral("/m/metadata.xml");
    record.appPath = QStringLiteral("/usr/bin/true");
    record.args = QStringLiteral("%GUID% %VER%");
    record.enabled = true;
    ASSERT_EQ(record.Save(), S_OK);
  }
  std::vector<std::vector<std::u16string>> started;
  CGalleryPaneServices services;
  services.startUpdateProgram = [&started](const std::vector<std::u16string>& arguments) {
    started.push_back(arguments);
    return true;
  };
  MakePane(std::move(services));
  EXPECT_EQ(m_pane->RunOptionsCommand(kGalleryUpdateCommands.first + 1), S_OK);
  EXPECT_EQ(m_pane->RunOptionsCommand(kGalleryUpdateCommands.first), S_OK);
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[0], (std::vector<std::u16string>{u"/usr/bin/true", u"b-second", u"9.5"}));
  EXPECT_EQ(started[1], (std::vector<std::u16string>{u"/usr/bin/true", u"a-first", u"9.5"}));
  // An entry past the records does nothing.
  EXPECT_EQ(m_pane->RunOptionsCommand(kGalleryUpdateCommands.first + 2), S_FALSE);
}

TEST_F(GalleryPaneCommandsTest, AddingTheCurrentPageWithoutADocumentTellsTheUser) {
  MakePane();
  // The error box is the program's own dialog: its texts are read off its controls.
  QStringList texts;
  platform::ui::CUiScript script;
  script.Dialog([&texts](HWND box) {
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
      texts << CWnd::FromHandle(child)->GetWindowText();
    return static_cast<INT_PTR>(IDOK);
  });
  EXPECT_TRUE(FAILED(m_pane->AddCurrentPageToMyContent()));
  ASSERT_EQ(script.Requests().size(), 1u);
  EXPECT_EQ(script.Requests()[0].caption, QStringLiteral("KAVRA Pagora Interactive Viewer"));
  EXPECT_TRUE(texts.contains(QStringLiteral("Could not add the current page to the Gallery.")))
      << texts.join(u'|').toStdString();
  EXPECT_EQ(ItemCount(GetMyContentFolder()), 0u);
}

TEST_F(GalleryPaneCommandsTest, TheCurrentPageBecomesAnItemOfMyContent) {
  CDocumentParentFake parent;
  CPagoraDocument document(QStringLiteral("Untitled"), &parent, QString(), QString());
  ASSERT_EQ(document.InitializeNew(), S_OK);
  document.GetNotePageListModel()->GetPageNameAt(0, &parent.currentPage);
  MakePane();
  m_pane->SetDocument(&document);
  EXPECT_EQ(m_pane->AddCurrentPageToMyContent(), S_OK);
  ASSERT_EQ(ItemCount(GetMyContentFolder()), 1u);
  const CGalleryLockHolder lock;
  const CGalleryItem* item = GetMyContentFolder()->GetItems()->GetAt(0);
  // The package was copied beside the manifest; the temporary file it came from is gone.
  EXPECT_TRUE(FileExists(item->GetFilePath()));
  EXPECT_TRUE(item->GetFilePath().ToString().startsWith(GetMyContentManifest()->GetFolder().ToString()));
  EXPECT_TRUE(item->GetFilePath().ToString().endsWith(QStringLiteral(".galleryitem")));
  m_pane->SetDocument(nullptr);
}

// The lesson added to My Content is a copy: the viewer keeps its hold on the lesson's own file,
// so no other program writes it while it is open, and the lesson's path stays its own.
TEST_F(GalleryPaneCommandsTest, AddingTheCurrentFileKeepsTheLessonsOwnFileHeld) {
  CDocumentParentFake parent;
  CPagoraDocument document(QStringLiteral("Untitled"), &parent, QString(), QString());
  ASSERT_EQ(document.InitializeNew(), S_OK);
  const QString lesson = m_home.filePath(QStringLiteral("lesson.pagora"));
  ASSERT_EQ(document.Save(lesson, nullptr, true), S_OK);
  document.SetFilePath(lesson);
  ASSERT_TRUE(document.LockFile(lesson));
  MakePane();
  m_pane->SetDocument(&document);
  EXPECT_EQ(m_pane->AddCurrentFileToMyContent(), S_OK);
  m_pane->SetDocument(nullptr);
  ASSERT_EQ(ItemCount(GetMyContentFolder()), 1u);
  EXPECT_TRUE(document.HoldsFileLock());
  std::unique_ptr<IFileLock> otherProgram(CreateFileLock());
  EXPECT_FALSE(otherProgram->Lock(lesson, kFileLockShareDenyWrite));
  QString path;
  document.GetFilePath(&path);
  EXPECT_EQ(path, lesson);
}

}  // namespace
