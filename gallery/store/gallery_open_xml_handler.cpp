// The reader of "imsmanifest.xml", rule by rule.
#include "gallery/store/gallery_open_xml_handler.h"

#include <iterator>

#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "gallery/store/gallery_name_value_list.h"
#include "gallery/store/gallery_progress_observer.h"
#include "gallery/store/gallery_time.h"

namespace {

// Turns parse events into gallery nodes through two tables that map element names to start and end
// handlers. The open organization, folder and item are held as members, and each new node joins
// its parent's list at once, so the manifest keeps it even if the parse stops. m_target is the
// metadata that field elements write to and m_strings the list that lom:string adds to; start
// handlers set them and end handlers clear them. Items wait in m_waiting until the resource they
// name supplies their href, so resources must come after the organizations.
constexpr char16_t kEnglish[] = u"en";

// Neither trims nor maps the empty mark, so a caller that cares about it, as StartString does for
// the language, tests for it itself.
std::u16string Decoded(const CSaxText& text) { return text.ToString(); }

// The text without leading blanks, and "" for the empty mark alone.
std::u16string LeadingTrimmed(const CSaxText& text) {
  std::u16string value = text.ToString();
  // Only the front is trimmed: a line break, two blanks and "Forms " give "Forms ", with the
  // trailing blank kept. The empty mark is tested after the trimming, so a mark behind blanks also
  // gives "".
  size_t start = 0;
  while (start < value.size() &&
         (value[start] == u' ' || value[start] == u'\t' || value[start] == u'\r' || value[start] == u'\n'))
    ++start;
  value.erase(0, start);
  return IsEmptyGalleryText(value.c_str()) ? std::u16string() : value;
}

// A text field's value: "" for the empty mark.
std::u16string FieldText(const CSaxText& text) {
  std::u16string value = text.ToString();
  return IsEmptyGalleryText(value.c_str()) ? std::u16string() : value;
}

// A null result means that no rule exists, which both callers treat as success.
template <class Rule>
const Rule* FindRule(const Rule* first, const Rule* last, const CSaxText& name) {
  for (const Rule* rule = first; rule != last; ++rule)
    if (name.Equals(rule->name)) return rule;
  return nullptr;
}

}  // namespace

// The plain title and lom:title are separate rules: the first only stores a fallback text, the
// second opens the metadata's title list. lom:identifier raises a flag here but has no end rule;
// StartEntry and EndMetadata lower it.
const KAVRASaxOpenXmlHandler::CRule KAVRASaxOpenXmlHandler::kStartRules[] = {
    {"organization", &KAVRASaxOpenXmlHandler::StartOrganization},
    {"item", &KAVRASaxOpenXmlHandler::StartItem},
    {"title", &KAVRASaxOpenXmlHandler::StartTitle},
    {"metadata", &KAVRASaxOpenXmlHandler::StartMetadata},
    {"lom:general", &KAVRASaxOpenXmlHandler::StartGeneral},
    {"lom:identifier", &KAVRASaxOpenXmlHandler::StartIdentifier},
    {"lom:entry", &KAVRASaxOpenXmlHandler::StartEntry},
    {"lom:title", &KAVRASaxOpenXmlHandler::StartLomTitle},
    {"lom:keyword", &KAVRASaxOpenXmlHandler::StartKeyword},
    {"lom:version", &KAVRASaxOpenXmlHandler::StartScratch},
    {"kavragallery:sortoverride", &KAVRASaxOpenXmlHandler::StartScratch},
    {"gallery:sortkey", &KAVRASaxOpenXmlHandler::StartScratch},
    {"kavragallery:stringversions", &KAVRASaxOpenXmlHandler::StartStringVersions},
    {"lom:string", &KAVRASaxOpenXmlHandler::StartString},
    {"lom:format", &KAVRASaxOpenXmlHandler::StartFormat},
    {"kavragallery:originalid", &KAVRASaxOpenXmlHandler::StartOriginalId},
    {"kavragallery:showinlanguages", &KAVRASaxOpenXmlHandler::StartShowIn},
    {"kavragallery:hideinlanguages", &KAVRASaxOpenXmlHandler::StartHideIn},
    {"kavragallery:creationdatetime", &KAVRASaxOpenXmlHandler::StartCreation},
    {"gallery:creationdate", &KAVRASaxOpenXmlHandler::StartCreation},
    {"lom:requirement", &KAVRASaxOpenXmlHandler::StartRequirement},
    {"lom:orComposite", &KAVRASaxOpenXmlHandler::StartOrComposite},
    {"lom:platform", &KAVRASaxOpenXmlHandler::StartPlatform},
    {"lom:type", &KAVRASaxOpenXmlHandler::StartType},
    {"lom:name", &KAVRASaxOpenXmlHandler::StartName},
    {"lom:value", &KAVRASaxOpenXmlHandler::StartValue},
    {"lom:minimumVersion", &KAVRASaxOpenXmlHandler::StartMinimum},
    {"lom:maximumVersion", &KAVRASaxOpenXmlHandler::StartMaximum},
    {"resource", &KAVRASaxOpenXmlHandler::StartResource},
    {"resources", &KAVRASaxOpenXmlHandler::StartResources},
};

