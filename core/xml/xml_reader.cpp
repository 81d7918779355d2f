#include "core/xml/xml_reader.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/files/file_system.h"
#include "core/files/streams.h"
#include "platform/win/numbers.h"

namespace {

constexpr std::string_view kBase64Prefix = "data:;base64,";
constexpr std::string_view kFlashDataPrefix = "data:application/x-shockwave-flash;base64,";

// The attribute's value; E_INVALIDARG for a null element or a missing attribute, E_FAIL for an
// empty value unless empty values are allowed.
HRESULT AttributeText(const TiXmlElement* element, const char* name, bool allowEmpty, const char** text) {
  *text = element && name ? element->Attribute(name) : nullptr;
  if (!*text) return E_INVALIDARG;
  return **text || allowEmpty ? S_OK : E_FAIL;
}

const char* FirstText(const TiXmlElement* element) {
  const TiXmlNode* first = element ? element->FirstChild() : nullptr;
  return first && first->ToText() ? first->Value() : nullptr;
}

void RemoveAll(std::string& text, std::string_view what) {
  for (size_t at; (at = text.find(what)) != std::string::npos;) text.erase(at, what.size());
}

std::string_view SkipPlusBlank(std::string_view text) {
  return text.size() >= 2 && text[0] == '+' && text[1] == ' ' ? text.substr(2) : text;
}

// Decodes one group of four characters into out; the number of bytes (1 to 3), 0 for a bad group.
int DecodeGroup(const char* group, BYTE out[3]) {
  int v[4];
  for (int i = 0; i < 4; ++i) v[i] = Base64DecodeChar(group[i]);
  if (v[0] < 0 || v[1] < 0 || (v[2] < 0 && group[2] != '=') || (v[3] < 0 && group[3] != '=')) return 0;
  for (int& value : v) value = value < 0 ? 0 : value;
  out[0] = static_cast<BYTE>((v[0] << 2) | (v[1] >> 4));
  out[1] = static_cast<BYTE>(((v[1] & 15) << 4) | (v[2] >> 2));
  out[2] = static_cast<BYTE>(((v[2] & 3) << 6) | v[3]);
  return group[2] == '=' ? 1 : group[3] == '=' ? 2 : 3;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

template <class Element>
Element* FirstChildNamed(Element* element, const char* name) {
  return element && name ? element->FirstChildElement(name) : nullptr;
}

// Room for the longest UTF-8 sequence behind the last byte, and its terminator.
constexpr size_t kParsePadding = 8;

// The nesting depth that TinyXML's parser reaches on a text and the attributes it compares, found
// by reading the text step by step as that parser does (TinyXML 2.6.2 with UTF-8 and white space
// kept): an element's start tag, its attributes and content, text, entities, UTF-8 sequences,
// comments, CDATA sections, declarations and other "<" sections each end where the parser ends
// them. A guard that read them otherwise
// could be led to count levels the parser does not build, or miss levels it does: the parser ends
// "<?x" at its first ">", steps over a UTF-8 sequence whole (a "<" inside it included) and over a
// numeric entity up to its ";". Where the parser meets an error it stops descending, so the scan
// may stop there too.
class CParseCostScan {
 public:
  explicit CParseCostScan(std::string_view text) : m_text(text) {}

  CXmlParseCost Cost() {
    while (At() != 0 && Node()) {
    }
    return m_cost;
  }

 private:
  char At(size_t offset = 0) const { return m_at + offset < m_text.size() ? m_text[m_at + offset] : '\0'; }
  bool StartsWith(std::string_view prefix) const {
    return m_text.substr(std::min(m_at, m_text.size())).starts_with(prefix);
  }
  bool StartsWithNoCase(std::string_view prefix) const {
    for (size_t i = 0; i < prefix.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(At(i))) != prefix[i]) return false;
    }
    return true;
  }
  static bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
  // The parser takes every byte from 127 up for a letter.
  static bool IsNameStart(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 127 || std::isalpha(byte) || c == '_';
  }
  static bool IsNameChar(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 127 || std::isalnum(byte) || c == '_' || c == '-' || c == '.' || c == ':';
  }

