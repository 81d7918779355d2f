// Collection packages, legacy collections and collection folders.
#include "gallery/store/gallery_manifest_package.h"

#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "core/files/zip_package.h"
#include "gallery/store/gallery_converter_launch.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_manifest.h"

namespace {

// A new temporary collection folder, made; empty when it cannot be.
CFolderPath MakePackageFolder() {
  const CFolderPath folder =
      MakeUniqueNumberedFolder(GetSystemTempFolder(), QString::fromUtf16(kGalleryPackageFolderName));
  return !folder.IsEmpty() && CreateFolderTree(folder) ? folder : CFolderPath();
}

// Each item's file into the folder under its own name, a folder's items before its subfolders.
HRESULT CopyItemFiles(const CGalleryFolderList* folders, const CFolderPath& target) {
  for (uint32_t i = 0; folders && i < folders->GetCount(); ++i) {
    const CGalleryFolder* folder = folders->GetAt(i);
    const CGalleryItemList* items = folder->GetItems();
    for (uint32_t j = 0; items && j < items->GetCount(); ++j) {
      const CGalleryItem* item = items->GetAt(j);
      // One item without a usable path fails the whole copy; files copied before it stay in the
      // target, and cleaning up is left to the caller.
      if (!item->HasUsableFilePath()) return E_FAIL;
      const CFilePath source = item->GetFilePath();
      const CFilePath stale = target.Combine(QString::fromStdU16String(item->GetHref()));
      // An old file at the item's href is cleared away first, but only when it lies inside the
      // target folder, so an href pointing elsewhere deletes nothing.
      if (!stale.IsEmpty() && FileExists(stale) && IsPathBelowFolder(stale, target)) DeleteFileForced(stale);
      if (!CopyFilePath(source, target.Combine(source.GetFileNamePart()), false, false)) return E_FAIL;
    }
    // Subfolders copy into the same target: the gallery's folder tree is not repeated on disk.
    const HRESULT hr = CopyItemFiles(folder->GetSubfolders(), target);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

HRESULT OpenGalleryPackage(CGalleryManifest& manifest, const CFilePath& package, IGalleryProgressObserver* observer) {
  const CFolderPath folder = MakePackageFolder();
  if (folder.IsEmpty()) return E_FAIL;
  if (!UnzipAll(package, folder)) {
    DeleteFolderTree(folder);
    return E_FAIL;
  }
  // Given a folder, Open looks for the manifest file inside it. The cache is not allowed, since
  // this folder was made just now for this one opening.
  const HRESULT hr = manifest.Open(CFilePath(folder), observer, false);
  // Set even when Open failed, so that closing a partly read manifest removes the scratch folder
  // too.
  manifest.SetUnpacked(true);
  // Without a path the manifest cannot tell Close which folder to remove, so it is removed here.
  if (IsEmptyGalleryText(manifest.GetPath())) DeleteFolderTree(folder);
  return hr;
}

HRESULT OpenLegacyGalleryCollection(CGalleryManifest& manifest, const CFilePath& legacy,
                                    IGalleryProgressObserver* observer) {
  const CFilePath converted = MakeUniqueTempPath(QStringLiteral(".gallery"));
  const HRESULT hr = RunGalleryConverter(legacy, converted);
  if (FAILED(hr)) return hr;
  // From here on the converted file is an ordinary package, so the manifest ends up marked as
  // unpacked, with a scratch folder of its own.
  return OpenGalleryPackage(manifest, converted, observer);
}

HRESULT CopyGalleryItemFiles(const CGalleryManifest& manifest, const CFolderPath& folder) {
  const CGalleryOrganizationList* organizations = manifest.GetOrganizations();
  for (uint32_t i = 0; organizations && i < organizations->GetCount(); ++i) {
    const HRESULT hr = CopyItemFiles(organizations->GetAt(i)->GetFolders(), folder);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT WriteGalleryFolder(CGalleryManifest& manifest, const CFolderPath& folder, bool alsoWriteCache) {
  if (!CreateFolderTree(folder)) return E_FAIL;
  // The fixed file name ends in ".xml", which makes WriteFile write the manifest's XML form.
  const HRESULT hr = manifest.WriteFile(folder.Combine(QString::fromUtf16(kGalleryManifestFileName)), alsoWriteCache);
  return FAILED(hr) ? hr : CopyGalleryItemFiles(manifest, folder);
}

HRESULT WriteGalleryPackage(CGalleryManifest& manifest, const CFilePath& package) {
  const CFolderPath folder = MakePackageFolder();
  if (folder.IsEmpty()) return E_FAIL;
  // No cache is written, so the package does not carry one.
  HRESULT hr = WriteGalleryFolder(manifest, folder, false);
  if (SUCCEEDED(hr) && !ZipFolder(folder, package)) hr = E_FAIL;
  // The scratch folder goes whether or not writing and zipping succeeded; by now the package holds
  // all that is needed.
  DeleteFolderTree(folder);
  return SUCCEEDED(hr) ? S_OK : hr;
}

HRESULT WriteLegacyGalleryCollection(CGalleryManifest& manifest, const CFilePath& legacy) {
  const CFilePath package = MakeUniqueTempPath(QStringLiteral(".gallery"));
  HRESULT hr = WriteGalleryPackage(manifest, package);
  // The same converter call serves both directions: opening passes the legacy file as source, and
  // here it is the destination.
  if (SUCCEEDED(hr)) hr = RunGalleryConverter(package, legacy);
  // The package is only an intermediate step, so it is deleted after a failure as well.
  DeleteFileForced(package);
  return hr;
}
