// Adding files to a gallery folder; see gallery_add_files.h.
#include "gallery/tasks/gallery_add_files.h"

#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_converter_launch.h"
#include "gallery/store/gallery_environment.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_identifiers.h"
#include "gallery/store/gallery_index_import.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_lock.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_manifest_merge.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "gallery/store/gallery_organization.h"
#include "gallery/store/gallery_text.h"
#include "gallery/store/gallery_time.h"
#include "gallery/tasks/gallery_editing.h"
#include "gallery/tasks/gallery_interface.h"
#include "gallery/tasks/gallery_team_content.h"

namespace {

// The extension is given with its dot, and case does not matter: "A.GALLERY" matches ".gallery".
bool ExtensionIs(const CFilePath& file, const char* extension) {
  return file.GetExtension().compare(QLatin1String(extension), Qt::CaseInsensitive) == 0;
}

// For callers that hold the gallery lock: it is given up just for the scope of this call, while
// the observers run.
void NotifyUnlocked(int event, const CGalleryNodeList& nodes) {
  const CGalleryLockReleaser unlocked;
  NotifyGalleryObservers(event, nodes);
}

// The state of one AddFilesToGalleryFolder call. The added list gathers the new items, and the My
// Content root after an index import, for the single event sent at the end; collection packages
// report their own nodes instead.
struct CAddRun {
  CGalleryFolder* folder;
  CGalleryManifest* manifest;
  bool notify;
  CGalleryNodeList added;
};

// An item package or a document, copied under the first free name and listed with metadata of its
// own: a new identifier, today's date and, without a title in the gallery language, its file name.
bool AddItemPackage(CAddRun& run, const CFilePath& file) {
  // The copy lies in the manifest's folder, whichever gallery folder lists the item.
  const CFilePath copy = run.manifest->GetFolder().MakeUniqueFilePath(file.GetTitle(), file.GetExtension());
  if (!CopyFilePath(file, copy, true)) return false;
  CGalleryItem* item = nullptr;
  if (FAILED(CreateGalleryItem(&item))) return false;
  item->SetFolder(run.folder);
  if (FAILED(run.folder->GetItems()->Add(item))) {
    // The list did not take the item, so it is still owned here.
    ReleaseGalleryItem(&item);
    return false;
  }
  CGalleryMetadata* metadata = item->metadata;
  // The package's own metadata is read first; the identifier, time and version set below then
  // replace what it brought, so two copies of one package stay distinct.
  metadata->ReadMetadataFromPackage(copy);
  const std::u16string href = copy.GetName().toStdU16String();
  item->SetHref(href.c_str());
  const std::u16string url = PathToFileUrl(href, nullptr, u'%');
  // The new identifier is made from the containing folder's identifier and the URL of the copy,
  // whose name is unique in the manifest's folder.
  metadata->SetIdentifier(MakeChildGalleryIdentifier(GalleryTextToQString(run.folder->metadata->GetIdentifier()),
                                                     QString::fromStdU16String(url))
                              .toStdU16String()
                              .c_str());
  metadata->SetCreationTime(GetGalleryTime());
  metadata->SetVersion(FormatCurrentGalleryTime(false).c_str());
  if (IsEmptyGalleryText(metadata->title->GetText()))
    metadata->title->SetText(GetGalleryLanguage(), copy.GetTitle().toStdU16String().c_str());
  // Written once all values are set, and into the copy; the file the user chose is left as it was.
  metadata->WriteMetadataFile(copy, false);
  // Only marks the manifest; AddFilesToGalleryFolder saves it once after the last file.
  run.manifest->SetModified(true);
  run.added.push_back(item);
  return true;
}

// A collection package: copied into the folder when it belongs to My Content, else merged into
// its data-file collection. The failure to make a manifest ends the whole run (returned).
HRESULT AddCollectionPackage(CAddRun& run, const CFilePath& file, bool* added) {
  // Forgets the node of an earlier addition, so that a failure here does not leave it standing as
  // the latest one.
  SetLastAddedGalleryNode(nullptr);
  CGalleryManifest* opened = nullptr;
  HRESULT hr = CreateGalleryManifest(&opened);
  if (FAILED(hr)) return hr;
  *added = false;
  // Any result but S_OK means the package was not opened; the function then still returns S_OK,
  // with added false.
  if (opened->Open(file, nullptr, false) == S_OK) {
    CGalleryManifest* owner = FindManifestForIdentifier(GalleryTextToQString(opened->metadata->GetIdentifier()));
    // Stays E_FAIL when no collection owns the identifier, so such a package is reported as not
    // added.
    HRESULT merged = E_FAIL;
    if (owner && owner == GetMyContentManifest()) {
      // The top folders of all the package's organizations are gathered first and copied in one
      // call.
      CGalleryNodeList folders, copied;
      for (uint32_t i = 0; i < opened->GetOrganizations()->GetCount(); ++i) {
        CGalleryFolderList* tops = opened->GetOrganizations()->GetAt(i)->GetFolders();
        for (uint32_t j = 0; j < tops->GetCount(); ++j) folders.push_back(tops->GetAt(j));
      }
      merged = CopyGalleryObjects(folders, run.folder, &copied);
      // The copied folders are the opened collection's no more: its organizations forget them.
      for (uint32_t i = 0; i < opened->GetOrganizations()->GetCount(); ++i)
        opened->GetOrganizations()->GetAt(i)->GetFolders()->ReleaseAll();
      // With notification the observers receive the copied folders; without it the first one is
      // remembered as the last added node instead.
      if (merged == S_OK && run.notify)
        NotifyUnlocked(kGalleryEventNodesAdded, copied);
      else if (merged == S_OK && !copied.empty())
        SetLastAddedGalleryNode(copied.front());
      // Success codes other than S_OK also save the owner and count as added, but they announce
      // nothing.
      if (SUCCEEDED(merged)) owner->Save();
    } else if (owner) {
      CGalleryFolder* first = nullptr;
      // The opened collection is merged into its owner, so the target folder of the run plays no
      // part here.
      merged = InstallDataFile(*owner, opened, &first);
      if (merged == S_OK && run.notify)
        NotifyUnlocked(kGalleryEventNodeChanged, {owner});
      else if (merged == S_OK)
        SetLastAddedGalleryNode(first);
      if (SUCCEEDED(merged)) owner->Save();
    }
    *added = SUCCEEDED(merged);
  }
  if (opened) ReleaseGalleryManifest(&opened);
  return S_OK;
}

}  // namespace

