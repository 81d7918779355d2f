// The binary cache form of a manifest: the whole tree as one image of 32-bit little-endian
// records whose pointers are file offsets, behind a fixed 64-byte header and a CRC-32 of
// everything after it.
//
// Writing builds the image in memory, computes the CRC and then replaces the file in one step,
// so a cache is never seen half written. Loading trusts nothing: the header and the CRC must
// match, and the records are then rebuilt as native records by the relocating reader
// (gallery_cache_reader.h), which checks every record's extent, alignment and back pointers, and
// the termination of every text, before it is used. A cache that fails any check is refused, and
// the caller reads the XML instead.
#include <cstring>
#include <string_view>
#include <vector>

#include "core/files/file_system.h"
#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_cache_reader.h"
#include "gallery/store/gallery_cache_stream.h"
#include "gallery/store/gallery_crc.h"
#include "gallery/store/gallery_file_time.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_mapped_file.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "platform/com/stream.h"

namespace {

constexpr uint32_t kHeaderSize = 64, kCrcOffset = 64, kManifestOffset = 68, kManifestRecordSize = 40;
constexpr uint32_t kMetadataField = 0, kTypeField = 4, kPathField = 8, kCacheSourceField = 12, kVersionsField = 24,
                   kOrganizationsField = 28;
constexpr std::string_view kHeaderText = "KAVRA Pagora Binary Manifest\r\nFormat: 2006-11-27(a)\r\n\f";
// Bytes 56 to 59 of the header: the first four characters of the key the gallery starts with.
constexpr std::string_view kHeaderKey = "abcd";
constexpr uint32_t kHeaderKeyOffset = 56;
static_assert(kHeaderText.size() <= kHeaderKeyOffset && kHeaderKeyOffset + kHeaderKey.size() <= kHeaderSize);
// Far beyond any collection (10,000 items make about 3 MB); the reader's arena is a few times this.
constexpr uint32_t kMaxCacheBytes = 256u << 20;

std::vector<BYTE> Header() {
  std::vector<BYTE> header(kHeaderSize, '.');
  std::memcpy(header.data(), kHeaderText.data(), kHeaderText.size());
  std::memcpy(header.data() + kHeaderKeyOffset, kHeaderKey.data(), kHeaderKey.size());
  return header;
}

uint32_t Crc(const BYTE* bytes, size_t count) {
  CGalleryCrc* crc = nullptr;
  if (FAILED(CreateGalleryCrc(&crc))) return 0;
  crc->Update(bytes, count);
  const uint32_t value = crc->GetValue();
  ReleaseGalleryCrc(&crc);
  return value;
}

void Store32(std::vector<BYTE>& bytes, uint32_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<BYTE>(value >> (8 * i));
}

uint32_t Load32(const std::vector<BYTE>& bytes, uint32_t offset) {
  return uint32_t{bytes[offset]} | uint32_t{bytes[offset + 1]} << 8 | uint32_t{bytes[offset + 2]} << 16 |
         uint32_t{bytes[offset + 3]} << 24;
}

HRESULT ReadAll(const CFilePath& file, std::vector<BYTE>* bytes) {
  CGalleryCacheStream stream;
  HRESULT hr = stream.Open(file, false);
  if (hr != S_OK) return hr;
  const uint32_t size = stream.GetSize();
  if (size < kManifestOffset + kManifestRecordSize || size > kMaxCacheBytes) return E_FAIL;
  bytes->resize(size);
  uint32_t read = 0;
  hr = stream.Read(bytes->data(), size, &read, true);
  return SUCCEEDED(hr) ? S_OK : E_FAIL;
}

// The records of the image as native records in the reader's arena.
struct CRelocatedManifest {
  CGalleryMetadata* metadata = nullptr;
  CGalleryMultilingualString* stringVersions = nullptr;
  CGalleryOrganizationList* organizations = nullptr;
};

HRESULT Relocate(CGalleryCacheReader& reader, CRelocatedManifest* out) {
  // The header and the CRC belong to no record.
  if (reader.ClaimRecord(sizeof(uint32_t), kManifestOffset - sizeof(uint32_t)) != S_OK ||
      reader.ClaimRecord(kManifestOffset, kManifestRecordSize) != S_OK ||
      reader.Read32(kManifestOffset + kTypeField) != kGalleryManifestNode)
    return E_POINTER;
  const char16_t* ignored = nullptr;  // the stored paths are not used, but must be sound
  HRESULT hr = reader.ReadText(reader.Read32(kManifestOffset + kPathField), &ignored);
  if (SUCCEEDED(hr)) hr = reader.ReadText(reader.Read32(kManifestOffset + kCacheSourceField), &ignored);
  if (SUCCEEDED(hr))
    hr = CGalleryMetadata::Relocate(reader, reader.Read32(kManifestOffset + kMetadataField), &out->metadata);
  if (SUCCEEDED(hr))
    hr = CGalleryMultilingualString::Relocate(reader, reader.Read32(kManifestOffset + kVersionsField),
                                              &out->stringVersions);
  if (SUCCEEDED(hr))
    hr = CGalleryOrganizationList::Relocate(reader, reader.Read32(kManifestOffset + kOrganizationsField),
                                            kManifestOffset, &out->organizations);
  return hr;
}

}  // namespace

