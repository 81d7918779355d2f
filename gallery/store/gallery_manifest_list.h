// A list of manifests (the installed collections, a content location's collections), growing by
// the capacity chain. The list owns its array; the manifests are closed by CloseAll only, and
// released by their owners.
#pragma once

#include "core/files/path.h"
#include "gallery/store/gallery_node_list.h"

struct CGalleryManifest;

using CGalleryManifestIterator = CGalleryNodeIterator<CGalleryManifest>;

struct CGalleryManifestList : CGalleryPointerList<CGalleryManifest, EGalleryListGrowth::kChain> {
  // index -1 appends; an index beyond the count fails (the last system error's HRESULT, else E_FAIL).
  HRESULT InsertAt(int index, CGalleryManifest* manifest);
  // The index of the manifest whose path, in normal form, equals the path's normal form; -1.
  int FindByPath(const CFilePath& path) const;
  // By collection identifier under CompareGalleryText; null means the empty identifier.
  int FindByIdentifier(const char16_t* identifier) const { return IndexOfIdentifier(Identifier(identifier)); }
  CGalleryManifest* GetByIdentifier(const char16_t* identifier) const {
    const int index = FindByIdentifier(identifier);
    return index < 0 ? nullptr : entries[index];
  }
  bool ContainsManifest(const CGalleryManifest* manifest) const { return Contains(manifest); }
  // Closes every manifest of the list (they stay in it).
  void CloseAll();
  bool IsValid(bool deep) const;

 private:
  static const char16_t* Identifier(const char16_t* identifier) { return identifier ? identifier : u""; }
};

HRESULT CreateGalleryManifestList(CGalleryManifestList** out);
// Frees the array and the record; the manifests are not released.
void ReleaseGalleryManifestList(CGalleryManifestList** list);

// The canonical form gallery paths are compared in: absolute, cleaned, lower-cased.
QString NormalizeGalleryPathForCompare(const QString& path);