  // White space, and the byte-order marks the parser passes over with it.
  void SkipSpace() {
    while (At() != 0) {
      if (At() == '\xEF' &&
          ((At(1) == '\xBB' && At(2) == '\xBF') || (At(1) == '\xBF' && (At(2) == '\xBE' || At(2) == '\xBF')))) {
        m_at += 3;
      } else if (IsSpace(At())) {
        ++m_at;
      } else {
        break;
      }
    }
  }
  // Past the first occurrence of the closing text, byte by byte; false when there is none.
  bool SkipPast(std::string_view closing) {
    const size_t found = m_text.find(closing, m_at);
    m_at = found == std::string_view::npos ? m_text.size() : found + closing.size();
    return found != std::string_view::npos;
  }
  // One character of text as the parser steps over it: a whole UTF-8 sequence by its first byte,
  // an entity, or one byte. False where the parser fails (a malformed numeric entity).
  bool StepCharacter() {
    const auto lead = static_cast<unsigned char>(At());
    if (lead >= 0xC0 && lead <= 0xF4) {
      m_at += lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      return true;
    }
    if (At() == '&' && At(1) == '#' && At(2) != 0) return StepNumericEntity();
    ++m_at;
    return true;
  }
  // "&#digits;" or "&#xhex;": the parser finds the first ";" and reads the digits back from it to
  // the nearest "#" (or "x"), whatever lies between the start and there.
  bool StepNumericEntity() {
    const bool hex = At(2) == 'x';
    if (hex && At(3) == 0) return false;
    const size_t semicolon = m_text.find(';', m_at + (hex ? 3 : 2));
    if (semicolon == std::string_view::npos) return false;
    for (size_t q = semicolon - 1; m_text[q] != (hex ? 'x' : '#'); --q) {
      if (!(hex ? std::isxdigit(static_cast<unsigned char>(m_text[q]))
                : std::isdigit(static_cast<unsigned char>(m_text[q]))))
        return false;
    }
    m_at = semicolon + 1;
    return true;
  }
  // Text up to the closing text (a quote, or the "<" that ends a text); false at the end or on a failure.
  bool ReadTextUntil(char closing) {
    while (At() != 0 && At() != closing) {
      if (!StepCharacter()) return false;
    }
    return At() != 0;
  }
  bool ReadName() {
    if (!IsNameStart(At())) return false;
    while (IsNameChar(At())) ++m_at;
    return true;
  }
  // name = "value", 'value' or a bare value.
  bool Attribute() {
    SkipSpace();
    if (!ReadName()) return false;
    SkipSpace();
    if (At() != '=') return false;
    ++m_at;
    SkipSpace();
    if (At() == '"' || At() == '\'') {
      const char quote = At();
      ++m_at;
      if (!ReadTextUntil(quote)) return false;
      ++m_at;
      return At() != 0;
    }
    while (At() != 0 && !IsSpace(At()) && At() != '/' && At() != '>') {
      if (At() == '"' || At() == '\'') return false;
      ++m_at;
    }
    return true;
  }
  // "<?xml": reads its three known attributes with their quotes, passes over anything else up to
  // white space, and ends at a ">".
  bool Declaration() {
    m_at += 5;
    while (At() != 0) {
      if (At() == '>') {
        ++m_at;
        return true;
      }
      SkipSpace();
      if (StartsWithNoCase("version") || StartsWithNoCase("encoding") || StartsWithNoCase("standalone")) {
        if (!Attribute()) return false;
      } else {
        while (At() != 0 && At() != '>' && !IsSpace(At())) ++m_at;
      }
    }
    return false;
  }
  // A start tag: its name, attributes, and "/>" or ">", which opens a level.
  bool StartTag() {
    ++m_at;
    SkipSpace();
    if (!ReadName()) return false;
    for (long long attributes = 0;; ++attributes) {
      SkipSpace();
      if (At() == 0) return false;
      if (At() == '/') {
        if (At(1) != '>') return false;
        m_at += 2;
        return true;
      }
      if (At() == '>') {
        ++m_at;
        m_cost.depth = std::max(m_cost.depth, ++m_depth);
        return true;
      }
      if (!Attribute()) return false;
      ++m_cost.attributes;
      m_cost.attributeComparisons += attributes;
    }
  }
  // One node where the parser looks for one: within an element, text or an end tag too. False
  // where the parser stops.
  bool Node() {
    const size_t spaceStart = m_at;
    SkipSpace();
    if (At() == 0) return false;
    if (At() != '<') {
      if (m_depth == 0) return false;  // text outside the root ends the parse
      m_at = spaceStart;
      return ReadTextUntil('<');
    }
    if (m_depth > 0 && At(1) == '/') {
      // The end tag; one that does not match its element fails the parse, which then goes no deeper.
      --m_depth;
      return SkipPast(">");
    }
    if (StartsWithNoCase("<?xml")) return Declaration();
    if (StartsWith("<!--")) return SkipPast("-->");
    if (StartsWith("<![CDATA[")) return SkipPast("]]>");
    if (At(1) != '!' && IsNameStart(At(1))) return StartTag();
    // "<!DOCTYPE", "<?name" and every other "<": up to the first ">", quotes or not.
    SkipPast(">");
    return true;
  }

  std::string_view m_text;
  size_t m_at = 0;
  int m_depth = 0;
  CXmlParseCost m_cost;
};

}  // namespace

CXmlParseCost XmlParseCost(std::string_view text) { return CParseCostScan(text).Cost(); }

