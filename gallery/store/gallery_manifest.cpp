// The manifest node: its record and parts, closing, opening by kind, saving and the checks.
#include "gallery/store/gallery_manifest.h"

#include <QDir>
#include <QFileInfo>

#include "core/files/file_system.h"
#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_file_time.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_manifest_list.h"
#include "gallery/store/gallery_manifest_package.h"
#include "gallery/store/gallery_mapped_file.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "gallery/store/gallery_open_xml_handler.h"
#include "gallery/store/gallery_sax_parser.h"
#include "gallery/store/gallery_string_list.h"
#include "gallery/store/gallery_text.h"

namespace {
constexpr uint16_t kReadOnlyManifest = 0x1040;
constexpr uint16_t kWritableManifest = 0x5048;
static_assert((kReadOnlyManifest | 0x0008 | 0x4000) == kWritableManifest);

// Open and WriteFile both choose their branch by this form, so a path is read and written in the
// same way.
enum class EManifestForm { kXml, kCache, kPackage, kLegacy, kFolder };

// The form a path names, by its extension (case-insensitively).
EManifestForm FormOf(const CFilePath& path) {
  // The directory test comes first, so an existing folder named "old.zip" is a folder, not a
  // package. A name without extension is a folder only while no such file exists; an existing file
  // of that kind, or one with an unlisted extension, is taken as a cache.
  if (IsDirectoryPath(path)) return EManifestForm::kFolder;
  const QString extension = path.GetExtension().toLower();
  if (extension == QLatin1String(".xml")) return EManifestForm::kXml;
  if (extension == QLatin1String(".zip") || extension == QLatin1String(".gallery")) return EManifestForm::kPackage;
  if (extension == QLatin1String(".vqc")) return EManifestForm::kLegacy;
  if (extension.isEmpty() && !FileExists(path)) return EManifestForm::kFolder;
  return EManifestForm::kCache;
}

// Whether the file can be opened for update (closed again at once).
bool CanUpdate(const CFilePath& path) {
  if (!IsFileWritable(path)) return false;
  // The mode "r+b" needs an existing file and does not truncate it, so the probe leaves the
  // content alone.
  FILE* file = OpenFilePath(path, "r+b");
  if (!file) return false;
  std::fclose(file);
  return true;
}

// Releases an organization with its whole tree.
void ReleaseOrganizationTree(CGalleryOrganization* organization) {
  if (!organization) return;
  // The folders with their contents are released before the organization, because that is the last
  // place from which they can be reached.
  if (organization->folders) organization->folders->ReleaseAll();
  ReleaseGalleryOrganization(&organization);
}

// The first node of the list whose identifier is exactly the text.
template <class List>
auto FindByExactIdentifier(const List* list, const char16_t* identifier) -> decltype(list->GetAt(0)) {
  for (auto it = GetGalleryListIterator(list); it.Next();)
    if (GalleryTextView(CGalleryObject::GetIdentifier(it.Current())) == GalleryTextView(identifier))
      return it.Current();
  return nullptr;
}

}  // namespace

HRESULT CGalleryManifest::SetPath(const char16_t* text) { return SetGalleryText(&path, text); }

CFolderPath CGalleryManifest::GetFolder() const { return GalleryTextToPath(path).GetFolder(); }

// A single read-only organization makes the whole manifest read-only; with no organizations at all
// the writable mask 0x5048 applies.
uint16_t CGalleryManifest::GetAllowedOperations() const {
  for (CGalleryNodeIterator<CGalleryOrganization> it = GetGalleryListIterator(organizations); it.Next();)
    if (it.Current() && it.Current()->IsReadOnly()) return kReadOnlyManifest;
  return kWritableManifest;
}

// Makes just the parts that are still null, so it serves a new manifest as well as one emptied by
// Close. After the first failure the remaining steps are skipped and the caller has to release
// what was made.
HRESULT CGalleryManifest::MakeParts() {
  if (!path) path = GetEmptyGalleryText();
  if (!cacheSource) cacheSource = GetEmptyGalleryText();
  HRESULT hr = organizations ? S_OK : CreateGalleryOrganizationList(&organizations);
  if (SUCCEEDED(hr) && !metadata) hr = CreateGalleryMetadata(this);
  if (SUCCEEDED(hr) && !stringVersions) hr = CreateGalleryMultilingualString(&stringVersions);
  if (SUCCEEDED(hr) && !fileTime) hr = CreateGalleryFileTime(&fileTime);
  // The zero time means that no file has been read yet. For a path without a file, IsUpToDate then
  // reports a change as soon as a file with a real time appears there.
  if (SUCCEEDED(hr) && fileTime) *fileTime->time = FILETIME{};
  return hr;
}

