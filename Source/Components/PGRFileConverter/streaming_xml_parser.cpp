// The one-pass reader of legacy XML documents; see streaming_xml_parser.h.
#include "Source/Components/PGRFileConverter/streaming_xml_parser.h"

#include <cstring>

#include "core/files/file_system.h"
#include "core/xml/xml_reader.h"

namespace {

// Reads an XML stream through a fixed buffer by recursive descent and reports each piece to the
// handler in document order. Parse fills the buffer, checks the prolog and hands over to
// ParseElement, which alternates with ParseContent as the nesting deepens. The readers share one
// buffer position, and those such as ReadName and ReadAttributes leave the character they stopped
// at unread for the next step to check. GetPath holds the enclosing elements only, so a handler
// sees the parent's path in both StartElement and EndElement. The first failure, from the input or
// from the handler, ends the parse.
bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool EndsName(char c) { return c == 0 || IsWhite(c) || c == '"' || c == '\'' || c == '<' || c == '=' || c == '>'; }

constexpr char kDataPrefix[] = "data:;base64,";
// The terminating NUL is not counted, which leaves 13 characters to match in ReadValue.
constexpr size_t kDataPrefixLength = sizeof kDataPrefix - 1;

}  // namespace

char CStreamingXmlParser::GetChar() {
  // At the end of input nothing is consumed, so a caller that gets 0 here must not step back.
  if (m_position >= m_count) return 0;
  const char c = m_buffer[m_position++];
  if (m_position == kBufferSize) {
    // Keep the last bytes so that the parser can step back over the refill.
    std::memmove(m_buffer, m_buffer + kBufferSize - kKeep, kKeep);
    // A failed read counts as no bytes: only the kept 10 remain, the position is already past
    // them, and the next call returns 0.
    ULONG read = 0;
    if (FAILED(m_stream->Read(m_buffer + kKeep, kBufferSize - kKeep, &read))) read = 0;
    m_count = kKeep + int(read);
    m_position = kKeep;
  }
  return c;
}

void CStreamingXmlParser::UngetChar() {
  if (m_position > 0) --m_position;
}

