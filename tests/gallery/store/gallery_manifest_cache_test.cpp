// The binary manifest cache: the exact header and record offsets of a small tree, loading it back,
// damaged or outdated caches falling back to the XML, and the recorded time a cache write leaves.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>

#include "core/files/file_system.h"
#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_crc.h"
#include "gallery/store/gallery_file_time.h"
#include "gallery/store/gallery_mapped_file.h"
#include "gallery/store/gallery_text.h"
#include "gallery_store_fixture.h"

namespace {

// Checks the binary cache that stands in for parsing a manifest's XML, first byte by byte in
// memory and then through files. At follows the 32-bit offsets of the image, which count from its
// start, so nested calls walk from record to record. BuildOneItem makes the smallest useful tree,
// and Reopen loads it into m_read, where a non-empty cache source tells a cached tree from a
// parsed one. Several tests set file times themselves, because a cache is used only when its time
// fits that of the XML.
uint32_t At(const std::vector<BYTE>& bytes, uint32_t offset) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

// Changing a value after offset 67 makes the stored checksum wrong; it has to be renewed with Crc
// and another Put at 64.
void Put(std::vector<BYTE>& bytes, uint32_t offset, uint32_t value) { std::memcpy(bytes.data() + offset, &value, 4); }

uint32_t Crc(const std::vector<BYTE>& bytes) {
  CGalleryCrc* crc = nullptr;
  EXPECT_EQ(CreateGalleryCrc(&crc), S_OK);
  // The sum starts after the 64 bytes of header text and the 4 bytes of the checksum itself, which
  // cannot be part of its own input.
  crc->Update(bytes.data() + 68, bytes.size() - 68);
  const uint32_t value = crc->GetValue();
  ReleaseGalleryCrc(&crc);
  return value;
}

// The padded size of a stored text.
uint32_t TextBytes(const char16_t* text) {
  // Two bytes per character with the closing zero, rounded up to 4: "dog.galleryitem" takes 16 * 2
  // = 32 bytes, "en" takes 6 and so 8, and an empty text 2 and so 4.
  return (static_cast<uint32_t>(GalleryTextLength(text) + 1) * 2 + 3) / 4 * 4;
}

class GalleryManifestCacheTest : public GalleryStoreTest {
 protected:
  void SetUp() override { SetGalleryCacheFolder((m_dir.path() + "/cache").toStdU16String()); }
  void TearDown() override {
    // Released while the temporary folder still exists, as the tree may lie in a cache file mapped
    // from there.
    ReleaseGalleryManifest(&m_read);
    GalleryStoreTest::TearDown();
  }
  void BuildOneItem() {
    BuildTree((m_dir.path() + "/Art/imsmanifest.xml").toStdU16String().c_str());
    m_manifest->metadata->SetIdentifier(u"art");
    m_organization->metadata->SetIdentifier(u"org");
    // Only the top folder stays, which keeps the offsets easy to follow. The released subfolder
    // was m_sub, so that pointer is cleared as well.
    m_top->subfolders->ReleaseAll();
    m_sub = nullptr;
    CGalleryItem* item = AddItem(m_top, u"dog", u"dog.galleryitem");
    item->metadata->title->Add(u"en", u"Dog");
    item->metadata->keywords->Add(u"fr", u"chien");
    item->metadata->SetFormat(u"image/png");
    item->metadata->SetVersion(u"2");
    item->metadata->SetCreationTime(1164636300);
  }
  CFilePath XmlPath() const { return GalleryTextToPath(m_manifest->path); }
  HRESULT Reopen(bool cacheAllowed) {
    // Each call starts with a new manifest object, so nothing from the earlier load can leak into
    // the result. Pointers taken from the old tree, such as from ReadItem, end here.
    ReleaseGalleryManifest(&m_read);
    EXPECT_EQ(CreateGalleryManifest(&m_read), S_OK);
    return m_read->Open(XmlPath(), nullptr, cacheAllowed);
  }
  bool FromCache() const { return !IsEmptyGalleryText(m_read->cacheSource); }
  const CGalleryItem* ReadItem() const { return m_read->organizations->GetAt(0)->folders->GetAt(0)->items->GetAt(0); }

