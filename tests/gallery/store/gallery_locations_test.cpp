// Organization lists and content locations: list growth and removal, identifiers, masks, and the
// scan of a folder for collections.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTemporaryDir>

#include "core/files/file_system.h"
#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_content_location.h"
#include "gallery/store/gallery_content_location_list.h"
#include "gallery/store/gallery_manifest_list.h"
#include "gallery/store/gallery_text.h"
#include "gallery_store_fixture.h"

namespace {

// Tests organization lists on the fixture's own tree, and content locations on real folders built
// below a temporary directory. Folder creates the directories and, when asked, an empty
// collection; CreateGalleryContentLocation scans them into m_location, and Names flattens the
// result into one comparable text. The location has to be cleared and released before another scan
// can use the same pointer, which TearDown also does for whatever a test leaves behind.
class GalleryLocationsTest : public GalleryStoreTest {
 protected:
  void SetUp() override { SetGalleryCacheFolder((m_dir.path() + "/cache").toStdU16String()); }
  // Clear needs an object, and m_location is null after a failed scan or in a test that never
  // scans, hence the check.
  void TearDown() override {
    if (m_location) m_location->Clear();
    ReleaseGalleryContentLocation(&m_location);
    GalleryStoreTest::TearDown();
  }
  // A folder below the temporary one, with a collection in it when asked.
  CFolderPath Folder(const QString& name, bool withManifest = false) {
    const CFolderPath folder(m_dir.path() + "/" + name);
    EXPECT_TRUE(CreateFolderTree(folder));
    if (withManifest) {
      static const char kEmpty[] = "<manifest><organizations/><resources/></manifest>";
      // The size leaves out the literal's closing zero, which would otherwise end up in the XML
      // file.
      EXPECT_EQ(WriteBufferToFile(folder.Combine("imsmanifest.xml"), kEmpty, sizeof kEmpty - 1, false), S_OK);
    }
    return folder;
  }
  QStringList Names(const CGalleryContentLocation* location) {
    QStringList names;
    // The iterator starts before the first entry, so Next has to be called before Current.
    for (CGalleryManifestIterator it = GetGalleryListIterator(location->manifests); it.Next();)
      names << GalleryTextToPath(it.Current()->path).GetFolder().ToString().mid(m_dir.path().size() + 1);
    // Child locations follow the collections, each as its path in brackets and then its own names,
    // so nesting shows in the text. Cutting size() + 1 characters removes the temporary path and
    // its slash.
    for (CGalleryContentLocationIterator it = GetGalleryListIterator(location->children); it.Next();)
      names << "[" + GalleryTextToQString(it.Current()->path).mid(m_dir.path().size() + 1) + "]" +
                   Names(it.Current()).join(",");
    return names;
  }

