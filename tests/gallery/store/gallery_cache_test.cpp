// Cache records: the layout the writer produces, and relocation of images back into a tree,
// with images that are damaged or built to mislead the reader.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_cache_reader.h"
#include "gallery/store/gallery_cache_stream.h"
#include "gallery/store/gallery_mapped_file.h"
#include "gallery/store/gallery_name_value_list.h"
#include "gallery/store/gallery_string_list.h"
#include "gallery_store_fixture.h"

namespace {

// A cache stream over memory and the bytes it holds.
class CMemoryCache {
 public:
  // The stream created here frees its memory block on the last release (the TRUE argument). The
  // local reference is dropped straight after Attach, so m_stream has to hold a reference of its
  // own for the writes that follow.
  CMemoryCache() {
    IStream* stream = nullptr;
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    m_stream.Attach(stream);
    stream->Release();
  }
  CGalleryCacheStream& Stream() { return m_stream; }
  // Copies the whole stream from offset 0 and puts the position back afterwards, so a test can
  // look at the bytes and go on writing where it was. The last argument of Read demands the full
  // size: a short read would fail the expectation.
  std::vector<BYTE> Bytes() {
    const uint32_t size = m_stream.GetSize();
    std::vector<BYTE> bytes(size);
    const uint32_t back = m_stream.Tell();
    m_stream.Seek(0);
    uint32_t read = 0;
    EXPECT_EQ(m_stream.Read(bytes.data(), size, &read, true), S_OK);
    m_stream.Seek(back);
    return bytes;
  }