char CStreamingXmlParser::GetCharDecoded(char terminator, bool* decoded) {
  *decoded = false;
  const char c = GetChar();
  // The terminator and the end of input both come back as 0. The terminator stays unread, so the
  // caller's next GetChar tells the two apart.
  if (c == terminator) {
    if (c) UngetChar();
    return 0;
  }
  if (c != '&') return c;
  static const struct {
    const char* text;
    char character;
  } entities[] = {{"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}};
  // Look ahead without consuming; at most five bytes, inside the kept part of a refill.
  char ahead[6] = {};
  int taken = 0;
  while (taken < 5) {
    const char next = GetChar();
    if (!next) break;
    ahead[taken++] = next;
    // Compared after each byte, so "&lt;" matches at the third byte after the '&' and nothing
    // beyond the ';' is consumed.
    for (const auto& entity : entities)
      if (std::strlen(entity.text) == size_t(taken) && std::memcmp(ahead, entity.text, size_t(taken)) == 0) {
        *decoded = true;
        return entity.character;
      }
  }
  while (taken-- > 0) UngetChar();
  // An unknown entity is not an error: the '&' stands for itself and the bytes after it are read
  // again as plain text.
  return '&';
}

void CStreamingXmlParser::SkipWhite() {
  char c;
  do c = GetChar();
  while (IsWhite(c));
  if (c) UngetChar();
}

bool CStreamingXmlParser::Expect(const char* text) {
  // On a mismatch the characters read so far stay consumed, so a false result has to end the
  // parse.
  for (; *text; ++text)
    if (GetChar() != *text) return false;
  return true;
}

HRESULT CStreamingXmlParser::ReadName(std::string& name) {
  name.clear();
  for (;;) {
    const char c = GetChar();
    if (EndsName(c)) {
      if (c) UngetChar();
      break;
    }
    name.push_back(c);
    if (name.size() > size_t(kMaxName)) return E_INVALIDARG;
  }
  // A '/' does not end a name, so "<br/>" first yields "br/". The slash is handed back for
  // ParseElement to recognise the empty element.
  if (!name.empty() && name.back() == '/') {
    name.pop_back();
    UngetChar();
  }
  return name.empty() ? E_INVALIDARG : S_OK;
}

HRESULT CStreamingXmlParser::Parse(IStream* stream, IStreamingXmlHandler* handler) {
  if (!stream || !handler) return E_INVALIDARG;
  m_stream = stream;
  m_handler = handler;
  m_path.clear();
  ULONG read = 0;
  if (FAILED(stream->Read(m_buffer, kBufferSize, &read))) read = 0;
  m_count = int(read);
  m_position = 0;
  HRESULT hr = ParseProlog();
  if (SUCCEEDED(hr)) hr = ParseElement(0);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CStreamingXmlParser::ParseProlog() {
  SkipWhite();
  std::string name;
  if (!Expect("<?") || FAILED(ReadName(name)) || name != "xml") return E_INVALIDARG;
  std::vector<std::string> names, values;
  std::string data;
  HRESULT hr = ReadAttributes(name, names, values, data);
  if (FAILED(hr)) return hr;
  SkipWhite();
  return Expect("?>") ? S_OK : E_INVALIDARG;
}

HRESULT CStreamingXmlParser::ReadAttributes(const std::string& element, std::vector<std::string>& names,
                                            std::vector<std::string>& values, std::string& dataAttribute) {
  for (;;) {
    SkipWhite();
    const char c = GetChar();
    if (c == '?' || c == '>' || c == '/') {
      UngetChar();
      return S_OK;
    }
    if (!c) return E_INVALIDARG;
    UngetChar();
    std::string name, value;
    HRESULT hr = ReadName(name);
    if (FAILED(hr)) return hr;
    SkipWhite();
    if (GetChar() != '=') return E_INVALIDARG;
    bool toFile = false;
    hr = ReadValue(element, name, value, &toFile);
    if (FAILED(hr)) return hr;
    if (toFile) {
      // The value now lives in m_dataFile, so the attribute stays out of the two parallel lists
      // and only its name is passed on.
      dataAttribute = name;
      continue;
    }
    names.push_back(std::move(name));
    values.push_back(std::move(value));
  }
}

HRESULT CStreamingXmlParser::ReadValue(const std::string& element, const std::string& name, std::string& value,
                                       bool* toFile) {
  SkipWhite();
  const char quote = GetChar();
  if (quote != '"' && quote != '\'') return E_INVALIDARG;
  for (;;) {
    bool decoded = false;
    const char c = GetCharDecoded(quote, &decoded);
    if (!c && !decoded) break;
    value.push_back(c);
    if (value.size() > kMaxValue) return E_INVALIDARG;
    // The length test limits this to one question per value. If the handler declines, the data
    // goes on collecting in memory like other text.
    if (value.size() == kDataPrefixLength && value == kDataPrefix &&
        m_handler->GetDataFilePath(*this, element, name, m_dataFile)) {
      const HRESULT hr = DecodeDataUriToFile(quote);
      if (FAILED(hr)) return hr;
      *toFile = true;
      value.clear();
      break;
    }
  }
  return GetChar() == quote ? S_OK : E_INVALIDARG;
}

HRESULT CStreamingXmlParser::DecodeDataUriToFile(char quote) {
  FILE* file = OpenFilePath(m_dataFile, "wb");
  if (!file) return E_INVALIDARG;
  std::string pending;
  bool ok = true, ended = false;
  const auto flush = [&] {
    if (!pending.empty() && std::fwrite(pending.data(), 1, pending.size(), file) != pending.size()) ok = false;
    pending.clear();
  };
  // A "+ " in front of the data is skipped. A '+' without the space is itself a base64 digit, so
  // both characters are given back.
  if (GetChar() == '+') {
    if (GetChar() != ' ') {
      UngetChar();
      UngetChar();
    }
  } else {
    UngetChar();
  }
  while (ok && !ended) {
    int group[4];
    int count = 0;
    while (count < 4) {
      const char c = GetChar();
      if (c == quote || !c) {
        if (c) UngetChar();
        ended = true;
        break;
      }
      // Padding becomes -2 to keep it apart from -1, which marks an invalid character and fails
      // the decoding.
      const int v = c == '=' ? -2 : Base64DecodeChar(c);
      if (v == -1) {
        ok = false;
        break;
      }
      group[count++] = v;
    }
    if (!ok || count == 0) break;
    // The data may end only between groups. A group cut short, or padded in its first two places,
    // is malformed.
    if (count < 4 || group[0] < 0 || group[1] < 0) {
      ok = false;
      break;
    }
    // For "TWE=" the group is 19, 22, 4, -2: the first byte is 76 | 1 = 77 ('M'), the second 96 |
    // 1 = 97 ('a'), and the padding drops the third.
    pending.push_back(char(group[0] << 2 | group[1] >> 4));
    if (group[2] >= 0) pending.push_back(char((group[1] & 15) << 4 | group[2] >> 2));
    if (group[2] >= 0 && group[3] >= 0) pending.push_back(char((group[2] & 3) << 6 | group[3]));
    if (group[2] < 0 || group[3] < 0) ended = true;  // a padded group ends the data
    if (pending.size() > 4990) flush();
  }
  if (ok) flush();
  // Buffered bytes may reach the disk only on closing, so the result of fclose decides as well.
  if (std::fclose(file) != 0) ok = false;
  if (!ok) {
    DeleteFileForced(m_dataFile);
    return E_FAIL;
  }
  // Whatever follows a padded group up to the closing quote is passed over.
  for (char c = GetChar(); c && c != quote; c = GetChar()) {
  }
  UngetChar();
  return S_OK;
}

HRESULT CStreamingXmlParser::ParseElement(int depth) {
  if (depth > kMaxDepth) return E_INVALIDARG;
  SkipWhite();
  if (GetChar() != '<') return E_INVALIDARG;
  std::string name;
  HRESULT hr = ReadName(name);
  if (FAILED(hr)) return hr;
  std::vector<std::string> names, values;
  std::string dataAttribute;
  hr = ReadAttributes(name, names, values, dataAttribute);
  if (FAILED(hr)) return hr;
  if (!dataAttribute.empty()) {
    // Comes before StartElement, so the handler can move or register the file before it sees the
    // element itself.
    hr = m_handler->OnDataFile(m_dataFile, *this, name, dataAttribute, names, values);
    if (FAILED(hr)) return hr;
  }
  SkipWhite();
  const char c = GetChar();
  if (c == '/') {
    if (GetChar() != '>') return E_INVALIDARG;
    hr = m_handler->StartElement(*this, name, names, values);
    if (SUCCEEDED(hr)) hr = m_handler->EndElement(*this, name);
    return hr;
  }
  if (c != '>') return E_INVALIDARG;
  hr = m_handler->StartElement(*this, name, names, values);
  if (FAILED(hr)) return hr;
  const size_t parentLength = m_path.size();
  m_path += "/" + name;
  hr = ParseContent(depth);
  // Restored before EndElement, which must see the same path as StartElement did.
  m_path.resize(parentLength);
  if (FAILED(hr)) return hr;
  std::string endName;
  if (!Expect("</") || FAILED(ReadName(endName)) || endName != name) return E_INVALIDARG;
  SkipWhite();
  if (GetChar() != '>') return E_INVALIDARG;
  return m_handler->EndElement(*this, name);
}

HRESULT CStreamingXmlParser::ParseContent(int depth) {
  for (;;) {
    std::string text;
    for (;;) {
      bool decoded = false;
      const char c = GetCharDecoded('<', &decoded);
      if (!c && !decoded) break;
      text.push_back(c);
      if (text.size() > kMaxValue) return E_INVALIDARG;
    }
    if (!text.empty()) {
      const HRESULT hr = m_handler->Characters(*this, text);
      if (FAILED(hr)) return hr;
    }
    SkipWhite();
    // The text loop stops at '<' or at the end of input, so a failure here means that the document
    // ends inside an element.
    if (GetChar() != '<') return E_UNEXPECTED;
    const char next = GetChar();
    // If the input ended after the '<', next consumed nothing and only the '<' is stepped back
    // over.
    if (next) UngetChar();
    UngetChar();
    if (next == '/') return S_OK;
    const HRESULT hr = next == '!' ? ParseCData() : ParseElement(depth + 1);
    if (FAILED(hr)) return hr;
  }
}

HRESULT CStreamingXmlParser::ParseCData() {
  if (!Expect("<![CDATA[")) return E_INVALIDARG;
  std::string content;
  for (;;) {
    const char c = GetChar();
    if (!c) return E_INVALIDARG;
    if (c == ']') break;
    content.push_back(c);
    if (content.size() > kMaxValue) return E_INVALIDARG;
  }
  if (!Expect("]>")) return E_INVALIDARG;
  // The markers travel as raw text around the content, so the handler can copy the section without
  // escaping it.
  HRESULT hr = m_handler->RawText("<![CDATA[");
  if (SUCCEEDED(hr)) hr = m_handler->RawText(content);
  if (SUCCEEDED(hr)) hr = m_handler->RawText("]]>");
  return hr;
}