// Empties the manifest but keeps the object, which can be filled again after MakeParts.
void CGalleryManifest::Close() {
  if (organizations) {
    for (uint32_t i = 0; i < organizations->count; ++i) ReleaseOrganizationTree(organizations->entries[i]);
  }
  ReleaseGalleryOrganizationList(&organizations);
  // Deletes the folder on disk, and only for a manifest marked as unpacked. It must run while path
  // is still set, as GetFolder is derived from it.
  if (unpacked && !IsEmptyGalleryText(path)) DeleteFolderTree(GetFolder());
  unpacked = 0;
  modified = 0;
  ClearGalleryText(&path);
  ClearGalleryText(&cacheSource);
  ReleaseGalleryMetadata(this);
  ReleaseGalleryMultilingualString(&stringVersions);
  ReleaseGalleryFileTime(&fileTime);
  // The arena last: the records above may lie in it.
  ReleaseGalleryMappedFile(&cacheMapping);
}

// S_OK means that content was read, and S_FALSE that there is no manifest at the path yet.
// Packages and legacy collections return straight from their own functions, so the read-only step
// at the end covers XML and cache files.
HRESULT CGalleryManifest::Open(const CFilePath& file, IGalleryProgressObserver* observer, bool cacheAllowed) {
  if (file.IsEmpty()) return E_INVALIDARG;
  const CFilePath normal(CleanGalleryPath(file.ToString()));
  HRESULT hr = S_OK;
  switch (FormOf(normal)) {
    case EManifestForm::kFolder: {
      const CFilePath inside = CFolderPath(normal).Combine(QString::fromUtf16(kGalleryManifestFileName));
      // The nested call does the whole work for the file inside, including the read-only marking,
      // so its result is returned as it stands.
      if (FileExists(inside)) return Open(inside, observer, cacheAllowed);
      SetPath(normal.ToString().toStdU16String().c_str());
      return S_FALSE;
    }
    case EManifestForm::kPackage: return OpenGalleryPackage(*this, normal, observer);
    case EManifestForm::kLegacy: return OpenLegacyGalleryCollection(*this, normal, observer);
    case EManifestForm::kXml: hr = OpenXml(normal, observer, cacheAllowed); break;
    case EManifestForm::kCache:
      if (!FileExists(normal)) return S_FALSE;
      Close();
      hr = MakeParts();
      if (SUCCEEDED(hr)) hr = LoadCache(normal);
      break;
  }
  // The test is for S_OK rather than for success, because S_FALSE stands for a missing file, which
  // cannot be opened for update either and must not be taken as read-only.
  if (hr == S_OK && !CanUpdate(normal))
    for (CGalleryNodeIterator<CGalleryOrganization> it = GetGalleryListIterator(organizations); it.Next();)
      it.Current()->SetReadOnly(true);
  return hr;
}

