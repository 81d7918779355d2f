// The table of formats between data objects and mime data, and the two objects over it.
#include "platform/com/mime_data_object.h"

#include <QBuffer>
#include <QImage>
#include <QList>
#include <QUrl>
#include <cstring>
#include <set>

#include "platform/win/dib_pixels.h"
#include "platform/win/gdi.h"
#include "platform/win/text.h"

namespace {

const QString kTextMime = QStringLiteral("text/plain");
const QString kUriListMime = QStringLiteral("text/uri-list");
const QString kPngMime = QStringLiteral("image/png");
const QString kRtfMime = QStringLiteral("text/rtf");
const QString kRtfName = QStringLiteral("Rich Text Format");
const QString kUrlName = QStringLiteral("UniformResourceLocator");
const QString kRegisteredPrefix = QStringLiteral("application/x-pagora-format;value=\"");

// The formats that have a MIME type of their own, by number.
struct CStandardFormat {
  CLIPFORMAT format;
  const QString* mime;
};
const CStandardFormat kStandardFormats[] = {
    {CF_UNICODETEXT, &kTextMime},
    {CF_TEXT, &kTextMime},
    {CF_HDROP, &kUriListMime},
    {CF_DIB, &kPngMime},
};

HGLOBAL BlockOf(const void* bytes, size_t count) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, count);
  if (!block) return nullptr;
  CGlobalLock locked(block);
  if (locked && count) std::memcpy(locked.Get(), bytes, count);
  return block;
}
// Text with its terminating zero.
HGLOBAL WideBlock(const QString& text) {
  return BlockOf(text.utf16(), (static_cast<size_t>(text.size()) + 1) * sizeof(char16_t));
}
HGLOBAL NarrowBlock(const std::string& text) { return BlockOf(text.c_str(), text.size() + 1); }

// The local files of the URLs. A name with a zero in it ("%00") is left out: in a CF_HDROP list
// the zero would end it early or split it into names that were never offered.
std::vector<QString> LocalFiles(const QMimeData& data) {
  std::vector<QString> paths;
  for (const QUrl& url : data.urls()) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    if (!path.isEmpty() && !path.contains(QChar(0))) paths.push_back(path);
  }
  return paths;
}
QString FirstOtherUrl(const QMimeData& data) {
  for (const QUrl& url : data.urls())
    if (!url.isLocalFile() && url.isValid()) return url.toString();
  return QString();
}

QImage ImageOf(const QMimeData& data) {
  if (data.hasImage()) return qvariant_cast<QImage>(data.imageData());
  if (data.hasFormat(kPngMime)) return QImage::fromData(data.data(kPngMime), "PNG");
  return QImage();
}

// A packed DIB of the picture: a 40-byte header and 32-bit rows, bottom row first.
HGLOBAL PackedDibOf(const QImage& image) {
  if (image.isNull()) return nullptr;
  platform::dib::Format format;
  format.width = image.width();
  format.height = image.height();
  format.bitCount = 32;
  format.masks[0] = 0xFF0000, format.masks[1] = 0xFF00, format.masks[2] = 0xFF;
  const QByteArray rows = platform::dib::Encode(image.convertToFormat(QImage::Format_RGB32), format);
  if (rows.isEmpty()) return nullptr;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = format.width;
  header.biHeight = format.height;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(rows.size());
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof header + static_cast<size_t>(rows.size()));
  CGlobalLock locked(block);
  if (!locked) {
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(locked.Get(), &header, sizeof header);
  std::memcpy(locked.Get() + sizeof header, rows.constData(), static_cast<size_t>(rows.size()));
  return block;
}

