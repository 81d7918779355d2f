// The gallery's text helpers.
#include "gallery/store/gallery_text.h"

#include <tinyxml.h>

#include <QChar>
#include <algorithm>
#include <cstring>

#include "core/files/file_system.h"
#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_string_list.h"

namespace {

// Converts, splits, joins and cleans texts, and keeps no state between calls. The conversions are
// layered: AppendUtf8, AppendUtf16 and DecodeOne handle one character, WideToUtf8String and
// Utf8ToWideString a whole text, and the buffer forms, EscapeXmlToUtf8 and PathToFileUrl build on
// those. The XML helpers walk or extend a TinyXML tree that the caller holds. CanCreateGalleryFile
// is the one that touches the disk.
constexpr size_t kMaxTitleLength = 30;
constexpr char16_t kUntitled[] = u"Untitled";
// Bytes PathToFileUrl copies as they are. ":" and "/" are here so that drives and folders stay
// readable; "%" is not, so a percent sign in a path becomes "%25".
constexpr char kUrlSafe[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_.!~*'():/";
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char kDefaultFileUrlPrefix[] = "file:///";

bool IsSeparator(char16_t c, std::u16string_view separators) { return separators.find(c) != separators.npos; }

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Each further byte carries six bits: U+20AC becomes E2 82 AC. Surrogate halves are not turned
// away and take three bytes like their neighbours.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The counterpart of AppendUtf8: a value from 0x10000 up becomes a pair, and a lone half that was
// stored as three bytes comes back as the same single unit.
void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

// One sequence at bytes[i]: its value and length, or length 0 for a malformed one.
struct CDecoded {
  char32_t value = 0;
  size_t length = 0;
};

// The caller must give an i inside bytes. The lead byte sets the length, the first value bits and
// the smallest value that needs that length.
CDecoded DecodeOne(std::string_view bytes, size_t i) {
  const auto lead = static_cast<unsigned char>(bytes[i]);
  size_t length = 0;
  char32_t value = 0, minimum = 0;
  if (lead < 0x80) return {lead, 1};
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return {};
  }
  // A sequence cut off by the end counts as malformed, which also keeps the loop below inside
  // bytes.
  if (bytes.size() - i < length) return {};
  for (size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(bytes[i + k]);
    if (!IsContinuation(b)) return {};
    value = value << 6 | (b & 0x3F);
  }
  // Overlong forms of 3 and 4 bytes and values past Unicode decode to nothing; old files wrote
  // only the shortest forms.
  if ((length > 2 && value < minimum) || value > 0x10FFFF) return {};
  return {value, length};
}

}  // namespace

// Appends to parts without clearing it. Runs of separators count as one, so no empty parts arise,
// and a limit of 0 or less means no limit.
void SplitGalleryString(const char16_t* text, CGalleryStringList* parts, const char16_t* separators, int limit) {
  if (!parts) return;
  const std::u16string_view source = GalleryTextView(text);
  const std::u16string_view set =
      separators ? GalleryTextView(separators) : std::u16string_view(kGalleryDefaultSeparators);
  size_t i = 0;
  int made = 0;
  while (i < source.size()) {
    while (i < source.size() && IsSeparator(source[i], set)) ++i;
    if (i == source.size()) break;
    // After limit parts the rest becomes one more, with separators trimmed only at its ends:
    // "a,b,c" split at "," with limit 1 gives "a" and "b,c".
    if (limit > 0 && made == limit) {
      size_t end = source.size();
      while (end > i && IsSeparator(source[end - 1], set)) --end;
      parts->Add(source.substr(i, end - i));
      return;
    }
    size_t end = i;
    while (end < source.size() && !IsSeparator(source[end], set)) ++end;
    parts->Add(source.substr(i, end - i));
    ++made;
    i = end;
  }
}

