// The quick reader of plain XML: what TinyXML's parser builds from the same text (white space
// kept), node for node, or nothing.
#include "core/xml/plain_xml.h"

#include <memory>
#include <string>

#include "core/xml/xml_reader.h"

namespace {

// Far below the guard's limit, and deeper than any page: a deeper text goes to ParseXmlString.
constexpr int kPlainDepth = 64;

// TinyXML's white space: what isspace says in any locale for these bytes.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':'; }

bool AllBlank(const std::string& text) {
  for (char c : text) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

// The five named entities, as TinyXML reads them; false for any other "&".
bool Decode(std::string_view raw, std::string& out) {
  out.clear();
  out.reserve(raw.size());
  for (size_t at = 0; at < raw.size();) {
    const size_t amp = raw.find('&', at);
    out.append(raw.substr(at, amp == std::string_view::npos ? std::string_view::npos : amp - at));
    if (amp == std::string_view::npos) break;
    static constexpr struct {
      std::string_view name;
      char value;
    } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    bool known = false;
    for (const auto& entity : kEntities) {
      if (raw.substr(amp, entity.name.size()) != entity.name) continue;
      out += entity.value;
      at = amp + entity.name.size();
      known = true;
      break;
    }
    if (!known) return false;
  }
  return true;
}

class CPlainReader {
 public:
  explicit CPlainReader(std::string_view text) : m_text(text) {}

  bool Read(TiXmlDocument& document) {
    for (char c : m_text) {
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    SkipBlanks();
    if (m_text.substr(m_at, 5) == "<?xml" && !ReadDeclaration(document)) return false;
    SkipBlanks();
    if (!AtStartTag() || !ReadElement(document, 1)) return false;
    SkipBlanks();
    return m_at == m_text.size();
  }

 private:
  bool AtEnd() const { return m_at >= m_text.size(); }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(m_text[m_at])) ++m_at;
  }
  bool Next(char c) {
    if (AtEnd() || m_text[m_at] != c) return false;
    ++m_at;
    return true;
  }
  bool AtStartTag() const { return m_at + 1 < m_text.size() && m_text[m_at] == '<' && IsNameStart(m_text[m_at + 1]); }

  bool ReadName(std::string& name) {
    if (AtEnd() || !IsNameStart(m_text[m_at])) return false;
    const size_t start = m_at;
    while (!AtEnd() && IsNameChar(m_text[m_at])) ++m_at;
    name.assign(m_text.substr(start, m_at - start));
    return true;
  }

  // name = "value" (or 'value'), blanks allowed around "=".
  bool ReadAttribute(std::string& name, std::string& value) {
    if (!ReadName(name)) return false;
    SkipBlanks();
    if (!Next('=')) return false;
    SkipBlanks();
    if (AtEnd() || (m_text[m_at] != '"' && m_text[m_at] != '\'')) return false;
    const size_t close = m_text.find(m_text[m_at], m_at + 1);
    if (close == std::string_view::npos || !Decode(m_text.substr(m_at + 1, close - m_at - 1), value)) return false;
    m_at = close + 1;
    return true;
  }

  // <?xml version="…" encoding="…" standalone="…"?>, each at most once, nothing else.
  bool ReadDeclaration(TiXmlDocument& document) {
    m_at += 5;
    if (AtEnd() || !IsBlank(m_text[m_at])) return false;
    std::string version, encoding, standalone, name, value;
    bool seen[3] = {};
    for (;;) {
      SkipBlanks();
      if (m_text.substr(m_at, 2) == "?>") break;
      if (!ReadAttribute(name, value)) return false;
      const int which = name == "version" ? 0 : name == "encoding" ? 1 : name == "standalone" ? 2 : -1;
      if (which < 0 || seen[which]) return false;
      seen[which] = true;
      (which == 0 ? version : which == 1 ? encoding : standalone) = value;
    }
    m_at += 2;
    document.LinkEndChild(new TiXmlDeclaration(version, encoding, standalone));
    return true;
  }

  // At "<" and a name; the element, its attributes and content, linked into the parent.
  bool ReadElement(TiXmlNode& parent, int depth) {
    if (depth > kPlainDepth) return false;
    ++m_at;
    std::string name;
    if (!ReadName(name)) return false;
    auto element = std::make_unique<TiXmlElement>(name);
    std::string attribute, value;
    for (;;) {
      SkipBlanks();
      if (AtEnd()) return false;
      if (m_text[m_at] == '/') {
        ++m_at;
        if (!Next('>')) return false;
        parent.LinkEndChild(element.release());
        return true;
      }
      if (Next('>')) break;
      if (!ReadAttribute(attribute, value)) return false;
      // TinyXML refuses a doubled attribute.
      if (element->Attribute(attribute)) return false;
      element->SetAttribute(attribute, value);
    }
    std::string text;
    for (;;) {
      const size_t open = m_text.find('<', m_at);
      if (open == std::string_view::npos) return false;
      // Text keeps its white space; a text of white space alone is no node.
      if (open > m_at) {
        if (!Decode(m_text.substr(m_at, open - m_at), text)) return false;
        if (!AllBlank(text)) element->LinkEndChild(new TiXmlText(text));
      }
      m_at = open;
      if (m_text.substr(m_at, 2) == "</") {
        m_at += 2;
        std::string end;
        if (!ReadName(end) || end != name) return false;
        SkipBlanks();
        if (!Next('>')) return false;
        parent.LinkEndChild(element.release());
        return true;
      }
      if (!AtStartTag() || !ReadElement(*element, depth + 1)) return false;
    }
  }

  std::string_view m_text;
  size_t m_at = 0;
};

}  // namespace

bool ReadsAsPlainXml(TiXmlDocument& document, std::string_view text) {
  document.Clear();
  document.ClearError();
  // The setting every parse here uses; with white space condensed TinyXML builds other text.
  if (TiXmlBase::IsWhiteSpaceCondensed()) return false;
  text = text.substr(0, text.find('\0'));
  if (CPlainReader(text).Read(document)) return true;
  document.Clear();
  return false;
}

HRESULT ParsePlainXmlString(TiXmlDocument& document, std::string_view text) {
  return ReadsAsPlainXml(document, text) ? S_OK : ParseXmlString(document, text);
}
