// The registered formats and their payloads, virtual files from a foreign drag source, and the
// classification of what a drop or the clipboard holds.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstring>
#include <set>

#include "core/files/path.h"
#include "exchange/clipboard_formats.h"
#include "exchange/data_object_file_list.h"
#include "exchange/data_object_formats.h"
#include "tests/exchange/scripted_data_object.h"
#include "tests/support/environment.h"

namespace {

// Feeds the clipboard and drop readers with data objects built in memory, then checks the answers:
// format numbers, texts, file names, files written to disk and the kind of content. The helpers
// turn names and paths into the raw bytes of a drop list or a file-group descriptor; a test offers
// those bytes under a format and passes the object to a reader. Whether content counts as the
// program's own is steered by the process id offered as text beside it. Tests share no objects, so
// their order does not matter.
std::string DropBlock(const std::vector<QString>& paths) {
  HGLOBAL block = CreateDropFilesBlock(paths);
  CGlobalLock locked(block);
  std::string bytes(reinterpret_cast<const char*>(locked.Get()), locked.Size());
  GlobalFree(block);
  return bytes;
}

// A file-group descriptor of the names; sizes (FD_FILESIZE) where given.
std::string Descriptor(const std::vector<std::string>& names, const std::vector<int>& sizes = {}) {
  // The block is a 4-byte count followed by one 332-byte record per name, so two names take 668
  // bytes. Filling it with zeros leaves the flags clear and every name terminated.
  std::string bytes(4 + names.size() * 332, '\0');
  const DWORD count = static_cast<DWORD>(names.size());
  std::memcpy(bytes.data(), &count, 4);
  for (size_t i = 0; i < names.size(); ++i) {
    char* at = bytes.data() + 4 + i * 332;
    // The size list may be shorter than the name list: records past its end declare no size. A
    // listed size of 0 still sets the flag, so it differs from no size.
    if (i < sizes.size()) {
      const DWORD flags = 0x40, size = static_cast<DWORD>(sizes[i]);
      std::memcpy(at, &flags, 4);
      std::memcpy(at + 68, &size, 4);
    }
    // The name field starts at 72 and fills the record's last 260 bytes. Copying at most 259 keeps
    // the closing zero, so a longer name is cut and cannot run into the next record.
    std::memcpy(at + 72, names[i].data(), std::min<size_t>(names[i].size(), 259));
  }
  return bytes;
}

// Returns a raw pointer; each caller here hands it straight to a ComRef, which holds it for the
// rest of the test.
CScriptedDataObject* Files(const std::vector<QString>& paths) {
  auto* object = new CScriptedDataObject;
  object->Offer(CF_HDROP, DropBlock(paths));
  return object;
}

QString ProcessText(bool ours) {
  // "1" plays the foreign process, which holds as long as the test itself does not run as process
  // 1.
  return ours ? QString::number(QCoreApplication::applicationPid()) : QStringLiteral("1");
}

TEST(ClipboardFormatsTest, EachNameIsRegisteredOnceUnderItsOwnNumber) {
  // Function pointers are kept instead of numbers so that the loop can call each getter twice.
  const std::pair<UINT (*)(), const char*> table[] = {
      {GetProcessIdClipboardFormat, "PGRProcessID"},
      {GetPositionedGalleryItemFormat, "PositionedGalleryItem"},
      {GetRichEditTextAndObjectsFormat, "RichEdit Text and Objects"},
      {GetRtfFormat, "Rich Text Format"},
      {GetPrivateClipboardFormat, "PGR_PRIVATE_CLIPBOARD"},
      {GetRtfWithoutObjectsFormat, "Rich Text Format Without Objects"},
      {GetPreviewPngPathFormat, "PGR_PREVIEWPNGPATH"},
      {GetAllItemsAreInkFormat, "PGR_ALLITEMSAREINK"},
      {GetPrivatePageClipboardFormat, "PGR_PRIVATE_PAGE_CLIPBOARD"},
      {GetUrlClipboardFormat, "UniformResourceLocator"},
      {GetPngClipboardFormat, "PNG"},
      {GetJfifClipboardFormat, "JFIF"},
      {GetOfficeDrawingShapeFormat, "Office Drawing Shape Format"},
      {GetInkSerializedFormat, "Ink Serialized Format"},
      {GetFileGroupDescriptorFormat, "FileGroupDescriptor"},
  };
  std::set<UINT> seen;
  for (const auto& [getter, name] : table) {
    const UINT format = getter();
    // Windows gives registered formats numbers from 0xC000 up; a smaller value would be a standard
    // format or the 0 of a failed registration.
    EXPECT_GE(format, 0xC000u) << name;
    EXPECT_EQ(GetClipboardFormatName(format), QLatin1String(name));
    EXPECT_EQ(getter(), format) << name;
    // Registering the name afresh must lead to the same number, otherwise data offered by another
    // program under that name would not be recognised.
    EXPECT_EQ(RegisterClipboardFormat(QLatin1String(name)), format) << name;
    seen.insert(format);
  }
  // The set drops duplicates, so 15 distinct numbers for 15 rows prove that no two getters share a
  // format.
  EXPECT_EQ(seen.size(), std::size(table));
}

TEST(ClipboardFormatsTest, PayloadsAreReadWithinTheirBlocks) {
  ComRef object(new CScriptedDataObject);
  // With this process's own id on the object, the private formats below are recognised; the second
  // object shows the same payload without it.
  object->OfferWide(GetProcessIdClipboardFormat(), ProcessText(true));
  // The zero is added as a separate character because a plain literal would end there. The reader
  // must stop at it and leave out the bytes behind it.
  object->Offer(GetPrivateClipboardFormat(), std::string("<svg></svg>") + '\0' + "garbage");
  object->Offer(GetPrivatePageClipboardFormat(), "<svg/>");  // no closing zero: the block's end
  object->Offer(GetUrlClipboardFormat(), std::string("https://example.org/") + '\0');
  // A lone 0xE9 is not valid UTF-8, so the expected "café" comes out only if CF_TEXT is decoded by
  // its code page.
  object->Offer(CF_TEXT, "caf\xE9");  // Windows-1252
  object->OfferWide(CF_UNICODETEXT, QStringLiteral("Grüße"));
  object->Offer(GetRtfFormat(), "{\\rtf1 x}");
  object->OfferWide(GetPreviewPngPathFormat(), QStringLiteral("/tmp/p.png"));

  EXPECT_TRUE(IsFromThisProcess(object.object));
  EXPECT_EQ(GetPrivateFormatIfSameProcess(object.object), GetPrivateClipboardFormat());
  EXPECT_EQ(GetPrivatePageFormatIfSameProcess(object.object), GetPrivatePageClipboardFormat());
  std::string text;
  ASSERT_TRUE(GetDataObjectText(object.object, GetPrivateClipboardFormat(), &text));
  EXPECT_EQ(text, "<svg></svg>");
  ASSERT_TRUE(GetDataObjectText(object.object, GetPrivatePageClipboardFormat(), &text));
  EXPECT_EQ(text, "<svg/>");
  ASSERT_TRUE(GetDataObjectText(object.object, GetUrlClipboardFormat(), &text));
  EXPECT_EQ(text, "https://example.org/");
  EXPECT_EQ(GetRichTextFromDataObject(CF_TEXT, object.object), QStringLiteral("café"));
  EXPECT_EQ(GetRichTextFromDataObject(CF_UNICODETEXT, object.object), QStringLiteral("Grüße"));
  EXPECT_EQ(GetRichTextFromDataObject(GetRtfFormat(), object.object), QStringLiteral("{\\rtf1 x}"));
  // The URL payload is there, but the rich text reader does not take that format and answers with
  // an empty string.
  EXPECT_TRUE(GetRichTextFromDataObject(GetUrlClipboardFormat(), object.object).isEmpty());
  // Plain and Unicode text are on offer too; RTF wins over both.
  EXPECT_EQ(GetRichTextFormat(object.object), GetRtfFormat());
  EXPECT_EQ(GetPreviewPngPath(object.object), QStringLiteral("/tmp/p.png"));

  // The same payloads from another process are not private there.
  ComRef other(new CScriptedDataObject);
  other->OfferWide(GetProcessIdClipboardFormat(), ProcessText(false));
  other->Offer(GetPrivateClipboardFormat(), "<svg/>");
  EXPECT_FALSE(IsFromThisProcess(other.object));
  // 0 means no format. The payload is present, so only the foreign process id can have ruled it
  // out.
  EXPECT_EQ(GetPrivateFormatIfSameProcess(other.object), 0u);
  ComRef garbled(new CScriptedDataObject);
  // The right id with one character too many. A number parser that stops at the first non-digit
  // would accept it, so the whole text has to match.
  garbled->OfferWide(GetProcessIdClipboardFormat(), ProcessText(true) + "x");
  EXPECT_FALSE(IsFromThisProcess(garbled.object));
}

TEST(ClipboardFormatsTest, FileNamesExtensionsAndSoundMasks) {
  // A mask of 0 leaves .mp3 as the only sound that needs nothing extra; the bits in the next mask
  // add the other extensions, and the list comes out sorted.
  EXPECT_EQ(BuildSoundExtensionList(0), ".mp3");
  EXPECT_EQ(BuildSoundExtensionList(0x70000), ".aif;.aiff;.mp3;.wav;.wma");
  ComRef files(Files({"/a/b.PNG", "/a/c.txt", "/a/d.url"}));
  // Starting at -1 makes a count that was never written show up as a failure.
  int matches = -1, total = -1;
  // "b.PNG" matches ".png" whatever its case and the other two do not: 1 of 3. The return value is
  // the format the names were read from.
  EXPECT_EQ(CountFilesWithExtensions(files.object, ".png;.gif", &matches, &total), UINT{CF_HDROP});
  EXPECT_EQ(matches, 1);
  EXPECT_EQ(total, 3);
  // Without a match the result is 0, even though the object does hold files.
  EXPECT_EQ(CountFilesWithExtensions(files.object, ".wav", &matches, &total), 0u);
  // No URL format is offered here; the .url file in the drop list is enough, and the answer names
  // the list as the place to read it from.
  EXPECT_EQ(GetUrlFromDataObject(files.object), UINT{CF_HDROP});
  EXPECT_EQ(HasFileDrop(files.object), UINT{CF_HDROP});

  // Descriptor names come before CF_HDROP.
  ComRef both(Files({"/a/x.png"}));
  both->Offer(GetFileGroupDescriptorFormat(), Descriptor({"one.mp3"}));
  std::vector<QString> names;
  EXPECT_EQ(GetOfferedFileNames(both.object, &names), GetFileGroupDescriptorFormat());
  // The two sources are not merged: x.png from the drop list is missing. That is why the object
  // counts as a single sound and not as a single image below.
  EXPECT_EQ(names, std::vector<QString>{"one.mp3"});
  EXPECT_TRUE(IsSingleSoundFile(both.object, 0));
  EXPECT_FALSE(IsSingleImageFile(both.object));
}

TEST(ClipboardFormatsTest, LyingDescriptorsAndDropListsAreRefused) {
  std::vector<CVirtualFileEntry> entries;
  std::string block = Descriptor({"a.txt", "b.txt"});
  EXPECT_TRUE(ReadFileGroupDescriptor(reinterpret_cast<const BYTE*>(block.data()), block.size(), &entries));
  EXPECT_EQ(entries.size(), 2u);
  block.resize(block.size() - 1);  // the count says two, the block holds less
  EXPECT_FALSE(ReadFileGroupDescriptor(reinterpret_cast<const BYTE*>(block.data()), block.size(), &entries));
  // This count would call for well over a terabyte of records, so it has to be refused against the
  // block's size before anything is reserved or read.
  const DWORD huge = 0xFFFFFFFF;
  std::memcpy(block.data(), &huge, 4);
  EXPECT_FALSE(ReadFileGroupDescriptor(reinterpret_cast<const BYTE*>(block.data()), block.size(), &entries));

  // A CF_HDROP block whose list offset points past its end.
  std::string drop = DropBlock({"/a/b.png"});
  // The first four bytes of a drop block hold the offset of its path list; here it lands 8 bytes
  // behind the end.
  const DWORD offset = static_cast<DWORD>(drop.size() + 8);
  std::memcpy(drop.data(), &offset, 4);
  ComRef lying(new CScriptedDataObject);
  lying->Offer(CF_HDROP, drop);
  std::vector<QString> paths;
  EXPECT_EQ(GetDroppedFiles(lying.object, &paths), E_INVALIDARG);
  EXPECT_TRUE(paths.empty());
  // The .png name is still in the block, but a list that cannot be read must not classify as a
  // picture.
  EXPECT_FALSE(IsSingleImageFile(lying.object));
}

TEST(VirtualFilesTest, HostileNamesKeepOnlyASafeLastComponent) {
  // Slashes, backslashes and a drive prefix all end a path part, and forbidden or control
  // characters are removed, not replaced. An empty result means that no usable name is left.
  const std::pair<const char*, const char*> cases[] = {
      {"notes.txt", "notes.txt"},
      {"../../escape.txt", "escape.txt"},
      {"/etc/passwd", "passwd"},
      {"C:\\Windows\\win.ini", "win.ini"},
      {"C:evil.txt", "evil.txt"},
      {"a<b>|c?*\".txt", "abc.txt"},
      {"tab\there.txt", "tabhere.txt"},
      {"..", ""},
      {".", ""},
      {"dir/..", ""},
      {"", ""},
      {"  ", ""},
      {"???", ""},
  };
  for (const auto& [name, kept] : cases) EXPECT_EQ(SanitiseVirtualFileName(QString::fromUtf8(name)), kept) << name;
}

TEST(VirtualFilesTest, FilesAreWrittenInsideTheFolderCutToTheirSize) {
  const QString folder = QString::fromStdString(testing_support::MakeTempFolder("virtual"));
  ComRef object(new CScriptedDataObject);
  // The middle name sanitises to nothing, so that item is skipped while its neighbours are saved.
  object->Offer(GetFileGroupDescriptorFormat(), Descriptor({"../up.txt", "..", "picture.png"}, {5, 0, 3}));
  // The first item in global memory whose block is larger than the file.
  object->Offer(GetFileContentsFormat(), "hello", TYMED_HGLOBAL, 0, 4096);
  object->Offer(GetFileContentsFormat(), "never", TYMED_HGLOBAL, 1);
  // Contents are asked for by the item's place in the descriptor. The picture keeps index 2
  // although it becomes the second saved path, so skipping an item must not shift the index.
  object->Offer(GetFileContentsFormat(), "PNG", TYMED_ISTREAM, 2);
  std::vector<QString> paths;
  ASSERT_EQ(SaveVirtualFiles(CFolderPath(folder), &paths, object.object), S_OK);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0], folder + "/up.txt");
  EXPECT_EQ(paths[1], folder + "/picture.png");
  // The block holds 4096 bytes, and the descriptor's size of 5 cuts the file to "hello".
  EXPECT_EQ(testing_support::ReadFile(paths[0].toStdString()), "hello");
  EXPECT_EQ(testing_support::ReadFile(paths[1].toStdString()), "PNG");
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 2);
  EXPECT_FALSE(QFile::exists(folder + "/../up.txt"));

  // The same names again get numbered names; a name that leaves nothing refuses the whole drop.
  paths.clear();
  ASSERT_EQ(SaveVirtualFiles(CFolderPath(folder), &paths, object.object), S_OK);
  // up.txt from the first call is still on disk, so the number goes in before the extension and
  // the older file is not overwritten.
  EXPECT_EQ(paths[0], folder + "/up(1).txt");
  ComRef hostile(new CScriptedDataObject);
  hostile->Offer(GetFileGroupDescriptorFormat(), Descriptor({".."}));
  hostile->Offer(GetFileContentsFormat(), "x", TYMED_HGLOBAL, 0);
  paths.clear();
  // Here ".." is the only item, so nothing remains to save and the call fails; between two usable
  // names above it was only passed over.
  EXPECT_EQ(SaveVirtualFiles(CFolderPath(folder), &paths, hostile.object), E_INVALIDARG);
  EXPECT_TRUE(paths.empty());

  // Missing contents stop at that item, its target already listed.
  ComRef missing(new CScriptedDataObject);
  missing->Offer(GetFileGroupDescriptorFormat(), Descriptor({"gone.txt"}));
  paths.clear();
  EXPECT_EQ(SaveVirtualFiles(CFolderPath(folder), &paths, missing.object), DV_E_FORMATETC);
  // A listed path is therefore no proof that its file was written; callers have to look at the
  // result as well.
  EXPECT_EQ(paths.size(), 1u);
}

