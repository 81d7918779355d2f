#include "Source/Components/pgrthumbs/thumbnail_extractor.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "Source/Components/pgrthumbs/pgrthumbs.h"
#include "Source/Components/pgrthumbs/preview_png.h"
#include "Source/Components/pgrthumbs/thumbnail_module.h"
#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "core/files/zip_package.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"
#include "platform/win/gdi.h"
#include "platform/win/text.h"

namespace {

// The scratch copy of the preview, deleted (its attributes cleared first) when the scope ends.
class CScratchFile {
 public:
  explicit CScratchFile(CFilePath path) : m_path(std::move(path)) {}
  ~CScratchFile() { DeleteFileForced(m_path); }
  CScratchFile(const CScratchFile&) = delete;
  CScratchFile& operator=(const CScratchFile&) = delete;
  const CFilePath& Path() const { return m_path; }

 private:
  CFilePath m_path;
};

// The kinds of picture a preview is decoded as (those the shell's own picture decoder reads),
// told by their first bytes whatever the name says. Naming the format spares the reader the
// probing of every image plugin there is, which costs more than decoding a preview.
QByteArray PreviewFormat(QIODevice& file) {
  struct Signature {
    std::string_view bytes;
    const char* format;
  };
  static constexpr Signature kSignatures[] = {
      {"\x89PNG\r\n\x1a\n", "png"}, {"\xff\xd8\xff", "jpeg"}, {"GIF8", "gif"},          {"BM", "bmp"},
      {{"II*\0", 4}, "tiff"},       {{"MM\0*", 4}, "tiff"},   {{"\0\0\1\0", 4}, "ico"},
  };
  const QByteArray head = file.peek(8);
  for (const Signature& s : kSignatures)
    if (head.startsWith(QByteArrayView(s.bytes.data(), static_cast<qsizetype>(s.bytes.size())))) return s.format;
  return {};
}

pgrthumbs::CPixelSize PixelSize(QSize size) { return {size.width(), size.height()}; }

// The size the picture is drawn at in the bitmap (see pgrthumbs::DrawnSize).
QSize DrawnSize(QSize stored, const QImage& bitmap) {
  const pgrthumbs::CPixelSize drawn = pgrthumbs::DrawnSize(PixelSize(stored), PixelSize(bitmap.size()));
  return drawn.IsEmpty() ? QSize() : QSize(drawn.width, drawn.height);
}

QImage DecodePng(pgrthumbs::CPngPreview& png, QSize drawn) {
  const auto stride = [](const QImage& image) { return static_cast<size_t>(image.bytesPerLine()) / sizeof(uint32_t); };
  const auto pixels = [](QImage& image) { return reinterpret_cast<uint32_t*>(image.bits()); };
  if (png.ShrinksTo(PixelSize(drawn))) {
    QImage image(drawn, QImage::Format_ARGB32_Premultiplied);
    return !image.isNull() && png.DecodeShrunk(PixelSize(drawn), pixels(image), stride(image)) ? image : QImage();
  }
  // Enlarged (or too wide to shrink row by row): decoded whole, then scaled.
  QImage image(png.Size().width, png.Size().height, QImage::Format_ARGB32);
  if (image.isNull() || !png.DecodeWhole(pixels(image), stride(image))) return {};
  if (drawn == image.size()) return image;
  if (!pgrthumbs::Enlarges(png.Size(), PixelSize(drawn)))
    return image.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QImage enlarged(drawn, QImage::Format_ARGB32_Premultiplied);
  if (enlarged.isNull()) return {};
  pgrthumbs::Enlarge(pixels(image), png.Size(), stride(image), PixelSize(drawn), pixels(enlarged), stride(enlarged));
  return enlarged;
}

// A PNG, the usual preview, is decoded by libpng straight to the size it is drawn at.
QImage ReadPngPreview(const CFilePath& file, const QImage& bitmap) {
  std::FILE* input = std::fopen(QFile::encodeName(file.ToString()).constData(), "rb");
  if (!input) return {};
  QImage image;
  {
    pgrthumbs::CPngPreview png(input);
    const QSize drawn = DrawnSize(QSize(png.Size().width, png.Size().height), bitmap);
    if (!drawn.isEmpty()) image = DecodePng(png, drawn);
  }
  std::fclose(input);
  return image;
}

// Other kinds of picture go through Qt's reader, which decodes formats such as JPEG at the size
// they are drawn at.
QImage ReadPreview(const CFilePath& file, const QImage& bitmap) {
  QFile input(file.ToString());
  if (!input.open(QIODevice::ReadOnly)) return {};
  const QByteArray format = PreviewFormat(input);
  if (format.isEmpty()) return {};
  if (format == "png") return ReadPngPreview(file, bitmap);
  QImageReader reader(&input, format);
  reader.setAutoDetectImageFormat(false);  // no asking every plugin whether it reads the format
  const QSize drawn = DrawnSize(reader.size(), bitmap);
  if (drawn.isEmpty()) return {};
  reader.setScaledSize(drawn);
  reader.setQuality(100);  // smooth scaling where the reader scales after decoding
  return reader.read();
}

// Draws the picture of the file scaled to fit and centred; a picture that cannot be decoded, is
// too large to decode, or is 2 pixels or less in a direction leaves the bitmap as it is.
void DrawPreview(QImage& bitmap, const CFilePath& file) {
  const QImage image = ReadPreview(file, bitmap);
  if (image.isNull()) return;
  const QSize drawn = image.size();
  QPainter painter(&bitmap);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(QPoint((bitmap.width() - drawn.width()) / 2, (bitmap.height() - drawn.height()) / 2), drawn),
                    image);
}