std::u16string JoinGalleryStrings(const CGalleryStringList* list, std::u16string_view separator) {
  std::u16string joined;
  if (!list) return joined;
  for (uint32_t i = 0; i < list->GetCount(); ++i) {
    // Empty entries keep their separators: "a", "" and "b" joined with ";" give "a;;b", which
    // SplitGalleryString would read back as two parts.
    if (i) joined.append(separator);
    joined.append(GalleryTextView(list->GetAt(i)));
  }
  return joined;
}

// Returns the place of the terminating zero, so calls can be chained if the caller lowers capacity
// by what was written. Capacity includes the zero: with 4, "abcdef" is stored as "abc" and the
// result is buffer + 3.
char16_t* AppendGalleryText(char16_t* buffer, const char16_t* text, size_t capacity) {
  if (!buffer || capacity == 0) return buffer;
  const std::u16string_view source = GalleryTextView(text);
  const size_t n = std::min(source.size(), capacity - 1);
  std::copy_n(source.data(), n, buffer);
  buffer[n] = 0;
  return buffer + n;
}

HRESULT TrimGalleryText(const char16_t* text, std::u16string* trimmed) {
  // Unicode white space (QChar), the same in every process locale.
  const std::u16string_view source = GalleryTextView(text);
  size_t first = 0, end = source.size();
  while (first < end && QChar(source[first]).isSpace()) ++first;
  while (end > first && QChar(source[end - 1]).isSpace()) --end;
  if (trimmed) trimmed->assign(source.substr(first, end - first));
  // S_FALSE means nothing but white space was there. A caller may pass null for trimmed to ask
  // only that.
  return end > first ? S_OK : S_FALSE;
}

std::string WideToUtf8String(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // Each half gives ten bits: D83D and DE00 make 0x10000 + 0xF400 + 0x200, which is U+1F600.
      AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      AppendUtf8(out, c);  // a lone half keeps its old 3-byte form
    }
  }
  return out;
}

std::u16string Utf8ToWideString(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  size_t i = 0;
  // A zero byte ends the text even when more bytes follow.
  while (i < bytes.size() && bytes[i] != 0) {
    const CDecoded decoded = DecodeOne(bytes, i);
    if (decoded.length == 0) {
      // A malformed sequence is dropped together with the continuation bytes behind it, and
      // nothing takes its place: E2 82 41 gives "A". Moving at least one byte keeps the loop going
      // forward.
      ++i;
      while (i < bytes.size() && IsContinuation(static_cast<unsigned char>(bytes[i]))) ++i;
      continue;
    }
    AppendUtf16(out, decoded.value);
    i += decoded.length;
  }
  return out;
}

// A negative count means the text ends at its zero; otherwise exactly count units are converted.
size_t WideToUtf8(const char16_t* text, ptrdiff_t count, char* buffer, size_t size) {
  const std::u16string_view source =
      count < 0 ? GalleryTextView(text) : std::u16string_view(text ? text : u"", text ? static_cast<size_t>(count) : 0);
  const std::string bytes = WideToUtf8String(source);
  // Without a buffer the result is the size needed, terminating zero included, so a caller can ask
  // first and then allocate. With one, the result is what was written, also with the zero.
  if (!buffer || size == 0) return bytes.size() + 1;
  const size_t n = std::min(bytes.size(), size - 1);
  std::memcpy(buffer, bytes.data(), n);
  buffer[n] = 0;
  return n + 1;
}

size_t Utf8ToWide(const char* bytes, ptrdiff_t length, char16_t* buffer, size_t count) {
  const std::string_view source =
      !bytes ? std::string_view()
             : (length < 0 ? std::string_view(bytes) : std::string_view(bytes, static_cast<size_t>(length)));
  // Even with a length given, the conversion ends at the first zero byte, unlike WideToUtf8, which
  // encodes zero units within its count.
  const std::u16string text = Utf8ToWideString(source);
  if (!buffer || count == 0) return text.size() + 1;
  const size_t n = std::min(text.size(), count - 1);
  std::copy_n(text.data(), n, buffer);
  buffer[n] = 0;
  return n + 1;
}