// Tries the cache first and falls back to the XML, then leaves a fresh cache for the next opening.
// A missing file is no error: the path is kept, so that a later Save can create it.
HRESULT CGalleryManifest::OpenXml(const CFilePath& file, IGalleryProgressObserver* observer, bool cacheAllowed) {
  Close();
  HRESULT hr = MakeParts();
  if (FAILED(hr)) return hr;
  const std::u16string text = file.ToString().toStdU16String();
  if (!FileExists(file)) {
    SetPath(text.c_str());
    return S_FALSE;
  }
  const CFilePath cacheFile = GetGalleryCachePath(file);
  if (cacheAllowed && FileExists(cacheFile)) {
    CGalleryFileTime* cacheTime = nullptr;
    // The clone serves as a second time object, into which the cache file's time is read; its
    // copied value does not matter.
    hr = fileTime->Clone(&cacheTime);
    // The cache is trusted while it is not older than the manifest file; a failure of either
    // time, or of the load, reads the XML.
    if (SUCCEEDED(hr) && cacheTime->Read(cacheFile) == S_OK && fileTime->Read(file) == S_OK &&
        cacheTime->Compare(fileTime) >= 0 && LoadCache(cacheFile) == S_OK) {
      ReleaseGalleryFileTime(&cacheTime);
      fileTime->Read(file);
      return SetPath(text.c_str());
    }
    ReleaseGalleryFileTime(&cacheTime);
    // A failed load may have filled some parts already, so the XML is read into a manifest made
    // anew.
    Close();
    hr = MakeParts();
    if (FAILED(hr)) return hr;
  }
  // The time of the content about to be read: a save by another program during the read makes
  // the file newer than this, so that it is not hidden.
  fileTime->Read(file);
  hr = ReadXml(file, observer);
  // Any result other than S_OK ends here, so content that was not fully read never gets into a
  // cache.
  if (hr != S_OK) return hr;
  hr = SetPath(text.c_str());
  if (FAILED(hr) || !cacheAllowed) return hr;
  // The file's time is read once more and must equal the one taken before the read. If it was
  // 10:00 before and 10:01 now, the content may be the older one, and no cache is written.
  CGalleryFileTime* now = nullptr;
  if (SUCCEEDED(fileTime->Clone(&now)) && now->Read(file) == S_OK && now->Compare(fileTime) == 0 &&
      WriteCache(cacheFile) == S_OK) {
    // The cache carries the manifest file's own time: it stays trusted exactly until the file
    // changes. The manifest's recorded time is left as read.
    fileTime->ApplyToFile(cacheFile);
  }
  ReleaseGalleryFileTime(&now);
  // The manifest itself has been read by now, so a cache that could not be written does not change
  // the result.
  return S_OK;
}

HRESULT CGalleryManifest::ReadXml(const CFilePath& file, IGalleryProgressObserver* observer) {
  KAVRASaxOpenXmlHandler handler(this, observer);
  return SaxParseFile(file, handler);
}

HRESULT CGalleryManifest::WriteFile(const CFilePath& target, bool alsoWriteCache) {
  switch (FormOf(target)) {
    case EManifestForm::kXml: {
      HRESULT hr = WriteXml(target);
      if (FAILED(hr)) return hr;
      // An unpacked manifest gets no cache here.
      if (alsoWriteCache && !unpacked) {
        const CFilePath cacheFile = GetGalleryCachePath(target);
        CGalleryFileTime* written = nullptr;
        // The time is read after the XML was written and then given to the cache, so the two are
        // equal and OpenXml accepts the cache. A failure in this part is not reported, because the
        // XML is already saved.
        if (SUCCEEDED(CreateGalleryFileTime(&written)) && written->Read(target) == S_OK &&
            WriteCache(cacheFile) == S_OK)
          written->ApplyToFile(cacheFile);
        ReleaseGalleryFileTime(&written);
      }
      return hr;
    }
    case EManifestForm::kCache: return WriteCache(target);
    case EManifestForm::kPackage: return WriteGalleryPackage(*this, target);
    case EManifestForm::kLegacy: return WriteLegacyGalleryCollection(*this, target);
    case EManifestForm::kFolder: return WriteGalleryFolder(*this, CFolderPath(target), alsoWriteCache);
  }
}

// The lock scope spans both the check and the write, so the model cannot be changed by another
// holder of the lock in between. On E_ABORT nothing has been written and modified keeps its value.
HRESULT CGalleryManifest::Save() {
  CGalleryLockScope lock;
  // Another program's newer save is never overwritten: the change polling reads it first.
  if (!IsUpToDate()) return E_ABORT;
  const HRESULT hr = WriteFile(GalleryTextToPath(path), true);
  if (SUCCEEDED(hr)) {
    modified = 0;
    // Records the time of this very write; otherwise the next IsUpToDate would take it for a newer
    // save by another program, and the next Save would end with E_ABORT.
    if (fileTime) fileTime->Read(GalleryTextToPath(path));
  }
  return hr;
}

// Only a file with a later time counts as a change. With no recorded time, a failed clone or an
// unreadable file the answer is true, so Save can write a file that has been deleted meanwhile.
bool CGalleryManifest::IsUpToDate() const {
  CGalleryLockScope lock;
  if (!fileTime) return true;
  CGalleryFileTime* now = nullptr;
  if (FAILED(fileTime->Clone(&now))) return true;
  const bool later = now->Read(GalleryTextToPath(path)) == S_OK && now->Compare(fileTime) > 0;
  ReleaseGalleryFileTime(&now);
  return !later;
}

