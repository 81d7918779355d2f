// Installing data-file collections into a target, uninstalling them and rebuilding the target
// from the kept copies.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "core/files/file_system.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_installed_manifest.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_manifest_merge.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_organization.h"

namespace {

// A collection on disk: one organization "org", one folder "art" holding the named items, each
// item file "<name>.galleryitem" beside the manifest.
void WriteCollection(const QString& folder, const char16_t* identifier, const std::vector<std::u16string>& items) {
  // Builds the tree by hand and writes it to disk, so the tests start from real files. All
  // collections use the same organization and folder identifiers and differ in the manifest's
  // identifier and the items.
  CGalleryManifest* manifest = nullptr;
  ASSERT_EQ(CreateGalleryManifest(&manifest), S_OK);
  manifest->SetPath((folder + "/imsmanifest.xml").toStdU16String().c_str());
  manifest->metadata->SetIdentifier(identifier);
  CGalleryOrganization* organization = nullptr;
  ASSERT_EQ(CreateGalleryOrganization(&organization), S_OK);
  organization->metadata->SetIdentifier(u"org");
  // Linking takes two steps at each level: the child is told its parent, and the parent's list
  // receives the child.
  organization->SetManifest(manifest);
  manifest->GetOrganizations()->Add(organization);
  CGalleryFolder* art = nullptr;
  ASSERT_EQ(CreateGalleryFolder(&art), S_OK);
  art->metadata->SetIdentifier(u"art");
  art->SetOrganization(organization);
  organization->GetFolders()->Add(art);
  // The folder must exist before the loop writes the item files into it.
  ASSERT_TRUE(CreateFolderTree(CFolderPath(folder)));
  for (const std::u16string& name : items) {
    CGalleryItem* item = nullptr;
    ASSERT_EQ(CreateGalleryItem(&item), S_OK);
    item->metadata->SetIdentifier(name.c_str());
    item->metadata->SetCreationTime(1'600'000'000);
    item->SetHref((name + u".galleryitem").c_str());
    item->SetFolder(art);
    art->GetItems()->Add(item);
    // The content of an item file is simply the item's name, which gives each named item a file of
    // its own.
    const std::string bytes = QString::fromStdU16String(name).toStdString();
    WriteBufferToFile(CFilePath(folder + "/" + QString::fromStdU16String(name) + ".galleryitem"), bytes.data(),
                      DWORD(bytes.size()), false);
  }
  EXPECT_EQ(manifest->WriteFile(CFilePath(folder + "/imsmanifest.xml"), false), S_OK);
  ReleaseGalleryManifest(&manifest);
}

// Takes a folder or a manifest file, as Open on the manifest accepts both. The caller has to
// release the result.
CGalleryManifest* Open(const QString& path) {
  CGalleryManifest* manifest = nullptr;
  EXPECT_EQ(CreateGalleryManifest(&manifest), S_OK);
  EXPECT_EQ(manifest->Open(CFilePath(path), nullptr, false), S_OK) << path.toStdString();
  return manifest;
}

// Lists the items of the top folders in stored order and does not go down into subfolders;
// WriteCollection makes none. The order matters to the tests that compare whole lists.
std::vector<std::u16string> ItemsOf(const CGalleryManifest* manifest) {
  std::vector<std::u16string> names;
  const CGalleryOrganizationList* organizations = manifest->GetOrganizations();
  for (uint32_t i = 0; i < organizations->GetCount(); ++i) {
    const CGalleryFolderList* folders = organizations->GetAt(i)->GetFolders();
    for (uint32_t j = 0; j < folders->GetCount(); ++j)
      for (uint32_t k = 0; k < folders->GetAt(j)->GetItems()->GetCount(); ++k)
        names.emplace_back(CGalleryObject::GetIdentifier(folders->GetAt(j)->GetItems()->GetAt(k)));
  }
  return names;
}

class GalleryMergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The target begins with one item that no data file brought, so it has no copy in the
    // Uninstall folder. Uninstalling must spare it, while a rebuild drops it.
    WriteCollection(Target(), u"http://x/gallery", {u"old"});
    m_target = Open(Target());
  }
  void TearDown() override {
    ReleaseGalleryManifest(&m_target);
    ResetGalleryModelForTests();
  }
  QString Target() const { return m_dir.path() + "/Gallery"; }
  // Keeps the result in a variable so the opened collection can be released before returning.
  HRESULT Install(const QString& folder) {
    CGalleryManifest* data = Open(folder);
    const HRESULT hr = InstallDataFile(*m_target, data, nullptr);
    ReleaseGalleryManifest(&data);
    return hr;
  }

