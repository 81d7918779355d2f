// The gallery's text helpers: empty texts, splitting and trimming, UTF-8 with characters beyond
// the 16-bit range, escaping, file URLs, the path hash, name-safe titles and the write probe.
#include "gallery/store/gallery_text.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <QDir>
#include <QTemporaryDir>

#include "core/files/file_system.h"
#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_string_list.h"

namespace {

// Each test runs one helper over fixed inputs, mostly a table with a rule per row, and compares
// the exact result. Split serves the splitting table: it has SplitGalleryString fill a
// CGalleryStringList, copies the parts into strings of their own and only then releases the list,
// so what it returns does not depend on the list's memory. The file probe is the one test that
// touches the disk, inside a temporary folder.
std::vector<std::u16string> Split(const char16_t* text, const char16_t* separators, int limit) {
  CGalleryStringList* list = nullptr;
  EXPECT_EQ(CreateGalleryStringList(&list), S_OK);
  SplitGalleryString(text, list, separators, limit);
  std::vector<std::u16string> parts;
  for (uint32_t i = 0; i < list->GetCount(); ++i) parts.emplace_back(list->GetAt(i));
  ReleaseGalleryStringList(&list);
  return parts;
}

TEST(GalleryTextTest, EmptyTextsAreNullEmptyOrAByteOrderMarkAlone) {
  const struct {
    const char16_t* text;
    bool empty;
  } cases[] = {{nullptr, true}, {u"", true}, {u"\uFEFF", true}, {u" ", false}, {u"\uFEFFa", false}, {u"a", false}};
  for (const auto& c : cases) EXPECT_EQ(IsEmptyGalleryText(c.text), c.empty) << (c.text ? "text" : "null");
  EXPECT_TRUE(IsEmptyGalleryText(GetEmptyGalleryText()));
  // Presence asks only whether there is a pointer, so u"" is present and yet empty by
  // IsEmptyGalleryText.
  EXPECT_FALSE(IsGalleryTextPresent(nullptr));
  EXPECT_TRUE(IsGalleryTextPresent(u""));
}

TEST(GalleryTextTest, SplitsAtRunsOfSeparatorsAndKeepsTheRestPastTheLimit) {
  const struct {
    const char16_t* text;
    // Null separators mean white space, which here includes the ideographic space, the no-break
    // space and the byte order mark.
    const char16_t* separators;
    // The number of cuts, with 0 for no limit. With limit 1, "a;b;;c;;" is cut once after "a"; the
    // rest keeps its inner run as "b;;c" but loses the separators at its end.
    int limit;
    std::vector<std::u16string> parts;
  } cases[] = {
      {u"a  b c", nullptr, 0, {u"a", u"b", u"c"}},
      {u"\u3000cat\u00A0dog\uFEFF", nullptr, 0, {u"cat", u"dog"}},
      {u"image/png;x-original-type=image/gif", u";", 1, {u"image/png", u"x-original-type=image/gif"}},
      {u"a;b;;c;;", u";", 1, {u"a", u"b;;c"}},
      {u"  ", nullptr, 0, {}},
      {nullptr, nullptr, 0, {}},
      {u"10.2-7/1_0,3", u".-/_,", 0, {u"10", u"2", u"7", u"1", u"0", u"3"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Split(c.text, c.separators, c.limit), c.parts);
}

TEST(GalleryTextTest, JoinsAndAppendsWithinTheBuffer) {
  CGalleryStringList* list = nullptr;
  ASSERT_EQ(CreateGalleryStringList(&list), S_OK);
  list->Add(u"a");
  list->Add(u"bc");
  EXPECT_EQ(JoinGalleryStrings(list, u", "), u"a, bc");
  ReleaseGalleryStringList(&list);

  // Filled without a terminator, so reading it back as a string also proves that one was written.
  // Capacity 4 leaves room for "hel" and the 0, and the returned pointer stands on that 0, ready
  // for the next append.
  char16_t buffer[4] = {u'x', u'x', u'x', u'x'};
  char16_t* end = AppendGalleryText(buffer, u"hello", 4);
  EXPECT_EQ(std::u16string(buffer), u"hel");
  EXPECT_EQ(end, buffer + 3);
  EXPECT_EQ(AppendGalleryText(buffer, u"z", 0), buffer);
  EXPECT_EQ(buffer[0], u'h');  // capacity 0 writes nothing
}

TEST(GalleryTextTest, TrimsWhiteSpaceAndSaysWhenNothingRemains) {
  // The old content shows that the output is replaced, also when S_FALSE says nothing is left.
  std::u16string out = u"stale";
  EXPECT_EQ(TrimGalleryText(u"  x  ", &out), S_OK);
  EXPECT_EQ(out, u"x");
  EXPECT_EQ(TrimGalleryText(u"   ", &out), S_FALSE);
  EXPECT_EQ(out, u"");
  EXPECT_EQ(TrimGalleryText(nullptr, &out), S_FALSE);
  EXPECT_EQ(TrimGalleryText(u"\t a b\r\n", &out), S_OK);
  EXPECT_EQ(out, u"a b");
}

TEST(GalleryTextTest, Utf8RoundTripsEveryPlaneAndReadsOldSurrogateForms) {
  const struct {
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {u"A", "A"},
      {u"\u00E9", "\xC3\xA9"},
      {u"\u20AC", "\xE2\x82\xAC"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},  // one 4-byte sequence, not two 3-byte halves
      {u"a\U00010348b",
       "a\xF0\x90\x8D\x88"
       "b"},
      {std::u16string(1, u'\xD800'), "\xED\xA0\x80"},  // a lone half keeps its 3-byte form
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WideToUtf8String(c.text), c.bytes);
    EXPECT_EQ(Utf8ToWideString(c.bytes), c.text);
  }
  // Older files wrote each half of a pair on its own: they decode to the same pair.
  EXPECT_EQ(Utf8ToWideString("\xED\xA0\xBD\xED\xB8\x80"), u"\U0001F600");
}

TEST(GalleryTextTest, Utf8DecoderDropsMalformedSequencesAndResumes) {
  const struct {
    // Only the broken part is lost: in the first row C3 needs a continuation byte, 28 is none, so
    // C3 is dropped and 28 is read again as "(". The literal is split there because "\x28B" would
    // be taken as one longer hex escape.
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"A\xC3\x28"
       "B",
       u"A(B"},
      {"\x80\x80x", u"x"},                // stray continuation bytes
      {"a\xF0\x9F\x98", u"a"},            // a 4-byte sequence cut off at the end
      {"\xF4\x90\x80\x80z", u"z"},        // past U+10FFFF
      {"\xF0\x80\x80\x80z", u"z"},        // an overlong 4-byte form
      {"\xF8\x88\x80\x80\x80y", u"y"},    // no 5-byte forms
      {std::string("ab\0cd", 5), u"ab"},  // a 0 byte ends the text
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToWideString(c.bytes), c.text) << c.bytes;
}

TEST(GalleryTextTest, CountingFormsGiveTheSizeAndTruncate) {
  // Sizes include the terminator: 4 bytes plus 1 here, two 16-bit units plus 1 below. A length of
  // -1 reads up to the 0.
  EXPECT_EQ(WideToUtf8(u"\U0001F600", -1, nullptr, 0), 5u);
  char narrow[3];
  EXPECT_EQ(WideToUtf8(u"abcd", -1, narrow, sizeof narrow), 3u);
  EXPECT_STREQ(narrow, "ab");
  EXPECT_EQ(Utf8ToWide("\xF0\x9F\x98\x80", -1, nullptr, 0), 3u);
  char16_t wide[8];
  EXPECT_EQ(Utf8ToWide("xyz", 2, wide, 8), 3u);
  EXPECT_EQ(std::u16string(wide), u"xy");
}

TEST(GalleryTextTest, EscapesTheFiveXmlCharacters) {
  EXPECT_EQ(EscapeXmlToUtf8(u"<a href=\"x\">'&'</a>\u00E9"),
            "&lt;a href=&quot;x&quot;&gt;&apos;&amp;&apos;&lt;/a&gt;\xC3\xA9");
}

TEST(GalleryTextTest, FileUrlsEscapeByteByByte) {
  const struct {
    const char16_t* path;
    const char* prefix;
    // '%' writes a space as %20; another character given here stands for the space itself.
    char16_t space;
    std::u16string url;
  } cases[] = {
      {u"C:\\My Files\\\u00E9.png", nullptr, u'%', u"file:///C:/My%20Files/%C3%A9.png"},
      {u"/home/a b", "file://", u' ', u"file:///home/a b"},
      {u"a b#c", "", u'+', u"a+b%23c"},
      {u"\U0001F600", "", u'%', u"%F0%9F%98%80"},
  };
  for (const auto& c : cases) EXPECT_EQ(PathToFileUrl(c.path, c.prefix, c.space), c.url);
}

TEST(GalleryTextTest, PathHashIsDjb2OverCodeUnits) {
  EXPECT_EQ(HashGalleryPath(u""), 5381u);
  // From the seed 5381, each step is hash * 33 + unit: 177670, 5863208, then 193485963, which is
  // this value.
  EXPECT_EQ(HashGalleryPath(u"abc"), 0x0B885C8Bu);
  // 16-bit units: a character beyond the plane hashes as its two halves.
  EXPECT_EQ(HashGalleryPath(u"\U0001F600"), (5381u * 33 + 0xD83D) * 33 + 0xDE00);
}

// A run of other characters becomes one underscore, and none is left at either end: the two spaces
// in the first row give one, the "!" gives none. Only unaccented letters count, so both accented
// ones in the fourth row vanish. The last row keeps 26 letters and 4 digits, 30 in all.
TEST(GalleryTextTest, FileTitlesKeepLettersAndDigitsUpToThirtyCharacters) {
  const struct {
    std::u16string text;
    std::u16string title;
  } cases[] = {
      {u"My first  photo!", u"MY_FIRST_PHOTO"},
      {u"", u"UNTITLED"},
      {u"\uFEFF", u"UNTITLED"},
      {u"\u00E9t\u00E9 2024", u"T_2024"},
      {u"abcdefghijklmnopqrstuvwxyz0123456789", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeGalleryFileTitle(c.text), c.title);
}

TEST(GalleryTextTest, XmlChildPathsAreFoundOrMade) {
  TiXmlElement root("lom");
  EXPECT_EQ(FindXmlChildPath(&root, {"general", "title"}), nullptr);
  TiXmlElement* title = EnsureXmlChildPath(&root, {"general", "title"});
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(std::string(title->Value()), "title");
  EXPECT_EQ(FindXmlChildPath(&root, {"general", "title"}), title);
  EXPECT_EQ(EnsureXmlChildPath(&root, {"general", "title"}), title);  // nothing made twice
  EXPECT_EQ(FindXmlChildPath(nullptr, {"a"}), nullptr);
}

TEST(GalleryTextTest, WriteProbeLeavesNoFileAndHonoursReadOnly) {
  QTemporaryDir dir;
  const CFilePath probe(dir.path() + "/new/sub/item.galleryitem");
  // The probe makes the missing parent folders and leaves them behind; only its own trial file
  // goes.
  EXPECT_TRUE(CanCreateGalleryFile(probe));
  EXPECT_FALSE(FileExists(probe));
  EXPECT_TRUE(QDir(dir.path() + "/new/sub").exists());

  const CFilePath existing(dir.path() + "/kept.galleryitem");
  ASSERT_EQ(WriteBufferToFile(existing, "x", 1), S_OK);
  // A file that was there before must survive the probe, unlike one the probe made itself.
  EXPECT_TRUE(CanCreateGalleryFile(existing));
  QFile::setPermissions(existing.ToString(), QFileDevice::ReadOwner);
  EXPECT_FALSE(CanCreateGalleryFile(existing));
  EXPECT_TRUE(FileExists(existing));
}

}  // namespace
