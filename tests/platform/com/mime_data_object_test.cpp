// Data objects over mime data and back: the formats each side offers, the names of files other
// programs drop, and pictures as DIBs and PNG, including blocks whose headers lie.
#include "platform/com/mime_data_object.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QUrl>
#include <cstring>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/com/data_object.h"
#include "platform/win/gdi.h"
#include "support/data_objects.h"

namespace {

template <class T>
CComPtr<T> Held(T* object) {
  CComPtr<T> held;
  held.Attach(object);
  return held;
}

using testing_support::DroppedFiles;

TEST(MimeDataObject, DroppedFileNamesWithAZeroAreLeftOut) {
  struct Case {
    const char* uris;
    std::vector<QString> files;
  };
  const Case cases[] = {
      {"file:///tmp/a%20b.png\r\n", {"/tmp/a b.png"}},
      {"file:///tmp/a%00/etc/passwd\r\nfile:///tmp/c.txt\r\n", {"/tmp/c.txt"}},  // would split in two
      {"file:///tmp/%00\r\n", {}},
      {"https://example.org/x.png\r\n", {}},
  };
  for (const Case& c : cases) {
    QMimeData mime;
    mime.setData(QStringLiteral("text/uri-list"), c.uris);
    auto object = Held(new CMimeDataObject(&mime));
    EXPECT_EQ(DroppedFiles(object), c.files) << c.uris;
  }
}

TEST(MimeDataObject, APictureGoesOutAsPngWithItsPixelsAndLyingHeadersGiveNone) {
  QImage picture(3, 2, QImage::Format_RGB32);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) picture.setPixel(x, y, qRgb(80 * x, 120 * y, 7));
  QMimeData in;
  in.setImageData(picture);
  auto reader = Held(new CMimeDataObject(&in));
  std::vector<BYTE> dib;
  ASSERT_TRUE(GetDataObjectBytes(reader, CF_DIB, &dib));

  struct Case {
    const char* what;
    DWORD headerSize;  // 0: as made
    size_t cut;        // bytes taken off the end
    bool shown;
  };
  const Case cases[] = {{"as made", 0, 0, true},
                        {"rows cut short", 0, 4, false},
                        {"header larger than the block", 0x493C0000, 0, false},
                        {"header between the two sizes", 20, 0, false}};
  for (const Case& c : cases) {
    std::vector<BYTE> block(dib.begin(), dib.end() - static_cast<long>(c.cut));
    if (c.headerSize) std::memcpy(block.data(), &c.headerSize, sizeof c.headerSize);
    auto object = Held(new CGlobalDataObject());
    object->SetBytes(CF_DIB, block.data(), block.size());
    CDataObjectMimeData out(object);
    EXPECT_TRUE(out.formats().contains(QStringLiteral("image/png"))) << c.what;
    const QByteArray png = out.data(QStringLiteral("image/png"));
    EXPECT_EQ(!png.isEmpty(), c.shown) << c.what;
    if (c.shown) EXPECT_EQ(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32), picture);
  }
}

TEST(MimeDataObject, FormatsAreEnumeratedInTheMimeDatasOrderAndOnlyWhenTheyCanBeGot) {
  QMimeData mime;
  mime.setData(QStringLiteral("text/rtf"), "{\\rtf1 x}");
  mime.setData(QStringLiteral("image/png"), "not a picture");
  mime.setText(QStringLiteral("x"));
  mime.setData(MimeTypeOfRegisteredFormat(QStringLiteral("PGR_PRIVATE_CLIPBOARD")), "<svg/>");
  auto object = Held(new CMimeDataObject(&mime));
  std::vector<UINT> formats;
  for (const FORMATETC& etc : OfferedFormats(object)) formats.push_back(etc.cfFormat);
  EXPECT_EQ(formats, (std::vector<UINT>{RegisterClipboardFormat(QStringLiteral("Rich Text Format")), CF_UNICODETEXT,
                                        CF_TEXT, RegisterClipboardFormat(QStringLiteral("PGR_PRIVATE_CLIPBOARD"))}));
}

// Qt answers a missing text with the URLs of a file list: a copied page's scratch file must not
// reach other programs as its text.
TEST(MimeDataObject, AFileListIsNoText) {
  // An object that offers a file and no text, as a copied page does.
  auto object = Held(new CGlobalDataObject());
  FORMATETC etc;
  etc.cfFormat = CF_HDROP;
  STGMEDIUM medium{TYMED_HGLOBAL, CreateDropFilesBlock({QStringLiteral("/tmp/pagora.galleryitem")}), nullptr};
  ASSERT_EQ(object->SetData(&etc, &medium, TRUE), S_OK);
  const CDataObjectMimeData view(object);
  EXPECT_TRUE(view.hasUrls());
  EXPECT_FALSE(view.formats().contains(QStringLiteral("text/plain")));
  EXPECT_TRUE(view.data(QStringLiteral("text/plain")).isEmpty());
  EXPECT_TRUE(view.text().isEmpty());
}

}  // namespace