  QTemporaryDir m_dir;
  CGalleryContentLocation* m_location = nullptr;
};

TEST_F(GalleryLocationsTest, OrganizationListGrowsByOneAndFreesItsStorage) {
  BuildTree();
  m_organization->metadata->SetIdentifier(u"org");
  CGalleryOrganizationList* other = nullptr;
  ASSERT_EQ(CreateGalleryOrganizationList(&other), S_OK);
  // Adding an empty list changes nothing and says so with S_FALSE, while a null list is an error.
  EXPECT_EQ(m_manifest->organizations->AddAll(other), S_FALSE);
  EXPECT_EQ(m_manifest->organizations->AddAll(nullptr), E_INVALIDARG);
  EXPECT_EQ(other->AddAll(m_manifest->organizations), S_OK);
  EXPECT_EQ(other->capacity, 1u);
  EXPECT_EQ(other->FindByIdentifier(u"org"), m_organization);
  EXPECT_EQ(other->IndexOfIdentifier(u"none"), -1);
  // The list holds one entry, so index 1 is just past the end: nothing is removed and the result
  // is S_FALSE, not a failure.
  EXPECT_EQ(other->RemoveAt(1), S_FALSE);
  EXPECT_EQ(other->RemoveAt(0), S_OK);
  // Removing the last entry also drops the array, and the Add below must be able to start again
  // from that state.
  EXPECT_EQ(other->entries, nullptr);
  EXPECT_EQ(other->GetAt(0), nullptr);
  EXPECT_EQ(other->Add(m_organization), S_OK);
  EXPECT_EQ(other->GetCount(), 1u);
  EXPECT_TRUE(IsValidGalleryOrganizationList(other, true));
  // The organization stays usable after this, as it is still in the manifest's own list.
  ReleaseGalleryOrganizationList(&other);

  EXPECT_EQ(m_organization->GetAllowedOperations(), 0x754E);
  m_organization->SetReadOnly(true);
  EXPECT_EQ(m_organization->GetAllowedOperations(), 0x1040);
  SetMyContentNodes(m_organization, m_top);
  // The read-only flag is still set here: the mask is the read-only 0x1040 with 0x2404 added, not
  // the full 0x754E.
  EXPECT_EQ(m_organization->GetAllowedOperations(), 0x3444);
  EXPECT_TRUE(IsValidGalleryOrganization(m_organization, true));
  m_organization->type = kGalleryFolderNode;
  EXPECT_FALSE(IsValidGalleryOrganization(m_organization, false));
  // Put back so that TearDown meets the node with its real type.
  m_organization->type = kGalleryOrganizationNode;
}

TEST_F(GalleryLocationsTest, ScanFindsCollectionsAndChildLocations) {
  const CFolderPath root = Folder("root");
  Folder("root/Birds", true);
  Folder("root/CVS/hidden", true);
  Folder("root/cvs", true);
  Folder("root/more/Fish", true);
  Folder("root/more/Insects/Ants", true);
  Folder("root/.git", true);
  Folder("root/empty");
  // The link leads back to the root, so a scan that followed it would never end.
  ASSERT_EQ(
      symlink((m_dir.path() + "/root").toUtf8().constData(), (m_dir.path() + "/root/more/loop").toUtf8().constData()),
      0);
  ASSERT_EQ(CreateGalleryContentLocation(root, &m_location), S_OK);
  // "CVS" is skipped with everything below it but "cvs" is not, so that name is matched by case.
  // An empty folder is still listed as a child location.
  EXPECT_EQ(Names(m_location).join(" "),
            "root/Birds root/cvs [root/empty] [root/more]root/more/Fish,[root/more/Insects]root/more/Insects/Ants");
  EXPECT_TRUE(IsValidGalleryContentLocation(m_location, true));
  // Looking up a path ignores case: "ROOT/more" finds "root/more".
  const CGalleryContentLocation* more = m_location->children->FindByPath(CFolderPath(m_dir.path() + "/ROOT/more"));
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(more->GetParentLocation(), m_location);
  EXPECT_EQ(m_location->children->IndexOfPath(CFolderPath(m_dir.path() + "/root/none")), -1);
  // The pointer passed in must be null; one that already holds a location is refused rather than
  // overwritten.
  EXPECT_EQ(CreateGalleryContentLocation(root, &m_location), E_INVALIDARG);
}

TEST_F(GalleryLocationsTest, FolderWithItsOwnManifestIsOneCollection) {
  const CFolderPath folder = Folder("own", true);
  Folder("own/inner", true);
  ASSERT_EQ(CreateGalleryContentLocation(folder, &m_location), S_OK);
  // A manifest in the folder itself ends the search there, so own/inner is not listed.
  EXPECT_EQ(m_location->manifests->GetCount(), 1u);
  EXPECT_EQ(m_location->children->GetCount(), 0u);
  m_location->Clear();
  ReleaseGalleryContentLocation(&m_location);

  // A collection that cannot be read ends the scan with its error.
  const CFolderPath bad = Folder("bad");
  static const char kBroken[] = "<manifest><organizations><organization/></organizations></manifest>";
  ASSERT_EQ(WriteBufferToFile(Folder("bad/broken").Combine("imsmanifest.xml"), kBroken, sizeof kBroken - 1, false),
            S_OK);
  EXPECT_EQ(CreateGalleryContentLocation(bad, &m_location), E_FAIL);
  // A failed scan hands out no partial location, so there is nothing to release.
  EXPECT_EQ(m_location, nullptr);
}

}  // namespace