// A start handler that sets m_strings needs a partner here that clears it; otherwise the next
// lom:title or lom:keyword finds a list still open and fails.
const KAVRASaxOpenXmlHandler::CRule KAVRASaxOpenXmlHandler::kEndRules[] = {
    {"metadata", &KAVRASaxOpenXmlHandler::EndMetadata},
    {"lom:title", &KAVRASaxOpenXmlHandler::EndLomTitle},
    {"lom:keyword", &KAVRASaxOpenXmlHandler::EndKeyword},
    {"kavragallery:stringversions", &KAVRASaxOpenXmlHandler::EndStringVersions},
    {"kavragallery:sortoverride", &KAVRASaxOpenXmlHandler::EndSortKey},
    {"gallery:sortkey", &KAVRASaxOpenXmlHandler::EndSortKey},
    {"lom:version", &KAVRASaxOpenXmlHandler::EndVersion},
    {"lom:requirement", &KAVRASaxOpenXmlHandler::EndRequirement},
    {"lom:orComposite", &KAVRASaxOpenXmlHandler::EndOrComposite},
    {"lom:platform", &KAVRASaxOpenXmlHandler::EndPlatform},
    {"lom:type", &KAVRASaxOpenXmlHandler::EndType},
    {"lom:name", &KAVRASaxOpenXmlHandler::EndName},
    {"lom:general", &KAVRASaxOpenXmlHandler::EndGeneral},
    {"item", &KAVRASaxOpenXmlHandler::EndItem},
    {"organization", &KAVRASaxOpenXmlHandler::EndOrganization},
    {"organizations", &KAVRASaxOpenXmlHandler::EndOrganizations},
    {"resources", &KAVRASaxOpenXmlHandler::EndResources},
};

// The manifest must already have its organization list, metadata and string versions, because the
// handlers use them unchecked. The observer may be null.
KAVRASaxOpenXmlHandler::KAVRASaxOpenXmlHandler(CGalleryManifest* manifest, IGalleryProgressObserver* observer)
    : m_manifest(manifest), m_observer(observer) {}

// A parse that stops between StartScratch and TakeScratchText leaves the scratch list allocated.
// It is the only thing this object owns by raw pointer; the nodes belong to the manifest's tree.
KAVRASaxOpenXmlHandler::~KAVRASaxOpenXmlHandler() { ReleaseGalleryMultilingualString(&m_scratch); }

