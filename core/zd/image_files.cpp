/*
 * Loads pictures, writes them to files or memory streams, and reads sizes, frame counts and frame
 * delays. Where no type is given, HasExtension turns the path into a MIME type; GetEncoderClsid
 * turns the type into the encoder that the save calls take. ConvertImageFileToPng saves through
 * SaveImageFile, and GetAnimationFrameDelays takes its frame count from GetImageFrameDimension.
 * Nothing is kept between calls.
 */
#include "core/zd/image_files.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/files/file_system.h"

namespace {

bool HasExtension(const CFilePath& path, std::initializer_list<const char*> extensions) {
  const QString extension = path.GetExtension();
  for (const char* e : extensions)
    if (extension.compare(QLatin1String(e), Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool IsDecoded(ZDImage* image) { return image->GetWidth() > 0 && image->GetHeight() > 0; }

// One side of a scaled copy: the computed length truncated, never below 1.
INT ScaledSide(double length) { return std::max<INT>(1, static_cast<INT>(length)); }

}  // namespace

QString MimeTypeForImagePath(const CFilePath& path) {
  if (HasExtension(path, {".jpeg", ".jpg"})) return QStringLiteral("image/jpeg");
  if (HasExtension(path, {".gif"})) return QStringLiteral("image/gif");
  if (HasExtension(path, {".bmp"})) return QStringLiteral("image/bmp");
  if (HasExtension(path, {".tiff", ".tif"})) return QStringLiteral("image/tiff");
  return QStringLiteral("image/png");
}

HRESULT LoadImageFile(ZDImage** image, const CFilePath& path) {
  if (!image || !FileExists(path)) return E_FAIL;
  // Ownership passes to the caller only at release(), after both checks, so a failed load neither
  // leaks nor touches *image.
  std::unique_ptr<ZDImage> loaded(CreateImageFromFile(path));
  // A picture the decoder refuses (beyond its limits, truncated, unknown) is no picture.
  if (!loaded || !IsDecoded(loaded.get())) return E_FAIL;
  *image = loaded.release();
  return S_OK;
}

HRESULT SaveImageFile(ZDImage* image, const CFilePath& path, const QString* mimeType) {
  if (!image) return E_INVALIDARG;
  CLSID encoder{};
  GetEncoderClsid(mimeType ? *mimeType : MimeTypeForImagePath(path), &encoder);
  return image->SaveToFile(path, encoder);
}

bool SaveScaledImageFile(ZDImage* image, const CFilePath& path, int maxWidth, int maxHeight) {
  if (!image) return false;
  const INT width = static_cast<INT>(image->GetWidth());
  const INT height = static_cast<INT>(image->GetHeight());
  if (width < 1 || height < 1) return false;
  const double ratio = static_cast<double>(width) / height;
  INT newWidth = 0, newHeight = 0;
  // The longer side takes its maximum and the other follows the ratio, capped at its own maximum:
  // 400 by 200 into 100 by 100 gives 100 by 50. Smaller pictures grow the same way, 50 by 25 also
  // to 100 by 50.
  if (ratio >= 1) {
    newWidth = maxWidth;
    newHeight = std::min<INT>(static_cast<INT>(maxWidth / ratio), maxHeight);
  } else {
    newHeight = maxHeight;
    newWidth = std::min<INT>(static_cast<INT>(maxHeight * ratio), maxWidth);
  }
  // ScaledSide keeps very flat pictures drawable: 1000 by 2 into 100 by 100 has ratio 500, 100 /
  // 500 truncates to 0, and the height becomes 1.
  std::unique_ptr<ZDBitmap> scaled(CreateScaledBitmap(ScaledSide(newWidth), ScaledSide(newHeight), image));
  if (!scaled) return false;
  // Two formats are written here, unlike in SaveImageFile: a ".gif" path gets PNG data.
  const QString mime =
      HasExtension(path, {".jpg", ".jpeg"}) ? QStringLiteral("image/jpeg") : QStringLiteral("image/png");
  CLSID encoder{};
  if (GetEncoderClsid(mime, &encoder) < 0) return false;
  return SUCCEEDED(scaled->SaveToFile(path, encoder));
}

bool ConvertImageFileToPng(const CFilePath& source, const CFilePath& destination) {
  if (destination.ToString().isEmpty() || !FileExists(source)) return false;
  std::unique_ptr<ZDImage> image(CreateImageFromFile(source));
  if (!image) return false;
  const QString png = QStringLiteral("image/png");
  // The caller learns whether the PNG is really there.
  return SUCCEEDED(SaveImageFile(image.get(), destination, &png));
}

HRESULT SaveImageToMemoryStream(ZDImage* image, IStream** stream, const QString* mimeType) {
  // A stream already in *stream is refused, since overwriting the pointer would lose its
  // reference.
  if (!image || !mimeType || !stream || *stream) return E_INVALIDARG;
  CLSID encoder{};
  if (GetEncoderClsid(*mimeType, &encoder) < 0) return E_FAIL;
  IStream* memory = nullptr;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &memory)) || !memory) return E_FAIL;
  LARGE_INTEGER zero{};
  ULARGE_INTEGER position{};
  // Saving leaves the position behind the data, so it is taken back to the start for the reader. A
  // failure of any step releases the stream, and *stream stays null.
  if (FAILED(image->SaveToStream(memory, encoder)) || FAILED(memory->Seek(zero, STREAM_SEEK_END, &position)) ||
      FAILED(memory->Seek(zero, STREAM_SEEK_SET, &position))) {
    memory->Release();
    return E_FAIL;
  }
  *stream = memory;
  return S_OK;
}