 private:
  CGalleryCacheStream m_stream;
};

// Reads one 4-byte field of an image at a byte offset. The copy needs no alignment, but nothing
// checks the range, so the offset must lie at least 4 bytes before the end.
uint32_t At(const std::vector<BYTE>& bytes, uint32_t offset) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

// Overwrites one 4-byte field in place. The image keeps its size, so offsets worked out from the
// unchanged image stay usable in the patched copy.
void Put(std::vector<BYTE>& bytes, uint32_t offset, uint32_t value) { std::memcpy(bytes.data() + offset, &value, 4); }

// Relocates a folder list at offset 4 of the image (the writer's first record follows a 4-byte
// lead-in, so that no record sits at offset 0, which means "none").
HRESULT RelocateFolders(const std::vector<BYTE>& image, CGalleryMappedFile** arena, CGalleryFolderList** list) {
  CGalleryCacheReader reader(image.data(), static_cast<uint32_t>(image.size()));
  HRESULT hr = reader.Begin();
  // Relocation runs only after a successful Begin; otherwise the failure of Begin is what the
  // caller sees and *list is not touched.
  if (SUCCEEDED(hr)) hr = CGalleryFolderList::Relocate(reader, 4, 0, nullptr, 0, nullptr, list);
  *arena = reader.DetachArena();
  // The arena has been handed over whatever the result is, so callers release it after a failed
  // relocation too.
  return hr;
}

class GalleryCacheTest : public GalleryStoreTest {
 protected:
  // The top folders of the fixture's tree, written after a 4-byte lead-in.
  std::vector<BYTE> WriteTree() {
    // The tree must already exist: each test that calls this runs FillTree or BuildTree first.
    CMemoryCache cache;
    EXPECT_EQ(cache.Stream().Write32(0), S_OK);
    EXPECT_EQ(m_organization->folders->WriteCacheRecord(cache.Stream(), 0, 0), S_OK);
    return cache.Bytes();
  }
  // Gives the tree one value of each kind that the tests look up later: a title with a character
  // outside the 16-bit range (two UTF-16 units), a keyword, a minimum version, a time and items on
  // both levels. The item "cat" has an empty href on purpose, to show that an empty text survives
  // the round trip.
  void FillTree() {
    BuildTree();
    m_top->metadata->title->Add(u"en", u"Animals \U0001F436");
    m_top->metadata->keywords->Add(u"en", u"pets");
    m_top->metadata->minimumVersions->Add(u"x-kavratech-pagora", u"10.0");
    m_top->metadata->creationTime = 1151748000;
    AddItem(m_sub, u"dog", u"dog.galleryitem");
    AddItem(m_sub, u"cat", u"");
    AddItem(m_top, u"cow", u"cow.galleryitem");
  }
};

TEST(GalleryCacheStreamTest, BlocksArePaddedToFourBytesAndFieldsPatched) {
  CMemoryCache cache;
  // Six bytes are padded to 8. The 40 bytes after them are already a multiple of 4 and get no
  // padding, so the position becomes 8 + 40 = 48.
  EXPECT_EQ(cache.Stream().Write("abcdef", 6), S_OK);
  EXPECT_EQ(cache.Stream().Tell(), 8u);
  std::vector<BYTE> forty(40, 1);
  EXPECT_EQ(cache.Stream().Write(forty.data(), 40), S_OK);
  EXPECT_EQ(cache.Stream().Tell(), 48u);
  // A null pointer is accepted only together with size 0. Neither call moves the position, since
  // the text below still lands at 48.
  EXPECT_EQ(cache.Stream().Write(nullptr, 0), S_OK);
  EXPECT_EQ(cache.Stream().Write(nullptr, 2), E_INVALIDARG);
  EXPECT_EQ(cache.Stream().WriteTextAt(0, 4, u"x"), S_OK);  // field 4 names the text at 48
  // "x" and its terminator are two UTF-16 units, 4 bytes, so 48 + 4 = 52. The position is at the
  // end again although the patch went back to offset 4.
  EXPECT_EQ(cache.Stream().Tell(), 52u);
  const std::vector<BYTE> bytes = cache.Bytes();
  EXPECT_EQ(At(bytes, 4), 48u);
  EXPECT_EQ(bytes[6], 0);  // the padding of the 6-byte block was overwritten by the patch only
  EXPECT_EQ(bytes[48], 'x');
  uint32_t read = 0;
  // Two of the 52 bytes remain after offset 50. A read that demands all 8 fails but still reports
  // the 2 it got.
  cache.Stream().Seek(50);
  BYTE buffer[8];
  EXPECT_EQ(cache.Stream().Read(buffer, 8, &read, true), E_FAIL);
  EXPECT_EQ(read, 2u);
  // A caller that does not demand the full size has to pass a count, or it could not learn of a
  // short read.
  EXPECT_EQ(cache.Stream().Read(buffer, 8, nullptr, false), E_INVALIDARG);
}

TEST_F(GalleryCacheTest, EmptyListsWriteEmptyRecords) {
  CGalleryItemList* items = nullptr;
  ASSERT_EQ(CreateGalleryItemList(&items), S_OK);
  CMemoryCache cache;
  ASSERT_EQ(items->WriteCacheRecord(cache.Stream(), 0), S_OK);
  // Three 4-byte fields, all zero: slot array, count and capacity. With no entries the array
  // offset is 0, "none", and no array is written.
  EXPECT_EQ(cache.Bytes(), std::vector<BYTE>(12, 0));
  ReleaseGalleryItemList(&items);

  CGalleryNameValueList* pairs = nullptr;
  ASSERT_EQ(CreateGalleryNameValueList(&pairs), S_OK);
  CMemoryCache other;
  // There is no lead-in here, so the record itself sits at offset 0 and its block follows at 4,
  // the value of the first field.
  ASSERT_EQ(pairs->WriteCacheRecord(other.Stream()), S_OK);
  EXPECT_EQ(other.Bytes(), (std::vector<BYTE>{4, 0, 0, 0, 0, 0, 0, 0}));  // a pointer to a zero block
  ReleaseGalleryNameValueList(&pairs);
}

TEST_F(GalleryCacheTest, RecordsHaveTheDocumentedLayout) {
  FillTree();
  const std::vector<BYTE> image = WriteTree();
  // Folder list at 4: entries, count 1; its one slot names the top folder.
  EXPECT_EQ(At(image, 8), 1u);
  // Lists are reached in two hops: the first field of the list record gives the slot array, and
  // each slot gives the offset of an entry.
  const uint32_t entryArray = At(image, 4);
  const uint32_t top = At(image, entryArray);
  EXPECT_EQ(At(image, top + 4), 2u);  // type
  EXPECT_EQ(At(image, top + 8), 0u);  // no parent
  const uint32_t metadata = At(image, top);
  // This fixes the size of a folder record at 24 bytes. The fields checked in it are metadata at
  // 0, type at 4, parent at 8, items at 16 and subfolders at 20.
  EXPECT_EQ(metadata, top + 24);  // the metadata follows its folder
  EXPECT_EQ(At(image, metadata + 24), 1151748000u);
  const uint32_t subfolders = At(image, top + 20), items = At(image, top + 16);
  EXPECT_EQ(At(image, subfolders + 4), 1u);
  EXPECT_EQ(At(image, items + 4), 1u);
  EXPECT_EQ(At(image, items + 8), 1u);  // capacity written as the count
  const uint32_t sub = At(image, At(image, subfolders));
  EXPECT_EQ(At(image, sub + 8), top);  // the subfolder's parent
  // From the inside out: sub + 16 gives the item list, its first field the slot array, and the
  // first slot the item "dog".
  const uint32_t item = At(image, At(image, At(image, sub + 16)));
  EXPECT_EQ(At(image, item + 4), 1u);
  // Offset 8 of an item names the folder that holds it, as offset 8 of a folder names its parent;
  // offset 12 is the href text.
  EXPECT_EQ(At(image, item + 8), sub);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(image.data() + At(image, item + 12))), u"dog.galleryitem");
  // The stream's padding keeps these offsets on 4-byte bounds, and the reader depends on it: an
  // unaligned href is refused in the damaged images below.
  for (uint32_t offset : {entryArray, top, metadata, subfolders, items, sub, item}) EXPECT_EQ(offset % 4, 0u);
}