int XmlNestingDepth(std::string_view text) { return XmlParseCost(text).depth; }

namespace {

// The flag is one process-wide value that pages parsed on worker threads read: it is written only
// when it differs, so parses running side by side never write it.
void KeepWhiteSpace() {
  if (TiXmlBase::IsWhiteSpaceCondensed()) TiXmlBase::SetCondenseWhiteSpace(false);
}

}  // namespace

HRESULT ParseXmlString(TiXmlDocument& document, std::string_view text) {
  KeepWhiteSpace();
  document.Clear();
  document.ClearError();
  text = text.substr(0, text.find('\0'));
  const CXmlParseCost cost = XmlParseCost(text);
  if (cost.depth > kMaxXmlNestingDepth ||
      cost.attributeComparisons >
          kXmlAttributeComparisonAllowance + kXmlAttributeComparisonsPerAttribute * cost.attributes)
    return E_INVALIDARG;
  // The parser steps over a whole UTF-8 sequence at once, also over the end of a text cut off
  // inside one: the zero bytes behind the copy keep every such step inside it.
  std::string padded;
  padded.reserve(text.size() + kParsePadding);
  padded.append(text).append(kParsePadding, '\0');
  document.Parse(padded.c_str(), nullptr, TIXML_ENCODING_UTF8);
  return document.Error() ? E_INVALIDARG : S_OK;
}

HRESULT LoadXmlFile(TiXmlDocument& document, const CFilePath& path) {
  KeepWhiteSpace();
  std::string text;
  if (FAILED(ReadFileToString(path, text, nullptr))) return E_INVALIDARG;
  return ParseXmlString(document, text);
}

TiXmlElement* GetXmlRootElement(TiXmlDocument* document) { return document ? document->FirstChildElement() : nullptr; }

const TiXmlElement* GetXmlRootElement(const TiXmlDocument* document) {
  return document ? document->FirstChildElement() : nullptr;
}

TiXmlElement* GetXmlChildElement(TiXmlElement* element, const char* name) { return FirstChildNamed(element, name); }

const TiXmlElement* GetXmlChildElement(const TiXmlElement* element, const char* name) {
  return FirstChildNamed(element, name);
}

HRESULT GetXmlChildElements(TiXmlElement* element, std::vector<TiXmlElement*>& children) {
  children.clear();
  if (!element) return E_INVALIDARG;
  for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
    children.push_back(child);
  return S_OK;
}

HRESULT GetXmlAttributes(const TiXmlElement* element, std::vector<const TiXmlAttribute*>& attributes) {
  if (!element) return E_INVALIDARG;
  for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) attributes.push_back(a);
  return S_OK;
}

HRESULT SelectXmlElements(TiXmlElement* root, std::vector<TiXmlElement*>& elements, std::string_view path) {
  size_t slash = path.find('/');
  if (slash == std::string_view::npos) return E_INVALIDARG;
  std::vector<TiXmlElement*> set;
  if (root) set.push_back(root);
  while (slash != std::string_view::npos) {
    size_t next = path.find('/', slash + 1);
    std::string step(path.substr(slash + 1, next == std::string_view::npos ? std::string_view::npos : next - slash - 1));
    std::vector<TiXmlElement*> reached;
    for (TiXmlElement* element : set)
      for (TiXmlElement* child = element->FirstChildElement(step.c_str()); child; child = child->NextSiblingElement(step.c_str()))
        reached.push_back(child);
    set = std::move(reached);
    slash = next;
  }
  elements = std::move(set);
  return S_OK;
}

HRESULT GetXmlElementName(const TiXmlElement* element, std::string& name) {
  if (!element) return E_INVALIDARG;
  name = element->Value();
  return S_OK;
}

HRESULT GetXmlElementTextA(const TiXmlElement* element, std::string& text) {
  const char* value = FirstText(element);
  if (!value) return E_INVALIDARG;
  text = value;
  return S_OK;
}

HRESULT GetXmlTextChildA(const TiXmlElement* element, std::string& text) { return GetXmlElementTextA(element, text); }

HRESULT GetXmlElementTextW(const TiXmlElement* element, QString& text) {
  if (!element) return E_INVALIDARG;
  if (const char* value = FirstText(element)) text = Utf8ToWide(value);
  return S_OK;
}

HRESULT GetXmlAttributeA(const TiXmlElement* element, const char* name, std::string& value) {
  const char* text;
  HRESULT hr = AttributeText(element, name, true, &text);
  if (SUCCEEDED(hr)) value = text;
  return hr;
}

HRESULT GetXmlAttributeW(const TiXmlElement* element, const char* name, QString& value) {
  const char* text;
  HRESULT hr = AttributeText(element, name, false, &text);
  if (SUCCEEDED(hr)) value = Utf8ToWide(text);
  return hr;
}

