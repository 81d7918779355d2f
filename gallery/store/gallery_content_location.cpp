// The content location: its record, the scan of its folder, and its list.
//
// The scan follows no symbolic link to a folder: a link back to a parent would make it endless.
#include "gallery/store/gallery_content_location.h"

#include "core/files/file_system.h"
#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_content_location_list.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_manifest_list.h"
#include "gallery/store/gallery_text.h"

namespace {
// A version-control folder that holds no content.
constexpr char16_t kSkippedFolder[] = u"CVS";

// Frees the two lists but not the nodes they point to; Clear must have released those before.
void ReleaseLists(CGalleryContentLocation* location) {
  ReleaseGalleryManifestList(&location->manifests);
  ReleaseGalleryContentLocationList(&location->children);
}
}  // namespace

// Releases everything below this location, deepest first, and leaves the location itself with
// empty lists. Each child is cleared before its release, because releasing alone would lose its
// own manifests and children.
void CGalleryContentLocation::Clear() {
  for (CGalleryContentLocationIterator it = GetGalleryListIterator(children); it.Next();) {
    CGalleryContentLocation* child = it.Current();
    child->Clear();
    ReleaseGalleryContentLocation(&child);
  }
  // Drops the pointers to the nodes just released. The list can still be null when creation failed
  // early.
  if (children) children->RemoveAll();
  for (CGalleryManifestIterator it = GetGalleryListIterator(manifests); it.Next();) {
    CGalleryManifest* manifest = it.Current();
    ReleaseGalleryManifest(&manifest);
  }
  if (manifests) manifests->RemoveAll();
}

HRESULT CGalleryContentLocation::AddManifest(const CFilePath& file) {
  CGalleryManifest* manifest = nullptr;
  HRESULT hr = CreateGalleryManifest(&manifest);
  if (FAILED(hr)) return hr;
  hr = manifests->Add(manifest);
  if (FAILED(hr)) {
    ReleaseGalleryManifest(&manifest);
    return hr;
  }
  // The list already holds the manifest, so a failed Open leaves it there for Clear to release.
  hr = manifest->Open(file, nullptr, true);
  return FAILED(hr) ? hr : S_OK;
}

// A folder with its own manifest is taken as that one manifest and its subfolders are not looked
// at. Otherwise a subfolder with a manifest adds it to this location, and one without becomes a
// child that scans itself. For root/a/imsmanifest.xml and root/b/c/imsmanifest.xml, root gets a's
// manifest and the child b, and b gets c's manifest. The first error ends the scan, with the nodes
// added so far still in the lists.
HRESULT CGalleryContentLocation::Scan(const CFolderPath& folder) {
  const QString manifestName = QString::fromUtf16(kGalleryManifestFileName);
  const CFilePath own = folder.Combine(manifestName);
  if (FileExists(own)) return AddManifest(own);
  std::vector<CFolderPath> subfolders;
  folder.ListSubfolders(QStringLiteral("*"), subfolders, false);
  for (const CFolderPath& subfolder : subfolders) {
    const CFilePath asFile(subfolder);
    if (asFile.GetName() == QString::fromUtf16(kSkippedFolder) || IsSymbolicLink(asFile)) continue;
    const CFilePath inside = subfolder.Combine(manifestName);
    HRESULT hr = S_OK;
    if (FileExists(inside)) {
      hr = AddManifest(inside);
    } else {
      CGalleryContentLocation* child = nullptr;
      // This call runs the child's whole scan before it returns, so parent is still null while the
      // child scans.
      hr = CreateGalleryContentLocation(subfolder, &child);
      if (SUCCEEDED(hr)) {
        child->parent = this;
        hr = children->Add(child);
        if (FAILED(hr)) {
          child->Clear();
          ReleaseGalleryContentLocation(&child);
        }
      }
    }
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CreateGalleryContentLocation(const CFolderPath& folder, CGalleryContentLocation** out) {
  if (!out || *out) return E_INVALIDARG;
  CGalleryContentLocation* location = nullptr;
  HRESULT hr = AllocGalleryBuffer(1, &location);
  if (FAILED(hr)) return E_OUTOFMEMORY;
  location->type = kGalleryContentLocationNode;
  // The path must never be null, so it gets the shared empty text before the call that may fail.
  location->path = GetEmptyGalleryText();
  const QString normal = CleanGalleryPath(folder.ToString());
  hr = SetGalleryText(&location->path, normal.toStdU16String());
  if (SUCCEEDED(hr)) hr = CreateGalleryManifestList(&location->manifests);
  if (SUCCEEDED(hr)) hr = CreateGalleryContentLocationList(&location->children);
  if (SUCCEEDED(hr)) hr = location->Scan(CFolderPath(normal));
  if (FAILED(hr)) {
    // Clear goes first because the release below frees only the lists and the path.
    location->Clear();
    ReleaseGalleryContentLocation(&location);
    return hr;
  }
  *out = location;
  return S_OK;
}

void ReleaseGalleryContentLocation(CGalleryContentLocation** location) {
  if (!location || !*location) return;
  ReleaseLists(*location);
  FreeGalleryBuffer(&(*location)->path);
  FreeGalleryBuffer(location);
}

bool IsValidGalleryContentLocation(const CGalleryContentLocation* location, bool deep) {
  if (!location || location->type != kGalleryContentLocationNode) return false;
  if (!deep) return true;
  if (!IsValidGalleryContentLocationList(location->children, true)) return false;
  // The parent gets only the shallow check; a deep one would come back down through its children
  // and never end.
  return !location->parent || IsValidGalleryContentLocation(location->parent, false);
}

// Normalizes both sides, so differently spelled forms of a path can match. Gives the first match,
// or -1, and skips null entries.
int CGalleryContentLocationList::IndexOfPath(const CFolderPath& folder) const {
  const QString wanted = NormalizeGalleryPathForCompare(folder.ToString());
  for (uint32_t i = 0; i < count; ++i)
    if (entries[i] && NormalizeGalleryPathForCompare(GalleryTextToQString(entries[i]->path)) == wanted)
      return static_cast<int>(i);
  return -1;
}

HRESULT CreateGalleryContentLocationList(CGalleryContentLocationList** out) {
  if (!out || *out) return E_INVALIDARG;
  return AllocGalleryBuffer(1, out) == S_OK ? S_OK : E_OUTOFMEMORY;
}

void ReleaseGalleryContentLocationList(CGalleryContentLocationList** list) {
  if (!list || !*list) return;
  (*list)->RemoveAll();
  FreeGalleryBuffer(list);
}

bool IsValidGalleryContentLocationList(const CGalleryContentLocationList* list, bool deep) {
  // An empty list needs no entries block, but a count without one is invalid.
  if (!list || (list->count && !list->entries)) return false;
  if (!deep) return true;
  for (uint32_t i = 0; i < list->count; ++i)
    if (!IsValidGalleryContentLocation(list->entries[i], true)) return false;
  return true;
}
