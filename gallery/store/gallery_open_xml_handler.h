// The reader of "imsmanifest.xml": builds a manifest's organizations, folder trees and items,
// with the LOM metadata of each, from the events of the gallery's XML parser.
//
// Element names are matched literally, prefixes included; elements the tables do not name are
// passed over. The structure rules of the tables end the parse with E_FAIL, leaving the tree
// built so far in the manifest. Folders nest at most kMaxFolderDepth deep (a file cannot make the
// reader, the writer or the cache recurse without bound), and the items waiting for their
// resource are found by reference in constant time, so a large collection reads in linear time.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "gallery/store/gallery_cache_reader.h"
#include "gallery/store/gallery_sax_handler.h"

struct CGalleryManifest;
struct CGalleryOrganization;
struct CGalleryFolder;
struct CGalleryItem;
struct CGalleryMetadata;
struct CGalleryMultilingualString;
class IGalleryProgressObserver;

class KAVRASaxOpenXmlHandler : public KAVRASaxContentHandler {
 public:
  static constexpr int kMaxFolderDepth = CGalleryCacheReader::kMaxFolderDepth;

  KAVRASaxOpenXmlHandler(CGalleryManifest* manifest, IGalleryProgressObserver* observer);
  ~KAVRASaxOpenXmlHandler() override;

  HRESULT startElement(const CSaxText& uri, const CSaxText& localName, const CSaxText& qName,
                       const CSaxAttributes& attributes, const CSaxText& text, uint32_t position,
                       uint32_t length) override;
  HRESULT endElement(const CSaxText& uri, const CSaxText& localName, const CSaxText& qName, uint32_t position,
                     uint32_t length) override;

  // One start or end element: the attributes and the element's leading text.
  struct CEvent {
    const CSaxAttributes* attributes;
    const CSaxText* text;
  };

 private:
  using Handler = HRESULT (KAVRASaxOpenXmlHandler::*)(const CEvent&);
  struct CRule {
    const char* name;
    Handler handler;
  };
  static const CRule kStartRules[];
  static const CRule kEndRules[];

  HRESULT StartOrganization(const CEvent& e);
  HRESULT StartItem(const CEvent& e);
  HRESULT StartTitle(const CEvent& e);
  HRESULT StartMetadata(const CEvent& e);
  HRESULT StartGeneral(const CEvent& e);
  HRESULT StartIdentifier(const CEvent& e);
  HRESULT StartEntry(const CEvent& e);
  HRESULT StartLomTitle(const CEvent& e);
  HRESULT StartKeyword(const CEvent& e);
  HRESULT StartScratch(const CEvent& e);
  HRESULT StartStringVersions(const CEvent& e);
  HRESULT StartString(const CEvent& e);
  HRESULT StartFormat(const CEvent& e);
  HRESULT StartOriginalId(const CEvent& e);
  HRESULT StartShowIn(const CEvent& e);
  HRESULT StartHideIn(const CEvent& e);
  HRESULT StartCreation(const CEvent& e);
  HRESULT StartRequirement(const CEvent& e);
  HRESULT StartOrComposite(const CEvent& e);
  HRESULT StartPlatform(const CEvent& e);
  HRESULT StartType(const CEvent& e);
  HRESULT StartName(const CEvent& e);
  HRESULT StartValue(const CEvent& e);
  HRESULT StartMinimum(const CEvent& e);
  HRESULT StartMaximum(const CEvent& e);
  HRESULT StartResource(const CEvent& e);
  HRESULT StartResources(const CEvent& e);

  HRESULT EndMetadata(const CEvent& e);
  HRESULT EndLomTitle(const CEvent& e);
  HRESULT EndKeyword(const CEvent& e);
  HRESULT EndStringVersions(const CEvent& e);
  HRESULT EndSortKey(const CEvent& e);
  HRESULT EndVersion(const CEvent& e);
  HRESULT EndRequirement(const CEvent& e);
  HRESULT EndOrComposite(const CEvent& e);
  HRESULT EndPlatform(const CEvent& e);
  HRESULT EndType(const CEvent& e);
  HRESULT EndName(const CEvent& e);
  HRESULT EndGeneral(const CEvent& e);
  HRESULT EndItem(const CEvent& e);
  HRESULT EndOrganization(const CEvent& e);
  HRESULT EndOrganizations(const CEvent& e);
  HRESULT EndResources(const CEvent& e);

  HRESULT StoreVersion(bool maximum, const CEvent& e);
  // Takes the scratch string's English text and frees it.
  std::u16string TakeScratchText();

  CGalleryManifest* m_manifest;
  IGalleryProgressObserver* m_observer;
  CGalleryOrganization* m_organization = nullptr;
  CGalleryFolder* m_folder = nullptr;
  std::vector<CGalleryFolder*> m_folderStack;
  CGalleryItem* m_item = nullptr;
  std::unordered_multimap<std::u16string, CGalleryItem*> m_waiting;  // by identifierref
  CGalleryMetadata* m_target = nullptr;
  CGalleryMultilingualString* m_strings = nullptr;
  CGalleryMultilingualString* m_scratch = nullptr;
  std::u16string m_title;
  bool m_inGeneral = false, m_inIdentifier = false, m_inRequirement = false, m_inOrComposite = false;
  bool m_inPlatform = false, m_inType = false, m_inName = false, m_browser = false;
  std::u16string m_platformName;
};
