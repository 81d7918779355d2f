// The manifest node (type 4, or 10 for the placeholder of an unreachable collection): one
// content collection, the root of a node tree of organizations, folders and items. It is opened
// from its "imsmanifest.xml" (or from the binary cache beside it), saved back to both, and owns
// its organizations, their trees and, for a tree loaded from the cache, the cache's arena.
//
// Writes replace files the one way (a temporary beside the file renamed over it): a save killed
// at any moment leaves the old file or the new one whole. The recorded file time is the
// manifest file's as it was read, so that a change by another program is seen (IsUpToDate) and
// not overwritten unnoticed.
#pragma once

#include <cstdint>
#include <vector>

#include "core/files/path.h"
#include "gallery/store/gallery_organization.h"

struct CGalleryMappedFile;
struct CGalleryMultilingualString;
struct CGalleryFileTime;
class IGalleryProgressObserver;
struct IKAVRAXMLWriter;

inline constexpr char16_t kGalleryManifestFileName[] = u"imsmanifest.xml";

struct CGalleryManifest : CGalleryObject {
  const char16_t* path;         // the manifest file's full path
  const char16_t* cacheSource;  // the binary cache it was loaded from; empty otherwise
  uint8_t modified;
  uint8_t unpacked;  // opened from a package: its folder is a scratch folder, removed on Close
  CGalleryMappedFile* cacheMapping;
  CGalleryMultilingualString* stringVersions;
  CGalleryOrganizationList* organizations;
  CGalleryFileTime* fileTime;  // the manifest file's last-write time when it was read

  const char16_t* GetPath() const { return path; }
  HRESULT SetPath(const char16_t* text);
  // The folder of the manifest file: item files are this folder plus their hrefs.
  CFolderPath GetFolder() const;
  CGalleryOrganizationList* GetOrganizations() const { return organizations; }
  CGalleryMultilingualString* GetStringVersions() const { return stringVersions; }
  bool IsModified() const { return modified != 0; }
  void SetModified(bool value) { modified = value ? 1 : 0; }
  void SetUnpacked(bool value) { unpacked = value ? 1 : 0; }
  // 0x1040 when any organization is read-only, else 0x5048.
  uint16_t GetAllowedOperations() const;

  // Releases the tree and everything the node holds (for an unpacked manifest also its folder),
  // leaving a node as CreateGalleryManifest makes it, which can be opened again.
  void Close();
  // A folder opens its "imsmanifest.xml"; ".xml" is read (or loaded from its cache when allowed
  // and not older); another extension is a binary cache file. S_FALSE when the file or folder
  // does not exist (only the path is kept); E_INVALIDARG for an empty path; the reader's failure,
  // with the partly read tree left for the caller to release. A file that cannot be opened for
  // writing makes every organization read-only. Packages and legacy collections are unpacked
  // or converted first (gallery_manifest_package.h).
  HRESULT Open(const CFilePath& path, IGalleryProgressObserver* observer, bool cacheAllowed);
  // ".xml" writes the manifest file (and, asked and not unpacked, its cache); another extension
  // writes the binary cache form. Packages, folders and legacy collections as
  // gallery_manifest_package.h writes them.
  HRESULT WriteFile(const CFilePath& target, bool alsoWriteCache);
  // Under the gallery lock: writes the manifest to its own path with the cache, clears the
  // modified flag and records the file's new time. E_ABORT, writing nothing, when the file changed
  // on disk since it was read.
  HRESULT Save();
  // False only when the file exists and was written after the recorded time.
  bool IsUpToDate() const;
  // Deep: the parts all present and valid.
  bool IsValid(bool deep) const;
  // The node of this manifest matching a node of another copy of the collection: the same
  // organization identifier, then folder identifiers from the top down; null when a step fails.
  CGalleryObject* FindPathToNode(const CGalleryObject* node) const;

 private:
  HRESULT OpenXml(const CFilePath& file, IGalleryProgressObserver* observer, bool cacheAllowed);
  HRESULT ReadXml(const CFilePath& file, IGalleryProgressObserver* observer);
  HRESULT WriteXml(const CFilePath& target) const;
  // The binary cache form (gallery_manifest_cache.cpp).
  HRESULT LoadCache(const CFilePath& cacheFile);
  HRESULT WriteCache(const CFilePath& cacheFile) const;

 public:
  // A cache image (the whole file) becomes this manifest's tree: E_FAIL for a wrong header, size
  // or CRC, E_POINTER for records that do not check out; the manifest is unchanged then.
  HRESULT LoadCacheImage(const std::vector<BYTE>& image, const CFilePath& source);

 private:
  HRESULT MakeParts();

  friend HRESULT CreateGalleryManifest(CGalleryManifest** out);
};

// Type 4, fresh metadata, string versions, file time, empty organization list and texts.
HRESULT CreateGalleryManifest(CGalleryManifest** out);
// Closes the manifest and frees it.
void ReleaseGalleryManifest(CGalleryManifest** manifest);
// Where the binary cache of the manifest file lies: the gallery's cache folder, the name of the
// manifest's folder followed by "_%08x.cache" with the djb2 hash of the lower-cased path, all
// lower-cased ("art_98ea248c.cache").
CFilePath GetGalleryCachePath(const CFilePath& manifestPath);
// The manifest's cache image: header, CRC, records.
HRESULT WriteGalleryManifestCache(const CGalleryManifest& manifest, std::vector<BYTE>* image);
// The manifest's XML text through the writer (the declaration first); the first writer failure.
HRESULT WriteGalleryManifestXml(const CGalleryManifest& manifest, IKAVRAXMLWriter* writer);
