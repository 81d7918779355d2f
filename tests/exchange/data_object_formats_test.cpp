// Data objects and their readers: registered formats, file lists, the rich-text order, DIB
// copies, the preview path, and the data object over QMimeData.
#include "exchange/data_object_formats.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <cstring>

#include "core/win/dib.h"
#include "platform/com/mime_data_object.h"
#include "platform/win/gdi.h"

namespace {

// Checks the readers of data objects against objects filled byte by byte, then against one laid
// over QMimeData. A test puts raw blocks into a CGlobalDataObject with SetBytes and asks a reader
// what it finds; ComRef releases the object when the test ends, and Bytes and SmallDib supply
// blocks as plain vectors to compare or cut short. The order of steps within a test matters, as
// formats stay in the object from one step to the next.
template <class T>
struct ComRef {
  explicit ComRef(T* p) : object(p) {}
  // The reference passed in was taken over without an AddRef, so it must not be null and a ComRef
  // must not be copied.
  ~ComRef() { object->Release(); }
  T* operator->() const { return object; }
  T* object;
};

// The bytes are copied while the block is locked; the block itself stays the caller's to free.
std::vector<BYTE> Bytes(HGLOBAL block) {
  CGlobalLock locked(block);
  return std::vector<BYTE>(locked.Get(), locked.Get() + locked.Size());
}

// The pixels are never set, so a test can compare this DIB with copies of itself but not with
// known colours.
std::vector<BYTE> SmallDib() {
  HBITMAP bitmap = platform::CreateBitmapFromImage(QImage(4, 3, QImage::Format_RGB32));
  HGLOBAL dib = BitmapToGlobalDIB(bitmap, nullptr);
  DeleteObject(bitmap);
  std::vector<BYTE> bytes = Bytes(dib);
  GlobalFree(dib);
  return bytes;
}

// Registered ids start at 0xC000; 0 stands for a refused name, and a predefined format such as
// CF_DIB has no registered name to return.
TEST(DataObjectTest, RegisteredFormatsAreSharedByNameWithoutCase) {
  const UINT a = RegisterClipboardFormat(QStringLiteral("Test Format One"));
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormat(QStringLiteral("test format ONE")), a);
  EXPECT_NE(RegisterClipboardFormat(QStringLiteral("Test Format Two")), a);
  EXPECT_EQ(GetClipboardFormatName(a), "Test Format One");
  EXPECT_EQ(RegisterClipboardFormat(QString()), 0u);
  EXPECT_TRUE(GetClipboardFormatName(CF_DIB).isEmpty());
}

TEST(DataObjectTest, DroppedFilesRoundTripAndDamagedListsAreRefused) {
  ComRef object(new CGlobalDataObject);
  // The entry left in the list must be gone after the successful read: paths are replaced, not
  // appended to.
  std::vector<QString> paths{"x"};
  EXPECT_EQ(GetDroppedFiles(object.object, &paths), DV_E_FORMATETC);
  HGLOBAL block = CreateDropFilesBlock({QStringLiteral("/tmp/a b.png"), QStringLiteral("/tmp/ü.gif")});
  std::vector<BYTE> bytes = Bytes(block);
  GlobalFree(block);
  object->SetBytes(CF_HDROP, bytes.data(), bytes.size());
  ASSERT_EQ(GetDroppedFiles(object.object, &paths), S_OK);
  EXPECT_EQ(paths, (std::vector<QString>{"/tmp/a b.png", "/tmp/ü.gif"}));

  // Here keep is how many bytes of the good block remain, and offset is what its first field then
  // says. The names end with two UTF-16 zeros, so dropping 4 bytes takes away both.
  const struct {
    const char* why;
    size_t keep;
    DWORD offset;
  } damaged[] = {{"no closing zero", bytes.size() - 4, sizeof(DROPFILES)},
                 {"header cut", sizeof(DROPFILES) - 1, sizeof(DROPFILES)},
                 {"names beyond the block", bytes.size(), 100000}};
  for (const auto& d : damaged) {
    std::vector<BYTE> bad(bytes.begin(), bytes.begin() + static_cast<long>(d.keep));
    // The offset to the names is the first DWORD of DROPFILES; the size check keeps the write
    // inside a shortened copy.
    if (bad.size() >= sizeof(DWORD)) std::memcpy(bad.data(), &d.offset, sizeof(DWORD));
    object->SetBytes(CF_HDROP, bad.data(), bad.size());
    EXPECT_EQ(GetDroppedFiles(object.object, &paths), E_FAIL) << d.why;
    EXPECT_TRUE(paths.empty()) << d.why;
  }
}

