// The gallery's XML parser: a scanner over one buffer with comments and CDATA sections opaque.
#include "gallery/store/gallery_sax_parser.h"

#include <string_view>

#include "gallery/store/gallery_mapped_file.h"

namespace {

// Turns one XML buffer into handler calls in a single forward pass. CSaxScanner holds the read
// position, and CSaxParser moves it from tag to tag in Run, giving the handler slices that point
// into the buffer. Prolog must come before the tag loop, because the markup inside a document type
// would otherwise be taken for tags. A nonzero status from the handler or from a tag method ends
// the loop and is returned as it is. The count of open elements decides between E_FAIL and
// endDocument once the input is used up.
constexpr std::string_view kBlanks = " \t\n\r";
constexpr std::string_view kCommentOpen = "<!--", kCommentClose = "-->";
constexpr std::string_view kCDataOpen = "<![CDATA[", kCDataClose = "]]>";
constexpr std::string_view kDeclarationOpen = "<?xml", kInstructionClose = "?>";
constexpr std::string_view kDoctypeOpen = "<!DOCTYPE";

class CSaxScanner {
 public:
  // A null pointer gives an empty text whatever the length says.
  CSaxScanner(const char* data, uint32_t length) : m_text(data ? data : "", data ? length : 0) {}

  uint32_t Offset() const { return m_at; }
  uint32_t Length() const { return static_cast<uint32_t>(m_text.size()); }
  bool AtEnd() const { return m_at >= m_text.size(); }
  // A zero byte in the text reads the same as the end, so a caller that must tell them apart also
  // asks AtEnd.
  char Byte() const { return AtEnd() ? '\0' : m_text[m_at]; }
  // Compares only what is left, so a marker cut short by the end does not match. compare throws
  // for a start beyond the size, which m_at never reaches because Step and PassBeyond stop at the
  // length.
  bool StartsWith(std::string_view marker) const { return m_text.compare(m_at, marker.size(), marker) == 0; }
  void Step(uint32_t bytes = 1) { m_at = m_at + bytes > Length() ? Length() : m_at + bytes; }
  CSaxText Slice(uint32_t from) const { return {m_text.data() + from, m_at - from}; }

  // Past everything up to and including marker; to the end when it never comes.
  void PassBeyond(std::string_view marker) {
    const size_t end = m_text.find(marker, m_at);
    m_at = end == m_text.npos ? Length() : static_cast<uint32_t>(end + marker.size());
  }
  void SkipWhile(std::string_view set) { Skip(set, true); }
  void SkipUntil(std::string_view set) { Skip(set, false); }

 private:
  // Comments and CDATA sections are passed over whole, never tested against the set.
  void Skip(std::string_view set, bool inSet) {
    // Both markers are tested before the set because they begin with "<", which is itself a stop
    // byte for text: in "a<!-- < -->b<c>" SkipUntil("<") stops at "<c>".
    while (!AtEnd()) {
      if (StartsWith(kCommentOpen)) {
        Step(static_cast<uint32_t>(kCommentOpen.size()));
        PassBeyond(kCommentClose);
      } else if (StartsWith(kCDataOpen)) {
        Step(static_cast<uint32_t>(kCDataOpen.size()));
        PassBeyond(kCDataClose);
      } else if ((set.find(Byte()) != set.npos) == inSet) {
        Step();
      } else {
        return;
      }
    }
  }

  std::string_view m_text;
  uint32_t m_at = 0;
};

class CSaxParser {
 public:
  CSaxParser(const char* data, uint32_t length, KAVRASaxContentHandler& handler)
      : m_scan(data, length), m_handler(handler) {}

  HRESULT Run() {
    HRESULT hr = m_handler.startDocument();
    if (hr != 0) return hr;
    hr = Prolog();
    if (hr != 0) return hr;
    for (;;) {
      // Text that startElement did not take, such as text after a child element, is passed here
      // unreported.
      m_scan.SkipUntil("<");
      if (m_scan.AtEnd()) return m_open != 0 ? E_FAIL : m_handler.endDocument();
      m_scan.Step();
      if (m_scan.Byte() == '/') {
        m_scan.Step();
        hr = EndTag();
      } else if (m_scan.Byte() == '?') {
        m_scan.PassBeyond(kInstructionClose);
        continue;
      } else {
        hr = StartTag();
      }
      if (hr != 0) return hr;
    }
  }

 private:
  // The XML declaration (passed over unread) and a document type declaration.
  HRESULT Prolog() {
    m_scan.SkipWhile(kBlanks);
    if (m_scan.StartsWith(kDeclarationOpen)) m_scan.PassBeyond(kInstructionClose);
    // A declaration without "?>" also fails here, since PassBeyond then moves to the end.
    if (m_scan.AtEnd()) return E_FAIL;
    m_scan.SkipWhile(kBlanks);
    if (!m_scan.StartsWith(kDoctypeOpen)) return 0;
    m_scan.Step(static_cast<uint32_t>(kDoctypeOpen.size()));
    // A ">" inside brackets belongs to an inner declaration: in "<!DOCTYPE a [<!ELEMENT a ANY>]>"
    // the first one is met at depth 1 and passed, and the second, at depth 0, ends the loop.
    int brackets = 0;
    for (;;) {
      m_scan.SkipUntil(">[]");
      if (m_scan.AtEnd()) return E_FAIL;
      const char c = m_scan.Byte();
      m_scan.Step();
      if (c == '[')
        ++brackets;
      else if (c == ']')
        --brackets;
      else if (brackets == 0)
        break;
    }
    return m_scan.AtEnd() ? E_FAIL : 0;
  }

