// Feeds what other programs put on the clipboard or drop to the data object over their mime data
// (platform/com/mime_data_object.h): the input is records of a type index byte, a 16-bit length
// and that many bytes, each set under one of the MIME types the object reads. Then every format
// it enumerates is got; and the same bytes, as a packed DIB of our own data objects, are turned
// into the PNG other programs read.
//
// Checks that every enumerated format can be got, that a file list reads back, that a picture
// becomes a DIB whose header and rows are those of the picture the mime data holds (its size,
// 32 bits a pixel, its bottom row first), and that the DIB a PNG came from is refused or read
// without reading past its block.
#include <QByteArray>
#include <QImage>
#include <QMimeData>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/com/com_ptr.h"
#include "platform/com/mime_data_object.h"
#include "platform/win/gdi.h"

namespace {

const char* const kTypes[] = {"text/plain",
                              "text/uri-list",
                              "image/png",
                              "text/rtf",
                              "application/x-pagora-format;value=\"PGR_PRIVATE_CLIPBOARD\"",
                              "application/x-pagora-format;value=\"\"",
                              "image/bmp"};

QMimeData* MimeOf(const uint8_t* data, size_t size) {
  auto* mime = new QMimeData();
  size_t at = 0;
  while (at + 3 <= size) {
    const char* type = kTypes[data[at] % std::size(kTypes)];
    const size_t length = std::min<size_t>(data[at + 1] | (data[at + 2] << 8), size - at - 3);
    mime->setData(QString::fromLatin1(type),
                  QByteArray(reinterpret_cast<const char*>(data + at + 3), static_cast<qsizetype>(length)));
    at += 3 + length;
  }
  return mime;
}

// The picture other programs are given: Qt's reading of the mime data's image, else its PNG.
QImage PictureOf(const QMimeData& mime) {
  if (mime.hasImage()) return qvariant_cast<QImage>(mime.imageData());
  return QImage::fromData(mime.data(QStringLiteral("image/png")), "PNG");
}

void CheckDib(const CGlobalLock& locked, const QImage& picture) {
  fuzz::Check(locked.Size() >= sizeof(BITMAPINFOHEADER), "a DIB without its header");
  fuzz::Check(!picture.isNull(), "a DIB of no picture");
  BITMAPINFOHEADER header;
  std::memcpy(&header, locked.Get(), sizeof header);
  fuzz::Check(header.biSize == sizeof header && header.biWidth == picture.width() &&
                  header.biHeight == picture.height() && header.biBitCount == 32 && header.biPlanes == 1,
              "a DIB's header is not the picture's");
  const size_t rowBytes = static_cast<size_t>(picture.width()) * 4;
  const size_t rows = rowBytes * static_cast<size_t>(picture.height());
  fuzz::Check(header.biSizeImage == rows && locked.Size() >= sizeof header + rows, "a DIB's rows are not all there");
  // The first pixel of the block is the picture's bottom left one.
  uint32_t first = 0;
  std::memcpy(&first, locked.Get() + sizeof header, sizeof first);
  const QRgb expected = picture.convertToFormat(QImage::Format_RGB32).pixel(0, picture.height() - 1);
  fuzz::Check((first & 0xFFFFFF) == (expected & 0xFFFFFF), "a DIB's bottom row is not the picture's");
}

void CheckFormats(IDataObject* object, const QMimeData& mime) {
  for (const FORMATETC& etc : OfferedFormats(object)) {
    STGMEDIUM medium;
    fuzz::Check(object->GetData(&etc, &medium) == S_OK, "an enumerated format cannot be got");
    if (etc.cfFormat == CF_HDROP) {
      std::vector<QString> paths;
      fuzz::Check(ReadDropFilesBlock(medium.hGlobal, &paths) && !paths.empty(), "a file list does not read back");
    }
    if (etc.cfFormat == CF_DIB) CheckDib(CGlobalLock(medium.hGlobal), PictureOf(mime));
    ReleaseStgMedium(&medium);
  }
}

// The bytes as the CF_DIB of one of our data objects, read as other programs would get it.
void CheckDibExport(const uint8_t* data, size_t size) {
  CComPtr<CGlobalDataObject> object;
  object.Attach(new CGlobalDataObject());
  object->SetBytes(CF_DIB, data, size);
  CDataObjectMimeData mime(object);
  const QByteArray png = mime.data(QStringLiteral("image/png"));
  if (png.isEmpty()) return;
  fuzz::Check(!QImage::fromData(png, "PNG").isNull(), "an exported picture does not read");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartGui();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CComPtr<IDataObject> object;
  object.Attach(new CMimeDataObject(std::unique_ptr<QMimeData>(MimeOf(data, size))));
  const std::unique_ptr<QMimeData> same(MimeOf(data, size));  // what the object was made from
  CheckFormats(object, *same);
  CheckDibExport(data, size);
  return 0;
}