HRESULT WriteGalleryManifestCache(const CGalleryManifest& manifest, std::vector<BYTE>* image) {
  IStream* memory = nullptr;
  HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &memory);
  if (FAILED(hr)) return hr;
  CGalleryCacheStream stream;
  stream.Attach(memory);
  memory->Release();
  const std::vector<BYTE> header = Header();
  hr = stream.Write(header.data(), kHeaderSize);
  if (SUCCEEDED(hr)) hr = stream.Write32(0);
  uint32_t record = 0;
  if (SUCCEEDED(hr)) hr = stream.AppendRecord(kManifestRecordSize, &record);
  if (SUCCEEDED(hr)) hr = stream.PatchPointer(record, kTypeField, kGalleryManifestNode);
  if (SUCCEEDED(hr)) hr = stream.WriteTextAt(record, kPathField, manifest.path);
  if (SUCCEEDED(hr)) hr = stream.WriteTextAt(record, kCacheSourceField, GetEmptyGalleryText());
  if (SUCCEEDED(hr)) hr = stream.PatchPointer(record, kOrganizationsField, stream.Tell());
  if (SUCCEEDED(hr)) hr = manifest.organizations ? manifest.organizations->WriteCacheRecord(stream, record) : E_POINTER;
  if (SUCCEEDED(hr)) hr = stream.PatchPointer(record, kMetadataField, stream.Tell());
  if (SUCCEEDED(hr)) hr = manifest.metadata ? manifest.metadata->WriteCacheRecord(stream) : E_POINTER;
  if (SUCCEEDED(hr)) hr = stream.PatchPointer(record, kVersionsField, stream.Tell());
  if (SUCCEEDED(hr)) hr = manifest.stringVersions ? manifest.stringVersions->WriteCacheRecord(stream) : E_POINTER;
  if (FAILED(hr)) return hr;
  image->assign(stream.GetSize(), 0);
  uint32_t read = 0;
  hr = stream.Seek(0);
  if (SUCCEEDED(hr)) hr = stream.Read(image->data(), static_cast<uint32_t>(image->size()), &read, true);
  if (FAILED(hr) || image->size() < kManifestOffset) return FAILED(hr) ? hr : E_FAIL;
  Store32(*image, kCrcOffset, Crc(image->data() + kManifestOffset, image->size() - kManifestOffset));
  return S_OK;
}

HRESULT CGalleryManifest::WriteCache(const CFilePath& cacheFile) const {
  std::vector<BYTE> image;
  HRESULT hr = WriteGalleryManifestCache(*this, &image);
  if (FAILED(hr)) return hr;
  if (!CreateFolderTree(cacheFile.GetFolder())) return E_FAIL;
  hr = WriteBufferToFile(cacheFile, image.data(), static_cast<DWORD>(image.size()));
  return SUCCEEDED(hr) ? S_OK : E_FAIL;
}

HRESULT CGalleryManifest::LoadCache(const CFilePath& cacheFile) {
  std::vector<BYTE> image;
  HRESULT hr = ReadAll(cacheFile, &image);
  if (hr != S_OK) return hr;
  return LoadCacheImage(image, cacheFile);
}

HRESULT CGalleryManifest::LoadCacheImage(const std::vector<BYTE>& image, const CFilePath& source) {
  if (image.size() < kManifestOffset + kManifestRecordSize || image.size() > kMaxCacheBytes) return E_FAIL;
  if (std::memcmp(image.data(), Header().data(), kHeaderSize) != 0) return E_FAIL;
  if (Load32(image, kCrcOffset) != Crc(image.data() + kManifestOffset, image.size() - kManifestOffset)) return E_FAIL;
  CGalleryCacheReader reader(image.data(), static_cast<uint32_t>(image.size()));
  HRESULT hr = reader.Begin();
  if (FAILED(hr)) return hr;
  CRelocatedManifest records;
  hr = Relocate(reader, &records);
  if (hr != S_OK || !records.organizations) return FAILED(hr) ? hr : E_FAIL;
  CGalleryFileTime* now = nullptr;
  hr = CreateGalleryFileTime(&now);
  if (FAILED(hr)) return hr;
  Close();
  cacheMapping = reader.DetachArena();
  metadata = records.metadata;
  stringVersions = records.stringVersions;
  organizations = records.organizations;
  fileTime = now;
  path = GetEmptyGalleryText();
  cacheSource = GetEmptyGalleryText();
  for (CGalleryOrganizationIterator it = GetGalleryListIterator(organizations); it.Next();)
    it.Current()->SetManifest(this);
  modified = unpacked = 0;
  return SetGalleryText(&cacheSource, source.ToString().toStdU16String());
}
