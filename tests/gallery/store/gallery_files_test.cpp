// Mapped files, recorded file times, the cache's CRC and the recent searches in the key store.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/files/file_system.h"
#include "core/settings/settings_store.h"
#include "gallery/store/gallery_cache_stream.h"
#include "gallery/store/gallery_crc.h"
#include "gallery/store/gallery_file_time.h"
#include "gallery/store/gallery_mapped_file.h"
#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_recent_searches.h"
#include "gallery/store/gallery_text.h"
#include "platform/win/errors.h"

namespace {

// Keeps the event numbers in the order they arrive, so a test can compare the whole sequence. It
// expects each event to come without nodes, which suits the recent searches it is used for.
class CRecordingObserver : public IGalleryObserver {
 public:
  HRESULT OnGalleryEvent(int event, const CGalleryNodeList& nodes) override {
    events.push_back(event);
    EXPECT_TRUE(nodes.empty());
    return S_OK;
  }
  std::vector<int> events;
};

class GalleryFilesTest : public ::testing::Test {
 protected:
  // The recent searches live in the key store and the model outlives a single test, so both are
  // emptied here; otherwise one test's searches would show up in the next.
  void TearDown() override {
    ClearRecentSearches();
    ResetGalleryModelForTests();
  }
  // Writes a file into the test's folder. WriteBufferToFile answers E_INVALIDARG for empty
  // content, so this helper is no way to make an empty file.
  CFilePath Write(const QString& name, std::string_view bytes) {
    const CFilePath path(m_dir.path() + "/" + name);
    EXPECT_EQ(WriteBufferToFile(path, bytes.data(), static_cast<DWORD>(bytes.size()), false),
              bytes.empty() ? E_INVALIDARG : S_OK);
    return path;
  }
  // Copies the texts out through the iterator, first entry first, so the result stays valid after
  // the list is changed or released. Next has to be called before the first GetText.
  std::vector<std::u16string> Recent() {
    std::vector<std::u16string> texts;
    for (CGalleryStringIterator it = GetRecentSearchIterator(); it.Next();) texts.emplace_back(it.GetText());
    return texts;
  }

  QTemporaryDir m_dir;
};

TEST_F(GalleryFilesTest, MappedFilesHoldTheWholeFileAndRefuseEmptyOnes) {
  const CFilePath path = Write("data.bin", "hello");
  CGalleryMappedFile* file = nullptr;
  ASSERT_EQ(OpenGalleryMappedFile(path, &file), S_OK);
  EXPECT_EQ(file->GetSize(), 5u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file->GetData()), 5), "hello");
  // The last of the five bytes: addresses inside the mapping count, not just its start.
  EXPECT_TRUE(IsInMappedGalleryFile(file->GetData() + 4));
  // Kept for the address test after the release; it must not be read through once the mapping is
  // gone.
  const BYTE* data = file->GetData();
  ReleaseGalleryMappedFile(&file);
  // The release clears the pointer, which the calls below need, since opening refuses an out
  // pointer that is already set.
  EXPECT_EQ(file, nullptr);
  EXPECT_FALSE(IsInMappedGalleryFile(data));

  // Made with QFile because the Write helper cannot produce a file of no bytes.
  QFile empty(m_dir.path() + "/empty.bin");
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  EXPECT_EQ(OpenGalleryMappedFile(CFilePath(empty.fileName()), &file), E_INVALIDARG);
  EXPECT_EQ(OpenGalleryMappedFile(CFilePath(m_dir.path() + "/missing.bin"), &file),
            HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(file, nullptr);
  CGalleryMappedFile* held = nullptr;
  ASSERT_EQ(CreateGalleryMappedFile(&held), S_OK);
  EXPECT_EQ(OpenGalleryMappedFile(path, &held), E_INVALIDARG);  // the out pointer must be empty
  ReleaseGalleryMappedFile(&held);
}

TEST_F(GalleryFilesTest, FileTimesReadCompareShiftAndApply) {
  CGalleryFileTime* older = nullptr;
  CGalleryFileTime* newer = nullptr;
  ASSERT_EQ(CreateGalleryFileTime(&older), S_OK);
  ASSERT_EQ(CreateGalleryFileTime(&newer), S_OK);
  EXPECT_NE(older->time->dwHighDateTime, 0u);  // made with the current time
  // A missing file is no failure: S_FALSE passes a SUCCEEDED check, and the zero time is what
  // tells that nothing was read.
  EXPECT_EQ(older->Read(CFilePath(m_dir.path() + "/missing.xml")), S_FALSE);
  EXPECT_EQ(older->time->dwLowDateTime | older->time->dwHighDateTime, 0u);

  const CFilePath first = Write("a.xml", "a"), second = Write("b.xml", "b");
  ASSERT_EQ(older->Read(first), S_OK);
  // The two files are written back to back and could carry nearly the same time; 60 seconds make
  // the order certain.
  older->AddSeconds(-60);
  ASSERT_EQ(older->ApplyToFile(first), S_OK);
  // Reads the time back from the file, so the comparisons below also prove that ApplyToFile stored
  // it.
  ASSERT_EQ(older->Read(first), S_OK);
  ASSERT_EQ(newer->Read(second), S_OK);
  EXPECT_EQ(newer->Compare(older), 1);
  EXPECT_EQ(older->Compare(newer), -1);
  EXPECT_EQ(older->Compare(nullptr), -1);
  CGalleryFileTime* copy = nullptr;
  ASSERT_EQ(older->Clone(&copy), S_OK);
  EXPECT_EQ(copy->Compare(older), 0);
  // Fractions count: half a second is 5,000,000 of the 100-nanosecond units of a FILETIME.
  copy->AddSeconds(0.5);
  EXPECT_EQ(copy->Compare(older), 1);
  ReleaseGalleryFileTime(&copy);
  ReleaseGalleryFileTime(&older);
  ReleaseGalleryFileTime(&newer);
}

