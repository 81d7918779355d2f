// The gallery's import of dropped and pasted content through the content importer.
#include "gallery/pane/gallery_content_import.h"

#include "gallery/pane/dialogs/gallery_pane_prompts.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_lock.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/tasks/gallery_add_files.h"
#include "platform/com/data_object.h"
#include "platform/win/window_constants.h"

// Imports dropped data or a list of files into a gallery folder by way of the content importer.
// ImportFilesIntoGalleryFolder wraps its files as drop data and hands them to
// ImportDataIntoGalleryFolder, which has the importer make packages in the folder chosen here and
// adds them in a callback. The result and the user messages are settled in that callback.
CFolderPath GalleryImportFolderFor(CGalleryFolder* folder) {
  if (!folder) return CFolderPath();
  QString manifestPath;
  {
    // The lock covers the manifest only while its path is copied; the file system work below runs
    // without it.
    const CGalleryLockHolder lock;
    const CGalleryManifest* manifest = folder->GetManifest();
    if (manifest && manifest->GetPath()) manifestPath = QString::fromUtf16(manifest->GetPath());
  }
  if (manifestPath.isEmpty()) return CFolderPath();
  return MakeUniqueNumberedFolder(CFilePath(manifestPath).GetFolder(), QStringLiteral("Temporary Gallery Files"));
}

HRESULT ImportDataIntoGalleryFolder(IDataObject* data, CGalleryFolder* folder, const CDropImportSetup& setup,
                                    HWND owner, bool notify) {
  if (!data || !folder) return E_INVALIDARG;
  const auto dropAsPackages = ClipboardDropImportCalls().dropAsPackages;
  const CFolderPath importFolder = GalleryImportFolderFor(folder);
  // Both a missing importer and a folder without a manifest path end here, before any data is
  // read.
  if (!dropAsPackages || importFolder.IsEmpty()) {
    MessageBeep(MB_ICONHAND);
    return E_FAIL;
  }
  // E_FAIL stands if the importer never calls back, so an import that yields no packages ends in
  // the beep.
  HRESULT result = E_FAIL;
  bool reported = false;
  // The callback writes to locals by reference, so it has to run before dropAsPackages returns.
  dropAsPackages(data, importFolder, setup, [&](const std::vector<QString>& packages) {
    if (!ConfirmGalleryCopy(static_cast<int>(packages.size()), owner)) {
      // S_FALSE counts as success for FAILED, so a refused copy does not beep.
      result = S_FALSE;
      return false;
    }
    const std::vector<CFilePath> files(packages.begin(), packages.end());
    std::vector<CFilePath> notAdded;
    result = AddFilesToGalleryFolder(folder, files, &notAdded, notify);
    // A failure that names no files is left unreported here, which leaves it to the beep below.
    if (SUCCEEDED(result) || !notAdded.empty()) {
      std::vector<QString> names;
      for (const CFilePath& file : notAdded) names.push_back(file.GetFileNamePart());
      reported = !names.empty();
      ReportUnaddedObjects(names, owner);
    }
    return SUCCEEDED(result);
  });
  if (FAILED(result) && !reported) MessageBeep(MB_ICONHAND);
  return result;
}

HRESULT ImportFilesIntoGalleryFolder(const std::vector<QString>& files, CGalleryFolder* folder,
                                     const CDropImportSetup& setup, HWND owner, bool notify) {
  if (files.empty() || !folder) return E_INVALIDARG;
  // The importer reads files as a drop of them brings them.
  auto* data = new CGlobalDataObject();
  FORMATETC format;
  format.cfFormat = CF_HDROP;
  STGMEDIUM medium;
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = CreateDropFilesBlock(files);
  // TRUE hands the memory block over to the data object, so it is not freed here.
  HRESULT hr = medium.hGlobal ? data->SetData(&format, &medium, TRUE) : E_OUTOFMEMORY;
  if (SUCCEEDED(hr)) hr = ImportDataIntoGalleryFolder(data, folder, setup, owner, notify);
  data->Release();
  return hr;
}