HRESULT GetXmlIntAttribute(const TiXmlElement* element, const char* name, int& value) {
  const char* text;
  HRESULT hr = AttributeText(element, name, false, &text);
  if (SUCCEEDED(hr)) value = platform::AtoI(std::string_view(text));
  return hr;
}

HRESULT GetXmlBoolAttribute(const TiXmlElement* element, const char* name, bool& value) {
  int number = 0;
  HRESULT hr = GetXmlIntAttribute(element, name, number);
  if (SUCCEEDED(hr)) value = number != 0;
  return hr;
}

HRESULT GetXmlFloatAttribute(const TiXmlElement* element, const char* name, float& value) {
  const char* text;
  HRESULT hr = AttributeText(element, name, false, &text);
  if (SUCCEEDED(hr)) value = static_cast<float>(platform::AtoF(std::string_view(text)));
  return hr;
}

HRESULT GetXmlColorAttribute(const TiXmlElement* element, const char* name, LONG& value) {
  const char* text;
  HRESULT hr = AttributeText(element, name, false, &text);
  if (FAILED(hr)) return hr;
  if (std::strcmp(text, "none") == 0) {
    value = -1;
    return S_OK;
  }
  int component[3] = {};
  if (*text == '#') {
    const char* p = text + 1;
    for (int& c : component) {
      int digits = 0;
      for (; digits < 2 && HexDigit(*p) >= 0; ++digits, ++p) c = c * 16 + HexDigit(*p);
      if (digits == 0) break;
    }
  }
  value = static_cast<LONG>(RGB(static_cast<BYTE>(component[0]), static_cast<BYTE>(component[1]),
                                static_cast<BYTE>(component[2])));
  return S_OK;
}

HRESULT GetXmlListAttribute(const TiXmlElement* element, const char* name, std::vector<std::string>& items) {
  const char* text;
  HRESULT hr = AttributeText(element, name, true, &text);
  if (FAILED(hr)) return hr;
  items.clear();
  std::string_view rest = text;
  for (size_t comma; (comma = rest.find(',')) != std::string_view::npos; rest.remove_prefix(comma + 1))
    items.emplace_back(rest.substr(0, comma));
  items.emplace_back(rest);
  return S_OK;
}

HRESULT GetXmlBase64Attribute(const TiXmlElement* element, const char* name, std::string& value) {
  const char* text;
  HRESULT hr = AttributeText(element, name, false, &text);
  if (FAILED(hr)) return hr;
  std::string data = text;
  if (data.find(kBase64Prefix) == std::string::npos) return E_FAIL;
  RemoveAll(data, kBase64Prefix);
  value = std::move(data);
  return S_OK;
}

HRESULT GetXmlFlashDataAttribute(const TiXmlElement* element, const char* name, std::string& value) {
  const char* text;
  HRESULT hr = AttributeText(element, name, false, &text);
  if (FAILED(hr)) return hr;
  value = text;
  if (!value.starts_with(kFlashDataPrefix)) return E_FAIL;
  RemoveAll(value, kFlashDataPrefix);
  RemoveAll(value, " ");
  return S_OK;
}

int Base64DecodeChar(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool Base64Decode(std::string_view text, QByteArray& bytes) {
  text = SkipPlusBlank(text);
  if (text.empty()) return false;
  QByteArray decoded;
  decoded.reserve(static_cast<qsizetype>(text.size() / 4 * 3));
  for (size_t i = 0; i + 4 <= text.size(); i += 4) {
    BYTE out[3];
    int n = DecodeGroup(text.data() + i, out);
    if (n == 0) return false;
    decoded.append(reinterpret_cast<const char*>(out), n);
  }
  bytes = std::move(decoded);
  return true;
}

namespace {

bool DecodeInto(CFileReplacement& file, std::string_view text, bool sync) {
  text = SkipPlusBlank(text);
  BYTE buffer[4000];
  size_t used = 0;
  for (size_t i = 0; i + 4 <= text.size(); i += 4) {
    int n = DecodeGroup(text.data() + i, buffer + used);
    if (n == 0) return false;
    used += static_cast<size_t>(n);
    if (used > 3990) {
      if (!file.Write(buffer, used)) return false;
      used = 0;
    }
  }
  return file.Write(buffer, used) && file.Commit(-1, -1, sync);
}

}  // namespace

HRESULT Base64DecodeToFile(const CFilePath& path, std::string_view text, bool sync) {
  // An empty file in place is a name reserved for this content (a fresh scratch name): it goes
  // when the content cannot be made. A file with content keeps it.
  const bool reserved = FileExists(path) && path.GetSize() == 0;
  CFileReplacement file;
  if (!file.Begin(path)) return E_INVALIDARG;
  if (DecodeInto(file, text, sync)) return S_OK;
  file.Abandon();
  if (reserved) DeleteFileForced(path);
  return E_FAIL;
}