HRESULT AddFilesToGalleryFolder(CGalleryFolder* folder, const std::vector<CFilePath>& files,
                                std::vector<CFilePath>* notAdded, bool notify) {
  // A null folder, or one without a manifest, leaves the manifest null: no file is tried and the
  // result is S_FALSE.
  CAddRun run{folder, folder ? folder->GetManifest() : nullptr, notify, {}};
  bool failed = false;
  {
    // The lock covers the whole run and ends with this block, before the final event is sent.
    const CGalleryLockHolder lock;
    if (run.manifest) {
      // Checked before the first file, so a refused collection has had nothing copied into its
      // folder.
      if (TestWritableGalleryCollection(folder) != S_OK) return E_ABORT;
      for (const CFilePath& file : files) {
        bool added = false;
        if (ExtensionIs(file, ".galleryitem") || ExtensionIs(file, ".pagora")) {
          added = AddItemPackage(run, file);
        } else if (ExtensionIs(file, ".gallery")) {
          // An error ends the run; a package that was merely refused comes back with added false,
          // and the loop goes on.
          if (const HRESULT hr = AddCollectionPackage(run, file, &added); FAILED(hr)) return hr;
        } else if (file.GetName().compare(QString::fromUtf16(kGalleryIndexFileName), Qt::CaseInsensitive) == 0) {
          // The file's name alone selects this branch. The import is given the index path inside
          // My Content's own folders folder, and its target is the My Content root, not the folder
          // passed in.
          CGalleryManifest* myContent = GetMyContentManifest();
          CGalleryFolder* root = GetMyContentFolder();
          if (!myContent || !root) {
            added = false;
          } else {
            myContent->Save();
            const HRESULT hr = ImportGalleryIndexFolder(
                root, GetMyContentFoldersFolder().Combine(QString::fromUtf16(kGalleryIndexFileName)),
                GetMyContentCacheFolder());
            if (FAILED(hr)) return hr;
            myContent->Save();
            // The root stands for everything imported, so the final event names it.
            run.added.push_back(root);
            added = true;
          }
        }
        // Files of any other kind arrive here with added still false. A refusal does not stop the
        // files after it.
        if (!added) {
          failed = true;
          if (notAdded) notAdded->push_back(file);
        }
      }
      // One save covers all the items listed during the run; if it fails, its error becomes the
      // result.
      if (const HRESULT saved = run.manifest->Save(); FAILED(saved)) return saved;
    }
  }
  if (!run.added.empty()) NotifyGalleryObservers(kGalleryEventNodesAdded, run.added);
  // A refusal outranks success: with two of three files added the observers hear of the two, yet
  // the result is E_FAIL.
  if (failed) return E_FAIL;
  return run.added.empty() ? S_FALSE : S_OK;
}

