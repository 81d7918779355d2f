// Mapped gallery memory: a read-only mapping of a whole file, or a zero-filled heap block that
// stands in for one (the native records a binary cache is translated into), and the process-wide
// registry of all live ones. Memory that a registered object contains is never freed piecewise:
// every gallery free operation asks IsInMappedGalleryFile first, and the whole block goes with
// ReleaseGalleryMappedFile.
//
// The registry has a lock of its own (the gallery lock is not held around it): the UI thread and
// the background tasks register, unregister and look up concurrently.
#pragma once

#include <memory>

#include "core/files/file_mapping.h"
#include "platform/com/hresult.h"

struct CGalleryMappedFile {
  // The file's mapping; null for a heap block.
  std::unique_ptr<CReadOnlyFileMapping> mapping;
  BYTE* data = nullptr;
  size_t size = 0;

  const BYTE* GetData() const { return data; }
  size_t GetSize() const { return size; }
  // True when the address lies in [data, data + size).
  bool Contains(const void* address) const;
};

// Maps the whole file read-only. E_INVALIDARG for a null or non-empty out pointer and for an
// empty file; the HRESULT of the last system error (E_FAIL when there is none) otherwise.
HRESULT OpenGalleryMappedFile(const CFilePath& path, CGalleryMappedFile** out);
// A zero-filled heap block of the size (none for 0); E_OUTOFMEMORY.
HRESULT CreateGalleryMappedBuffer(size_t size, CGalleryMappedFile** out);
// One without memory.
HRESULT CreateGalleryMappedFile(CGalleryMappedFile** out);
// Unregisters, unmaps or frees, deletes the object and stores null; null does nothing.
void ReleaseGalleryMappedFile(CGalleryMappedFile** file);

// True for null, for the shared empty text and for any address a registered object contains.
bool IsInMappedGalleryFile(const void* address);