TEST_F(GalleryFilesTest, CrcIsTheZipOneAlsoOverAStream) {
  CGalleryCrc* crc = nullptr;
  ASSERT_EQ(CreateGalleryCrc(&crc), S_OK);
  crc->Update("abc", 3);
  // The usual CRC-32 of "abc".
  EXPECT_EQ(crc->GetValue(), 0x352441C2u);
  ReleaseGalleryCrc(&crc);

  std::string bytes(10000, 'x');
  // The first byte differs from the rest, so a checksum that began at 0 instead of the current
  // position 1 would not match the direct one over the other 9,999 bytes.
  bytes[0] = 'a';
  const CFilePath path = Write("cache.bin", bytes);
  CGalleryCacheStream stream;
  ASSERT_EQ(stream.Open(path, false), S_OK);
  ASSERT_EQ(stream.Seek(1), S_OK);
  ASSERT_EQ(CreateGalleryCrc(&crc), S_OK);
  ASSERT_EQ(crc->UpdateFromStream(stream), S_OK);
  EXPECT_EQ(stream.Tell(), 1u);  // back where it began
  CGalleryCrc* direct = nullptr;
  ASSERT_EQ(CreateGalleryCrc(&direct), S_OK);
  direct->Update(bytes.data() + 1, bytes.size() - 1);
  EXPECT_EQ(crc->GetValue(), direct->GetValue());
  ReleaseGalleryCrc(&crc);
  ReleaseGalleryCrc(&direct);
  // Opening a missing file for reading gives S_FALSE, so callers must compare with S_OK; opening
  // for writing makes the missing folders.
  EXPECT_EQ(stream.Open(CFilePath(m_dir.path() + "/none.bin"), false), S_FALSE);
  EXPECT_EQ(stream.Open(CFilePath(m_dir.path() + "/new/folder/cache.bin"), true), S_OK);
}

TEST_F(GalleryFilesTest, RecentSearchesKeepTheNewestFortyOnceEach) {
  CRecordingObserver observer;
  AddGalleryObserver(&observer);
  for (const char16_t* text : {u"cat", u"Dog", u"dog"}) ASSERT_EQ(AddRecentSearch(text), S_OK);
  // "dog" takes the place of "Dog": equal texts are matched without case, and the newest spelling
  // goes to the front. The replacement raises an event like any other addition, hence three.
  EXPECT_EQ(Recent(), (std::vector<std::u16string>{u"dog", u"cat"}));
  EXPECT_EQ(observer.events, (std::vector<int>{6, 6, 6}));
  EXPECT_EQ(AddRecentSearch(u""), S_FALSE);

  // A full list of 40 (written as a previous session left it) loses its oldest entry.
  const QString key = QString::fromUtf16(kGallerySettingsKey) + "\\Recent Search Items";
  // Item1 is the newest entry: it gets "term 40", and Item40 gets "term 1".
  for (int i = 1; i <= 40; ++i) SetSettingString(1, key, QString("Item%1").arg(i), QString("term %1").arg(41 - i));
  LoadRecentSearches();
  ASSERT_EQ(Recent().size(), 40u);
  ASSERT_EQ(AddRecentSearch(u"term 41"), S_OK);
  std::vector<std::u16string> texts = Recent();
  ASSERT_EQ(texts.size(), 40u);
  EXPECT_EQ(texts.front(), u"term 41");
  // "term 41" went in at the front and pushed out "term 1", so "term 2" is now the last.
  EXPECT_EQ(texts.back(), u"term 2");

  // What was written reads back in another session.
  ReleaseRecentSearches();
  EXPECT_TRUE(Recent().empty());
  CGalleryStringList* loaded = LoadRecentSearches();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(Recent(), texts);
  // The answer is the empty text, not the default "x", so an empty value stands after the fortieth
  // entry, and loading stops at such a value.
  EXPECT_EQ(GetSettingString(1, key, "Item41", "x"), "");
  // The observer is a local, so it has to be removed before it goes; the clearing in TearDown
  // could otherwise still call it.
  RemoveGalleryObserver(&observer);
}

TEST_F(GalleryFilesTest, LoadingStopsAtTheFirstEmptyEntryAndClearingEmptiesTheStore) {
  const QString key = QString::fromUtf16(kGallerySettingsKey) + "\\Recent Search Items";
  SetSettingString(1, key, "Item1", "first");
  // A text of nothing but U+FEFF counts as empty, so loading ends here and does not reach Item3.
  SetSettingString(1, key, "Item2", QString(QChar(0xFEFF)));
  SetSettingString(1, key, "Item3", "hidden");
  LoadRecentSearches();
  EXPECT_EQ(Recent(), (std::vector<std::u16string>{u"first"}));
  ASSERT_EQ(ClearRecentSearches(), S_OK);
  EXPECT_TRUE(Recent().empty());
  // Clearing also empties Item3, which was never loaded; if it stayed, it could show up again once
  // the entries before it were filled.
  EXPECT_EQ(GetSettingString(1, key, "Item3", "x"), "");
  LoadRecentSearches();
  EXPECT_TRUE(Recent().empty());
}

}  // namespace
