// The data-file catalogue reader; see the header for the rules.
#include "gallery/tasks/gallery_data_catalogue.h"

#include <tinyxml.h>

#include <QStringList>
#include <charconv>
#include <cstdio>

#include "core/xml/xml_reader.h"

namespace {

constexpr int kSha256HexDigits = 64;

QString Utf8(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

HRESULT RequiredAttribute(const TiXmlElement* element, const char* name, QString& value) {
  const char* text = element->Attribute(name);
  if (!text) return E_INVALIDARG;
  value = Utf8(text);
  return S_OK;
}

// A "%d" attribute; 0 when absent or no number.
int IntAttribute(const TiXmlElement* element, const char* name) {
  const char* text = element->Attribute(name);
  if (!text) return 0;
  int value = 0;
  const std::string_view view(text);
  // The parse starts at the first character and stops at the first one that does not fit a number:
  // "12 MB" gives 12, while a leading space or an out-of-range number leaves the 0.
  std::from_chars(view.data(), view.data() + view.size(), value);
  return value;
}

QString TextOf(const TiXmlElement* element) {
  std::string text;
  GetXmlElementTextA(element, text);
  return QString::fromStdString(text).trimmed();
}

bool IsSha256(const QString& text) {
  if (text.size() != kSha256HexDigits) return false;
  for (const QChar c : text)
    if (!c.isDigit() && (c < u'a' || c > u'f')) return false;
  return true;
}

// The "sha256" attribute in lower case; empty when it is missing or no hash.
QString Sha256Attribute(const TiXmlElement* element) {
  // IsSha256 refuses upper-case letters, so the text is trimmed and lowered first. A hash of 63
  // digits is treated like a missing one.
  const QString hash = Utf8(element->Attribute("sha256")).trimmed().toLower();
  return IsSha256(hash) ? hash : QString();
}

// "en:1.2;fr:1.0" into language → version.
std::map<QString, QString> StringVersions(const char* text) {
  std::map<QString, QString> versions;
  for (const QString& pair : Utf8(text).split(u';', Qt::SkipEmptyParts)) {
    const qsizetype colon = pair.indexOf(u':');
    // The first colon splits the pair, and a pair without a colon or with nothing before it is
    // dropped. "en:1.2;fr;:3" yields just en → 1.2; a repeated language keeps its last version.
    if (colon > 0) versions[pair.left(colon).trimmed()] = pair.mid(colon + 1).trimmed();
  }
  return versions;
}

HRESULT ReadFiles(const TiXmlElement* files, CGalleryDataPackage& package) {
  for (const TiXmlElement* child = files->FirstChildElement(); child; child = child->NextSiblingElement()) {
    CGalleryDataFile file;
    file.name = TextOf(child);
    if (const HRESULT hr = RequiredAttribute(child, "id", file.identifier); FAILED(hr)) return hr;
    if (const HRESULT hr = RequiredAttribute(child, "version", file.version); FAILED(hr)) return hr;
    if (!IsPlainGalleryCatalogueName(file.name)) return E_ACCESSDENIED;
    file.sha256 = Sha256Attribute(child);
    file.stringVersions = StringVersions(child->Attribute("strings"));
    package.files.push_back(std::move(file));
  }
  return S_OK;
}

HRESULT ReadPackage(const TiXmlElement* element, CGalleryDataPackage& package) {
  if (const HRESULT hr = RequiredAttribute(element, "id", package.identifier); FAILED(hr)) return hr;
  if (const HRESULT hr = RequiredAttribute(element, "version", package.version); FAILED(hr)) return hr;
  package.size = IntAttribute(element, "size");
  package.count = IntAttribute(element, "count");
  package.diskSize = IntAttribute(element, "disksize");
  const TiXmlElement* title = element->FirstChildElement("title");
  const TiXmlElement* files = element->FirstChildElement("files");
  // Both elements must exist but may have no children, so a package without titles or files is
  // still read.
  if (!title || !files) return E_FAIL;
  for (const TiXmlElement* child = title->FirstChildElement(); child; child = child->NextSiblingElement()) {
    QString language;
    if (const HRESULT hr = RequiredAttribute(child, "language", language); FAILED(hr)) return hr;
    package.titles[language] = TextOf(child);
  }
  if (const HRESULT hr = ReadFiles(files, package); FAILED(hr)) return hr;
  // Translation files are optional. A hash is stored only when it is valid, so a language absent
  // from translationSha256 has none to compare with.
  if (const TiXmlElement* strings = element->FirstChildElement("strings")) {
    for (const TiXmlElement* child = strings->FirstChildElement(); child; child = child->NextSiblingElement()) {
      QString language;
      if (const HRESULT hr = RequiredAttribute(child, "language", language); FAILED(hr)) return hr;
      const QString name = TextOf(child);
      if (!IsPlainGalleryCatalogueName(name)) return E_ACCESSDENIED;
      package.translationFiles[language] = name;
      if (const QString hash = Sha256Attribute(child); !hash.isEmpty()) package.translationSha256[language] = hash;
    }
  }
  return S_OK;
}

}  // namespace

QString CGalleryDataPackage::GetTitle(const QString& language) const {
  const auto found = titles.find(language);
  if (found != titles.end()) return found->second;
  // The map is ordered by language code, so the fallback is the lowest code: with titles for "en"
  // and "de" and a request for "fr", the "de" title is returned.
  return titles.empty() ? QString() : titles.begin()->second;
}

bool IsPlainGalleryCatalogueName(const QString& name) {
  if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\')) return false;
  if (name.size() >= 2 && name[1] == u':') return false;  // a drive prefix
  for (const QChar c : name)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
  // The split keeps empty parts, which is how "a//b" and "a/" are refused. "data/en/x.xml" passes,
  // and so does "..a", since a part must equal the dots to fail.
  for (const QString& part : name.split(u'/'))
    if (part.isEmpty() || part == u"." || part == u"..") return false;
  return true;
}

int CompareGalleryDataVersions(const QString& a, const QString& b) {
  // This is text order, not numeric order: "10" sorts before "9" because '1' is less than '9'. The
  // result is narrowed to -1, 0 or 1.
  const int order = QString::compare(a, b, Qt::CaseSensitive);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

HRESULT ReadGalleryCatalogue(std::string_view text, CGalleryCatalogue& catalogue) {
  // Emptied before parsing, so a failed read leaves no packages of an earlier one.
  catalogue = {};
  TiXmlDocument document;
  if (const HRESULT hr = ParseXmlString(document, text); FAILED(hr)) return hr;
  const TiXmlElement* root = document.RootElement();
  const TiXmlElement* categories = root ? root->FirstChildElement("categories") : nullptr;
  if (!categories) return E_FAIL;
  // Packages gather in a local catalogue that is moved to the caller after the last check, so an
  // error in the third package does not hand out the first two.
  CGalleryCatalogue read;
  for (const TiXmlElement* child = categories->FirstChildElement(); child; child = child->NextSiblingElement()) {
    CGalleryDataPackage package;
    if (const HRESULT hr = ReadPackage(child, package); FAILED(hr)) return hr;
    read.packages.push_back(std::move(package));
  }
  const TiXmlElement* mandatory = root->FirstChildElement("mandatory");
  // The removals are optional, and an entry without an id is skipped rather than failing the read.
  if (const TiXmlElement* removals = mandatory ? mandatory->FirstChildElement("removals") : nullptr) {
    for (const TiXmlElement* child = removals->FirstChildElement(); child; child = child->NextSiblingElement())
      if (const char* id = child->Attribute("id")) read.removals.push_back(Utf8(id));
  }
  catalogue = std::move(read);
  return S_OK;
}

QString FormatGalleryByteSize(unsigned bytes) {
  constexpr double kKilo = 1024.0, kMega = 1048576.0, kGiga = 1073741824.0;
  char text[64];
  // Formatted by hand so that the decimal point is the same in every locale.
  const auto oneDecimal = [&](double value, const char* unit) {
    // Adding 0.5 rounds to the nearest tenth: 1536 bytes give 15 tenths and "1.5 KB", while 10239
    // bytes give 100 tenths and "10.0 KB".
    const long long tenths = static_cast<long long>(value * 10.0 + 0.5);
    std::snprintf(text, sizeof text, "%lld.%lld %s", tenths / 10, tenths % 10, unit);
  };
  // Below ten units one decimal is shown; from ten on, integer division drops the fraction, so
  // 20000 bytes become "19 KB". Gigabytes keep the decimal throughout, as a 32-bit count reaches
  // at most "4.0 GB".
  if (bytes < 1024u)
    std::snprintf(text, sizeof text, "%u bytes", bytes);
  else if (bytes < 10240u)
    oneDecimal(bytes / kKilo, "KB");
  else if (bytes < 1048576u)
    std::snprintf(text, sizeof text, "%u KB", bytes / 1024u);
  else if (bytes < 10485760u)
    oneDecimal(bytes / kMega, "MB");
  else if (bytes < 1073741824u)
    std::snprintf(text, sizeof text, "%u MB", bytes / 1048576u);
  else
    oneDecimal(bytes / kGiga, "GB");
  return QString::fromLatin1(text);
}
