// The host's drawing path, a library that pgrthumbs-host loads only for the thumbnails it cannot
// make without Qt (see quick_thumbnail.h): it plays the shell's part towards the thumbnail
// server as a file manager's host does. It loads the server library by its path, gets the class
// through DllGetClassObject, hands it the file, tells it the size (SIZE x SIZE) and writes the
// bitmap it receives to OUTPUT as PNG.
//
// What the desktops' thumbnail services expect of it (the host keeps the same rules):
// - OUTPUT is written in place (truncated, written, flushed), never replaced by another file. A
//   failed run leaves OUTPUT as it was.
// - All that a run makes lives in one folder of its own in $TMPDIR (else /tmp),
//   "pgrthumbs-<pid>-*": the server's scratch copy (its $TMPDIR points there) and Qt's runtime
//   folder ($XDG_RUNTIME_DIR points there, so Qt makes no fallback folder and prints no warning).
//   The folder goes at the end of the run, whatever its result; the host removes those of runs
//   that were killed before it gets here.
// - Paths are bytes. An INPUT whose name is not valid UTF-8 (which the server's wide paths cannot
//   hold) reaches the server through a symbolic link of ours in the run's folder; OUTPUT is
//   opened by its bytes.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Source/Components/pgrthumbs/host_run.h"
#include "Source/Components/pgrthumbs/pgrthumbs.h"
#include "Source/Components/pgrthumbs/preview_png.h"
#include "platform/com/class_factory.h"
#include "platform/com/com_ptr.h"
#include "platform/com/shell_thumbnails.h"
#include "platform/com/stream.h"
#include "platform/win/errors.h"
#include "platform/win/gdi.h"
#include "platform/win/modules.h"
#include "platform/win/process.h"
#include "platform/win/text.h"

namespace {

// The folder of one run, made private (0700) under a name no other run has, and removed with
// everything in it when the run ends.
class CRunFolder {
 public:
  CRunFolder() : m_folder(QDir::tempPath() + u'/' + OwnPrefix() + QStringLiteral("XXXXXX")) {}
  bool IsValid() const { return m_folder.isValid(); }
  QString Path() const { return m_folder.path(); }

 private:
  static QString OwnPrefix() {
    return QLatin1String(pgrthumbs::kRunFolderPrefix) + QString::number(QCoreApplication::applicationPid()) + u'-';
  }

  QTemporaryDir m_folder;
};

// The server library, found at its place relative to this program.
std::u16string LibraryPath() {
  WCHAR self[4096];
  const DWORD length = GetModuleFileNameW(nullptr, self, std::size(self));
  if (length == 0 || length >= std::size(self)) return {};
  const QString folder = QFileInfo(platform::QStr(self)).absolutePath();
  const QString path = QFileInfo(folder + u'/' + QStringLiteral(PGRTHUMBS_LIBRARY_FROM_HOST)).absoluteFilePath();
  return platform::U16(path);
}

HRESULT LastErrorResult() { return HRESULT_FROM_WIN32(GetLastError()); }

HRESULT EncodePng(HBITMAP bitmap, std::vector<unsigned char>& bytes) {
  const QImage* bitmapImage = platform::BitmapImage(bitmap);
  if (!bitmapImage) return E_UNEXPECTED;
  const QImage image = bitmapImage->convertToFormat(QImage::Format_RGB32);
  const auto* pixels = reinterpret_cast<const uint32_t*>(image.constBits());
  const size_t stride = static_cast<size_t>(image.bytesPerLine()) / sizeof(uint32_t);
  return pgrthumbs::WriteRgbPng(pixels, {image.width(), image.height()}, stride, bytes) ? S_OK : E_FAIL;
}

HRESULT MakeThumbnail(HMODULE library, const QString& input, int size, std::vector<unsigned char>& png) {
  auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(library, "DllGetClassObject"));
  if (!getClassObject) return LastErrorResult();
  CComPtr<IClassFactory> factory;
  HRESULT hr = getClassObject(CLSID_ThumbnailExtractor, IID_PPV_ARGS(&factory));
  if (FAILED(hr)) return hr;
  CComPtr<IExtractImage> extractor;
  hr = factory->CreateInstance(nullptr, IID_PPV_ARGS(&extractor));
  if (FAILED(hr)) return hr;
  CComPtr<IPersistFile> file;
  hr = extractor.QueryInterface(&file);
  if (SUCCEEDED(hr)) hr = file->Load(platform::WStr(input), STGM_READ);
  if (FAILED(hr)) return hr;

