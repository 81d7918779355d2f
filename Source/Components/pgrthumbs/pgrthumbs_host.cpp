// pgrthumbs-host -s SIZE INPUT OUTPUT.png
//
// Makes the thumbnail of a document the way the shell asks the thumbnail server for one: it loads
// the server library by its path, gets the class through DllGetClassObject, hands it the file,
// tells it the size (SIZE x SIZE) and writes the bitmap it receives to OUTPUT as PNG. Desktop file
// managers run it through the thumbnailer entry installed beside it.
//
// What the desktops' thumbnail services expect of it:
// - A service may create OUTPUT itself and read the PNG back through the handle it keeps open, so
//   OUTPUT is written in place (truncated, written, flushed), never replaced by another file. A
//   failed run leaves OUTPUT as it was.
// - A service may run it in a sandbox whose temporary folder must be left as it was found. All
//   that a run makes lives in one folder of its own in $TMPDIR (else /tmp), "pgrthumbs-<pid>-*":
//   the server's scratch copy (its $TMPDIR points there) and Qt's runtime folder
//   ($XDG_RUNTIME_DIR points there, so Qt makes no fallback folder and prints no warning). The
//   folder goes at the end of the run, whatever its result; one left by a run that was killed is
//   removed by a later run.
// - Paths are bytes. An INPUT whose name is not valid UTF-8 (which the server's wide paths cannot
//   hold) reaches the server through a symbolic link of ours in the run's folder; OUTPUT is
//   opened by its bytes.
#include <png.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "Source/Components/pgrthumbs/pgrthumbs.h"
#include "platform/com/class_factory.h"
#include "platform/com/com_ptr.h"
#include "platform/com/shell_thumbnails.h"
#include "platform/com/stream.h"
#include "platform/win/errors.h"
#include "platform/win/gdi.h"
#include "platform/win/modules.h"
#include "platform/win/numbers.h"
#include "platform/win/process.h"
#include "platform/win/text.h"

namespace {

constexpr char kUsage[] =
    "Usage: pgrthumbs-host -s SIZE INPUT OUTPUT.png\n"
    "Writes the thumbnail of the document INPUT, SIZE x SIZE pixels (1 to 4096), to OUTPUT.png.\n";
constexpr int kMaxSize = 4096;
constexpr char kRunFolderPrefix[] = "pgrthumbs-";
// A run takes well under a second; a folder of a run that is gone and untouched for this long is
// a leftover. The wait keeps a run that another process namespace hides from being taken for one.
constexpr qint64 kLeftoverAgeSeconds = 60;

// The folder of one run, made private (0700) under a name no other run has, and removed with
// everything in it when the run ends.
class CRunFolder {
 public:
  CRunFolder() : m_folder(QDir::tempPath() + u'/' + OwnPrefix() + QStringLiteral("XXXXXX")) {
    if (m_folder.isValid()) RemoveLeftovers();
  }
  bool IsValid() const { return m_folder.isValid(); }
  QString Path() const { return m_folder.path(); }

 private:
  static QString OwnPrefix() {
    return QLatin1String(kRunFolderPrefix) + QString::number(QCoreApplication::applicationPid()) + u'-';
  }

  // Folders of runs that were killed: ours (same owner), not links, and named for a process that
  // no longer runs.
  void RemoveLeftovers() const {
    if (!QFileInfo::exists(QStringLiteral("/proc/self"))) return;  // no way to tell who still runs
    const QFileInfo own(Path());
    const QDir temp(QDir::tempPath());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QStringList names =
        temp.entryList({QLatin1String(kRunFolderPrefix) + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
      const QFileInfo folder(temp.filePath(name));
      if (folder.isSymLink() || folder.ownerId() != own.ownerId() || folder.filePath() == own.filePath()) continue;
      const QString pid = name.mid(static_cast<qsizetype>(std::strlen(kRunFolderPrefix))).section(u'-', 0, 0);
      if (QFileInfo::exists(QStringLiteral("/proc/") + pid)) continue;
      if (folder.lastModified().secsTo(now) < kLeftoverAgeSeconds) continue;
      QDir(folder.filePath()).removeRecursively();
    }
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

void AppendPngBytes(png_structp png, png_bytep data, size_t length) {
  static_cast<QByteArray*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
}

// The opaque bitmap as an 8-bit RGB PNG, written by libpng itself: Qt's image writer would first
// look through every image plugin installed, which costs more than the writing.
bool WritePng(png_structp png, png_infop info, const QImage& image, QByteArray& bytes) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &bytes, AppendPngBytes, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_bgr(png);                          // RGB32 lies in memory as B, G, R, unused
  png_set_filler(png, 0, PNG_FILLER_AFTER);  // the unused byte is left out
  for (int y = 0; y < image.height(); ++y) png_write_row(png, image.constScanLine(y));
  png_write_end(png, nullptr);
  return true;
}

HRESULT EncodePng(HBITMAP bitmap, QByteArray& bytes) {
  const QImage* bitmapImage = platform::BitmapImage(bitmap);
  if (!bitmapImage) return E_UNEXPECTED;
  const QImage image = bitmapImage->convertToFormat(QImage::Format_RGB32);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool written = info && WritePng(png, info, image, bytes);
  png_destroy_write_struct(&png, &info);
  return written ? S_OK : E_FAIL;
}

HRESULT MakeThumbnail(HMODULE library, const QString& input, int size, QByteArray& png) {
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
HRESULT MakeThumbnail(const QString& input, int size, QByteArray& png) {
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

// Writes the bytes into the file itself: a reader that holds it open sees them.
HRESULT WriteInPlace(const char* output, const QByteArray& bytes) {
  std::FILE* file = std::fopen(output, "wb");
  if (!file) return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
  const bool written =
      std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), file) == static_cast<size_t>(bytes.size());
  const bool closed = std::fclose(file) == 0;  // flushes
  return written && closed ? S_OK : HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
}

// SIZE: decimal digits only, 1 to kMaxSize.
int ParseSize(const char* text) {
  const size_t length = std::strlen(text);
  if (length == 0 || length > 4 || std::strspn(text, "0123456789") != length) return 0;
  const int size = platform::AtoI(text);
  return size <= kMaxSize ? size : 0;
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

  QByteArray png;
  CoInitialize(nullptr);
  HRESULT hr = MakeThumbnail(InputPath(input, runFolder), size, png);
  CoUninitialize();
  return SUCCEEDED(hr) ? WriteInPlace(output, png) : hr;
}

}  // namespace

int main(int argc, char** argv) {
  const int size = argc == 5 && std::strcmp(argv[1], "-s") == 0 ? ParseSize(argv[2]) : 0;
  if (size == 0) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  HRESULT hr = E_FAIL;
  {
    const CRunFolder runFolder;
    hr = runFolder.IsValid() ? Run(argv[0], argv[3], size, argv[4], runFolder.Path())
                             : HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
  }
  if (FAILED(hr)) {
    const std::string message = platform::Utf16ToUtf8(platform::SystemMessageText(static_cast<DWORD>(hr)));
    std::fprintf(stderr, "pgrthumbs-host: %s: %s (0x%08X)\n", argv[3], message.c_str(), static_cast<unsigned>(hr));
    return 1;
  }
  return 0;
}
