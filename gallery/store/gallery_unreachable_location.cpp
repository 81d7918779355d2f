// The placeholder of an unreachable collection.
#include "gallery/store/gallery_unreachable_location.h"

#include "gallery/store/gallery_environment.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "gallery/store/gallery_organization.h"

namespace {

// The identifier and the title, in "en" and in the gallery language.
HRESULT Label(CGalleryObject* node, const std::u16string& identifier, const std::u16string& title) {
  // The manifest, the organization and the folder all pass through here, so the three carry the
  // same identifier and title.
  CGalleryMetadata* metadata = CGalleryObject::GetMetadata(node);
  if (!metadata) return E_OUTOFMEMORY;
  HRESULT hr = metadata->SetIdentifier(identifier.c_str());
  if (FAILED(hr)) return hr;
  // The title is created only when the metadata has none yet; the first failing step ends the
  // labelling.
  if (!metadata->title && FAILED(hr = CreateGalleryMultilingualString(&metadata->title))) return hr;
  if (FAILED(hr = metadata->title->SetText(u"en", title.c_str()))) return hr;
  return metadata->title->SetText(GetGalleryLanguage(), title.c_str());
}

}  // namespace

// Builds the tree from the inside out: both new nodes are created and labelled, the folder goes
// into the organization, the organization into the manifest, and the path is set last.
HRESULT OpenFolderIndex(CGalleryManifest* manifest, const CFilePath& locationPath) {
  if (!manifest || locationPath.IsEmpty()) return E_INVALIDARG;
  // A manifest path names its folder; a folder names itself.
  CFolderPath folder = locationPath.GetExtension().isEmpty() ? CFolderPath(locationPath) : locationPath.GetFolder();
  const std::u16string identifier = NormalizeGalleryPath(folder).toStdU16String();
  // A folder named "Photos" gives "Photos ( Not Connected ) ", trailing space included.
  const std::u16string title = (CFilePath(folder).GetName() + QStringLiteral(" ( ") +
                                QString::fromUtf16(kNotConnectedText) + QStringLiteral(" ) "))
                                   .toStdU16String();
  CGalleryOrganization* organization = nullptr;
  CGalleryFolder* placeholderFolder = nullptr;
  HRESULT hr = CreateGalleryOrganization(&organization);
  if (SUCCEEDED(hr)) hr = CreateGalleryFolder(&placeholderFolder);
  if (SUCCEEDED(hr)) {
    CGalleryObject::SetType(manifest, kGalleryPlaceholderManifestNode);
    CGalleryObject::SetType(placeholderFolder, kGalleryPlaceholderFolderNode);
    // After one node fails, the check of hr skips the remaining ones and keeps the first error.
    for (CGalleryObject* node : {static_cast<CGalleryObject*>(manifest), static_cast<CGalleryObject*>(organization),
                                 static_cast<CGalleryObject*>(placeholderFolder)})
      if (SUCCEEDED(hr)) hr = Label(node, identifier, title);
  }
  if (SUCCEEDED(hr)) hr = organization->GetFolders()->Add(placeholderFolder);
  if (SUCCEEDED(hr)) {
    placeholderFolder->SetOrganization(organization);
    // The organization's list now holds the folder; clearing the pointer keeps the failure path
    // below from releasing it a second time.
    placeholderFolder = nullptr;
    organization->SetManifest(manifest);
    hr = manifest->GetOrganizations()->Add(organization);
  }
  // Reached with the organization still outside the manifest, so it has to be released here; the
  // folder is released on its own only if it was not added.
  if (FAILED(hr)) {
    ReleaseGalleryFolder(&placeholderFolder);
    ReleaseGalleryOrganization(&organization);
    return hr;
  }
  // The manifest keeps the location as it was given, not the folder derived from it.
  return manifest->SetPath(locationPath.ToString().toStdU16String().c_str());
}
