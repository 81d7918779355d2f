// Mapped gallery memory and its registry.
#include "gallery/store/gallery_mapped_file.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <new>
#include <vector>

#include "gallery/store/gallery_buffer.h"
#include "platform/win/errors.h"

namespace {

// The registry is process-wide by nature: mapped memory is shared by every thread of the gallery.
struct CMappedRegistry {
  std::mutex lock;
  std::vector<const CGalleryMappedFile*> files;
};

CMappedRegistry& Registry() {
  // Built on first use; the language makes this initialisation happen once even when threads race
  // here.
  static CMappedRegistry registry;
  return registry;
}

void Register(const CGalleryMappedFile* file) {
  std::lock_guard guard(Registry().lock);
  Registry().files.push_back(file);
}

void Unregister(const CGalleryMappedFile* file) {
  std::lock_guard guard(Registry().lock);
  auto& files = Registry().files;
  files.erase(std::remove(files.begin(), files.end(), file), files.end());
}

HRESULT LastErrorResult() {
  const DWORD error = GetLastError();
  // Zero needs its own answer: HRESULT_FROM_WIN32(0) is S_OK and would report a failure as
  // success.
  return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

}  // namespace

bool CGalleryMappedFile::Contains(const void* address) const {
  if (!data || !address) return false;
  // std::less gives a total order on pointers into different objects.
  std::less<const void*> less;
  // The range is half-open: for a block at 1000 with size 48, address 1047 is inside and 1048 is
  // not.
  return !less(address, data) && less(address, data + size);
}

HRESULT CreateGalleryMappedFile(CGalleryMappedFile** out) {
  // A non-null pointer is refused so that an object already held there is not overwritten and
  // lost.
  if (!out || *out) return E_INVALIDARG;
  auto* file = new (std::nothrow) CGalleryMappedFile;
  if (!file) return E_OUTOFMEMORY;
  Register(file);
  *out = file;
  return S_OK;
}

HRESULT CreateGalleryMappedBuffer(size_t size, CGalleryMappedFile** out) {
  if (!out || *out) return E_INVALIDARG;
  auto* file = new (std::nothrow) CGalleryMappedFile;
  if (!file) return E_OUTOFMEMORY;
  if (size) {
    file->data = static_cast<BYTE*>(std::calloc(size, 1));
    if (!file->data) {
      delete file;
      return E_OUTOFMEMORY;
    }
    file->size = size;
  }
  Register(file);
  *out = file;
  return S_OK;
}

HRESULT OpenGalleryMappedFile(const CFilePath& path, CGalleryMappedFile** out) {
  if (!out || *out) return E_INVALIDARG;
  auto mapping = std::make_unique<CReadOnlyFileMapping>();
  // Clears any older error, so a code found after a failed Open was set during it.
  SetLastError(0);
  if (!mapping->Open(path)) {
    constexpr DWORD kErrorInvalidData = 13;
    return GetLastError() == kErrorInvalidData ? E_INVALIDARG : LastErrorResult();
  }
  auto* file = new (std::nothrow) CGalleryMappedFile;
  if (!file) return E_OUTOFMEMORY;
  // The cast only fits the field's type; the pages stay read-only and must not be written.
  file->data = const_cast<BYTE*>(mapping->GetData());
  file->size = mapping->GetSize();
  file->mapping = std::move(mapping);
  Register(file);
  *out = file;
  return S_OK;
}

void ReleaseGalleryMappedFile(CGalleryMappedFile** file) {
  if (!file || !*file) return;
  // Leaves the registry while the memory still exists, so a lookup cannot match a block that is
  // already freed.
  Unregister(*file);
  // Mapped bytes belong to the mapping, which delete destroys along with the object; free is for
  // the calloc block.
  if (!(*file)->mapping) std::free((*file)->data);
  delete *file;
  *file = nullptr;
}

bool IsInMappedGalleryFile(const void* address) {
  if (!address || address == GetEmptyGalleryText()) return true;
  std::lock_guard guard(Registry().lock);
  for (const CGalleryMappedFile* file : Registry().files)
    if (file->Contains(address)) return true;
  return false;
}