  QTemporaryDir m_dir;
  CGalleryManifest* m_read = nullptr;
};

TEST_F(GalleryManifestCacheTest, HeaderAndRecordOffsetsOfAOneItemTree) {
  BuildOneItem();
  std::vector<BYTE> image;
  ASSERT_EQ(WriteGalleryManifestCache(*m_manifest, &image), S_OK);
  const std::string header(reinterpret_cast<const char*>(image.data()), 64);
  // The length is given because the header is a fixed block of 64 characters without a closing
  // zero.
  EXPECT_EQ(header, std::string("KAVRA Pagora Binary Manifest\r\nFormat: 2006-11-27(a)\r\n\f..abcd....", 64));
  EXPECT_EQ(At(image, 64), Crc(image));
  EXPECT_EQ(image.size() % 4, 0u);

  // The manifest record, then its path, the empty cache source and the organization list.
  EXPECT_EQ(At(image, 72), 4u);
  const uint32_t path = At(image, 76);
  // The manifest record starts at 68 and takes 40 bytes, so its path, the first thing stored after
  // it, lies at 108.
  EXPECT_EQ(path, 108u);
  EXPECT_EQ(std::memcmp(image.data() + path, m_manifest->path, GalleryTextLength(m_manifest->path) * 2), 0);
  const uint32_t source = At(image, 80);
  EXPECT_EQ(source, path + TextBytes(m_manifest->path));
  EXPECT_EQ(At(image, source), 0u);
  EXPECT_EQ(At(image, 84) | At(image, 88) | At(image, 100) | At(image, 104), 0u);  // flags, mapping, time
  const uint32_t organizations = At(image, 96);
  // The empty cache source before it still takes one 4-byte block.
  EXPECT_EQ(organizations, source + 4);
  EXPECT_EQ(At(image, organizations + 4), 1u);
  const uint32_t array = At(image, organizations);
  // A list record is 8 bytes, the offset of its array and its count, and the array follows
  // directly.
  EXPECT_EQ(array, organizations + 8);
  const uint32_t organization = At(image, array);
  EXPECT_EQ(organization, array + 4);

  // The organization: its string list, its folder list, its metadata.
  EXPECT_EQ(At(image, organization + 4), 3u);
  // The organization points back at the manifest record, which starts at 68.
  EXPECT_EQ(At(image, organization + 16), 68u);
  const uint32_t strings = At(image, organization + 8);
  EXPECT_EQ(strings, organization + 24);
  EXPECT_EQ(At(image, strings) | At(image, strings + 4), 0u);
  const uint32_t folders = At(image, organization + 20);
  EXPECT_EQ(folders, strings + 8);
  const uint32_t folder = At(image, At(image, folders));
  // The folder list takes 8 bytes and its one array entry 4, hence 12.
  EXPECT_EQ(folder, folders + 12);
  EXPECT_EQ(At(image, folder + 4), 2u);
  EXPECT_EQ(At(image, folder + 8), 0u);
  EXPECT_EQ(At(image, folder + 12), organization);
  EXPECT_EQ(At(image, folder), folder + 24);  // its metadata follows it

  // The item list (capacity written as the count) and the item pointing back at its folder.
  const uint32_t items = At(image, folder + 16);
  EXPECT_EQ(At(image, items + 4), 1u);
  EXPECT_EQ(At(image, items + 8), 1u);
  const uint32_t item = At(image, At(image, items));
  EXPECT_EQ(item, At(image, items) + 4);
  EXPECT_EQ(At(image, item + 4), 1u);
  EXPECT_EQ(At(image, item + 8), folder);
  EXPECT_EQ(At(image, item + 12), item + 16);
  // The item record takes 16 bytes and the file name 32, so the metadata lies 48 bytes after the
  // item.
  EXPECT_EQ(At(image, item), item + 16 + TextBytes(u"dog.galleryitem"));
  EXPECT_EQ(At(image, At(image, item) + 24), 1164636300u);
  EXPECT_GT(At(image, 68), organization);   // the manifest's metadata after the organizations
  EXPECT_GT(At(image, 92), At(image, 68));  // and its string versions last
}

TEST_F(GalleryManifestCacheTest, SavedCacheLoadsTheSameTree) {
  BuildOneItem();
  ASSERT_EQ(m_manifest->Save(), S_OK);
  ASSERT_TRUE(FileExists(GetGalleryCachePath(XmlPath())));
  ASSERT_EQ(Reopen(true), S_OK);
  EXPECT_TRUE(FromCache());
  EXPECT_EQ(GalleryTextView(m_read->path), GalleryTextView(m_manifest->path));
  // The link back to the manifest must lead to the object just opened, not to the manifest record
  // inside the image.
  EXPECT_EQ(m_read->organizations->GetAt(0)->manifest, m_read);
  EXPECT_TRUE(m_read->IsValid(true));
  const CGalleryItem* item = ReadItem();
  // The items are used where they lie in the mapped file instead of being copied out.
  EXPECT_TRUE(IsInMappedGalleryFile(item));
  EXPECT_EQ(GalleryTextView(item->href), u"dog.galleryitem");
  EXPECT_EQ(GalleryTextView(item->metadata->title->GetText(u"en")), u"Dog");
  EXPECT_EQ(GalleryTextView(item->metadata->keywords->GetTextAt(0)), u"chien");
  EXPECT_EQ(GalleryTextView(item->metadata->format), u"image/png");
  EXPECT_EQ(GalleryTextView(item->metadata->version), u"2");
  EXPECT_EQ(item->metadata->creationTime, 1164636300);
  EXPECT_EQ(item->GetFilePath().ToString(), m_dir.path() + "/Art/dog.galleryitem");
  // An edit of a mapped tree copies out; closing frees what was copied and leaves the arena.
  CGalleryFolder* folder = m_read->organizations->GetAt(0)->folders->GetAt(0);
  CGalleryItem* added = nullptr;
  ASSERT_EQ(CreateGalleryItem(&added), S_OK);
  added->SetFolder(folder);
  // The folder takes the new item over, so the test does not release it.
  EXPECT_EQ(folder->items->Add(added), S_OK);
  folder->metadata->SetIdentifier(u"renamed");

  // Without the cache the XML is read.
  ASSERT_EQ(Reopen(false), S_OK);
  EXPECT_FALSE(FromCache());
}

TEST_F(GalleryManifestCacheTest, DamagedOrOlderCacheFallsBackToTheXml) {
  BuildOneItem();
  ASSERT_EQ(m_manifest->Save(), S_OK);
  const CFilePath cache = GetGalleryCachePath(XmlPath());
  QByteArray good;
  ASSERT_GT(ReadWholeFile(cache, good), 0u);
  // One byte in the header text, one in the data just after the checksum, and the very last one,
  // so that damage at either end is noticed.
  for (const qsizetype offset : {qsizetype{3}, qsizetype{70}, good.size() - 1}) {
    QByteArray bad = good;
    bad[offset] = static_cast<char>(bad[offset] ^ 0x20);
    ASSERT_EQ(WriteBufferToFile(cache, bad.constData(), static_cast<DWORD>(bad.size()), false), S_OK);
    CGalleryFileTime* time = nullptr;
    ASSERT_EQ(CreateGalleryFileTime(&time), S_OK);
    // Rewriting the cache gave it a new time. It gets the manifest's time back, so that the damage
    // and not its age decides.
    time->Read(XmlPath());
    time->ApplyToFile(cache);
    ReleaseGalleryFileTime(&time);
    ASSERT_EQ(Reopen(true), S_OK) << offset;
    EXPECT_FALSE(FromCache()) << offset;
    EXPECT_EQ(GalleryTextView(ReadItem()->href), u"dog.galleryitem");
    // Reading the XML wrote a good cache again.
    ASSERT_EQ(Reopen(true), S_OK);
    EXPECT_TRUE(FromCache()) << offset;
  }

  // A cache older than its manifest is passed over and rewritten.
  CGalleryFileTime* later = nullptr;
  ASSERT_EQ(CreateGalleryFileTime(&later), S_OK);
  later->Read(cache);
  // The XML is now a minute newer than the cache, whose content is still intact.
  later->AddSeconds(60);
  later->ApplyToFile(XmlPath());
  ReleaseGalleryFileTime(&later);
  ASSERT_EQ(Reopen(true), S_OK);
  EXPECT_FALSE(FromCache());
  ASSERT_EQ(Reopen(true), S_OK);
  EXPECT_TRUE(FromCache());
}

TEST_F(GalleryManifestCacheTest, AnotherProgramsSaveSoonAfterIsNotHidden) {
  BuildOneItem();
  ASSERT_EQ(m_manifest->Save(), S_OK);
  ASSERT_EQ(Reopen(false), S_OK);
  ASSERT_EQ(Reopen(true), S_OK);  // the XML was read, then cached (it was up to date)
  CGalleryFileTime* onDisk = nullptr;
  ASSERT_EQ(CreateGalleryFileTime(&onDisk), S_OK);
  onDisk->Read(XmlPath());
  EXPECT_EQ(m_read->fileTime->Compare(onDisk), 0);  // the recorded time is the file's own

  // Another program saves two seconds later: the manifest sees it and the cache is not trusted.
  ASSERT_EQ(m_read->organizations->GetAt(0)->folders->GetAt(0)->items->GetAt(0)->metadata->SetVersion(u"x"), S_OK);
  // ReadItem returns a const pointer; going through the item's folder reaches the same item in a
  // form that can be changed.
  CGalleryItem* other = ReadItem()->folder->items->GetAt(0);
  ASSERT_EQ(other->SetHref(u"changed.galleryitem"), S_OK);
  ASSERT_EQ(m_read->WriteFile(XmlPath(), false), S_OK);
  // onDisk still holds the time read before this write, so the file ends up exactly two seconds
  // after the recorded time, however fast the test runs.
  onDisk->AddSeconds(2);
  onDisk->ApplyToFile(XmlPath());
  ReleaseGalleryFileTime(&onDisk);
  EXPECT_FALSE(m_read->IsUpToDate());
  // A second manifest is opened so that m_read keeps its state; the changed file name below proves
  // that the XML was read.
  CGalleryManifest* again = nullptr;
  ASSERT_EQ(CreateGalleryManifest(&again), S_OK);
  ASSERT_EQ(again->Open(XmlPath(), nullptr, true), S_OK);
  EXPECT_TRUE(IsEmptyGalleryText(again->cacheSource));
  EXPECT_EQ(GalleryTextView(again->organizations->GetAt(0)->folders->GetAt(0)->items->GetAt(0)->href),
            u"changed.galleryitem");
  ReleaseGalleryManifest(&again);
}

TEST_F(GalleryManifestCacheTest, EmptyListsAndOffsetsOutsideTheImage) {
  BuildOneItem();
  CGalleryOrganization* empty = nullptr;
  ASSERT_EQ(CreateGalleryOrganization(&empty), S_OK);
  empty->metadata->SetIdentifier(u"empty");
  empty->SetManifest(m_manifest);
  ASSERT_EQ(m_manifest->organizations->Add(empty), S_OK);
  std::vector<BYTE> image;
  ASSERT_EQ(WriteGalleryManifestCache(*m_manifest, &image), S_OK);
  // The innermost call gives the organization list and the next its array; 4 bytes further is the
  // entry of the second organization.
  const uint32_t second = At(image, At(image, At(image, 96)) + 4);
  const uint32_t folders = At(image, second + 20);
  EXPECT_EQ(At(image, folders) | At(image, folders + 4), 0u);  // no array for no folders
  const uint32_t titles = At(image, At(image, second) + 16);
  EXPECT_EQ(At(image, At(image, titles)), 0u);  // an empty text is a 4-byte zero block

  ASSERT_EQ(CreateGalleryManifest(&m_read), S_OK);
  // The image is loaded straight from memory, so no file has to exist at the path given.
  ASSERT_EQ(m_read->LoadCacheImage(image, CFilePath("/c/x.cache")), S_OK);
  EXPECT_EQ(m_read->organizations->GetAt(1)->folders->GetCount(), 0u);
  EXPECT_TRUE(IsEmptyGalleryText(m_read->organizations->GetAt(1)->metadata->title->GetText()));
  EXPECT_TRUE(m_read->IsValid(true));

  std::vector<BYTE> beyond = image;
  Put(beyond, second + 20, static_cast<uint32_t>(beyond.size()) + 8);
  // The checksum is renewed so that the load gets past it and fails on the offset, which points 8
  // bytes beyond the end.
  Put(beyond, 64, Crc(beyond));
  CGalleryManifest* failed = nullptr;
  ASSERT_EQ(CreateGalleryManifest(&failed), S_OK);
  EXPECT_EQ(failed->LoadCacheImage(beyond, CFilePath("/c/x.cache")), E_POINTER);
  // A failed load leaves the manifest empty, not partly filled.
  EXPECT_EQ(failed->organizations->GetCount(), 0u);
  ReleaseGalleryManifest(&failed);
}

}  // namespace
