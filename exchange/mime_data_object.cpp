/*
 * Turns each request for a clipboard format into a fresh global block built from the mime data.
 * GetData and QueryGetData both go through MakeBlock, so they apply the same tests to what is
 * offered; GetData passes the block to the receiver, QueryGetData frees it. Nothing is cached
 * between calls.
 */
#include "exchange/mime_data_object.h"

#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <cstring>

#include "core/win/dib.h"
#include "platform/win/gdi.h"

namespace {

const char* const kRtfMimeType = "text/rtf";

HGLOBAL BlockOf(const void* bytes, size_t count) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, count);
  if (!block) return nullptr;
  CGlobalLock locked(block);
  if (locked && count) std::memcpy(locked.Get(), bytes, count);
  return block;
}

std::vector<QString> LocalFiles(const QMimeData& data) {
  std::vector<QString> paths;
  for (const QUrl& url : data.urls())
    if (url.isLocalFile()) paths.push_back(url.toLocalFile());
  return paths;
}

}  // namespace

QString MimeTypeOfRegisteredFormat(const QString& formatName) {
  return QStringLiteral("application/x-pagora-format;value=\"%1\"").arg(formatName);
}

HGLOBAL CMimeDataObject::MakeBlock(CLIPFORMAT format) const {
  if (!m_data) return nullptr;
  switch (format) {
    case CF_UNICODETEXT: {
      if (!m_data->hasText()) return nullptr;
      const QString text = m_data->text();
      // The extra unit copies the terminating null, so "ab" gives 3 units, 6 bytes.
      return BlockOf(text.utf16(), (static_cast<size_t>(text.size()) + 1) * sizeof(char16_t));
    }
    case CF_HDROP: {
      const std::vector<QString> paths = LocalFiles(*m_data);
      return paths.empty() ? nullptr : CreateDropFilesBlock(paths);
    }
    case CF_DIB: {
      if (!m_data->hasImage()) return nullptr;
      const QImage image = qvariant_cast<QImage>(m_data->imageData());
      if (image.isNull()) return nullptr;
      HBITMAP bitmap = platform::CreateBitmapFromImage(image);
      HGLOBAL dib = bitmap ? BitmapToGlobalDIB(bitmap, nullptr) : nullptr;
      if (bitmap) DeleteObject(bitmap);
      return dib;
    }
    default: break;
  }
  // Registered formats end up here; one without a name cannot be mapped to a MIME type and is not
  // offered.
  const QString name = GetClipboardFormatName(format);
  if (name.isEmpty()) return nullptr;
  QString mimeType = MimeTypeOfRegisteredFormat(name);
  // Other programs put RTF under its standard type, which wins when both types are present.
  if (name == QLatin1String("Rich Text Format") && m_data->hasFormat(QLatin1String(kRtfMimeType)))
    mimeType = QLatin1String(kRtfMimeType);
  if (!m_data->hasFormat(mimeType)) return nullptr;
  const QByteArray bytes = m_data->data(mimeType);
  return BlockOf(bytes.constData(), static_cast<size_t>(bytes.size()));
}

HRESULT CMimeDataObject::GetData(const FORMATETC* format, STGMEDIUM* medium) {
  if (!format || !medium) return E_POINTER;
  if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
  HGLOBAL block = MakeBlock(format->cfFormat);
  // With no release object set, the receiver owns the block and frees it through ReleaseStgMedium.
  if (!block) return DV_E_FORMATETC;
  *medium = STGMEDIUM{TYMED_HGLOBAL, block, nullptr};
  return S_OK;
}

HRESULT CMimeDataObject::QueryGetData(const FORMATETC* format) {
  if (!format) return E_POINTER;
  if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
  // Building the block shows whether the data really converts, an image for example, so this test
  // costs as much as GetData.
  HGLOBAL block = MakeBlock(format->cfFormat);
  if (!block) return DV_E_FORMATETC;
  GlobalFree(block);
  return S_OK;
}