TEST(VirtualFilesTest, AFileListDeletesOnlyTheFilesItWrote) {
  const std::string dropped = testing_support::WriteFile(testing_support::MakeTempFolder() + "/kept.txt", "k");
  {
    // The inner block ends the list's life before the check that follows, because deletion happens
    // when the list is destroyed.
    CDataObjectFileList list;
    ComRef files(Files({QString::fromStdString(dropped)}));
    ASSERT_EQ(list.Read(files.object), S_OK);
    EXPECT_FALSE(list.OwnsFiles());
  }
  EXPECT_TRUE(QFile::exists(QString::fromStdString(dropped)));
  QString written;
  {
    CDataObjectFileList list;
    ComRef object(new CScriptedDataObject);
    object->Offer(GetFileGroupDescriptorFormat(), Descriptor({"temp.txt"}));
    object->Offer(GetFileContentsFormat(), "t", TYMED_ISTREAM, 0);
    ASSERT_EQ(list.Read(object.object), S_OK);
    ASSERT_EQ(list.GetCount(), 1);
    // The path is kept outside the block, since the list is gone by the time the file's absence is
    // checked.
    written = list.GetAt(0);
    EXPECT_TRUE(QFile::exists(written));
    // An index past the end gives an empty string and does not fail.
    EXPECT_TRUE(list.GetAt(1).IsEmpty());
  }
  EXPECT_FALSE(QFile::exists(written));
}

