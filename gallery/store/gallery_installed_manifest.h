// The quick reader of kept copies of data-file manifests: it reads only the head of an
// "imsmanifest*.xml" (the collection's identifier, its lifecycle version and the per-language
// versions) and stops as soon as it has both values; and the scan that maps identifiers to the
// kept copies of a folder. The kept copies lie in a target collection's "Uninstall" folder under
// names made from the collection identifier.
//
// Rules: element names are compared literally, prefixes included; a file whose LOM block lacks
// the identifier or the version is left out of the scan.
#pragma once

#include <QString>
#include <map>
#include <string>
#include <unordered_map>

#include "core/files/path.h"
#include "gallery/store/gallery_sax_handler.h"

// The folder of kept copies inside a target collection's folder.
inline constexpr char16_t kGalleryUninstallFolder[] = u"Uninstall";

class CGalleryInstalledManifest : public KAVRASaxContentHandler {
 public:
  // Reads the file: S_OK once both the identifier and the version were found, else E_FAIL.
  HRESULT Parse(const CFilePath& path);

  const CFilePath& GetPath() const { return m_path; }
  const std::u16string& GetIdentifier() const { return m_identifier; }
  const std::u16string& GetVersion() const { return m_version; }
  // "kavragallery:stringversions": language code to version text.
  const std::map<std::u16string, std::u16string>& GetLanguageVersions() const { return m_languageVersions; }

  HRESULT startElement(const CSaxText& uri, const CSaxText& localName, const CSaxText& qName,
                       const CSaxAttributes& attributes, const CSaxText& text, uint32_t position,
                       uint32_t length) override;
  HRESULT endElement(const CSaxText& uri, const CSaxText& localName, const CSaxText& qName, uint32_t position,
                     uint32_t length) override;

 private:
  CFilePath m_path;
  int m_state = -1;
  HRESULT m_result = E_FAIL;
  std::u16string m_identifier;
  bool m_hasIdentifier = false;
  std::u16string m_version;
  bool m_hasVersion = false;
  std::map<std::u16string, std::u16string> m_languageVersions;
};

using CGalleryInstalledManifestMap = std::unordered_map<std::u16string, CGalleryInstalledManifest>;

// Adds every readable "imsmanifest*.xml" of the folder under its identifier (a later file of the
// same identifier replaces an earlier one). S_OK.
HRESULT ScanInstalledManifests(CGalleryInstalledManifestMap& map, const CFolderPath& folder);
// The entry of the identifier, or null.
const CGalleryInstalledManifest* FindInstalledManifest(const CGalleryInstalledManifestMap& map,
                                                       std::u16string_view identifier);
// "imsmanifest<hash of the identifier><hash of it reversed>.xml", lower-case hexadecimal digits.
QString GetUninstallCopyName(std::u16string_view identifier);
