// The RTF reader: one pass over the bytes, a bounded stack of group states, and destinations that
// are either read (the text, the font and colour tables) or skipped whole.
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <map>
#include <optional>

#include "platform/win/rtf.h"

namespace {

// Turns the bytes of an RTF document into CRichTextContent in one forward scan. Parse splits the
// input into braces, control words and plain bytes; an opening brace pushes a copy of the current
// group state and a closing one pops it, so character formatting ends with its group. Text bytes
// gather in m_bytes until FlushBytes decodes them and Character appends them with the top group's
// format, so pending bytes must be flushed before that format changes. Paragraph formatting and
// the font and colour tables belong to the reader and outlive groups.
enum class Destination { Text, FontTable, ColorTable, Skip };

// One font table entry. The character set also decides the code page in which the font's text, and
// its own name, are decoded.
struct FontEntry {
  QString name;
  BYTE charSet = 0;
  BYTE pitchAndFamily = 0;
};

// What a brace saves and restores. A new group starts as a copy of its parent, so a group inside a
// skipped destination is skipped too.
struct GroupState {
  CHARFORMAT2W format;
  Destination destination = Destination::Text;
  int unicodeSkip = 1;  // fallback characters after each \uN
  // Negative while no entry is open; name bytes and font properties are then ignored.
  int fontEntry = -1;   // the font table entry being read
};

// Control words that start a destination whose content is not text.
bool IsSkippedDestination(std::string_view word) {
  // Matched only against the first control word of a group. The bullet texts (pntext, listtext)
  // are here because a bullet is kept as the paragraph's numbering, not as characters.
  static constexpr std::array<std::string_view, 40> kSkipped = {"stylesheet",
                                                                "info",
                                                                "pict",
                                                                "header",
                                                                "footer",
                                                                "headerl",
                                                                "headerr",
                                                                "headerf",
                                                                "footerl",
                                                                "footerr",
                                                                "footerf",
                                                                "footnote",
                                                                "annotation",
                                                                "object",
                                                                "themedata",
                                                                "colorschememapping",
                                                                "latentstyles",
                                                                "datastore",
                                                                "xmlnstbl",
                                                                "listtable",
                                                                "listoverridetable",
                                                                "rsidtbl",
                                                                "generator",
                                                                "pntext",
                                                                "listtext",
                                                                "fldinst",
                                                                "bkmkstart",
                                                                "bkmkend",
                                                                "shp",
                                                                "shpinst",
                                                                "nonshppict",
                                                                "filetbl",
                                                                "revtbl",
                                                                "userprops",
                                                                "docvar",
                                                                "xe",
                                                                "tc",
                                                                "atnid",
                                                                "atnauthor",
                                                                "pn"};
  return std::find(kSkipped.begin(), kSkipped.end(), word) != kSkipped.end();
}

// The state that \plain returns to and that the outermost group starts with: no effects, black, 12
// points. The mask declares each kept field as defined, the same bits as CFM_KEPT.
CHARFORMAT2W PlainFormat(const QString& face, BYTE charSet, BYTE pitchAndFamily) {
  CHARFORMAT2W f;
  f.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SUBSCRIPT | CFM_SUPERSCRIPT | CFM_CHARSET |
             CFM_FACE | CFM_COLOR | CFM_SIZE;
  f.yHeight = 240;  // 12 points, the RTF default
  f.szFaceName = face;
  f.bCharSet = charSet;
  f.bPitchAndFamily = pitchAndFamily;
  return f;
}

// Bytes of 8-bit text in a code page to UTF-16; what the code page cannot read becomes "?".
QString DecodeBytes(const std::string& bytes, int codePage) {
  // Pure ASCII needs no conversion, which spares opening iconv for ordinary runs.
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  if (codePage == 0)  // symbol fonts: each byte is its own character
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  // These four double-byte pages go by the names iconv knows; the others are built from the
  // number, so 1251 gives "CP1251".
  const std::string name = codePage == 932   ? "CP932"
                           : codePage == 936 ? "GBK"
                           : codePage == 949 ? "UHC"
                           : codePage == 950 ? "BIG5"
                                             : "CP" + std::to_string(codePage);
  // The explicit byte order keeps iconv from writing a byte order mark, which would otherwise show
  // up as a character in each run.
  iconv_t cd = iconv_open("UTF-16LE", name.c_str());
  // \ansicpg can name a page that iconv does not have; such text is read as Western, and if even
  // that cannot be opened each byte becomes a question mark.
  if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("UTF-16LE", "CP1252");
  if (cd == reinterpret_cast<iconv_t>(-1)) return QString(static_cast<qsizetype>(bytes.size()), u'?');
  QString out;
  std::string input = bytes;
  char* in = input.data();
  size_t inLeft = input.size();
  std::array<char16_t, 256> buffer;
  while (inLeft > 0) {
    char* outPtr = reinterpret_cast<char*>(buffer.data());
    size_t outLeft = sizeof(buffer);
    // iconv advances both pointers and lowers both counts, so the next round goes on where this
    // one stopped.
    const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    // Appended even when iconv reports an error, because what it converted before the bad byte is
    // valid. With 500 of the 512 bytes left, 12 were written, which is 6 UTF-16 units.
    out.append(reinterpret_cast<const QChar*>(buffer.data()),
               static_cast<qsizetype>((sizeof(buffer) - outLeft) / sizeof(char16_t)));
    // E2BIG only means that the buffer is full; the loop empties it and carries on. Other errors
    // must consume a byte, or the loop would never end.
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      out += u'?';  // a byte the code page cannot read, or a sequence cut short
      ++in;
      --inLeft;
      // Puts the converter back in its initial state, so the bad byte does not affect how the next
      // one is read.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

// Holds the whole state of one reading and never resets it, so each document needs a new reader.
class CRtfReader {
 public:
  explicit CRtfReader(std::string_view rtf) : m_in(rtf) {}

  HRESULT Read(CRichTextContent& out, std::string& error) {
    size_t start = 0;
    while (start < m_in.size() && std::isspace(static_cast<unsigned char>(m_in[start]))) ++start;
    // Only these five bytes are tested. The version number is left to Parse, which reads \rtf1 as
    // a control word without effect.
    if (m_in.substr(start, 5) != "{\\rtf") {
      error = "not RTF";
      return E_INVALIDARG;
    }
    // Parse starts on the brace itself, so that it pushes the document's group.
    m_pos = start;
    HRESULT hr = Parse(error);
    if (FAILED(hr)) return hr;
    FlushBytes();
    // Parse tests this flag after bytes and control words but not after a brace, so text that
    // passes the limit in the flush at a closing brace is caught here.
    if (m_tooLong) {
      error = "text too long";
      return E_FAIL;
    }
    // The last paragraph break closes the text rather than opening an empty paragraph.
    if (!m_content.text.isEmpty() && m_content.text.back() == u'\r') {
      // The break, its format and the paragraph it opened go together, which keeps one format per
      // character and one paragraph more than there are breaks. Only one break goes: "a\par\par"
      // leaves "a" and an empty paragraph.
      m_content.text.chop(1);
      m_content.formats.pop_back();
      m_content.paragraphs.pop_back();
    }
    // The caller's content is first touched here, after the last possible failure.
    out = std::move(m_content);
    return S_OK;
  }

 private:
  // Succeeds only when the document's group closes; running out of input before that is a failure.
  HRESULT Parse(std::string& error) {
    while (m_pos < m_in.size()) {
      const char c = m_in[m_pos];
      if (c == '{') {
        // The pending bytes belong to the outer group and must be stored while its state is still
        // on top.
        FlushBytes();
        ++m_pos;
        // Tested before the push, so 256 groups may be open at once and the 257th fails.
        if (static_cast<int>(m_stack.size()) >= kMaxRtfGroupDepth) {
          error = "groups nested too deeply";
          return E_FAIL;
        }
        m_stack.push_back(m_stack.empty() ? GroupState{PlainFormat(QString(), 0, 0)} : m_stack.back());
        m_groupStart = true;
        // Fallback characters do not reach across a brace; a count left standing would swallow
        // real text on the other side.
        m_skipFallback = 0;
        continue;
      }
      if (c == '}') {
        // Must come before EndGroup pops the state that holds these bytes' format and destination.
        FlushBytes();
        ++m_pos;
        if (m_stack.empty()) break;
        m_skipFallback = 0;
        EndGroup();
        if (m_stack.empty()) return S_OK;  // the document's group is closed: anything after it is ignored
        m_groupStart = false;
        continue;
      }
      if (m_stack.empty()) {
        error = "text outside the document's group";
        return E_FAIL;
      }
      if (c == '\\') {
        ++m_pos;
        ControlWord();
      } else {
        ++m_pos;
        // Line ends in the source only wrap the RTF and are not text; paragraph breaks come from
        // control words.
        if (c != '\r' && c != '\n') Byte(c);
      }
      m_groupStart = false;
      if (m_tooLong) {
        error = "text too long";
        return E_FAIL;
      }
    }
    error = "groups are not closed";
    return E_FAIL;
  }

  GroupState& State() { return m_stack.back(); }

  void EndGroup() {
    // Copied because the pop destroys the original.
    const GroupState closed = m_stack.back();
    m_stack.pop_back();
    if (closed.destination == Destination::FontTable && !m_stack.empty() &&
        m_stack.back().destination != Destination::FontTable) {
      // The default font is known once the table is read.
      auto it = m_fonts.find(m_defaultFont);
      // Text that names no font gets the \deff font this way. In "{\rtf1\deff0{\fonttbl{\f0
      // Arial;}}" the outer group has no face until the table closes, then takes Arial. A face
      // that is already set stays.
      if (it != m_fonts.end() && m_stack.back().format.szFaceName.isEmpty())
        ApplyFont(m_stack.back().format, it->second);
    }
  }

  void ApplyFont(CHARFORMAT2W& format, const FontEntry& font) {
    format.szFaceName = font.name;
    format.bCharSet = font.charSet;
    format.bPitchAndFamily = font.pitchAndFamily;
  }

  // A number after a control word: an optional "-" and digits, clamped to 32 bits.
  std::optional<int> Parameter() {
    bool negative = false;
    // A minus sign counts only with a digit after it; otherwise it stays in the input as text.
    if (m_pos < m_in.size() && m_in[m_pos] == '-' && m_pos + 1 < m_in.size() &&
        std::isdigit(static_cast<unsigned char>(m_in[m_pos + 1]))) {
      negative = true;
      ++m_pos;
    }
    if (m_pos >= m_in.size() || !std::isdigit(static_cast<unsigned char>(m_in[m_pos]))) return std::nullopt;
    std::int64_t value = 0;
    while (m_pos < m_in.size() && std::isdigit(static_cast<unsigned char>(m_in[m_pos]))) {
      // Capping at 2^32 on every digit keeps the multiplication within 64 bits however long the
      // number is, and is still large enough for the final clamp to give the 32-bit limit.
      value = std::min<std::int64_t>(value * 10 + (m_in[m_pos] - '0'), std::int64_t(1) << 32);
      ++m_pos;
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
  }

  void ControlWord() {
    if (m_pos >= m_in.size()) return;
    const char c = m_in[m_pos];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++m_pos;
      ControlSymbol(c);
      return;
    }
    const size_t start = m_pos;
    while (m_pos < m_in.size() && std::isalpha(static_cast<unsigned char>(m_in[m_pos]))) ++m_pos;
    // The whole word has been passed already; only the part compared is cut at 32 letters. The
    // names compared against are all shorter, so a cut word matches none of them.
    const std::string_view word = m_in.substr(start, std::min<size_t>(m_pos - start, 32));
    const std::optional<int> parameter = Parameter();
    // Only one space is taken; a second one is text.
    if (m_pos < m_in.size() && m_in[m_pos] == ' ') ++m_pos;  // the delimiter belongs to the word
    Word(word, parameter);
  }

  void ControlSymbol(char c) {
    switch (c) {
      case '\\':
      case '{':
      // Goes through Byte like ordinary text, so it keeps its place among the pending bytes and
      // can count as a fallback character.
      case '}': Byte(c); break;
      case '~': Character(u'\u00A0'); break;
      case '_': Character(u'\u2011'); break;
      case '*':
        // The star marks a destination that readers may ignore, and it counts only as the first
        // thing in a group.
        if (m_groupStart) StartDestination(Destination::Skip);
        break;
      case '\'': Hex(); break;
      case '\r':
      // A backslash at a line end means \par. With CR LF the LF that remains is dropped by Parse,
      // so there is one break and not two.
      case '\n': Word("par", std::nullopt); break;
      default: break;  // \- \| \: and the like show nothing
    }
  }

  void Hex() {
    auto digit = [](char h) -> int {
      if (h >= '0' && h <= '9') return h - '0';
      if (h >= 'a' && h <= 'f') return h - 'a' + 10;
      if (h >= 'A' && h <= 'F') return h - 'A' + 10;
      return -1;
    };
    if (m_pos + 1 >= m_in.size()) {
      m_pos = m_in.size();
      return;
    }
    // A malformed escape takes only the hex digits it has; what follows is read as it is.
    const int high = digit(m_in[m_pos]);
    if (high < 0) return;
    ++m_pos;
    const int low = digit(m_in[m_pos]);
    if (low < 0) return;
    ++m_pos;
    // Stored as a byte and not as a character, since it may be half of a double-byte one. \'e9
    // gives 14 * 16 + 9 = 233, which is é in code page 1252.
    Byte(static_cast<char>(high * 16 + low));
  }

  void StartDestination(Destination destination) {
    // Bytes read so far belong to the old destination.
    FlushBytes();
    State().destination = destination;
  }

  // A control word; in skipped destinations only the bullet marker counts.
  void Word(std::string_view word, std::optional<int> parameter) {
    // A word without a number acts as if it had 1, so \b turns bold on and \b0 turns it off.
    const int value = parameter.value_or(1);
    // Stands before the skip test because the marker usually sits in a skipped {\*\pn ...} group.
    // It lasts beyond that group because m_paragraph is not part of the group state.
    if (word == "pnlvlblt") m_paragraph.wNumbering = PFN_BULLET;
    GroupState& state = State();
    if (state.destination == Destination::Skip) return;
    if (m_groupStart && IsSkippedDestination(word)) return StartDestination(Destination::Skip);
    if (word == "bin") return SkipBinary(value);
    if (m_skipFallback > 0) {  // a control word stands in for one fallback character
      --m_skipFallback;
      return;
    }
    if (word == "fonttbl") return StartDestination(Destination::FontTable);
    if (word == "colortbl") {
      StartDestination(Destination::ColorTable);
      m_colorPending = false;
      return;
    }
    // A font name may hold Unicode escapes (the writer escapes what its code page cannot hold).
    if (state.destination == Destination::FontTable && word == "u" && parameter)
      return TextWord(word, parameter, value);
    if (state.destination == Destination::FontTable) return FontTableWord(word, value);
    if (state.destination == Destination::ColorTable) return ColorTableWord(word, value);
    TextWord(word, parameter, value);
  }

  void FontTableWord(std::string_view word, int value) {
    if (word == "f") {
      // The bytes so far are part of the previous entry's name.
      FlushBytes();
      State().fontEntry = value;
      // Creates the entry, so that \f finds the number even if no name follows.
      m_fonts[value];
      return;
    }
    if (State().fontEntry < 0) return;
    FontEntry& font = m_fonts[State().fontEntry];
    // The family fills the high four bits and the pitch the low four, each leaving the other
    // alone: \froman\fprq2 gives 0x12.
    static constexpr std::array<std::pair<std::string_view, BYTE>, 7> kFamilies = {{{"fnil", 0x00},
                                                                                    {"froman", 0x10},
                                                                                    {"fswiss", 0x20},
                                                                                    {"fmodern", 0x30},
                                                                                    {"fscript", 0x40},
                                                                                    {"fdecor", 0x50},
                                                                                    {"ftech", 0x50}}};
    for (const auto& [name, family] : kFamilies)
      if (word == name) font.pitchAndFamily = static_cast<BYTE>((font.pitchAndFamily & 0x0F) | family);
    if (word == "fcharset") font.charSet = static_cast<BYTE>(std::clamp(value, 0, 255));
    if (word == "fprq")
      font.pitchAndFamily = static_cast<BYTE>((font.pitchAndFamily & 0xF0) | (std::clamp(value, 0, 15)));
  }

  void ColorTableWord(std::string_view word, int value) {
    // Red is the lowest byte of a COLORREF, so \red255\green128\blue0 becomes 0x0080FF.
    const int channel = std::clamp(value, 0, 255);
    if (word == "red")
      m_color = (m_color & 0xFFFF00) | channel;
    else if (word == "green")
      m_color = (m_color & 0xFF00FF) | (channel << 8);
    else if (word == "blue")
      m_color = (m_color & 0x00FFFF) | (channel << 16);
    else
      return;
    m_colorPending = true;
  }

  void TextWord(std::string_view word, std::optional<int> parameter, int value) {
    CHARFORMAT2W& f = State().format;
    // Sets the effect for a nonzero value and clears it for zero.
    auto effect = [&](DWORD bit) { f.dwEffects = value != 0 ? (f.dwEffects | bit) : (f.dwEffects & ~bit); };
    // Character flushes the pending bytes before adding the break, so the order holds. Tables
    // flatten to tabs and breaks: "a\cell b\cell\row" becomes a, tab, b, tab, break.
    if (word == "par" || word == "line" || word == "row" || word == "sect" || word == "page") return Character(u'\r');
    if (word == "tab" || word == "cell") return Character(u'\t');
    static constexpr std::array<std::pair<std::string_view, char16_t>, 10> kSymbols = {{{"emdash", 0x2014},
                                                                                        {"endash", 0x2013},
                                                                                        {"bullet", 0x2022},
                                                                                        {"lquote", 0x2018},
                                                                                        {"rquote", 0x2019},
                                                                                        {"ldblquote", 0x201C},
                                                                                        {"rdblquote", 0x201D},
                                                                                        {"emspace", 0x2003},
                                                                                        {"enspace", 0x2002},
                                                                                        {"qmspace", 0x2005}}};
    for (const auto& [name, symbol] : kSymbols)
      if (word == name) return Character(symbol);
    if (word == "u" && parameter) {
      Character(static_cast<char16_t>(static_cast<std::uint16_t>(std::clamp(*parameter, -32768, 65535))));
      m_skipFallback = State().unicodeSkip;
      return;
    }
    // The words below change the format or the code page, and text before them must keep the old
    // one: in "abc\b def" the abc is stored before bold is set.
    FlushBytes();
    if (word == "uc")
      State().unicodeSkip = std::clamp(value, 0, 10);
    else if (word == "ansicpg")
      m_codePage = std::clamp(value, 0, 65535);
    else if (word == "deff")
      m_defaultFont = value;
    else if (word == "pard")
      m_paragraph = PARAFORMAT2();
    else if (word == "ql")
      m_paragraph.wAlignment = PFA_LEFT;
    else if (word == "qr")
      m_paragraph.wAlignment = PFA_RIGHT;
    else if (word == "qc")
      m_paragraph.wAlignment = PFA_CENTER;
    else if (word == "qj")
      m_paragraph.wAlignment = PFA_JUSTIFY;
    else if (word == "ls" && value > 0)
      m_paragraph.wNumbering = PFN_BULLET;
    else if (word == "plain") {
      // Without a known default font the current face and character set stay; the effects, size
      // and colour are reset either way.
      auto it = m_fonts.find(m_defaultFont);
      f = it != m_fonts.end() ? PlainFormat(it->second.name, it->second.charSet, it->second.pitchAndFamily)
                              : PlainFormat(f.szFaceName, f.bCharSet, f.bPitchAndFamily);
    } else if (word == "b")
      effect(CFE_BOLD);
    else if (word == "i")
      effect(CFE_ITALIC);
    else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" || word == "uldash" || word == "ulth")
      effect(CFE_UNDERLINE);
    else if (word == "ulnone")
      f.dwEffects &= ~CFE_UNDERLINE;
    else if (word == "strike")
      effect(CFE_STRIKEOUT);
    else if (word == "super")
      f.dwEffects = (f.dwEffects & ~CFE_SUBSCRIPT) | CFE_SUPERSCRIPT;
    else if (word == "sub")
      f.dwEffects = (f.dwEffects & ~CFE_SUPERSCRIPT) | CFE_SUBSCRIPT;
    else if (word == "nosupersub")
      f.dwEffects &= ~(CFE_SUBSCRIPT | CFE_SUPERSCRIPT);
    else if (word == "fs")
      f.yHeight = std::clamp(value, 1, 3276) * 10;  // half points to twips
    else if (word == "cf")
      f.crTextColor = (value >= 0 && value < static_cast<int>(m_colors.size())) ? m_colors[value] : 0;
    else if (word == "f") {
      auto it = m_fonts.find(value);
      // A number that is not in the table leaves the font unchanged.
      if (it != m_fonts.end()) ApplyFont(f, it->second);
    }
  }

  void SkipBinary(int count) {
    FlushBytes();
    // The count comes from the input, so it is held between zero and the bytes left; m_pos cannot
    // pass the end.
    m_pos += std::min<size_t>(static_cast<size_t>(std::max(count, 0)), m_in.size() - m_pos);
  }

  // A byte of text: decoded later with its neighbours, so that double-byte characters hold.
  void Byte(char c) {
    GroupState& state = State();
    if (state.destination == Destination::Skip) return;
    if (m_skipFallback > 0) {
      --m_skipFallback;
      return;
    }
    if (state.destination == Destination::ColorTable) {
      if (c == ';') {
        // An entry without channels is black. "{\colortbl;\red255\green0\blue0;}" gives black at
        // index 0 and red at index 1, which \cf1 then picks.
        m_colors.push_back(m_colorPending ? m_color : 0);
        m_color = 0;
        m_colorPending = false;
      }
      return;
    }
    if (state.destination == Destination::FontTable) {
      if (c == ';') {
        // The name is still in m_bytes and must reach its entry before the entry is closed.
        FlushBytes();
        state.fontEntry = -1;
        return;
      }
      if (state.fontEntry < 0) return;
    }
    // Compared as unsigned, since bytes from 0x80 up would be negative as char and be dropped as
    // control characters.
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return;
    // The first byte fixes the code page for the whole run; font changes and braces flush, so a
    // run does not mix fonts.
    if (m_bytes.empty()) m_bytesCodePage = CurrentCodePage();
    m_bytes += c;
    // Long plain stretches are decoded as they come; a double-byte character never ends in ASCII.
    if (m_bytes.size() >= 4096 && static_cast<unsigned char>(c) < 0x80) FlushBytes();
  }

  // Text is read in the page of the current font's character set, a font name in that of its own
  // entry. The answer 0 tells DecodeBytes to keep each byte as its own character.
  int CurrentCodePage() const {
    const GroupState& state = m_stack.back();
    BYTE charSet = state.format.bCharSet;
    if (state.destination == Destination::FontTable) {
      auto it = m_fonts.find(state.fontEntry);
      charSet = it != m_fonts.end() ? it->second.charSet : 0;
    }
    if (charSet == SYMBOL_CHARSET_ID) return 0;
    // Only the ANSI set follows the document's \ansicpg; other sets name their page themselves.
    return charSet == ANSI_CHARSET_ID ? (m_codePage ? m_codePage : 1252) : CodePageOfCharSet(charSet);
  }

  void FlushBytes() {
    if (m_bytes.empty()) return;
    const QString text = DecodeBytes(m_bytes, m_bytesCodePage);
    m_bytes.clear();
    // Passes false because these characters come from the flush itself.
    for (QChar c : text) Character(c.unicode(), false);
  }

  // A character of the text destination (or of a font name).
  void Character(char16_t c, bool flush = true) {
    // A character given directly must come after the bytes read before it.
    if (flush) FlushBytes();
    GroupState& state = State();
    if (state.destination == Destination::FontTable) {
      // The length limit keeps an unclosed entry from collecting the text that follows as an
      // endless name.
      if (state.fontEntry >= 0 && m_fonts[state.fontEntry].name.size() < 256) m_fonts[state.fontEntry].name += QChar(c);
      return;
    }
    if (state.destination != Destination::Text) return;
    if (c < 0x20 && c != u'\t' && c != u'\r') return;
    // Only the flag is set here; Parse and Read turn it into the failure.
    if (m_content.text.size() >= kMaxRtfCharacters) {
      m_tooLong = true;
      return;
    }
    m_content.text += QChar(c);
    // Grows in step with the text: formats[i] belongs to text[i].
    m_content.formats.push_back(state.format);
    m_content.paragraphs.back() = m_paragraph;  // a paragraph takes the format in force at its break
    // Opens the next paragraph with the same format, which its own characters overwrite if the
    // format changes first.
    if (c == u'\r') m_content.paragraphs.push_back(m_paragraph);
  }

  // A view, not a copy: the caller's bytes must outlive the reader.
  std::string_view m_in;
  size_t m_pos = 0;
  std::vector<GroupState> m_stack;
  bool m_groupStart = false;
  std::map<int, FontEntry> m_fonts;
  int m_defaultFont = 0;
  int m_codePage = 1252;
  std::vector<COLORREF> m_colors;
  COLORREF m_color = 0;
  bool m_colorPending = false;
  // Kept outside the group state, so a closing brace does not restore it; \pard resets it.
  PARAFORMAT2 m_paragraph;
  int m_skipFallback = 0;
  std::string m_bytes;
  int m_bytesCodePage = 1252;
  bool m_tooLong = false;
  CRichTextContent m_content;
};

}  // namespace

// Never answers 0, so the symbol set has to be handled before the call. Set 204 gives 1251, where
// byte 0xCF is the Cyrillic П.
int CodePageOfCharSet(int charSet) {
  switch (charSet) {
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 1252;
  }
}

HRESULT ReadRtf(std::string_view rtf, CRichTextContent& content, std::string* error) {
  std::string reason;
  CRtfReader reader(rtf);
  const HRESULT hr = reader.Read(content, reason);
  // Written on success too, as an empty string, so an earlier message does not linger.
  if (error) *error = reason;
  return hr;
}