TEST_F(GalleryCacheTest, RelocatedTreesMatchTheWrittenOnesAndStayMapped) {
  FillTree();
  const std::vector<BYTE> image = WriteTree();
  CGalleryMappedFile* arena = nullptr;
  CGalleryFolderList* folders = nullptr;
  ASSERT_EQ(RelocateFolders(image, &arena, &folders), S_OK);
  ASSERT_EQ(folders->GetCount(), 1u);
  CGalleryFolder* top = folders->GetAt(0);
  EXPECT_TRUE(IsValidGalleryFolderList(folders, false));
  EXPECT_TRUE(IsValidGalleryFolder(top->subfolders->GetAt(0), true));
  EXPECT_EQ(std::u16string(CGalleryObject::GetIdentifier(top)), u"top");
  EXPECT_EQ(std::u16string(top->metadata->title->GetText(u"en")), u"Animals \U0001F436");
  EXPECT_EQ(std::u16string(top->metadata->keywords->GetTextAt(0)), u"pets");
  EXPECT_EQ(std::u16string(top->metadata->minimumVersions->GetValue(u"x-kavratech-pagora")), u"10.0");
  EXPECT_EQ(top->metadata->creationTime, 1151748000);
  CGalleryFolder* sub = top->subfolders->GetAt(0);
  ASSERT_NE(sub, nullptr);
  // The parent was stored as an offset; after relocation it has to be the very object reached from
  // the list, not an equal copy.
  EXPECT_EQ(sub->parent, top);
  ASSERT_EQ(sub->items->GetCount(), 2u);
  EXPECT_EQ(sub->items->GetAt(0)->folder, sub);
  EXPECT_EQ(std::u16string(sub->items->GetAt(0)->href), u"dog.galleryitem");
  EXPECT_TRUE(IsEmptyGalleryText(sub->items->GetAt(1)->href));
  EXPECT_TRUE(IsValidGalleryItem(sub->items->GetAt(0), true));
  EXPECT_TRUE(IsInMappedGalleryFile(sub->items->GetAt(0)));

  // A mapped list copies itself out before it grows; the release calls free nothing mapped.
  CGalleryItem* added = nullptr;
  ASSERT_EQ(CreateGalleryItem(&added), S_OK);
  // Kept to show that Add moved the slots to a new array instead of writing into the mapped one.
  CGalleryItem** before = sub->items->entries;
  ASSERT_EQ(sub->items->Add(added), S_OK);
  EXPECT_NE(sub->items->entries, before);
  EXPECT_FALSE(IsInMappedGalleryFile(sub->items->entries));
  // The old identifier is a mapped text, so the setter has to replace it without freeing it.
  ASSERT_EQ(sub->metadata->SetIdentifier(u"renamed"), S_OK);
  folders->ReleaseAll();
  ReleaseGalleryFolderList(&folders);
  // The arena goes last, because the relocated records lie in its memory and the two release calls
  // above still read them.
  ReleaseGalleryMappedFile(&arena);
}

