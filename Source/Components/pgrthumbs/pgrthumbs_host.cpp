// pgrthumbs-host -s SIZE INPUT OUTPUT.png
//
// Makes the thumbnail of a document the way the shell asks the thumbnail server for one: it loads
// the server library by its path, gets the class through DllGetClassObject, hands it the file,
// tells it the size (SIZE x SIZE) and writes the bitmap it receives to OUTPUT as PNG. Desktop file
// managers run it through the thumbnailer entry installed beside it.
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstring>
#include <string>

#include "Source/Components/pgrthumbs/pgrthumbs.h"
#include "core/files/file_system.h"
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

HRESULT SaveAsPng(HBITMAP bitmap, const QString& output) {
  const QImage* image = platform::BitmapImage(bitmap);
  if (!image) return E_UNEXPECTED;
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !image->save(&buffer, "PNG")) return E_FAIL;
  return WriteBufferToFile(CFilePath(output), png.constData(), static_cast<DWORD>(png.size()));
}

HRESULT MakeThumbnail(HMODULE library, const QString& input, int size, const QString& output) {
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
  hr = SaveAsPng(bitmap, output);
  DeleteObject(bitmap);
  return hr;
}

// Loads the library, makes the thumbnail, and lets the library go once it says it may.
HRESULT MakeThumbnail(const QString& input, int size, const QString& output) {
  HMODULE library = LoadLibraryW(LibraryPath().c_str());
  if (!library) return LastErrorResult();
  const HRESULT hr = MakeThumbnail(library, input, size, output);
  auto canUnloadNow = reinterpret_cast<LPFNCANUNLOADNOW>(GetProcAddress(library, "DllCanUnloadNow"));
  if (canUnloadNow && canUnloadNow() == S_OK) FreeLibrary(library);
  return hr;
}

// SIZE: decimal digits only, 1 to kMaxSize.
int ParseSize(const char* text) {
  const size_t length = std::strlen(text);
  if (length == 0 || length > 4 || std::strspn(text, "0123456789") != length) return 0;
  const int size = platform::AtoI(text);
  return size <= kMaxSize ? size : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int size = argc == 5 && std::strcmp(argv[1], "-s") == 0 ? ParseSize(argv[2]) : 0;
  if (size == 0) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const QString input = QFileInfo(QFile::decodeName(argv[3])).absoluteFilePath();
  const QString output = QFile::decodeName(argv[4]);

  // Drawing needs QtGui; thumbnails are drawn off screen, so no display is needed.
  char platformFlag[] = "-platform";
  char offscreen[] = "offscreen";
  char* qtArguments[] = {argv[0], platformFlag, offscreen, nullptr};
  int qtCount = 3;
  QGuiApplication application(qtCount, qtArguments);

  CoInitialize(nullptr);
  const HRESULT hr = MakeThumbnail(input, size, output);
  CoUninitialize();
  if (FAILED(hr)) {
    const std::string message = platform::Utf16ToUtf8(platform::SystemMessageText(static_cast<DWORD>(hr)));
    std::fprintf(stderr, "pgrthumbs-host: %s: %s (0x%08X)\n", argv[3], message.c_str(), static_cast<unsigned>(hr));
    return 1;
  }
  return 0;
}
