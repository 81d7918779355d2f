// The binary cache form of a manifest.
#include "gallery/store/gallery_manifest.h"

HRESULT CGalleryManifest::LoadCache(const CFilePath&) { return E_NOTIMPL; }
HRESULT CGalleryManifest::WriteCache(const CFilePath&) const { return E_NOTIMPL; }
