// The metadata record every gallery node carries: identifier, version, sort key, MIME format,
// multilingual title and keywords, creation time, the identifier it was copied from, the
// languages it is shown or hidden in and the program versions it requires; with the language and
// requirement filters, the creation-time texts and the version comparison.
//
// A record belongs to one node and is released with it; its texts are gallery texts (the shared
// empty text when unset) and its lists are owned records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/hresult.h"

class CGalleryCacheReader;
class CGalleryCacheStream;
class CFilePath;
class CGalleryXmlWriter;
class TiXmlElement;
struct IKAVRAXMLWriter;
struct CGalleryMultilingualString;
struct CGalleryNameValueList;
struct CGalleryObject;

// The creation time of a damaged record.
constexpr int32_t kDamagedGalleryTime = -1;

struct CGalleryMetadata {
  const char16_t* identifier;
  const char16_t* version;
  const char16_t* sortKey;
  const char16_t* format;
  CGalleryMultilingualString* title;
  CGalleryMultilingualString* keywords;
  int32_t creationTime;  // seconds since 1970 (a 32-bit time_t); 0 when unknown
  const char16_t* originalId;
  const char16_t* showInLanguages;
  const char16_t* hideInLanguages;
  CGalleryNameValueList* minimumVersions;
  CGalleryNameValueList* maximumVersions;

  const char16_t* GetIdentifier() const { return identifier; }
  HRESULT SetIdentifier(const char16_t* text);
  const char16_t* GetVersion() const { return version; }
  HRESULT SetVersion(const char16_t* text);
  const char16_t* GetSortKey() const { return sortKey; }
  HRESULT SetSortKey(const char16_t* text);
  const char16_t* GetFormat() const { return format; }
  HRESULT SetFormat(const char16_t* text);
  int32_t GetCreationTime() const { return creationTime; }
  HRESULT SetCreationTime(int32_t time);
  const char16_t* GetOriginalId() const { return originalId; }
  HRESULT SetOriginalId(const char16_t* text);
  const char16_t* GetShowInLanguages() const { return showInLanguages; }
  HRESULT SetShowInLanguages(const char16_t* text);
  const char16_t* GetHideInLanguages() const { return hideInLanguages; }
  HRESULT SetHideInLanguages(const char16_t* text);
  CGalleryMultilingualString* GetTitle() const { return title; }
  CGalleryMultilingualString* GetKeywords() const { return keywords; }
  CGalleryNameValueList* GetMinimumVersions() const { return minimumVersions; }
  CGalleryNameValueList* GetMaximumVersions() const { return maximumVersions; }

  // Copies into target; its originalid becomes this record's originalid, or this identifier when
  // that is empty. E_INVALIDARG for null; the first failing step's error.
  HRESULT CopyTo(CGalleryMetadata* target) const;
  // Not shown when hide-in matches at level 2 or 3, or show-in is set and matches at 0 or 1; an
  // empty language means the gallery language.
  bool IsShownInLanguage(const char16_t* language = nullptr) const;
  // Against the model's installed programs (GetInstalledProgramList).
  bool MeetsGalleryRequirements() const;
  // The names of the minimum list, then those of the maximum list not yet listed.
  void GetRequirementNames(std::vector<std::u16string>& names) const;

  // The LOM record of metadata.xml and of the manifests (gallery_metadata_file.cpp). Reading
  // fills the fields whose elements exist and leaves the others; E_INVALIDARG for null, else S_OK.
  HRESULT ReadLomRecord(TiXmlElement* root);
  // The record from scratch; with omitDeclarations the lom:lom element declares no namespaces
  // (the manifests declare them once). The first writer failure ends it.
  HRESULT WriteLomRecord(IKAVRAXMLWriter* writer, bool omitDeclarations) const;
  void WriteLomRecord(CGalleryXmlWriter& writer, bool omitDeclarations) const;
  // Changes a parsed record to hold this metadata, keeping every element it does not own.
  void UpdateLomRecord(TiXmlElement* root) const;
  // The package's "metadata.xml" (read through the guarded XML reader); its error leaves the
  // fields unchanged.
  HRESULT ReadMetadataFromPackage(const CFilePath& package);
  // Stores the record as the package's "metadata.xml", updating the present one in place unless
  // fromScratch (or it cannot be read); E_FAIL when the package could not be updated.
  HRESULT WriteMetadataFile(const CFilePath& package, bool fromScratch) const;

  // The 48-byte record, its seven texts, the maximum and minimum lists, the title and keywords.
  HRESULT WriteCacheRecord(CGalleryCacheStream& stream) const;
  static HRESULT Relocate(CGalleryCacheReader& reader, uint32_t offset, CGalleryMetadata** out);
};

// Attaches a fresh record to the node: E_INVALIDARG when the node is null or has metadata.
HRESULT CreateGalleryMetadata(CGalleryObject* node);
// Frees the record's texts, lists and records, then the record (mapped memory excepted), and
// clears the node's pointer.
void ReleaseGalleryMetadata(CGalleryObject* node);
// The record alone, for callers that hold one without a node (the metadata file readers).
HRESULT CreateGalleryMetadataRecord(CGalleryMetadata** out);
void ReleaseGalleryMetadataRecord(CGalleryMetadata** metadata);
// Exists and its time is not kDamagedGalleryTime; deep: the seven texts present, both version
// lists and both multilingual records valid.
bool IsValidGalleryMetadata(const CGalleryMetadata* metadata, bool deep);
