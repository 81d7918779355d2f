#include "Source/Components/pgrthumbs/quick_thumbnail.h"

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "Source/Components/pgrthumbs/pgrthumbs.h"
#include "Source/Components/pgrthumbs/preview_png.h"

namespace pgrthumbs {

namespace {

constexpr std::string_view kPreviewEntry = "preview.png";
constexpr uint32_t kWhite = 0xFFFFFFFFu;

class CArchive {
 public:
  explicit CArchive(const char* path) : m_zip(zip_open(path, ZIP_RDONLY, nullptr)) {}
  ~CArchive() {
    if (m_zip) zip_discard(m_zip);
  }
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;
  zip_t* Get() const { return m_zip; }

 private:
  zip_t* m_zip;
};

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsPreviewName(std::string_view name) {
  if (name.size() != kPreviewEntry.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (AsciiLower(name[i]) != kPreviewEntry[i]) return false;
  return true;
}

bool IsAscii(std::string_view name) {
  return std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The index of the first entry named "preview.png" in any case, as the server finds it; -1 when
// there is none, or when a name before it is not ASCII (the server folds the case of every
// letter there is, which is not worth repeating here).
zip_int64_t FindPreview(zip_t* zip) {
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    const std::string_view name = raw ? raw : "";
    if (!IsAscii(name)) return -1;
    if (IsPreviewName(name)) return i;
  }
  return -1;
}

// The preview entry read as a stream, straight into the decoder: its first bytes (to tell the
// kind of picture) are read ahead. The whole entry is read to its end all the same (Finish), so
// that it fails as the server's copy of it fails: damaged, checksum included, or over the bound.
class CEntryStream {
 public:
  explicit CEntryStream(zip_file_t* file) : m_file(file) { m_headLength = Read(m_head, sizeof m_head); }
  ~CEntryStream() { zip_fclose(m_file); }
  CEntryStream(const CEntryStream&) = delete;
  CEntryStream& operator=(const CEntryStream&) = delete;

  std::string_view Head() const { return {reinterpret_cast<const char*>(m_head), m_headLength}; }

  // libpng's read function: what the decoder asks for, or png_error.
  static void ReadForPng(png_structp png, png_bytep data, size_t length) {
    auto* self = static_cast<CEntryStream*>(png_get_io_ptr(png));
    const size_t ahead = std::min(length, self->m_headLength - self->m_headUsed);
    std::memcpy(data, self->m_head + self->m_headUsed, ahead);
    self->m_headUsed += ahead;
    if (self->Read(data + ahead, length - ahead) != length - ahead) png_error(png, "the preview ends early");
  }

  // Reads what the decoder left; true when the entry read whole and within the bound.
  bool Finish() {
    unsigned char rest[16 * 1024];
    while (Read(rest, sizeof rest) == sizeof rest) {
    }
    return !m_failed;
  }

 private:
  // Up to length bytes; fewer at the end of the entry or when it fails.
  size_t Read(unsigned char* data, size_t length) {
    size_t done = 0;
    while (done < length && !m_failed && !m_ended) {
      const zip_int64_t n = zip_fread(m_file, data + done, length - done);
      if (n < 0 || m_total + n > kMaxPreviewBytes) m_failed = true;
      if (n <= 0 || m_failed) break;
      m_total += n;
      done += static_cast<size_t>(n);
    }
    if (done < length && !m_failed) m_ended = true;
    return done;
  }

  zip_file_t* m_file;
  unsigned char m_head[8];
  size_t m_headLength = 0;
  size_t m_headUsed = 0;
  int64_t m_total = 0;
  bool m_failed = false;
  bool m_ended = false;
};

// Premultiplied over opaque white: each channel gains what the picture's alpha leaves through.
uint32_t OverWhite(uint32_t pixel) {
  const uint32_t through = 255u - (pixel >> 24);
  const uint32_t added = through | (through << 8) | (through << 16);
  return 0xFF000000u | ((pixel & 0x00FFFFFFu) + added);
}

// The preview at size drawn, premultiplied, decoded as the server decodes it; nothing when the
// server hands it to Qt as it is (one too wide to shrink row by row). A picture that fails to
// decode gives an empty one.
std::optional<std::vector<uint32_t>> DecodePreview(CPngPreview& png, CPixelSize drawn) {
  std::vector<uint32_t> picture(static_cast<size_t>(drawn.width) * static_cast<size_t>(drawn.height));
  const auto width = static_cast<size_t>(drawn.width);
  if (png.ShrinksTo(drawn)) {
    if (!png.DecodeShrunk(drawn, picture.data(), width)) picture.clear();
    return picture;
  }
  const CPixelSize stored = png.Size();
  if (!Enlarges(stored, drawn) || stored == drawn) return std::nullopt;
  std::vector<uint32_t> whole(static_cast<size_t>(stored.width) * static_cast<size_t>(stored.height));
  if (!png.DecodeWhole(whole.data(), static_cast<size_t>(stored.width))) return std::vector<uint32_t>();
  Enlarge(whole.data(), stored, static_cast<size_t>(stored.width), drawn, picture.data(), width);
  return picture;
}

// The thumbnail of the PNG the stream brings, the picture centred in the white bitmap; nothing
// when it needs drawing.
std::optional<std::vector<uint32_t>> QuickPixels(CEntryStream& stream, CPixelSize bitmap) {
  std::vector<uint32_t> thumbnail(static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height), kWhite);
  CPngPreview png(CEntryStream::ReadForPng, &stream);
  // A preview that cannot be read, or is not drawn, leaves the thumbnail white.
  const CPixelSize drawn = DrawnSize(png.Size(), bitmap);
  if (drawn.IsEmpty()) return thumbnail;
  const std::optional<std::vector<uint32_t>> picture = DecodePreview(png, drawn);
  if (!picture) return std::nullopt;
  if (picture->empty()) return thumbnail;
  const int left = (bitmap.width - drawn.width) / 2;
  const int top = (bitmap.height - drawn.height) / 2;
  for (int y = 0; y < drawn.height; ++y) {
    const uint32_t* from = picture->data() + static_cast<size_t>(y) * static_cast<size_t>(drawn.width);
    uint32_t* to = thumbnail.data() + static_cast<size_t>(top + y) * static_cast<size_t>(bitmap.width) + left;
    std::transform(from, from + drawn.width, to, OverWhite);
  }
  return thumbnail;
}

}  // namespace

std::optional<std::vector<unsigned char>> MakeQuickThumbnail(const char* path, CPixelSize bitmap) {
  if (bitmap.IsEmpty()) return std::nullopt;
  const CArchive archive(path);
  const zip_int64_t index = archive.Get() ? FindPreview(archive.Get()) : -1;
  zip_file_t* file = index >= 0 ? zip_fopen_index(archive.Get(), static_cast<zip_uint64_t>(index), 0) : nullptr;
  if (!file) return std::nullopt;
  CEntryStream stream(file);
  if (!IsPngSignature(stream.Head())) return std::nullopt;
  const std::optional<std::vector<uint32_t>> pixels = QuickPixels(stream, bitmap);
  if (!pixels || !stream.Finish()) return std::nullopt;
  std::vector<unsigned char> bytes;
  if (!WriteRgbPng(pixels->data(), bitmap, static_cast<size_t>(bitmap.width), bytes)) return std::nullopt;
  return bytes;
}

}  // namespace pgrthumbs
