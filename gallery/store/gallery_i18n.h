// A collection translation ("i18n.xml"): for one language, the title and keywords of nodes of one
// or more collections, and a language string version per collection. Read from a plain file or
// from the "i18n.xml" entry of a ZIP archive, written the same two ways, collected from a
// manifest (its texts in the language) and applied to one (replacing that language's texts).
//
// The file comes from data-file packages, so it is read through the gallery's parser with its
// size bounded; element names are matched literally and other elements are passed over. Files
// are written the one way (in memory first, then a temporary beside the target renamed over it).
#pragma once

#include <string>
#include <vector>

#include "core/files/path.h"
#include "gallery/store/gallery_sax_handler.h"

struct CGalleryManifest;

class CGalleryI18N : public KAVRASaxContentHandler {
 public:
  // The most an archive's "i18n.xml" entry is read into memory with.
  static constexpr long long kMaxEntryBytes = 64LL << 20;

  struct CNodeEntry {
    std::u16string identifier, title;
    std::vector<std::u16string> keywords;
  };
  struct CManifestEntry {
    std::u16string identifier, version;
    std::vector<CNodeEntry> nodes;
  };

  // ".xml" (any case) is parsed as a file, ".zip" from its "i18n.xml" entry; E_FAIL for another
  // extension or an unreadable entry; else the parser's result (entries read so far are kept).
  HRESULT Load(const CFilePath& path);
  // ".xml" writes the file; ".zip" adds the entry "i18n.xml" to the archive, or makes a new
  // archive holding only that entry; E_FAIL for another extension or when the archive step fails.
  HRESULT Save(const CFilePath& path) const;
  // The text of the file (the declaration first).
  HRESULT WriteText(std::string* text) const;

  const std::u16string& GetLanguage() const { return m_language; }
  void SetLanguage(std::u16string language) { m_language = std::move(language); }
  const std::vector<CManifestEntry>& GetManifests() const { return m_manifests; }

  // Appends an entry made of the manifest's texts in the language (exact matches only).
  HRESULT Collect(const CGalleryManifest* manifest);
  // Writes the entry of the manifest into it; S_FALSE when the file has none. The manifest is not
  // saved.
  HRESULT Apply(CGalleryManifest* manifest) const;

  HRESULT startElement(const CSaxText& uri, const CSaxText& localName, const CSaxText& qName,
                       const CSaxAttributes& attributes, const CSaxText& text, uint32_t position,
                       uint32_t length) override;

 private:
  std::u16string m_language;
  std::vector<CManifestEntry> m_manifests;
  // While reading: the entries being filled (indices, -1 for none).
  int m_manifest = -1;
  int m_node = -1;
};