// The picture of a packed DIB; null when its header, table or rows do not fit in the block.
QImage ImageOfPackedDib(const BYTE* data, size_t size) {
  if (size < sizeof(BITMAPCOREHEADER)) return QImage();
  DWORD headerSize = 0;
  std::memcpy(&headerSize, data, sizeof headerSize);
  const bool core = headerSize == sizeof(BITMAPCOREHEADER);
  if (!core && (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > size)) return QImage();
  // The format reader takes the colour table after the header for granted: padding keeps the
  // largest table inside the copy.
  QByteArray padded(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  padded.append(QByteArray(sizeof(BITMAPINFOHEADER) + 3 * sizeof(DWORD) + 256 * sizeof(RGBQUAD), '\0'));
  const auto* info = reinterpret_cast<const BITMAPINFO*>(padded.constData());
  platform::dib::Format format;
  if (!platform::dib::ReadFormat(info, &format)) return QImage();
  size_t offset = headerSize + static_cast<size_t>(format.colors.size()) * (core ? 3 : 4);
  if (format.compression == BI_BITFIELDS && headerSize == sizeof(BITMAPINFOHEADER)) offset += 3 * sizeof(DWORD);
  const bool rle = format.compression == BI_RLE4 || format.compression == BI_RLE8;
  const size_t rows = rle ? format.sizeImage : platform::dib::ImageBytes(format.width, format.height, format.bitCount);
  if (offset > size || rows > size - offset) return QImage();
  return platform::dib::Decode(format, padded.constData() + offset);
}

QByteArray PngOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The MIME type of a format, empty for a number that is neither standard nor registered.
QString MimeTypeOf(CLIPFORMAT format) {
  for (const CStandardFormat& f : kStandardFormats)
    if (f.format == format) return *f.mime;
  const QString name = GetClipboardFormatName(format);
  if (name.isEmpty()) return QString();
  if (name.compare(kRtfName, Qt::CaseInsensitive) == 0) return kRtfMime;
  return MimeTypeOfRegisteredFormat(name);
}
// The registered format a MIME type of ours carries, 0 for any other type.
CLIPFORMAT RegisteredFormatOf(const QString& mime) {
  if (!mime.startsWith(kRegisteredPrefix) || !mime.endsWith(u'"')) return 0;
  const QString name = mime.mid(kRegisteredPrefix.size(), mime.size() - kRegisteredPrefix.size() - 1);
  return static_cast<CLIPFORMAT>(RegisterClipboardFormat(name));
}

// The bytes of a format in global memory; empty when the object does not give it.
QByteArray BytesOf(IDataObject* object, CLIPFORMAT format) {
  std::vector<BYTE> bytes;
  if (!GetDataObjectBytes(object, format, &bytes)) return QByteArray();
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}
bool Offers(IDataObject* object, CLIPFORMAT format) {
  FORMATETC etc;
  etc.cfFormat = format;
  return object && object->QueryGetData(&etc) == S_OK;
}
// Text up to its first zero.
QString WideText(const QByteArray& bytes) {
  QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
  const qsizetype end = text.indexOf(QChar(0));
  return end < 0 ? text : text.left(end);
}
QByteArray UpToZero(QByteArray bytes) {
  const qsizetype end = bytes.indexOf('\0');
  return end < 0 ? bytes : bytes.left(end);
}

}  // namespace

QString MimeTypeOfRegisteredFormat(const QString& formatName) {
  return QStringLiteral("application/x-pagora-format;value=\"%1\"").arg(formatName);
}

std::unique_ptr<QMimeData> CopyMimeData(const QMimeData& data) {
  auto copy = std::make_unique<QMimeData>();
  for (const QString& format : data.formats()) copy->setData(format, data.data(format));
  if (data.hasImage()) copy->setImageData(data.imageData());
  return copy;
}

HGLOBAL CMimeDataObject::MakeBlock(CLIPFORMAT format) const {
  if (!m_data) return nullptr;
  switch (format) {
    case CF_UNICODETEXT: return m_data->hasText() ? WideBlock(m_data->text()) : nullptr;
    case CF_TEXT:
      return m_data->hasText() ? NarrowBlock(platform::Utf16ToAnsi(platform::U16(m_data->text()))) : nullptr;
    case CF_HDROP: {
      const std::vector<QString> paths = LocalFiles(*m_data);
      return paths.empty() ? nullptr : CreateDropFilesBlock(paths);
    }
    case CF_DIB: return PackedDibOf(ImageOf(*m_data));
    default: break;
  }
  const QString name = GetClipboardFormatName(format);
  if (name.isEmpty()) return nullptr;
  if (name.compare(kUrlName, Qt::CaseInsensitive) == 0) {
    const QString url = FirstOtherUrl(*m_data);
    if (!url.isEmpty()) return NarrowBlock(url.toStdString());
  }
  // RTF of other programs comes without the zero that readers of the format look for.
  if (name.compare(kRtfName, Qt::CaseInsensitive) == 0 && m_data->hasFormat(kRtfMime))
    return NarrowBlock(UpToZero(m_data->data(kRtfMime)).toStdString());
  const QString mimeType = MimeTypeOfRegisteredFormat(name);
  if (!m_data->hasFormat(mimeType)) return nullptr;
  const QByteArray bytes = m_data->data(mimeType);
  return BlockOf(bytes.constData(), static_cast<size_t>(bytes.size()));
}

HRESULT CMimeDataObject::GetData(const FORMATETC* format, STGMEDIUM* medium) {
  if (!format || !medium) return E_POINTER;
  if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
  HGLOBAL block = MakeBlock(format->cfFormat);
  if (!block) return DV_E_FORMATETC;
  *medium = STGMEDIUM{TYMED_HGLOBAL, block, nullptr};
  return S_OK;
}

HRESULT CMimeDataObject::QueryGetData(const FORMATETC* format) {
  if (!format) return E_POINTER;
  if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
  HGLOBAL block = MakeBlock(format->cfFormat);
  if (!block) return DV_E_FORMATETC;
  GlobalFree(block);
  return S_OK;
}