TEST_F(GalleryCacheTest, DamagedAndHostileImagesAreRefused) {
  FillTree();
  const std::vector<BYTE> good = WriteTree();
  // The offsets are taken once from the good image. They hold for each case, since each one
  // patches a fresh copy of the same size.
  const uint32_t top = At(good, At(good, 4));
  const uint32_t sub = At(good, At(good, At(good, top + 20)));
  const uint32_t item = At(good, At(good, At(good, sub + 16)));
  const uint32_t href = At(good, item + 12);
  const uint32_t size = static_cast<uint32_t>(good.size());
  // Each row replaces one 4-byte field of a valid image, so a refusal comes from that field alone.
  // The values sit at the edges of the checks: size is the first offset past the image, href + 2
  // is inside but unaligned, and 0x40000000 slots of 4 bytes make 0x100000000, which wraps to 0 in
  // 32 bits.
  const struct {
    const char* what;
    uint32_t offset, value;
  } cases[] = {
      {"href at the mapped size", item + 12, size},
      {"href beyond the image", item + 12, 0xFFFFFFF0u},
      {"href unaligned", item + 12, href + 2},
      {"href of no text", item + 12, 0},
      {"item's metadata overlapping the item", item, item + 8},
      {"subfolder list naming the top folder again", At(good, top + 20), At(good, 4)},
      {"a folder that is its own subfolder", top + 20, At(good, top + 20) - 0},  // patched below
      {"item list count past the image", At(good, sub + 16) + 4, 0x40000000u},
      {"folder list count of 2 with one slot", 8, 2},
      {"item naming another folder", item + 8, top},
      {"subfolder naming a stranger as parent", sub + 8, sub},
      {"metadata title record outside", At(good, top) + 16, size - 2},
  };
  for (const auto& c : cases) {
    std::vector<BYTE> image = good;
    Put(image, c.offset, c.value);
    // The table's value for this row equals what the field already holds, so the Put above changes
    // nothing; the change that matters is made here, in the slot.
    if (std::string(c.what) == "a folder that is its own subfolder") {
      // The top folder's subfolder list slot names the top folder: a cycle.
      Put(image, At(good, At(good, top + 20)), top);
    }
    CGalleryMappedFile* arena = nullptr;
    CGalleryFolderList* folders = nullptr;
    const HRESULT hr = RelocateFolders(image, &arena, &folders);
    // The rows are stopped by different checks, so any failure code will do; the row's text tells
    // which one got through.
    EXPECT_TRUE(FAILED(hr)) << c.what;
    ReleaseGalleryMappedFile(&arena);
  }
  // A text whose terminator lies beyond the end of the image.
  std::vector<BYTE> cut(good.begin(), good.begin() + href + 6);
  CGalleryMappedFile* arena = nullptr;
  CGalleryFolderList* folders = nullptr;
  // Six bytes of the href are three UTF-16 units, "dog", and the image ends there with no
  // terminator.
  EXPECT_EQ(RelocateFolders(cut, &arena, &folders), E_POINTER);
  ReleaseGalleryMappedFile(&arena);
}

TEST_F(GalleryCacheTest, FolderNestingIsBoundedSoNoImageTakesTheStack) {
  BuildTree();
  // One depth inside the limit and one just past it, so the test follows the constant if it
  // changes.
  for (const int depth : {CGalleryCacheReader::kMaxFolderDepth - 2, CGalleryCacheReader::kMaxFolderDepth + 1}) {
    CGalleryFolder* innermost = m_sub;
    // The top folder is level 1 and m_sub level 2, so depth - 2 more make depth levels in all: for
    // a depth of 5, three are added.
    for (int level = 2; level < depth; ++level) innermost = AddFolder(innermost, u"deeper");
    const std::vector<BYTE> image = WriteTree();
    CGalleryMappedFile* arena = nullptr;
    CGalleryFolderList* folders = nullptr;
    EXPECT_EQ(RelocateFolders(image, &arena, &folders),
              depth <= CGalleryCacheReader::kMaxFolderDepth ? S_OK : E_POINTER)
        << depth;
    ReleaseGalleryMappedFile(&arena);
    // Drops the added chain, so the next depth is again counted from the top folder and m_sub
    // alone.
    m_sub->subfolders->ReleaseAll();
  }
}

TEST_F(GalleryCacheTest, StringListsRoundTripWithTheirFlags) {
  CGalleryStringList* list = nullptr;
  ASSERT_EQ(CreateGalleryStringList(&list), S_OK);
  list->Add(u"one", true);
  list->Add(u"two", false);
  CMemoryCache cache;
  // The lead-in puts the list record at offset 4, the offset given to Relocate below.
  ASSERT_EQ(cache.Stream().Write32(0), S_OK);
  ASSERT_EQ(list->WriteCacheRecord(cache.Stream()), S_OK);
  const std::vector<BYTE> image = cache.Bytes();
  CGalleryCacheReader reader(image.data(), static_cast<uint32_t>(image.size()));
  ASSERT_EQ(reader.Begin(), S_OK);
  CGalleryStringList* read = nullptr;
  ASSERT_EQ(CGalleryStringList::Relocate(reader, 4, &read), S_OK);
  ASSERT_EQ(read->GetCount(), 2u);
  EXPECT_EQ(std::u16string(read->GetAt(1)), u"two");
  // The flags come back as written, even for texts that now lie in the image, so a set flag alone
  // must not lead to a free.
  EXPECT_EQ(read->entries[0].owned, 1);
  EXPECT_EQ(read->entries[1].owned, 0);
  ReleaseGalleryStringList(&read);  // the relocated texts are mapped: nothing is freed
  ReleaseGalleryStringList(&list);
}

}  // namespace
