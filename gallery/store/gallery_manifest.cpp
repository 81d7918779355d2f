// The manifest node's record and mask.
#include "gallery/store/gallery_manifest.h"

#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_metadata.h"

namespace {
constexpr uint16_t kReadOnlyManifest = 0x1040;
constexpr uint16_t kWritableManifest = 0x5048;
static_assert((kReadOnlyManifest | 0x0008 | 0x4000) == kWritableManifest);
}  // namespace

HRESULT CGalleryManifest::SetPath(const char16_t* text) { return SetGalleryText(&path, text); }

uint16_t CGalleryManifest::GetAllowedOperations() const {
  for (CGalleryNodeIterator<CGalleryOrganization> it = GetGalleryListIterator(organizations); it.Next();)
    if (it.Current() && it.Current()->IsReadOnly()) return kReadOnlyManifest;
  return kWritableManifest;
}

HRESULT CreateGalleryManifest(CGalleryManifest** out) {
  if (!out || *out) return E_INVALIDARG;
  CGalleryManifest* manifest = nullptr;
  HRESULT hr = AllocGalleryBuffer(1, &manifest);
  if (FAILED(hr)) return hr;
  manifest->type = kGalleryManifestNode;
  manifest->path = GetEmptyGalleryText();
  manifest->cacheSource = GetEmptyGalleryText();
  hr = AllocGalleryBuffer(1, &manifest->organizations);
  if (SUCCEEDED(hr)) hr = CreateGalleryMetadata(manifest);
  if (FAILED(hr)) {
    ReleaseGalleryManifest(&manifest);
    return hr;
  }
  *out = manifest;
  return S_OK;
}

void ReleaseGalleryManifest(CGalleryManifest** manifest) {
  if (!manifest || !*manifest) return;
  if ((*manifest)->organizations) (*manifest)->organizations->RemoveAll();
  FreeGalleryBuffer(&(*manifest)->organizations);
  FreeGalleryBuffer(&(*manifest)->path);
  FreeGalleryBuffer(&(*manifest)->cacheSource);
  ReleaseGalleryMetadata(*manifest);
  FreeGalleryBuffer(manifest);
}
