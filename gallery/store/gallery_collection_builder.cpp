// The collection builder; see gallery_collection_builder.h.
#include "gallery/store/gallery_collection_builder.h"

#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_identifiers.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "gallery/store/gallery_organization.h"
#include "gallery/store/gallery_text.h"
#include "gallery/store/gallery_time.h"

namespace {

// The copied metadata of a part of the skeleton, with its own identifier.
HRESULT CopyWithIdentifier(const CGalleryMetadata* source, CGalleryObject* node, const QString& identifier) {
  // The identifier has to follow the copy, which would otherwise replace it with the source's.
  HRESULT hr = source->CopyTo(node->metadata);
  if (SUCCEEDED(hr)) hr = node->metadata->SetIdentifier(identifier.toStdU16String().c_str());
  return hr;
}

// Fills the manifest's metadata, which the organization and the top folder copy afterwards, so it
// must be complete before they are made. One time value serves both the creation time and the
// version text, so the two agree.
HRESULT DescribeCollection(CGalleryMetadata* metadata, const QString& title) {
  const int32_t now = GetGalleryTime();
  HRESULT hr = metadata->SetCreationTime(now);
  if (SUCCEEDED(hr)) hr = metadata->SetVersion(FormatGalleryTime(now, false).c_str());
  if (SUCCEEDED(hr))
    hr = metadata->SetIdentifier(MakeUniqueGalleryIdentifier(QStringLiteral("manifest")).toStdU16String().c_str());
  const std::u16string text = title.toStdU16String();
  if (SUCCEEDED(hr)) hr = metadata->title->SetText(u"en", text.c_str());
  const std::u16string_view language = GetGalleryLanguage();
  if (SUCCEEDED(hr) && language != u"en") hr = metadata->title->SetText(language.data(), text.c_str());
  return hr;
}

}  // namespace

// Builds from the top down: manifest, organization, folder. A node that was added belongs to its
// parent's list and goes with the manifest; one whose Add failed is held only by the local pointer
// and is released on the spot.
HRESULT MakeGalleryCollectionSkeleton(const CFolderPath& folder, const QString& title, CGalleryManifest** out) {
  if (!out || *out) return E_INVALIDARG;
  CGalleryManifest* manifest = nullptr;
  HRESULT hr = CreateGalleryManifest(&manifest);
  if (FAILED(hr)) return hr;
  CGalleryOrganization* organization = nullptr;
  CGalleryFolder* top = nullptr;
  hr = manifest->SetPath(
      folder.Combine(QString::fromUtf16(kGalleryManifestFileName)).ToString().toStdU16String().c_str());
  if (SUCCEEDED(hr)) hr = DescribeCollection(manifest->metadata, title);
  if (SUCCEEDED(hr)) hr = CreateGalleryOrganization(&organization);
  if (SUCCEEDED(hr)) {
    organization->SetManifest(manifest);
    hr = manifest->GetOrganizations()->Add(organization);
    if (FAILED(hr)) ReleaseGalleryOrganization(&organization);
  }
  // Both child identifiers derive from this one, so it is read after DescribeCollection has set
  // it.
  const QString manifestId = GalleryTextToQString(manifest->metadata->GetIdentifier());
  if (SUCCEEDED(hr))
    hr = CopyWithIdentifier(manifest->metadata, organization,
                            MakeChildGalleryIdentifier(manifestId, QStringLiteral("organization")));
  if (SUCCEEDED(hr)) hr = CreateGalleryFolder(&top);
  if (SUCCEEDED(hr)) {
    top->SetOrganization(organization);
    hr = organization->GetFolders()->Add(top);
    if (FAILED(hr)) ReleaseGalleryFolder(&top);
  }
  if (SUCCEEDED(hr))
    hr =
        CopyWithIdentifier(manifest->metadata, top, MakeChildGalleryIdentifier(manifestId, QStringLiteral("activity")));
  // One release covers every node added so far, and *out stays null for the caller.
  if (FAILED(hr)) {
    ReleaseGalleryManifest(&manifest);
    return hr;
  }
  *out = manifest;
  return S_OK;
}

// Fills the skeleton's single folder, then writes the manifest once. An empty item list still
// writes a collection, with nothing in its folder.
HRESULT BuildGalleryCollection(const CFolderPath& itemFolder, const std::vector<CFilePath>& items,
                               const CFilePath& collection) {
  CGalleryManifest* manifest = nullptr;
  HRESULT hr = MakeGalleryCollectionSkeleton(itemFolder, collection.GetTitle(), &manifest);
  if (FAILED(hr)) return hr;
  // Index 0 exists in both lists because the skeleton succeeded with one organization and one
  // folder.
  CGalleryFolder* folder = manifest->GetOrganizations()->GetAt(0)->GetFolders()->GetAt(0);
  for (const CFilePath& file : items) {
    CGalleryItem* item = nullptr;
    if (FAILED(hr = CreateGalleryItem(&item))) break;
    item->SetFolder(folder);
    if (FAILED(hr = folder->GetItems()->Add(item))) {
      // Only here does the item need its own release. After Add the folder holds it, so the later
      // breaks leave it to the manifest's release.
      ReleaseGalleryItem(&item);
      break;
    }
    if (FAILED(hr = item->SetHref(file.GetName().toStdU16String().c_str()))) break;
    // Reads from the full path, while the href above keeps just the file name.
    if (FAILED(hr = item->metadata->ReadMetadataFromPackage(file))) break;
  }
  if (SUCCEEDED(hr)) hr = manifest->WriteFile(collection, false);
  // Reached after success and failure alike, since the tree is needed only for the writing.
  ReleaseGalleryManifest(&manifest);
  return hr;
}