bool CGalleryManifest::IsValid(bool deep) const {
  // A placeholder is valid by its type alone, even for a deep check; its parts are not looked at.
  if (type == kGalleryPlaceholderManifestNode) return true;
  if (type != kGalleryManifestNode) return false;
  if (!deep) return true;
  if (!fileTime || !fileTime->IsValid() || !IsValidGalleryMultilingualString(stringVersions, true) ||
      !IsValidGalleryMetadata(metadata, true) || !IsGalleryTextPresent(path) || !IsGalleryTextPresent(cacheSource))
    return false;
  return IsValidGalleryOrganizationList(organizations, true);
}

// Finds this manifest's counterpart of a node that may belong to another copy of the tree. It
// compares identifiers, not addresses, and returns null when any level is missing. Nodes other
// than items and folders, and items without a folder, also give null.
CGalleryObject* CGalleryManifest::FindPathToNode(const CGalleryObject* node) const {
  if (!node) return nullptr;
  const auto* item = node->type == kGalleryItemNode ? static_cast<const CGalleryItem*>(node) : nullptr;
  const CGalleryFolder* start = item                               ? item->folder
                                : node->type == kGalleryFolderNode ? static_cast<const CGalleryFolder*>(node)
                                                                   : nullptr;
  if (!start) return nullptr;
  // The folder identifiers from the top down, and the organization they lie in.
  std::vector<const char16_t*> path;
  const CGalleryOrganization* organization = nullptr;
  for (const CGalleryFolder* folder = start; folder; folder = folder->parent) {
    // Inserting at the front turns the upward walk into a path from the top: for a folder C inside
    // B inside A the list grows from C to B, C and then to A, B, C.
    path.insert(path.begin(), CGalleryObject::GetIdentifier(folder));
    // Overwritten at each step, so the organization of the topmost folder is the one that counts.
    organization = folder->organization;
  }
  if (!organization) return nullptr;
  const CGalleryOrganization* mine = FindByExactIdentifier(organizations, CGalleryObject::GetIdentifier(organization));
  if (!mine) return nullptr;
  CGalleryFolder* folder = nullptr;
  const CGalleryFolderList* level = mine->folders;
  // Walks down one level per identifier. Among siblings with the same identifier the first is
  // taken, even if only a later one contains the rest of the path.
  for (const char16_t* identifier : path) {
    folder = FindByExactIdentifier(level, identifier);
    if (!folder) return nullptr;
    level = folder->subfolders;
  }
  if (!item) return folder;
  return FindByExactIdentifier(folder->items, CGalleryObject::GetIdentifier(item));
}

HRESULT CreateGalleryManifest(CGalleryManifest** out) {
  if (!out || *out) return E_INVALIDARG;
  CGalleryManifest* manifest = nullptr;
  HRESULT hr = AllocGalleryBuffer(1, &manifest);
  if (FAILED(hr)) return hr;
  manifest->type = kGalleryManifestNode;
  hr = manifest->MakeParts();
  if (FAILED(hr)) {
    // Close inside the release copes with parts that were never made, so the partly built manifest
    // needs no other cleanup.
    ReleaseGalleryManifest(&manifest);
    return hr;
  }
  *out = manifest;
  return S_OK;
}

// Close does the release of the parts, so for an unpacked manifest this call also removes its
// folder from disk.
void ReleaseGalleryManifest(CGalleryManifest** manifest) {
  if (!manifest || !*manifest) return;
  (*manifest)->Close();
  FreeGalleryBuffer(manifest);
}

// The lower-cased path is hashed, so spellings that differ only in case share one cache. Folders
// of the same name in different places are told apart by the hash of the full path.
CFilePath GetGalleryCachePath(const CFilePath& manifestPath) {
  const QString lower = manifestPath.ToString().toLower();
  const uint32_t hash = HashGalleryPath(lower.toStdU16String());
  // The hash is padded to eight digits, so 0x1a2b in a folder "Maps" gives "maps_00001a2b.cache".
  // The arg call applies to the literal alone, so a "%1" in the folder's name is not replaced.
  const QString name =
      CFilePath(manifestPath.GetFolder()).GetName() + QStringLiteral("_%1.cache").arg(hash, 8, 16, QLatin1Char('0'));
  return CFolderPath(QString::fromStdU16String(GetGalleryCacheFolder())).Combine(name.toLower());
}