  // Removed with the fixture object, which happens after TearDown has released the target
  // manifest.
  QTemporaryDir m_dir;
  CGalleryManifest* m_target = nullptr;
};

TEST_F(GalleryMergeTest, InstallingTwiceAnswersFourAndKeepsOneCopy) {
  WriteCollection(m_dir.path() + "/Animals", u"http://x/animals", {u"cat", u"dog"});
  EXPECT_EQ(Install(m_dir.path() + "/Animals"), S_OK);
  // The new items follow the existing one, in the order of their collection.
  EXPECT_EQ(ItemsOf(m_target), (std::vector<std::u16string>{u"old", u"cat", u"dog"}));
  EXPECT_TRUE(QFileInfo::exists(Target() + "/cat.galleryitem"));
  // The second install of the same identifier succeeds with a code of its own, and the list below
  // shows that no item was added twice.
  EXPECT_EQ(Install(m_dir.path() + "/Animals"), kGalleryReinstalled);
  EXPECT_EQ(ItemsOf(m_target), (std::vector<std::u16string>{u"old", u"cat", u"dog"}));
  // The name of a kept copy is derived from the collection's identifier, so the second install
  // leads to the same name and one file remains.
  const QStringList copies = QDir(Target() + "/Uninstall").entryList(QDir::Files);
  ASSERT_EQ(copies.size(), 1);
  EXPECT_EQ(copies.first(), GetUninstallCopyName(u"http://x/animals"));
}

TEST_F(GalleryMergeTest, UninstallingTakesOutOnlyTheDataFilesItems) {
  WriteCollection(m_dir.path() + "/Animals", u"http://x/animals", {u"cat"});
  ASSERT_EQ(Install(m_dir.path() + "/Animals"), S_OK);
  // Uninstalling works from the copy kept at install time; the original Animals folder is not
  // consulted by the test.
  CGalleryManifest* kept = Open(Target() + "/Uninstall/" + GetUninstallCopyName(u"http://x/animals"));
  ASSERT_EQ(UninstallDataFile(*m_target, kept), S_OK);
  // The call takes over the manifest and clears the pointer, so there is nothing left to release
  // here.
  EXPECT_EQ(kept, nullptr);
  EXPECT_EQ(ItemsOf(m_target), std::vector<std::u16string>{u"old"});
  // Uninstalling removes the item's file and the kept copy along with the entry, but leaves the
  // file of the older item in place.
  EXPECT_FALSE(QFileInfo::exists(Target() + "/cat.galleryitem"));
  EXPECT_TRUE(QFileInfo::exists(Target() + "/old.galleryitem"));
  EXPECT_TRUE(QDir(Target() + "/Uninstall").entryList(QDir::Files).isEmpty());
}

TEST_F(GalleryMergeTest, ARebuildKeepsWhatTheCopiesNameAndRemovesStrayFiles) {
  WriteCollection(m_dir.path() + "/Animals", u"http://x/animals", {u"cat", u"dog"});
  WriteCollection(m_dir.path() + "/Plants", u"http://x/plants", {u"fern"});
  ASSERT_EQ(Install(m_dir.path() + "/Animals"), S_OK);
  ASSERT_EQ(Install(m_dir.path() + "/Plants"), S_OK);
  // The plants' kept copy goes, the dog's file is lost, and a stray file turns up.
  ASSERT_TRUE(QFile::remove(Target() + "/Uninstall/" + GetUninstallCopyName(u"http://x/plants")));
  ASSERT_TRUE(QFile::remove(Target() + "/dog.galleryitem"));
  WriteBufferToFile(CFilePath(Target() + "/stray.tmp"), "x", 1, false);

  EXPECT_EQ(RebuildFromUninstallCopies(*m_target), S_OK);
  // The remaining copy names cat and dog. The dog's file is missing, so it is left out; fern and
  // old are named by no copy. That leaves cat.
  EXPECT_EQ(ItemsOf(m_target), std::vector<std::u16string>{u"cat"});
  EXPECT_TRUE(QFileInfo::exists(Target() + "/cat.galleryitem"));
  EXPECT_TRUE(QFileInfo::exists(Target() + "/imsmanifest.xml"));
  // Files that no remaining copy names are deleted, whether they were once installed, belonged to
  // the original target or just turned up. The manifest itself stays.
  for (const char* gone : {"/stray.tmp", "/fern.galleryitem", "/old.galleryitem"})
    EXPECT_FALSE(QFileInfo::exists(Target() + gone)) << gone;
  // Saved: the file on disk says the same.
  CGalleryManifest* reread = Open(Target());
  EXPECT_EQ(ItemsOf(reread), std::vector<std::u16string>{u"cat"});
  ReleaseGalleryManifest(&reread);
}

}  // namespace
