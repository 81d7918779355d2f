#include "Source/Components/pgrthumbs/thumbnail_extractor.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <algorithm>

#include "Source/Components/pgrthumbs/pgrthumbs.h"
#include "Source/Components/pgrthumbs/thumbnail_module.h"
#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "core/files/zip_package.h"
#include "platform/win/clock.h"
#include "platform/win/gdi.h"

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
// told by their content whatever the name says.
bool IsPreviewFormat(const QByteArray& format) {
  static const QByteArray kFormats[] = {"png", "bmp", "gif", "jpeg", "jpg", "tif", "tiff", "ico"};
  return std::find(std::begin(kFormats), std::end(kFormats), format) != std::end(kFormats);
}

// Draws the picture of the file scaled to fit and centred; a picture that cannot be decoded, is
// too large to decode, or is 2 pixels or less in a direction leaves the bitmap as it is.
void DrawPreview(QImage& bitmap, const CFilePath& file) {
  QImageReader reader(file.ToString());
  reader.setDecideFormatFromContent(true);
  if (!IsPreviewFormat(reader.format())) return;
  const QSize stored = reader.size();
  if (!stored.isValid() || static_cast<LONGLONG>(stored.width()) * stored.height() > pgrthumbs::kMaxPreviewPixels)
    return;
  const QImage image = reader.read();
  const int w = image.width();
  const int h = image.height();
  if (w <= 2 || h <= 2) return;
  const int width = bitmap.width();
  const int height = bitmap.height();
  const double scale = std::min(static_cast<double>(width) / w, static_cast<double>(height) / h);
  const int drawnWidth = static_cast<int>(scale * w);
  const int drawnHeight = static_cast<int>(scale * h);
  QPainter painter(&bitmap);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect((width - drawnWidth) / 2, (height - drawnHeight) / 2, drawnWidth, drawnHeight), image);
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

  const CScratchFile preview(MakeUniqueTempPath(QStringLiteral(".png"), QStringLiteral("ShellThumbnail")));
  if (!ExtractZipEntryToFile(CFilePath(m_filePath), QStringLiteral("preview.png"), preview.Path(),
                             pgrthumbs::kMaxPreviewBytes))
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
  struct stat st;
  if (::stat(CFilePath(m_filePath).FsPath().c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return E_ACCESSDENIED;
  const LONGLONG ms = static_cast<LONGLONG>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
  *dateStamp = platform::FileTimeFromUnixMilliseconds(ms);
  return S_OK;
}

HRESULT CThumbnailExtractor::GetClassID(CLSID*) { return E_NOTIMPL; }
HRESULT CThumbnailExtractor::IsDirty() { return E_NOTIMPL; }

HRESULT CThumbnailExtractor::Load(LPCOLESTR fileName, DWORD) {
  m_filePath = fileName ? QString::fromUtf16(fileName) : QString();
  return FileExists(CFilePath(m_filePath)) ? S_OK : E_INVALIDARG;
}

HRESULT CThumbnailExtractor::Save(LPCOLESTR, BOOL) { return E_NOTIMPL; }
HRESULT CThumbnailExtractor::SaveCompleted(LPCOLESTR) { return E_NOTIMPL; }
HRESULT CThumbnailExtractor::GetCurFile(LPOLESTR*) { return E_NOTIMPL; }

HRESULT CThumbnailExtractor::GetClassInfo(ITypeInfo** typeInfo) {
  return CThumbnailModule::Instance().GetClassInfo(typeInfo);
}