// The entry of the file itself. FindFirstFileW reads "*" and "?" in a name as wildcards, so the
// entries it lists are passed over until the one of that very name.
bool FindFileEntry(const CFilePath& path, WIN32_FIND_DATAW& entry) {
  HANDLE find = FindFirstFileW(path.c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return false;
  const QString name = path.GetName();
  bool found = false;
  do {
    found = name.compare(platform::QStr(entry.cFileName), Qt::CaseInsensitive) == 0;
  } while (!found && FindNextFileW(find, &entry));
  FindClose(find);
  return found;
}

}  // namespace

CGdiplusSession::CGdiplusSession() : m_started(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {}

CThumbnailExtractor::CThumbnailExtractor() { CThumbnailModule::Instance().Locks().Lock(); }

CThumbnailExtractor::~CThumbnailExtractor() { CThumbnailModule::Instance().Locks().Unlock(); }

HRESULT CThumbnailExtractor::GetLocation(LPWSTR pathBuffer, DWORD bufferSize, DWORD*, const SIZE* size,
                                         DWORD colorDepth, DWORD*) {
  if (!size || (!pathBuffer && bufferSize > 0)) return E_POINTER;
  if (bufferSize > 0) {
    const auto length = std::min(static_cast<DWORD>(m_filePath.size()), bufferSize - 1);
    std::copy_n(m_filePath.utf16(), length, pathBuffer);
    pathBuffer[length] = 0;
  }
  m_size = *size;
  m_colorDepth = colorDepth;
  return S_OK;
}

HRESULT CThumbnailExtractor::Extract(HBITMAP* bitmap) {
  if (!bitmap) return E_POINTER;
  *bitmap = nullptr;
  if (!m_gdiplus.Started()) return E_UNEXPECTED;
  if (m_size.cx <= 0 || m_size.cy <= 0) return E_INVALIDARG;

  // The scratch copy is deleted as soon as it is drawn, so it is written without a sync.
  const CScratchFile preview(MakeUniqueTempPath(QStringLiteral(".png"), QStringLiteral("ShellThumbnail")));
  if (!ExtractZipEntryToFile(CFilePath(m_filePath), QStringLiteral("preview.png"), preview.Path(),
                             pgrthumbs::kMaxPreviewBytes, false))
    return E_FAIL;

  QImage thumbnail(m_size.cx, m_size.cy, QImage::Format_RGB32);
  if (thumbnail.isNull()) return E_OUTOFMEMORY;
  thumbnail.fill(Qt::white);
  DrawPreview(thumbnail, preview.Path());
  *bitmap = platform::CreateBitmapFromImage(thumbnail);
  return *bitmap ? S_OK : E_OUTOFMEMORY;
}

HRESULT CThumbnailExtractor::GetDateStamp(FILETIME* dateStamp) {
  if (!dateStamp) return E_POINTER;
  // Opening a folder as a file fails, as it does for anything that is not there.
  WIN32_FIND_DATAW entry;
  if (!FindFileEntry(CFilePath(m_filePath), entry) || (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return E_ACCESSDENIED;
  *dateStamp = entry.ftLastWriteTime;
  return S_OK;
}

HRESULT CThumbnailExtractor::GetClassID(CLSID*) { return E_NOTIMPL; }
HRESULT CThumbnailExtractor::IsDirty() { return E_NOTIMPL; }

HRESULT CThumbnailExtractor::Load(LPCOLESTR fileName, DWORD) {
  m_filePath = fileName ? QString::fromUtf16(fileName) : QString();
  // A link that leads nowhere is as missing as a file that is not there.
  const CFilePath file(m_filePath);
  const bool found = FileExists(file) && (!IsSymbolicLink(file) || QFileInfo::exists(m_filePath));
  return found ? S_OK : E_INVALIDARG;
}

HRESULT CThumbnailExtractor::Save(LPCOLESTR, BOOL) { return E_NOTIMPL; }
HRESULT CThumbnailExtractor::SaveCompleted(LPCOLESTR) { return E_NOTIMPL; }
HRESULT CThumbnailExtractor::GetCurFile(LPOLESTR*) { return E_NOTIMPL; }

HRESULT CThumbnailExtractor::GetClassInfo(ITypeInfo** typeInfo) {
  return CThumbnailModule::Instance().GetClassInfo(typeInfo);
}
