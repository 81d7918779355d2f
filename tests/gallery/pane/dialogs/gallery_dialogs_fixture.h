// What the dialogs' tests share: a gallery started in a home of the test's own (My Content made
// by the start), an item package added to My Content, an observer that records the events, and
// helpers that work windows with Qt's key events.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <vector>

#include "core/files/file_system.h"
#include "core/files/zip_package.h"
#include "core/settings/settings_store.h"
#include "gallery/pane/dialogs/gallery_dialog_services.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_lock.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "gallery/store/gallery_organization.h"
#include "gallery/tasks/gallery_interface.h"
#include "platform/ui/script.h"
#include "platform/win/window_constants.h"
#include "support/ui_test.h"

namespace gallery_dialogs_test {

class CRecordingObserver : public IGalleryObserver {
 public:
  // Each call appends to events but overwrites lastNodes, so after several events only the nodes
  // of the newest one are left.
  HRESULT OnGalleryEvent(int event, const CGalleryNodeList& nodes) override {
    events.push_back(event);
    lastNodes = nodes;
    return S_OK;
  }
  std::vector<int> events;
  CGalleryNodeList lastNodes;
};

class GalleryDialogsTest : public testing_support::UiTest {
 protected:
  void SetUp() override {
    // The old values are saved in the order of kVariables, because TearDown puts them back by
    // index. All three variables are redirected before GalleryInitialize, so that the start makes
    // My Content below m_home and not in the home of whoever runs the tests.
    for (const char* name : kVariables) m_saved.emplace_back(qgetenv(name));
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (m_home.path() + "/.local/share").toUtf8());
    qputenv("XDG_CACHE_HOME", (m_home.path() + "/.cache").toUtf8());
    // A place of My Content chosen by an earlier test would be this test's too.
    ForgetMyContentPlace();
    ASSERT_EQ(GalleryInitialize(true), S_OK);
    WaitForGalleryInitialize();
    ASSERT_NE(GetMyContentManifest(), nullptr);
    ASSERT_NE(GetMyContentFolder(), nullptr);
    // Registered only after the start has finished, so that events of the start are not recorded.
    // Tests compare events with an exact list and would fail on extra entries.
    AddGalleryObserver(&m_observer);
    ASSERT_TRUE(m_owner.CreateTopLevel());
  }
  void TearDown() override {
    m_owner.DestroyWindow();
    // The observer is a member of the fixture, so it must be unregistered before the fixture goes
    // away. Doing it ahead of the shutdown also keeps shutdown events out of it.
    RemoveGalleryObserver(&m_observer);
    while (GalleryUninitialize() > 0) {
    }
    for (size_t i = 0; i < std::size(kVariables); ++i) qputenv(kVariables[i], m_saved[i]);
    ResetGalleryModelForTests();
    ForgetMyContentPlace();
    UiTest::TearDown();
  }
  static void ForgetMyContentPlace() {
    DeleteSetting(1, QString::fromUtf16(kGallerySettingsKey), QString::fromUtf16(kDefaultManifestValue));
  }

  CFolderPath MyContentFolderOnDisk() const { return GetMyContentManifest()->GetFolder(); }

  // An item package in My Content's folder, listed in its root folder and saved.
  CGalleryItem* AddItem(const char16_t* href, const char16_t* title, std::vector<std::u16string> keywords = {}) {
    const CFilePath package = MyContentFolderOnDisk().Combine(QString::fromUtf16(href));
    EXPECT_TRUE(ZipEntriesFromMemory(package, {{u"page0.svg"_qs, QByteArray("<svg/>")}}));
    CGalleryItem* item = nullptr;
    EXPECT_EQ(CreateGalleryItem(&item), S_OK);
    // The lock is taken once the package is written and the item created, and is held until the
    // return, so the metadata, the folder's list and the saved manifest change as one step for
    // other threads that take it.
    const CGalleryLockHolder lock;
    // The identifier starts out equal to the href but does not follow it later: after
    // cat.galleryitem is renamed to tiger.galleryitem, RereadItem still finds the item under
    // cat.galleryitem.
    item->metadata->SetIdentifier(href);
    item->metadata->title->Add(u"en", title);
    for (const std::u16string& k : keywords) item->metadata->keywords->Add(u"en", k.c_str());
    item->SetHref(href);
    item->SetFolder(GetMyContentFolder());
    EXPECT_EQ(GetMyContentFolder()->items->Add(item), S_OK);
    EXPECT_EQ(GetMyContentManifest()->Save(), S_OK);
    return item;
  }

  // The collection as a second reader sees it on disk, and its item of the identifier.
  struct CReread {
    CGalleryManifest* manifest = nullptr;
    // An item from RereadItem belongs to this manifest, so the CReread has to outlive every use of
    // that pointer.
    ~CReread() { ReleaseGalleryManifest(&manifest); }
  };
  // Opens a manifest object of its own from the collection's path, so the result shows what was
  // saved and not what the running model holds. Gives null when no organization has the
  // identifier.
  static const CGalleryItem* RereadItem(CReread& reread, const char16_t* identifier) {
    EXPECT_EQ(CreateGalleryManifest(&reread.manifest), S_OK);
    EXPECT_EQ(reread.manifest->Open(CFilePath(GetMyContentManifest()->GetPath()), nullptr, false), S_OK);
    const CGalleryOrganizationList* organizations = reread.manifest->GetOrganizations();
    for (uint32_t i = 0; organizations && i < organizations->GetCount(); ++i)
      if (const CGalleryItem* item = FindIn(organizations->GetAt(i)->GetFolders(), identifier)) return item;
    return nullptr;
  }
  // Searches depth first: a folder's items, then its subfolders, then the next folder, and the
  // first match wins. A null list counts as empty.
  static const CGalleryItem* FindIn(const CGalleryFolderList* folders, const char16_t* identifier) {
    for (uint32_t i = 0; folders && i < folders->GetCount(); ++i) {
      const CGalleryFolder* folder = folders->GetAt(i);
      const CGalleryItemList* items = folder->GetItems();
      for (uint32_t j = 0; items && j < items->GetCount(); ++j)
        if (std::u16string_view(CGalleryObject::GetIdentifier(items->GetAt(j))) == identifier) return items->GetAt(j);
      if (const CGalleryItem* found = FindIn(folder->GetSubfolders(), identifier)) return found;
    }
    return nullptr;
  }

  // The item's metadata as its package holds it.
  static QString PackageTitle(const CGalleryItem* item) {
    CGalleryMetadata* read = nullptr;
    if (FAILED(CreateGalleryMetadataRecord(&read))) return {};
    QString title;
    if (SUCCEEDED(read->ReadMetadataFromPackage(item->GetFilePath())))
      title = QString::fromUtf16(read->title->GetText(u"en"));
    ReleaseGalleryMetadataRecord(&read);
    return title;
  }

  static void Key(HWND window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    testing_support::SendKey(testing_support::WidgetOf(window), key, modifiers, text);
  }
  static void Type(HWND window, const QString& text) {
    // The key code is that of the upper-case letter while the text keeps its case: "a" goes out as
    // key 0x41 without modifiers, "A" as the same key with Shift.
    for (QChar c : text)
      Key(window, c.toUpper().unicode(), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
  }

  static constexpr const char* kVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"};
  QTemporaryDir m_home;
  std::vector<QByteArray> m_saved;
  CRecordingObserver m_observer;
  testing_support::CRecordingWnd m_owner;
};

}  // namespace gallery_dialogs_test
