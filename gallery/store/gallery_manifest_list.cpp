// The manifest list.
#include "gallery/store/gallery_manifest_list.h"

#include <QDir>
#include <QFileInfo>

#include "gallery/store/gallery_environment.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_text.h"
#include "platform/win/errors.h"

// Finds manifests by normalized path, inserts them at a position, and closes or checks them in
// bulk. Both sides of a path comparison pass through this one normalization, which makes a
// relative path absolute first, so "a/../b" and "b" compare equal. Lookup and closing step over
// null entries, while IsValid rejects a list that holds one.
QString NormalizeGalleryPathForCompare(const QString& path) {
  return NormalizeGalleryFilePath(CFilePath(QDir::cleanPath(QFileInfo(path).absoluteFilePath())));
}

HRESULT CGalleryManifestList::InsertAt(int index, CGalleryManifest* manifest) {
  if (!manifest) return E_INVALIDARG;
  if (index < 0) return Add(manifest);
  if (static_cast<uint32_t>(index) > count) {
    const DWORD error = GetLastError();
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
  }
  const HRESULT hr = Add(manifest);
  if (FAILED(hr)) return hr;
  // Add has put the manifest last, so the tail shifts from the back: inserting m at 1 into a, b, c
  // gives a, b, c, m, then a, b, b, c, and finally a, m, b, c.
  for (uint32_t i = count - 1; i > static_cast<uint32_t>(index); --i) entries[i] = entries[i - 1];
  entries[index] = manifest;
  return S_OK;
}

int CGalleryManifestList::FindByPath(const CFilePath& path) const {
  const QString wanted = NormalizeGalleryPathForCompare(path.ToString());
  for (uint32_t i = 0; i < count; ++i)
    if (entries[i] && NormalizeGalleryPathForCompare(GalleryTextToQString(entries[i]->path)) == wanted)
      return static_cast<int>(i);
  return -1;
}

void CGalleryManifestList::CloseAll() {
  for (uint32_t i = 0; i < count; ++i)
    if (entries[i]) entries[i]->Close();
}

bool CGalleryManifestList::IsValid(bool deep) const {
  if (count && !entries) return false;
  for (uint32_t i = 0; i < count; ++i)
    if (!entries[i] || !entries[i]->IsValid(deep)) return false;
  return true;
}

HRESULT CreateGalleryManifestList(CGalleryManifestList** out) {
  // An out that already holds a list is refused, so that list is not overwritten.
  if (!out || *out) return E_INVALIDARG;
  return AllocGalleryBuffer(1, out) == S_OK ? S_OK : E_OUTOFMEMORY;
}

void ReleaseGalleryManifestList(CGalleryManifestList** list) {
  if (!list || !*list) return;
  (*list)->RemoveAll();
  FreeGalleryBuffer(list);
}