TEST(DataObjectTest, RichTextFormatsInTheirOrder) {
  ComRef object(new CGlobalDataObject);
  EXPECT_EQ(GetRichTextFormat(object.object), 0u);
  const char byte = 'x';
  const std::pair<UINT, const char*> steps[] = {{CF_TEXT, nullptr},
                                                {CF_UNICODETEXT, nullptr},
                                                {0, "RichEdit Text and Objects"},
                                                {0, "Rich Text Format"},
                                                {0, "Rich Text Format Without Objects"}};
  // Each step adds a format and removes none, so the newest must outrank those before it: with
  // CF_TEXT and CF_UNICODETEXT both present, CF_UNICODETEXT is the answer.
  for (const auto& [plain, name] : steps) {
    const UINT format = name ? RegisterClipboardFormat(QLatin1String(name)) : plain;
    object->SetBytes(static_cast<CLIPFORMAT>(format), &byte, 1);
    EXPECT_EQ(GetRichTextFormat(object.object), format) << format;
  }
}

TEST(DataObjectTest, DibCopiesOnlyCompleteBitmaps) {
  ComRef object(new CGlobalDataObject);
  EXPECT_EQ(GetDibFromDataObject(object.object), nullptr);
  const std::vector<BYTE> dib = SmallDib();
  object->SetBytes(CF_DIB, dib.data(), dib.size());
  HGLOBAL copy = GetDibFromDataObject(object.object);
  ASSERT_TRUE(copy);
  EXPECT_EQ(Bytes(copy), dib);
  GlobalFree(copy);
  // The header stays whole but the last 5 bytes are missing; a reader that went by the header
  // alone would run past the block.
  object->SetBytes(CF_DIB, dib.data(), dib.size() - 5);
  EXPECT_EQ(GetDibFromDataObject(object.object), nullptr);
}

TEST(DataObjectTest, PreviewPathAndInk) {
  ComRef object(new CGlobalDataObject);
  EXPECT_FALSE(HasPreviewPngPath(object.object));
  EXPECT_TRUE(GetPreviewPngPath(object.object).isEmpty());
  const QString path = QStringLiteral("/tmp/preview.png");
  // The size counts the closing zero and two bytes for each character: 16 characters make 34
  // bytes.
  object->SetBytes(static_cast<CLIPFORMAT>(RegisterClipboardFormat(kPreviewPngPathFormat)), path.utf16(),
                   (path.size() + 1) * 2);
  EXPECT_TRUE(HasPreviewPngPath(object.object));
  EXPECT_EQ(GetPreviewPngPath(object.object), path);
  EXPECT_EQ(GetInkFormatIfPresent(object.object), 0u);
  const UINT ink = RegisterClipboardFormat(QStringLiteral("Ink Serialized Format"));
  object->SetBytes(static_cast<CLIPFORMAT>(ink), "i", 1);
  EXPECT_EQ(GetInkFormatIfPresent(object.object), ink);
}

TEST(DataObjectTest, MimeDataOffersTextFilesImagesAndRegisteredFormats) {
  QMimeData data;
  data.setText(QStringLiteral("hello"));
  data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.png")), QUrl(QStringLiteral("https://example.org/b.png"))});
  data.setImageData(QImage(5, 2, QImage::Format_RGB32));
  const UINT preview = RegisterClipboardFormat(kPreviewPngPathFormat);
  const QString path = QStringLiteral("/tmp/p.png");
  // These 20 bytes carry no closing zero, unlike the block in the preview test, and the path must
  // still come back whole.
  data.setData(MimeTypeOfRegisteredFormat(kPreviewPngPathFormat),
               QByteArray(reinterpret_cast<const char*>(path.utf16()), path.size() * 2));
  ComRef object(new CMimeDataObject(&data));

  std::vector<BYTE> text;
  ASSERT_TRUE(GetDataObjectBytes(object.object, CF_UNICODETEXT, &text));
  // No length is given, so the block has to end in a zero character.
  EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(text.data())), "hello");
  std::vector<QString> files;
  ASSERT_EQ(GetDroppedFiles(object.object, &files), S_OK);
  EXPECT_EQ(files, std::vector<QString>{"/tmp/a.png"});  // only local files
  HGLOBAL dib = GetDibFromDataObject(object.object);
  ASSERT_TRUE(dib);
  EXPECT_EQ(GetGlobalDIBSize(dib).cx, 5);
  GlobalFree(dib);
  EXPECT_TRUE(HasPreviewPngPath(object.object));
  EXPECT_EQ(GetPreviewPngPath(object.object), path);
  EXPECT_EQ(GetRichTextFormat(object.object), UINT{CF_UNICODETEXT});
  FORMATETC unknown;
  unknown.cfFormat = static_cast<CLIPFORMAT>(preview + 1000);
  EXPECT_EQ(object->QueryGetData(&unknown), DV_E_FORMATETC);
}

}  // namespace