HRESULT AddCollectionFileToMyContent(const CFilePath& collection) {
  return AddFilesToGalleryFolder(GetMyContentFolder(), {collection}, nullptr, true);
}

namespace {

// The collection as a package of its own name in a private folder of the temporary root: a
// legacy collection converted (the converter titles the collection after the package), a package
// copied (added from where the user keeps it, a package's folders arrived in the viewer without
// their items); empty when that fails.
CFilePath PrivateCollectionPackage(const CFilePath& collection, CFolderPath* folder) {
  *folder = MakePrivateTempFolder(QStringLiteral("gallery-import"));
  // The folder is handed back through the parameter even if the copy or conversion below fails, so
  // the caller can delete it.
  if (folder->IsEmpty()) return {};
  // The package keeps the collection's title: "Old.vqc" becomes "Old.gallery".
  const CFilePath package = folder->Combine(collection.GetTitle() + QStringLiteral(".gallery"));
  if (ExtensionIs(collection, ".gallery")) return CopyFilePath(collection, package, true) ? package : CFilePath();
  return SUCCEEDED(RunGalleryConverter(collection, package)) ? package : CFilePath();
}

}  // namespace

// Works in three steps: collections are replaced by private packages, everything is added in one
// call, and the refused packages are translated back to the files the user opened before the
// private folders are deleted.
HRESULT ImportFilesToGalleryFolder(CGalleryFolder* folder, const std::vector<CFilePath>& files,
                                   std::vector<CFilePath>* notAdded, bool notify) {
  // Each file as it is added, and the collection each private package stands for.
  std::vector<CFilePath> added;
  // Pairs of private package and original file, in that order.
  std::vector<std::pair<CFilePath, CFilePath>> converted;
  std::vector<CFolderPath> folders;
  for (const CFilePath& file : files) {
    if (!ExtensionIs(file, ".vqc") && !ExtensionIs(file, ".gallery")) {
      added.push_back(file);
      continue;
    }
    CFolderPath work;
    const CFilePath package = PrivateCollectionPackage(file, &work);
    // Recorded before the package is checked, so the folder of a failed conversion is deleted too.
    if (!work.IsEmpty()) folders.push_back(work);
    if (package.IsEmpty()) {
      if (notAdded) notAdded->push_back(file);
      continue;
    }
    added.push_back(package);
    converted.emplace_back(package, file);
  }
  // Each file that could be prepared added one entry, so a shorter list means a failure: three
  // files with one unreadable give 2 < 3.
  const bool convertFailed = added.size() < files.size();
  std::vector<CFilePath> refused;
  // The refusals go to a list of their own because they may name private packages, which mean
  // nothing to the caller.
  const HRESULT hr = added.empty() ? S_FALSE : AddFilesToGalleryFolder(folder, added, &refused, notify);
  for (const CFilePath& file : refused) {
    const auto legacy = std::find_if(converted.begin(), converted.end(),
                                     [&file](const auto& pair) { return pair.first.ToString() == file.ToString(); });
    if (notAdded) notAdded->push_back(legacy == converted.end() ? file : legacy->second);
  }
  // Only now, since the packages are read from these folders while they are being added.
  for (const CFolderPath& work : folders) DeleteFolderTree(work);
  // A failed preparation turns S_OK or S_FALSE into E_FAIL, but an error from the adding itself,
  // such as E_ABORT, is kept.
  return convertFailed && SUCCEEDED(hr) ? E_FAIL : hr;
}