HRESULT KAVRASaxOpenXmlHandler::startElement(const CSaxText&, const CSaxText&, const CSaxText& qName,
                                             const CSaxAttributes& attributes, const CSaxText& text, uint32_t,
                                             uint32_t) {
  const CRule* rule = FindRule(std::begin(kStartRules), std::end(kStartRules), qName);
  return rule ? (this->*rule->handler)(CEvent{&attributes, &text}) : S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::endElement(const CSaxText&, const CSaxText&, const CSaxText& qName, uint32_t position,
                                           uint32_t length) {
  const CRule* rule = FindRule(std::begin(kEndRules), std::end(kEndRules), qName);
  if (rule) {
    // End handlers get null attributes and must not read them. Any result but S_OK, success codes
    // included, is returned before progress is reported.
    const HRESULT hr = (this->*rule->handler)(CEvent{nullptr, &kEmptySaxText});
    if (hr != S_OK) return hr;
  }
  if (m_observer) {
    // Position 50 of 200 reports 0.25; a length of zero reports 1.0 instead of dividing by it. A
    // negative answer ends the parse with that code.
    const HRESULT answer = m_observer->OnProgress(length ? static_cast<double>(position) / length : 1.0);
    if (answer < 0) return answer;
  }
  return S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::StartOrganization(const CEvent& e) {
  if (m_organization || m_folder || m_item) return E_FAIL;
  CGalleryOrganization* organization = nullptr;
  HRESULT hr = CreateGalleryOrganization(&organization);
  if (FAILED(hr)) return hr;
  organization->SetManifest(m_manifest);
  organization->SetReadOnly(e.attributes->GetValue("kavragallery:readonly").Equals("true"));
  // Until Add succeeds no list holds the organization, so the failure path must release it.
  // Afterwards the manifest has it, and later errors simply return.
  hr = m_manifest->organizations->Add(organization);
  if (FAILED(hr)) {
    ReleaseGalleryOrganization(&organization);
    return hr;
  }
  m_organization = organization;
  // EndOrganization wants m_target to be null again, and only EndMetadata clears it. An
  // organization that closes with no metadata element read since this point therefore fails the
  // parse.
  m_target = organization->metadata;
  return m_target->SetIdentifier(Decoded(e.attributes->GetValue("identifier")).c_str());
}

HRESULT KAVRASaxOpenXmlHandler::StartItem(const CEvent& e) {
  // Drops the title of the item before, which EndLomTitle or EndItem could otherwise use as the
  // fallback for this one.
  m_title.clear();
  const std::u16string reference = Decoded(e.attributes->GetValue("identifierref"));
  const std::u16string identifier = Decoded(e.attributes->GetValue("identifier"));
  // The same element stands for two kinds of node: with an identifierref it is a gallery item,
  // without one a folder. A gallery item needs an open folder and cannot lie inside another item.
  if (!reference.empty()) {
    if (!m_folder || m_item) return E_FAIL;
    CGalleryItem* item = nullptr;
    HRESULT hr = CreateGalleryItem(&item);
    if (FAILED(hr)) return hr;
    item->SetFolder(m_folder);
    hr = m_folder->items->Add(item);
    if (FAILED(hr)) {
      ReleaseGalleryItem(&item);
      return hr;
    }
    m_item = item;
    // A multimap, because several items may name the same resource.
    m_waiting.emplace(reference, item);
    m_target = item->metadata;
    // The href holds the bare reference only until StartResource replaces it with the resource's
    // own href.
    hr = item->SetHref(reference.c_str());
    return SUCCEEDED(hr) ? m_target->SetIdentifier(identifier.c_str()) : hr;
  }
  if (m_item || !m_organization) return E_FAIL;
  // The stack has one entry for each open folder, so its size is the current depth, tested before
  // another folder is made.
  if (static_cast<int>(m_folderStack.size()) >= kMaxFolderDepth) return E_FAIL;
  CGalleryFolder* folder = nullptr;
  HRESULT hr = CreateGalleryFolder(&folder);
  if (FAILED(hr)) return hr;
  folder->SetParent(m_folder);
  folder->SetOrganization(m_organization);
  // With no folder open this is a top-level folder, which goes into the organization's list and
  // has a null parent.
  hr = (m_folder ? m_folder->subfolders : m_organization->folders)->Add(folder);
  if (FAILED(hr)) {
    ReleaseGalleryFolder(&folder);
    return hr;
  }
  // Saves the enclosing folder for EndItem. Opening A and then B inside it leaves null and A on
  // the stack with B current; closing B brings back A, and closing A brings back null.
  m_folderStack.push_back(m_folder);
  m_folder = folder;
  m_target = folder->metadata;
  return m_target->SetIdentifier(identifier.c_str());
}

HRESULT KAVRASaxOpenXmlHandler::StartTitle(const CEvent& e) {
  m_title = LeadingTrimmed(*e.text);
  return S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::StartMetadata(const CEvent&) {
  // The innermost open node wins, and with none open the metadata is the manifest's. Choosing
  // again here matters for a folder whose metadata follows its children, since the end of theirs
  // cleared m_target.
  m_target = m_item           ? m_item->metadata
             : m_folder       ? m_folder->metadata
             : m_organization ? m_organization->metadata
                              : m_manifest->metadata;
  return S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::StartGeneral(const CEvent&) {
  m_inGeneral = true;
  return S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::StartIdentifier(const CEvent&) {
  if (m_target) m_inIdentifier = true;
  return S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::StartEntry(const CEvent& e) {
  if (!m_inGeneral || !m_inIdentifier || !m_target) return S_OK;
  // Lowered at once, so only the first entry after each lom:identifier counts. It replaces an
  // identifier taken from the element's attribute.
  m_inIdentifier = false;
  return m_target->SetIdentifier(FieldText(*e.text).c_str());
}

HRESULT KAVRASaxOpenXmlHandler::StartLomTitle(const CEvent&) {
  // String lists do not nest: one still open here would lose its remaining strings to the title.
  if (m_strings || !m_target) return E_FAIL;
  m_strings = m_target->title;
  return S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::StartKeyword(const CEvent&) {
  if (m_strings || !m_target) return E_FAIL;
  m_strings = m_target->keywords;
  return S_OK;
}

// Version and sort key are single texts in the metadata but arrive as a set of lom:string
// elements. They are gathered in a list owned here, from which TakeScratchText picks one text at
// the end element.
HRESULT KAVRASaxOpenXmlHandler::StartScratch(const CEvent&) {
  ReleaseGalleryMultilingualString(&m_scratch);
  const HRESULT hr = CreateGalleryMultilingualString(&m_scratch);
  if (SUCCEEDED(hr)) m_strings = m_scratch;
  return hr;
}

HRESULT KAVRASaxOpenXmlHandler::StartStringVersions(const CEvent&) {
  m_strings = m_manifest->stringVersions;
  return S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::StartString(const CEvent& e) {
  // Strings inside elements that opened no list have nowhere to go and are dropped without an
  // error.
  if (!m_strings) return S_OK;
  std::u16string language = Decoded(e.attributes->GetValue("language"));
  if (IsEmptyGalleryText(language.c_str())) language = kEnglish;
  const std::u16string text = LeadingTrimmed(*e.text);
  // The writer gives a node without keywords one empty English keyword, so that no element is
  // empty; it is no keyword, and reading it as one would give every such node an empty one.
  if (text.empty() && m_target && m_strings == m_target->keywords) return S_OK;
  return m_strings->Add(language.c_str(), text.c_str());
}

HRESULT KAVRASaxOpenXmlHandler::StartFormat(const CEvent& e) {
  // Goes by m_item rather than m_target, so a format given for a folder, an organization or the
  // manifest is ignored.
  return m_item ? m_item->metadata->SetFormat(FieldText(*e.text).c_str()) : S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::StartOriginalId(const CEvent& e) {
  return m_target ? m_target->SetOriginalId(FieldText(*e.text).c_str()) : S_OK;
}

// Our writer stores the language filters with every node; reading them back keeps a save from
// dropping them.
HRESULT KAVRASaxOpenXmlHandler::StartShowIn(const CEvent& e) {
  return m_target ? m_target->SetShowInLanguages(FieldText(*e.text).c_str()) : S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::StartHideIn(const CEvent& e) {
  return m_target ? m_target->SetHideInLanguages(FieldText(*e.text).c_str()) : S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::StartCreation(const CEvent& e) {
  return m_target ? m_target->SetCreationTime(ParseGalleryTime(FieldText(*e.text).c_str())) : S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::StartRequirement(const CEvent&) {
  if (m_target) m_inRequirement = true;
  return S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::StartOrComposite(const CEvent&) {
  // Each flag from here to StartName needs the enclosing one, so a type or name counts only on the
  // path requirement, orComposite, platform.
  if (m_inRequirement) m_inOrComposite = true;
  return S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::StartPlatform(const CEvent&) {
  if (m_inOrComposite) m_inPlatform = true;
  return S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::StartType(const CEvent&) {
  if (m_inPlatform) m_inType = true;
  return S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::StartName(const CEvent&) {
  if (m_inPlatform) m_inName = true;
  return S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::StartValue(const CEvent& e) {
  // lom:value is shared by type and name, and the flags tell which one it belongs to. A type other
  // than "browser" leaves m_browser false, so StoreVersion drops that platform's versions.
  if (m_inType && e.text->Equals("browser"))
    m_browser = true;
  else if (m_inName)
    m_platformName = FieldText(*e.text);
  return S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::StoreVersion(bool maximum, const CEvent& e) {
  // Type and name must come before the versions in the same platform. After type "browser" and
  // name "abc", a minimum of "12.0" is stored as the pair "abc", "12.0" in minimumVersions.
  if (!m_browser || m_platformName.empty() || !m_target) return S_OK;
  CGalleryNameValueList* list = maximum ? m_target->maximumVersions : m_target->minimumVersions;
  return list->Add(m_platformName, FieldText(*e.text));
}

HRESULT KAVRASaxOpenXmlHandler::StartMinimum(const CEvent& e) { return StoreVersion(false, e); }
HRESULT KAVRASaxOpenXmlHandler::StartMaximum(const CEvent& e) { return StoreVersion(true, e); }

HRESULT KAVRASaxOpenXmlHandler::StartResource(const CEvent& e) {
  // Finds all items that named this resource; a resource that no item names is passed over.
  const auto [first, last] = m_waiting.equal_range(Decoded(e.attributes->GetValue("identifier")));
  if (first == last) return S_OK;
  const std::u16string href = Decoded(e.attributes->GetValue("href"));
  for (auto it = first; it != last; ++it) {
    const HRESULT hr = it->second->SetHref(href.c_str());
    if (FAILED(hr)) return hr;
  }
  // What is left in the map at EndResources is then exactly the items without a resource. A second
  // resource with the same identifier finds nothing, so the first href stays.
  m_waiting.erase(first, last);
  return S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::StartResources(const CEvent&) { return m_organization ? E_FAIL : S_OK; }

HRESULT KAVRASaxOpenXmlHandler::EndMetadata(const CEvent&) {
  if (!m_target || m_strings) return E_FAIL;
  // The null tells EndItem and EndOrganization that the metadata is complete.
  m_target = nullptr;
  // A flag that no entry used up must not reach the next node, where a stray entry would overwrite
  // the identifier.
  m_inIdentifier = false;
  return S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::EndLomTitle(const CEvent&) {
  if (!m_strings) return E_FAIL;
  HRESULT hr = S_OK;
  // A lom:title without any string takes the text of the plain title element as its English title.
  if (m_strings->GetCount() == 0) hr = m_strings->Add(kEnglish, m_title.c_str());
  m_strings = nullptr;
  return hr;
}

HRESULT KAVRASaxOpenXmlHandler::EndKeyword(const CEvent&) {
  if (!m_strings) return E_FAIL;
  m_strings = nullptr;
  return S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::EndStringVersions(const CEvent&) {
  m_strings = nullptr;
  return S_OK;
}

std::u16string KAVRASaxOpenXmlHandler::TakeScratchText() {
  // The text is copied out before the list it comes from is released.
  std::u16string text = m_scratch ? std::u16string(GalleryTextView(m_scratch->GetText(kEnglish))) : std::u16string();
  ReleaseGalleryMultilingualString(&m_scratch);
  // m_strings may still point at the list just freed, so it must be cleared with it.
  m_strings = nullptr;
  return text;
}

HRESULT KAVRASaxOpenXmlHandler::EndSortKey(const CEvent&) {
  if (!m_strings) return E_FAIL;
  const std::u16string text = TakeScratchText();
  return m_target ? m_target->SetSortKey(text.c_str()) : S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::EndVersion(const CEvent&) {
  if (!m_strings) return E_FAIL;
  const std::u16string text = TakeScratchText();
  return m_target ? m_target->SetVersion(text.c_str()) : S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::EndRequirement(const CEvent&) {
  m_inRequirement = false;
  return S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::EndOrComposite(const CEvent&) {
  m_inOrComposite = false;
  return S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::EndPlatform(const CEvent&) {
  if (!m_inOrComposite) return S_OK;
  // Type and name describe one platform only; left set, they would be applied to the versions of
  // the next.
  m_inPlatform = m_browser = false;
  m_platformName.clear();
  return S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::EndType(const CEvent&) {
  if (m_inPlatform) m_inType = false;
  return S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::EndName(const CEvent&) {
  if (m_inPlatform) m_inName = false;
  return S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::EndGeneral(const CEvent&) {
  m_inGeneral = false;
  return S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::EndItem(const CEvent&) {
  // A gallery item always lies in a folder, so an empty stack means that nothing is open to be
  // closed.
  if (m_target || m_folderStack.empty()) return E_FAIL;
  if (m_item) {
    HRESULT hr = S_OK;
    // Metadata without a lom:title never reaches EndLomTitle, so the item gets the same fallback
    // here.
    if (m_item->metadata->title->GetCount() == 0) hr = m_item->metadata->title->Add(kEnglish, m_title.c_str());
    if (FAILED(hr)) return hr;
    if (IsEmptyGalleryText(m_item->metadata->identifier)) return E_FAIL;
    // Only the item closes. Items are not put on the stack, so the folder stays current for the
    // next one.
    m_item = nullptr;
    return S_OK;
  }
  if (!m_folder || IsEmptyGalleryText(m_folder->metadata->identifier)) return E_FAIL;
  m_folder = m_folderStack.back();
  m_folderStack.pop_back();
  return S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::EndOrganization(const CEvent&) {
  // m_folder is null only after every folder of the tree has closed.
  if (m_target || !m_organization || m_folder) return E_FAIL;
  if (IsEmptyGalleryText(m_organization->metadata->identifier)) return E_FAIL;
  m_organization = nullptr;
  return S_OK;
}

HRESULT KAVRASaxOpenXmlHandler::EndOrganizations(const CEvent&) { return m_organization ? E_FAIL : S_OK; }

// An item still waiting names a resource that never came, and its href is still the bare
// reference, so the parse fails.
HRESULT KAVRASaxOpenXmlHandler::EndResources(const CEvent&) { return m_waiting.empty() ? S_OK : E_FAIL; }