// One data object per row, built from a list of (format, payload) and files.
struct ClassifyCase {
  const char* why;
  // When empty, the object offers no CF_HDROP at all, which is not the same as an empty drop list.
  std::vector<QString> files;
  // Holds the getter and not its number, because the loop compares it to choose the storage
  // medium.
  std::vector<std::pair<UINT (*)(), std::string>> formats;
  std::vector<UINT> standard;  // standard formats offered with one byte
  DWORD soundMask;
  int kind;
};

UINT Text() { return CF_TEXT; }

TEST(ClassifyTest, ContentKindsByFormats) {
  // Several rows fix an order of precedence: a URL beats the text beside it, and a .URL or .vqt
  // file decides for the whole list. Sound, picture and movie kinds are shown for a single file; a
  // picture with a second file falls back to objects.
  const ClassifyCase cases[] = {
      {"nothing", {}, {}, {}, 0, DROPKIND_NONE},
      {"a URL", {}, {{GetUrlClipboardFormat, "http://x"}}, {CF_TEXT}, 0, DROPKIND_LINK},
      {"a .URL among files", {"/a/b.png", "/a/c.URL"}, {}, {}, 0, DROPKIND_LINK},
      {"plain text", {}, {}, {CF_TEXT}, 0, DROPKIND_TEXT},
      {"wide text only", {}, {}, {CF_UNICODETEXT}, 0, DROPKIND_NONE},
      {"a foreign page", {}, {{GetPrivatePageClipboardFormat, "<svg/>"}}, {}, 0, DROPKIND_PAGES},
      {"ink", {}, {{GetInkSerializedFormat, "ink"}}, {}, 0, DROPKIND_INK},
      {"foreign objects", {}, {{GetPrivateClipboardFormat, "<svg/>"}}, {}, 0, DROPKIND_OBJECTS},
      {"one mp3", {"/a/s.MP3"}, {}, {}, 0, DROPKIND_SOUND},
      {"a wav without its converter", {"/a/s.wav"}, {}, {}, 0, DROPKIND_OBJECTS},
      {"a wav with its converter", {"/a/s.wav"}, {}, {}, 0x20000, DROPKIND_SOUND},
      {"one picture file", {"/a/p.jpeg"}, {}, {}, 0, DROPKIND_IMAGE},
      {"two files, one a picture", {"/a/p.png", "/a/q.txt"}, {}, {}, 0, DROPKIND_OBJECTS},
      {"a picture format", {}, {{GetPngClipboardFormat, "png"}}, {}, 0, DROPKIND_IMAGE},
      {"a DIB", {}, {}, {CF_DIB}, 0, DROPKIND_IMAGE},
      {"one movie", {"/a/m.swf"}, {}, {}, 0, DROPKIND_FLASH},
      {"one video", {"/a/m.FLV"}, {}, {}, 0, DROPKIND_FLASH_VIDEO},
      {"a legacy template among files", {"/a/x.txt", "/a/t.vqt"}, {}, {}, 0, DROPKIND_PAGES},
      {"an unreadable gallery item", {"/a/missing.galleryitem"}, {}, {}, 0, DROPKIND_OBJECTS},
      {"an unknown format only", {}, {{GetJfifClipboardFormat, "j"}}, {}, 0, DROPKIND_NONE},
  };
  for (const ClassifyCase& c : cases) {
    ComRef object(c.files.empty() ? new CScriptedDataObject : Files(c.files));
    for (const auto& [format, bytes] : c.formats)
      object->Offer(
          format(), bytes,
          format == GetInkSerializedFormat || format == GetPngClipboardFormat ? TYMED_ISTREAM : TYMED_HGLOBAL);
    // A single "x" is no valid bitmap, yet the CF_DIB row expects an image: the kind follows from
    // the format on offer, not from its content.
    for (UINT format : c.standard) object->Offer(format, "x");
    // Starts as true so that the check below also proves the flag is written. No row offers a
    // process id, so even the private formats count as foreign.
    bool isPrivate = true;
    EXPECT_EQ(ClassifyDataObject(object.object, &isPrivate, c.soundMask), c.kind) << c.why;
    EXPECT_FALSE(isPrivate) << c.why;
  }
}

