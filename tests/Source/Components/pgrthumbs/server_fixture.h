// What the thumbnail server's tests share: the server library loaded by its path as a shell loads
// it, packages and pictures made on the spot, and a look at what files exist.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <zip.h>

#include <QBuffer>
#include <QImage>
#include <QRect>
#include <QSize>
#include <csetjmp>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Source/Components/pgrthumbs/pgrthumbs.h"
#include "core/files/temp_files.h"
#include "platform/com/class_factory.h"
#include "platform/com/com_ptr.h"
#include "platform/com/shell_thumbnails.h"
#include "platform/win/process.h"
#include "platform/win/text.h"
#include "support/environment.h"

inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << r.width() << " x " << r.height() << " at (" << r.x() << ", " << r.y() << ")";
}
inline void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << " x " << s.height(); }

namespace pgrthumbs_test {

inline std::u16string U16(const std::string& s) { return platform::Utf8ToUtf16(s); }

// The library, loaded for one test. When it goes, every object and lock must be gone too.
class CServerLibrary {
 public:
  CServerLibrary() : m_module(LoadLibraryW(U16(PGRTHUMBS_LIBRARY).c_str())) {
    EXPECT_NE(m_module, nullptr) << PGRTHUMBS_LIBRARY;
  }
  ~CServerLibrary() {
    EXPECT_EQ(CanUnloadNow(), S_OK) << "an object or a server lock outlived the test";
    if (m_module) FreeLibrary(m_module);
  }
  CServerLibrary(const CServerLibrary&) = delete;
  CServerLibrary& operator=(const CServerLibrary&) = delete;

  template <class Function>
  Function Entry(const char* name) const {
    return m_module ? reinterpret_cast<Function>(GetProcAddress(m_module, name)) : nullptr;
  }
  HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** ppv) const {
    return Entry<LPFNGETCLASSOBJECT>("DllGetClassObject")(clsid, riid, ppv);
  }
  HRESULT CanUnloadNow() const { return Entry<LPFNCANUNLOADNOW>("DllCanUnloadNow")(); }
  HRESULT RegisterServer() const { return Entry<LPFNREGISTERSERVER>("DllRegisterServer")(); }
  HRESULT UnregisterServer() const { return Entry<LPFNREGISTERSERVER>("DllUnregisterServer")(); }

  CComPtr<IClassFactory> Factory() const {
    CComPtr<IClassFactory> factory;
    EXPECT_EQ(GetClassObject(CLSID_ThumbnailExtractor, IID_PPV_ARGS(&factory)), S_OK);
    return factory;
  }
  // A new extractor, made by the class factory as a shell makes it.
  CComPtr<IExtractImage2> Create() const {
    CComPtr<IExtractImage2> extractor;
    if (CComPtr<IClassFactory> factory = Factory()) {
      EXPECT_EQ(factory->CreateInstance(nullptr, IID_PPV_ARGS(&extractor)), S_OK);
    }
    return extractor;
  }

 private:
  HMODULE m_module;
};

// A ZIP archive with the entries, names as given.
inline std::string MakePackage(const std::string& path,
                               const std::vector<std::pair<std::string, std::string>>& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  for (const auto& [name, data] : entries) {
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW) < 0) zip_source_free(source);
  }
  zip_close(archive);  // the entries' data lives until here
  return path;
}

inline std::string PngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// The picture as an interlaced PNG (8-bit RGBA, the seven passes), which Qt does not write.
inline std::string InterlacedPngBytes(const QImage& picture) {
  const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &bytes,
      [](png_structp p, png_bytep data, size_t length) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(rgba.width()), static_cast<png_uint_32>(rgba.height()), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_bytep> rows(static_cast<size_t>(rgba.height()));
  for (int y = 0; y < rgba.height(); ++y) rows[static_cast<size_t>(y)] = const_cast<png_bytep>(rgba.constScanLine(y));
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

// A picture of the size: its left half red, its right half blue.
inline QImage TwoColourPicture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::blue);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width / 2; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
  return image;
}

// A picture with soft gradients and a see-through part, in the pixel format given.
inline QImage GradientPicture(QSize size, QImage::Format format) {
  QImage image(size, QImage::Format_ARGB32);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x)
      image.setPixel(x, y,
                     qRgba(255 * x / size.width(), 255 * y / size.height(), 128, x < size.width() / 2 ? 255 : 96));
  return image.convertToFormat(format);
}

// A document package whose root holds the picture as "preview.png".
inline std::string MakeDocument(const std::string& path, const QImage& preview) {
  return MakePackage(path, {{"page0.svg", "<svg/>"}, {"preview.png", PngBytes(preview)}});
}

// Every file below a folder, by path.
inline std::set<std::string> FilesBelow(const std::string& folder) {
  std::set<std::string> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (!it->is_directory()) files.insert(it->path().string());
  return files;
}

inline std::string SystemTempFolder() { return GetSystemTempFolder().FsPath(); }

// The smallest rectangle that holds every pixel that is not white (empty for a white image).
inline QRect DrawnRect(const QImage& image) {
  QRect drawn;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) drawn |= QRect(x, y, 1, 1);
  return drawn;
}

}  // namespace pgrthumbs_test