std::string EscapeXmlToUtf8(std::u16string_view text) {
  const std::string bytes = WideToUtf8String(text);
  std::string out;
  out.reserve(bytes.size());
  // Working on bytes is enough because the five characters are ASCII, and the bytes of longer
  // UTF-8 sequences are all 0x80 or above. CSaxText::ToString turns these same five entities back.
  for (const char c : bytes) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::u16string PathToFileUrl(std::u16string_view path, const char* prefix, char16_t spaceReplacement) {
  std::string url = prefix ? prefix : kDefaultFileUrlPrefix;
  for (const char c : WideToUtf8String(path)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      url.push_back('/');
    } else if (c == ' ') {
      url += spaceReplacement == u' ' ? " " : (spaceReplacement == u'+' ? "+" : "%20");
    } else if (byte && std::strchr(kUrlSafe, c)) {
      url.push_back(c);
    } else {
      url.push_back('%');
      url.push_back(kHexDigits[byte >> 4]);
      url.push_back(kHexDigits[byte & 0xF]);
    }
  }
  return Utf8ToWideString(url);
}

uint32_t HashGalleryPath(std::u16string_view text) {
  uint32_t h = 5381;
  // Wraps modulo 2^32, as unsigned arithmetic does. "ab" goes from 5381 to 177670 to 5863208;
  // letter case changes the result.
  for (const char16_t c : text) h = h * 33 + c;
  return h;
}

// Goes down one level per name, taking the first child of that name. A missing level gives null,
// and an empty list gives the element itself.
TiXmlElement* FindXmlChildPath(TiXmlElement* element, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (!element) return nullptr;
    element = element->FirstChildElement(name);
  }
  return element;
}

TiXmlElement* EnsureXmlChildPath(TiXmlElement* element, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (!element) return nullptr;
    TiXmlElement* child = element->FirstChildElement(name);
    // InsertEndChild adds a copy and returns it, so the temporary may go and the new element
    // belongs to the tree.
    if (!child) child = element->InsertEndChild(TiXmlElement(name))->ToElement();
    element = child;
  }
  return element;
}

// For example, "My  Theme 1" becomes "MY_THEME_1". Characters other than ASCII letters, digits and
// white space are dropped, so a text of punctuation alone gives an empty title.
std::u16string MakeGalleryFileTitle(std::u16string_view text) {
  if (IsEmptyGalleryText(std::u16string(text).c_str())) text = kUntitled;
  const size_t limit = std::min(text.size(), kMaxTitleLength);
  std::u16string title;
  bool inSpace = false;
  for (const char16_t c : text) {
    if (title.size() >= limit) break;
    if (QChar(c).isSpace()) {
      if (!inSpace) title.push_back(u'_');
      inSpace = true;
      continue;
    }
    // A dropped character also ends a run of blanks, so "a - b" becomes "A__B" with two
    // underscores.
    inSpace = false;
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))
      title.push_back(c);
    else if (c >= u'a' && c <= u'z')
      title.push_back(static_cast<char16_t>(c - u'a' + u'A'));
  }
  return title;
}

bool CanCreateGalleryFile(const CFilePath& path) {
  if (path.IsEmpty()) return false;
  // An existing file must return here, because the probe below writes to the path and then deletes
  // it.
  if (FileExists(path)) return IsFileWritable(path);
  // Folders made for the probe stay behind; only the probe file is removed.
  CreateFolderTree(path.GetFolder());
  static constexpr char kProbe[] = "\r\n";
  WriteBufferToFile(path, kProbe, 2, false);
  // The answer is whether the file is there after the write, and it is taken before the delete.
  const bool made = FileExists(path);
  DeleteFileForced(path);
  return made;
}

QString GalleryTextToQString(const char16_t* text) {
  const std::u16string_view view = GalleryTextView(text);
  return QString::fromUtf16(view.data(), static_cast<qsizetype>(view.size()));
}

CFilePath GalleryTextToPath(const char16_t* text) { return CFilePath(GalleryTextToQString(text)); }
