// The quick reader of kept data-file manifests and the scan of a folder of them.
#include "gallery/store/gallery_installed_manifest.h"

#include <algorithm>
#include <array>
#include <vector>

#include "gallery/store/gallery_sax_parser.h"
#include "gallery/store/gallery_text.h"

namespace {

// What a start element does besides moving to a new state.
enum class EStartAction { kMove, kLanguageVersion, kIdentifier, kVersion };

// The reader is a state machine: a rule applies while m_state equals state and the element has
// this literal name. Actions other than kMove keep the state, so their next just repeats it.
struct CStartRule {
  int state;
  const char* element;
  int next;  // for kMove
  EStartAction action;
};

// Tried in order; the first rule of the state and the element decides.
constexpr std::array<CStartRule, 11> kStartRules = {{
    {0, "manifest", 1, EStartAction::kMove},
    {1, "kavragallery:stringversions", 2, EStartAction::kMove},
    {2, "lom:string", 2, EStartAction::kLanguageVersion},
    {1, "metadata", 2, EStartAction::kMove},
    {2, "lom:lom", 3, EStartAction::kMove},
    {3, "lom:general", 4, EStartAction::kMove},
    {4, "lom:identifier", 5, EStartAction::kMove},
    {5, "lom:entry", 5, EStartAction::kIdentifier},
    {3, "lom:lifeCycle", 6, EStartAction::kMove},
    {6, "lom:version", 7, EStartAction::kMove},
    {7, "lom:string", 7, EStartAction::kVersion},
}};

struct CEndRule {
  int state;
  const char* element;
  int next;
};

// These rows lead back to the enclosing block. Without the lom:general row, a following
// lom:lifeCycle would be met in state 4, where no start rule names it, and the version would be
// missed.
constexpr std::array<CEndRule, 5> kEndRules = {{
    {2, "kavragallery:stringversions", 1},
    {5, "lom:identifier", 4},
    {4, "lom:general", 3},
    {7, "lom:version", 6},
    {6, "lom:lifeCycle", 3},
}};

// A positive code, so it does not read as a failure; startElement returns it once nothing more is
// needed from the file.
constexpr HRESULT kStopParse = 1;

}  // namespace

// The parser's own return value is ignored: m_result starts as E_FAIL and becomes S_OK only when
// startElement has both values, so a broken or incomplete file fails here.
HRESULT CGalleryInstalledManifest::Parse(const CFilePath& path) {
  m_path = path;
  m_state = 0;
  m_result = E_FAIL;
  SaxParseFile(path, *this);
  return m_result;
}

// Typical path to the identifier: manifest 0 to 1, metadata to 2, lom:lom to 3, lom:general to 4,
// lom:identifier to 5, where lom:entry supplies the text. Elements without a rule are passed over
// and leave the state unchanged.
HRESULT CGalleryInstalledManifest::startElement(const CSaxText&, const CSaxText&, const CSaxText& qName,
                                                const CSaxAttributes& attributes, const CSaxText& text, uint32_t,
                                                uint32_t) {
  const auto rule = std::find_if(kStartRules.begin(), kStartRules.end(),
                                 [&](const CStartRule& r) { return r.state == m_state && qName.Equals(r.element); });
  if (rule == kStartRules.end()) return 0;
  switch (rule->action) {
    case EStartAction::kMove: m_state = rule->next; return 0;
    case EStartAction::kLanguageVersion:
      m_languageVersions[attributes.GetValue("language").ToString()] = text.ToString();
      return 0;
    case EStartAction::kIdentifier:
      m_identifier = text.ToString();
      m_hasIdentifier = true;
      break;
    case EStartAction::kVersion:
      m_version = text.ToString();
      m_hasVersion = true;
      break;
  }
  // The two values may come in either order, so the test runs after each of them. A present but
  // empty text counts as found.
  if (!m_hasIdentifier || !m_hasVersion) return 0;
  m_result = S_OK;
  return kStopParse;
}

HRESULT CGalleryInstalledManifest::endElement(const CSaxText&, const CSaxText&, const CSaxText& qName, uint32_t,
                                              uint32_t) {
  for (const CEndRule& rule : kEndRules) {
    if (rule.state == m_state && qName.Equals(rule.element)) {
      m_state = rule.next;
      return 0;
    }
  }
  // Reaching the end of the LOM block here means that one of the values was missing, since finding
  // both would have stopped the parse earlier.
  return qName.Equals("lom:lom") ? E_FAIL : 0;
}

HRESULT ScanInstalledManifests(CGalleryInstalledManifestMap& map, const CFolderPath& folder) {
  std::vector<CFilePath> files;
  folder.ListFiles(QStringLiteral("imsmanifest*.xml"), files);
  // Sorting makes the winner among files with the same identifier depend on their names, not on
  // the order of the listing.
  SortPathsByFileName(files);
  for (const CFilePath& file : files) {
    CGalleryInstalledManifest entry;
    if (entry.Parse(file) < 0) continue;
    // The key is copied before the entry is moved, as GetIdentifier returns a reference into that
    // entry.
    const std::u16string identifier = entry.GetIdentifier();
    map.insert_or_assign(identifier, std::move(entry));
  }
  return S_OK;
}

// The pointer leads into the map: it ends with the entry, and a rescan that finds the same
// identifier overwrites what it points to.
const CGalleryInstalledManifest* FindInstalledManifest(const CGalleryInstalledManifestMap& map,
                                                       std::u16string_view identifier) {
  const auto found = map.find(std::u16string(identifier));
  return found == map.end() ? nullptr : &found->second;
}

// The hexadecimal digits are not padded: hashes 0x1a and 0x2b give "imsmanifest1a2b.xml". The name
// fits the pattern that ScanInstalledManifests lists.
QString GetUninstallCopyName(std::u16string_view identifier) {
  std::u16string reversed(identifier);
  std::reverse(reversed.begin(), reversed.end());
  return QStringLiteral("imsmanifest%1%2.xml")
      .arg(HashGalleryPath(identifier), 0, 16)
      .arg(HashGalleryPath(reversed), 0, 16);
}