HRESULT CMimeDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) {
  if (!formats) return E_POINTER;
  *formats = nullptr;
  if (direction != DATADIR_GET) return E_NOTIMPL;
  // In the order of the mime data's own types, each format once.
  std::vector<FORMATETC> offered;
  std::set<CLIPFORMAT> seen;
  // Only what can be got: a picture Qt cannot read is no CF_DIB.
  auto add = [&](CLIPFORMAT format) {
    if (!format || !seen.insert(format).second) return;
    FORMATETC etc;
    etc.cfFormat = format;
    if (QueryGetData(&etc) == S_OK) offered.push_back(etc);
  };
  for (const QString& mime : m_data ? m_data->formats() : QStringList()) {
    if (mime == kTextMime) {
      add(CF_UNICODETEXT);
      add(CF_TEXT);
    } else if (mime == kUriListMime) {
      if (!LocalFiles(*m_data).empty()) add(CF_HDROP);
      if (!FirstOtherUrl(*m_data).isEmpty()) add(static_cast<CLIPFORMAT>(RegisterClipboardFormat(kUrlName)));
    } else if (mime == kRtfMime) {
      add(static_cast<CLIPFORMAT>(RegisterClipboardFormat(kRtfName)));
    } else if (mime.startsWith(QStringLiteral("image/")) || mime == QStringLiteral("application/x-qt-image")) {
      add(CF_DIB);
    } else {
      add(RegisteredFormatOf(mime));
    }
  }
  return CreateFormatEnumerator(static_cast<UINT>(offered.size()), offered.data(), formats);
}

CDataObjectMimeData::CDataObjectMimeData(IDataObject* object) : m_object(object) {
  if (m_object) m_object->AddRef();
}

CDataObjectMimeData::~CDataObjectMimeData() {
  if (m_object) m_object->Release();
}

QStringList CDataObjectMimeData::formats() const {
  std::vector<CLIPFORMAT> offered;
  for (const FORMATETC& etc : OfferedFormats(m_object))
    if (Offers(m_object, etc.cfFormat)) offered.push_back(etc.cfFormat);
  if (offered.empty()) {
    // No enumerator: every format this process knows is asked for.
    for (const CStandardFormat& f : kStandardFormats)
      if (Offers(m_object, f.format)) offered.push_back(f.format);
    for (UINT format = 0xC000; !GetClipboardFormatName(format).isEmpty(); ++format)
      if (Offers(m_object, static_cast<CLIPFORMAT>(format))) offered.push_back(static_cast<CLIPFORMAT>(format));
  }
  QStringList types;
  for (CLIPFORMAT format : offered) {
    const QString mime = MimeTypeOf(format);
    if (!mime.isEmpty() && !types.contains(mime)) types << mime;
  }
  return types;
}

bool CDataObjectMimeData::hasFormat(const QString& mimeType) const { return formats().contains(mimeType); }

QVariant CDataObjectMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
  const bool bytes = type.id() == QMetaType::QByteArray;
  if (mimeType == kTextMime) {
    QString text = WideText(BytesOf(m_object, CF_UNICODETEXT));
    if (text.isEmpty())
      text = platform::QStr(platform::AnsiToUtf16(UpToZero(BytesOf(m_object, CF_TEXT)).toStdString()));
    // Empty, not missing: Qt would answer a missing text with the file list's URLs, and a
    // copied page's scratch file is no text for other programs.
    return bytes ? QVariant(text.toUtf8()) : QVariant(text);
  }
  if (mimeType == kUriListMime) {
    std::vector<QString> paths;
    FORMATETC etc;
    etc.cfFormat = CF_HDROP;
    STGMEDIUM medium;
    if (FAILED(m_object->GetData(&etc, &medium))) return QVariant();
    ReadDropFilesBlock(medium.hGlobal, &paths);
    ReleaseStgMedium(&medium);
    QList<QVariant> urls;
    QByteArray list;
    for (const QString& path : paths) {
      const QUrl url = QUrl::fromLocalFile(path);
      urls << url;
      list += url.toEncoded() + "\r\n";
    }
    return bytes ? QVariant(list) : QVariant(urls);
  }
  if (mimeType == kPngMime) {
    const QByteArray dib = BytesOf(m_object, CF_DIB);
    const QImage image =
        ImageOfPackedDib(reinterpret_cast<const BYTE*>(dib.constData()), static_cast<size_t>(dib.size()));
    if (image.isNull()) return QVariant();
    return type.id() == QMetaType::QImage ? QVariant(image) : QVariant(PngOf(image));
  }
  if (mimeType == kRtfMime) {
    const QByteArray rtf = UpToZero(BytesOf(m_object, static_cast<CLIPFORMAT>(RegisterClipboardFormat(kRtfName))));
    return rtf.isEmpty() ? QVariant() : QVariant(rtf);
  }
  if (const CLIPFORMAT format = RegisteredFormatOf(mimeType)) return QVariant(BytesOf(m_object, format));
  return QVariant();
}

std::unique_ptr<QMimeData> RenderMimeData(IDataObject* object) {
  auto rendered = std::make_unique<QMimeData>();
  const CDataObjectMimeData view(object);
  for (const QString& mime : view.formats()) rendered->setData(mime, view.data(mime));
  return rendered;
}