  WCHAR location[MAX_PATH];
  DWORD priority = IEIT_PRIORITY_NORMAL;
  DWORD flags = IEIFLAG_ASPECT;
  const SIZE wanted{size, size};
  hr = extractor->GetLocation(location, MAX_PATH, &priority, &wanted, 32, &flags);
  if (FAILED(hr)) return hr;
  HBITMAP bitmap = nullptr;
  hr = extractor->Extract(&bitmap);
  if (FAILED(hr)) return hr;
  hr = EncodePng(bitmap, png);
  DeleteObject(bitmap);
  return hr;
}

// Loads the library, makes the thumbnail, and lets the library go once it says it may.
HRESULT MakeThumbnail(const QString& input, int size, std::vector<unsigned char>& png) {
  HMODULE library = LoadLibraryW(LibraryPath().c_str());
  if (!library) return LastErrorResult();
  const HRESULT hr = MakeThumbnail(library, input, size, png);
  auto canUnloadNow = reinterpret_cast<LPFNCANUNLOADNOW>(GetProcAddress(library, "DllCanUnloadNow"));
  if (canUnloadNow && canUnloadNow() == S_OK) FreeLibrary(library);
  return hr;
}

// The text of a path that is valid UTF-8; nothing otherwise.
std::optional<QString> Utf8Path(const std::string& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (utf8.hasError()) return std::nullopt;
  return text;
}

// The absolute path of INPUT as the server can take it.
QString InputPath(const char* argument, const QString& runFolder) {
  std::error_code error;
  const std::filesystem::path input = std::filesystem::absolute(argument, error);
  if (const std::optional<QString> text = Utf8Path(input.native())) return QDir::cleanPath(*text);
  const QString link = runFolder + QStringLiteral("/document.pagora");
  if (std::filesystem::exists(input, error)) {
    std::filesystem::create_symlink(input, link.toStdString(), error);
    if (!error) return link;
  }
  // Missing (or not linkable): the server says so for the name as far as it can be read.
  return QString::fromUtf8(input.native());
}

HRESULT WriteOutput(const char* output, const std::vector<unsigned char>& bytes) {
  switch (pgrthumbs::WriteInPlace(output, bytes.data(), bytes.size())) {
    case pgrthumbs::EOutputWrite::kWritten: return S_OK;
    case pgrthumbs::EOutputWrite::kNotOpened: return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    case pgrthumbs::EOutputWrite::kNotWritten: break;
  }
  return HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
}

// The run itself, inside its folder: the thumbnail made with QtGui, then written out.
HRESULT Run(char* program, const char* input, int size, const char* output, const QString& runFolder) {
  qputenv("TMPDIR", QFile::encodeName(runFolder));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runFolder + QStringLiteral("/runtime")));
  // Drawing needs QtGui; thumbnails are drawn off screen, so no display is needed. The minimal
  // platform has no font database, which would read the whole font configuration just to
  // release it again at exit; a thumbnail draws no text.
  char platformFlag[] = "-platform";
  char minimal[] = "minimal";
  char* qtArguments[] = {program, platformFlag, minimal, nullptr};
  int qtCount = 3;
  QGuiApplication application(qtCount, qtArguments);

  std::vector<unsigned char> png;
  CoInitialize(nullptr);
  HRESULT hr = MakeThumbnail(InputPath(input, runFolder), size, png);
  CoUninitialize();
  return SUCCEEDED(hr) ? WriteOutput(output, png) : hr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int PgrthumbsDrawThumbnail(char* program, const char* input, int size,
                                                                             const char* output) {
  HRESULT hr = E_FAIL;
  {
    const CRunFolder runFolder;
    hr = runFolder.IsValid() ? Run(program, input, size, output, runFolder.Path())
                             : HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
  }
  if (FAILED(hr)) {
    const std::string message = platform::Utf16ToUtf8(platform::SystemMessageText(static_cast<DWORD>(hr)));
    std::fprintf(stderr, "pgrthumbs-host: %s: %s (0x%08X)\n", input, message.c_str(), static_cast<unsigned>(hr));
    return 1;
  }
  return 0;
}