TEST(ClassifyTest, OwnContentIsPrivateAndAPageIsNeverImportedAsObjects) {
  const struct {
    const char* why;
    UINT (*payload)();
    bool allInk;
    int kind;
  } cases[] = {
      {"own objects", GetPrivateClipboardFormat, false, DROPKIND_OBJECTS},
      {"own strokes", GetPrivateClipboardFormat, true, DROPKIND_INK},
      {"own page", GetPrivatePageClipboardFormat, false, DROPKIND_PAGES},
  };
  for (const auto& c : cases) {
    ComRef object(new CScriptedDataObject);
    object->Offer(c.payload(), "<svg/>");
    object->OfferWide(GetProcessIdClipboardFormat(), ProcessText(true));
    // The marker carries no bytes; its mere presence turns the same payload from objects into ink.
    if (c.allInk) object->Offer(GetAllItemsAreInkFormat(), "");
    bool isPrivate = false;
    EXPECT_EQ(ClassifyDataObject(object.object, &isPrivate, 0), c.kind) << c.why;
    EXPECT_TRUE(isPrivate) << c.why;
  }

  ComRef page(new CScriptedDataObject);
  page->Offer(GetPrivatePageClipboardFormat(), "<svg/>");
  page->Offer(GetPngClipboardFormat(), "png", TYMED_ISTREAM);
  // The PNG could be imported by itself, but the page beside it blocks that and the answer is 0,
  // even with no process id offered.
  EXPECT_EQ(FindFirstImportableFormat(page.object), 0u);
  ComRef foreign(new CScriptedDataObject);
  foreign->Offer(GetPrivateClipboardFormat(), "<svg/>");
  foreign->OfferWide(GetProcessIdClipboardFormat(), ProcessText(false));
  foreign->Offer(CF_DIB, "dib");
  // Foreign private objects, unlike a page, are passed over and the search goes on to the bitmap.
  EXPECT_EQ(FindFirstImportableFormat(foreign.object), UINT{CF_DIB});
  ComRef link(new CScriptedDataObject);
  link->Offer(CF_TEXT, "http://x");
  link->Offer(GetUrlClipboardFormat(), "http://x");
  // The text was offered first, so the choice follows the reader's own order and not the order of
  // offering.
  EXPECT_EQ(FindFirstImportableFormat(link.object), GetUrlClipboardFormat());
}

}  // namespace