  bool Name(CSaxText* name) {
    const uint32_t start = m_scan.Offset();
    m_scan.SkipUntil(" \t\n\r/>");
    *name = m_scan.Slice(start);
    return !m_scan.AtEnd();
  }

  HRESULT EndTag() {
    CSaxText name;
    if (!Name(&name)) return E_FAIL;
    // Sent before the blanks and ">" are skipped, so the position given is just behind the name.
    const HRESULT hr = m_handler.endElement(kEmptySaxText, name, name, m_scan.Offset(), m_scan.Length());
    m_scan.SkipWhile(" \t\n\r>");
    --m_open;
    return hr;
  }

  // One attribute at the offset; false when the tag is cut off or holds too many.
  bool Attribute() {
    const uint32_t start = m_scan.Offset();
    m_scan.SkipUntil(" \t\n\r=/>");
    const CSaxText name = m_scan.Slice(start);
    m_scan.SkipWhile(kBlanks);
    CSaxText value = kEmptySaxText;
    if (m_scan.Byte() == '=' && !m_scan.AtEnd()) {
      m_scan.Step();
      m_scan.SkipWhile(kBlanks);
      if (m_scan.Byte() == '"' && !m_scan.AtEnd()) {
        m_scan.Step();
        const uint32_t from = m_scan.Offset();
        // A quote within a comment or CDATA section does not end the value. With no closing quote
        // the scan reaches the end and the tag fails below.
        m_scan.SkipUntil("\"");
        value = m_scan.Slice(from);
        m_scan.Step();
      } else {
        const uint32_t from = m_scan.Offset();
        // Without a double quote only a blank ends the value, so single quotes, "/" and ">" before
        // that blank stay in the slice.
        m_scan.SkipUntil(kBlanks);
        value = m_scan.Slice(from);
      }
    }
    // The count is tested after Add, so the 20th attribute fails the tag and 19 is the most a tag
    // can carry.
    if (m_scan.AtEnd() || !m_attributes.Add(name, value) || m_attributes.GetCount() >= kMaxSaxAttributes) return false;
    m_scan.SkipWhile(kBlanks);
    return !m_scan.AtEnd();
  }

  HRESULT StartTag() {
    CSaxText name;
    if (!Name(&name)) return E_FAIL;
    m_attributes.Clear();
    m_scan.SkipWhile(kBlanks);
    if (m_scan.AtEnd()) return E_FAIL;
    while (m_scan.Byte() != '/' && m_scan.Byte() != '>')
      if (!Attribute()) return E_FAIL;
    if (m_scan.Byte() == '/') {
      if (m_scan.Offset() + 1 >= m_scan.Length()) return E_FAIL;  // "/" with nothing after it
      m_scan.Step(2);
      // A self-closing tag sends both calls from here, the second only if the first returned 0,
      // and leaves m_open as it was.
      ++m_open;
      HRESULT hr = m_handler.startElement(kEmptySaxText, name, name, m_attributes, kEmptySaxText, m_scan.Offset(),
                                          m_scan.Length());
      if (hr == 0) hr = m_handler.endElement(kEmptySaxText, name, name, m_scan.Offset(), m_scan.Length());
      --m_open;
      return hr;
    }
    m_scan.Step();
    // The leading text: empty when only blanks come before the next tag.
    const uint32_t textStart = m_scan.Offset();
    // textStart was taken before the blanks, so "<a>  hi<b>" gives "  hi" with its blanks, while
    // "<a>  <b>" gives the empty slice.
    m_scan.SkipWhile(kBlanks);
    if (m_scan.AtEnd()) return E_FAIL;
    CSaxText text = kEmptySaxText;
    if (m_scan.Byte() != '<') {
      m_scan.SkipUntil("<");
      text = m_scan.Slice(textStart);
    }
    ++m_open;
    return m_handler.startElement(kEmptySaxText, name, name, m_attributes, text, m_scan.Offset(), m_scan.Length());
  }

  CSaxScanner m_scan;
  KAVRASaxContentHandler& m_handler;
  CSaxAttributes m_attributes;  // one list per parse, reused for every tag
  // Start tags add one and end tags take one away, without comparing names. It is signed because
  // end tags without start tags take it below zero.
  long long m_open = 0;
};

}  // namespace

HRESULT SaxParseBuffer(const char* data, uint32_t length, KAVRASaxContentHandler& handler) {
  return CSaxParser(data, length, handler).Run();
}

HRESULT SaxParseFile(const CFilePath& path, KAVRASaxContentHandler& handler) {
  CGalleryMappedFile* file = nullptr;
  const HRESULT opened = OpenGalleryMappedFile(path, &file);
  if (FAILED(opened)) return opened;
  // Offsets and lengths are 32-bit, so a larger file is refused rather than cut.
  const HRESULT hr = file->size > UINT32_MAX ? E_FAIL
                                             : SaxParseBuffer(reinterpret_cast<const char*>(file->GetData()),
                                                              static_cast<uint32_t>(file->GetSize()), handler);
  // The slices point into the mapping, so it is released only after the parse, whatever the
  // result.
  ReleaseGalleryMappedFile(&file);
  return hr;
}