void GetImageFileSize(SIZE* size, const CFilePath& path) {
  if (!size) return;
  *size = SIZE{0, 0};
  std::unique_ptr<ZDImage> image(CreateImageFromFile(path));
  if (!image) return;
  const auto width = static_cast<LONG>(image->GetWidth());
  const auto height = static_cast<LONG>(image->GetHeight());
  if (HasExtension(path, {".wmf", ".emf"})) {
    const double resolution = image->GetHorizontalResolution();
    // A metafile 400 wide at 192 dots per inch gets the factor 0.5 and counts as 200. A resolution
    // of 0.05 or less, zero included, is not divided by; the factor is then 0.01.
    const double factor = resolution > 0.05 ? 96.0 / resolution : 0.01;
    *size = SIZE{static_cast<LONG>(width * factor), static_cast<LONG>(height * factor)};
  } else {
    *size = SIZE{width, height};
  }
}

UINT GetImageFrameDimension(ZDImage* image, GUID* dimension) {
  if (!image || !dimension) return 0;
  const UINT count = image->GetFrameDimensionsCount();
  if (count == 0) {
    *dimension = GUID{};
    return 1;
  }
  std::vector<GUID> dimensions(count);
  if (FAILED(image->GetFrameDimensionsList(dimensions.data(), count))) {
    *dimension = GUID{};
    return 1;
  }
  *dimension = dimensions[0];
  return std::max<UINT>(1, image->GetFrameCount(*dimension));
}

HRESULT GetAnimationFrameDelays(ZDImage* image, std::vector<LONG>* delays) {
  if (!image || !delays) return E_FAIL;
  // The swap empties the list and gives up its memory before the checks below, so their failures
  // leave no old delays behind.
  std::vector<LONG>().swap(*delays);
  GUID dimension{};
  const UINT frames = GetImageFrameDimension(image, &dimension);
  if (frames <= 1) return E_FAIL;
  const UINT size = image->GetPropertyItemSize(Gdiplus::PropertyTagFrameDelay);
  if (size < sizeof(Gdiplus::PropertyItem)) return E_FAIL;
  // The item arrives as a header followed by its values, so the block can be larger than
  // PropertyItem and must be aligned for the pointer inside. Counting in max_align_t rounds up:
  // with 16-byte units, 40 bytes take 3.
  std::vector<std::max_align_t> buffer((size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
  auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
  if (FAILED(image->GetPropertyItem(Gdiplus::PropertyTagFrameDelay, size, item)) || !item->value) return E_FAIL;
  const UINT stored = item->length / sizeof(LONG);
  delays->reserve(frames);
  for (UINT i = 0; i < frames; ++i) {
    LONG hundredths = 0;
    // Frames beyond the stored values keep 0 and end at the minimum of 100. A stored 5 gives 50
    // and is raised to 100; 25 gives 250.
    if (i < stored) std::memcpy(&hundredths, static_cast<const BYTE*>(item->value) + i * sizeof(LONG), sizeof(LONG));
    delays->push_back(std::max<LONG>(100, hundredths * 10));
  }
  return S_OK;
}
