#include "platform/win/profile.h"

#include <fcntl.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/errors.h"
#include "platform/win/file_replacement.h"
#include "platform/win/files.h"
#include "platform/win/text.h"

namespace {

// Ansi stands for files without a byte-order mark that are not UTF-8 with characters beyond
// ASCII: Windows-1252 files, files of plain ASCII, and new files.
enum class Encoding { Ansi, Utf8, Utf8Bom, Utf16Le, Utf16Be };

struct Line {
  std::u16string raw;
  enum Kind { kOther, kSection, kEntry } kind = kOther;
  std::u16string name;   // section name or entry key, trimmed
  std::u16string value;  // entry value, trimmed (quotes kept)
  bool hasEquals = false;
};

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

std::u16string Trim(std::u16string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::u16string(s.substr(b, e - b));
}

// A section or key name as the calls write and look it up: without the blanks around it.
std::u16string NameOf(LPCWSTR name) { return Trim(name ? std::u16string_view(name) : std::u16string_view()); }

bool SameName(std::u16string_view a, std::u16string_view b) {
  return QString::fromUtf16(a.data(), static_cast<qsizetype>(a.size()))
             .compare(QString::fromUtf16(b.data(), static_cast<qsizetype>(b.size())), Qt::CaseInsensitive) == 0;
}

Line ParseLine(std::u16string raw) {
  Line line;
  line.raw = std::move(raw);
  // Names and values reach the calls null-ended, so what follows a null on a line can never be
  // asked for: the line's name and value end there (the raw line is kept whole).
  std::u16string_view visible(line.raw);
  visible = visible.substr(0, visible.find(u'\0'));
  std::u16string t = Trim(visible);
  if (t.empty() || t[0] == u';') return line;
  if (t[0] == u'[') {
    size_t close = t.find(u']');
    line.kind = Line::kSection;
    line.name = Trim(std::u16string_view(t).substr(1, close == std::u16string::npos ? std::u16string::npos : close - 1));
    return line;
  }
  line.kind = Line::kEntry;
  size_t eq = t.find(u'=');
  if (eq == std::u16string::npos) {
    line.name = t;
  } else {
    line.hasEquals = true;
    line.name = Trim(std::u16string_view(t).substr(0, eq));
    line.value = Trim(std::u16string_view(t).substr(eq + 1));
  }
  return line;
}

// The path an INI file name stands for. A bare name with neither $XDG_CONFIG_HOME nor $HOME set
// stands for no file (reads find nothing, writes fail) rather than one below the root.
std::string ResolveFile(LPCWSTR file) {
  std::u16string name = file ? file : u"";
  if (name.find(u'/') == std::u16string::npos && !name.empty()) {
    std::string folder;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
      folder = std::string(xdg) + "/pagora";
    } else if (const char* home = std::getenv("HOME"); home && *home) {
      folder = std::string(home) + "/.config/pagora";
    } else {
      return {};
    }
    return folder + "/" + platform::FsPath(name);
  }
  return platform::FsPath(name);
}

class CIniFile {
 public:
  explicit CIniFile(LPCWSTR file) : m_path(ResolveFile(file)) {}

  bool Load() {
    m_lines.clear();
    m_exists = false;
    m_crlf = true;
    m_encoding = Encoding::Ansi;
    if (m_path.empty()) return false;
    int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    std::string bytes;
    char buf[8192];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
    ::close(fd);
    if (n < 0) return false;
    m_exists = true;
    std::u16string text = Decode(bytes);
    // Lines end as they do in the file; a file without line ends gets those of a new file.
    m_crlf = text.find(u'\n') == std::u16string::npos || text.find(u"\r\n") != std::u16string::npos;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find(u'\n', start);
      if (end == std::u16string::npos) end = text.size();
      std::u16string raw = text.substr(start, end - start);
      if (!raw.empty() && raw.back() == u'\r') raw.pop_back();
      m_lines.push_back(ParseLine(std::move(raw)));
      start = end + 1;
    }
    return true;
  }

  bool Save() {
    if (m_path.empty()) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return false;
    }
    std::u16string text;
    const char16_t* eol = Eol();
    for (const Line& l : m_lines) {
      text += l.raw;
      text += eol;
    }
    // Through a link to the file it names; a read-only file is refused (ERROR_ACCESS_DENIED).
    return platform::ReplaceFileContent(m_path, Encode(text), 0644) == ERROR_SUCCESS;
  }

  // Index of the section's header line, or -1.
  int FindSection(std::u16string_view name) const {
    for (size_t i = 0; i < m_lines.size(); ++i)
      if (m_lines[i].kind == Line::kSection && SameName(m_lines[i].name, name)) return static_cast<int>(i);
    return -1;
  }
  // The end of the section that starts at header (the index of the next section header).
  size_t SectionEnd(int header) const {
    size_t i = static_cast<size_t>(header) + 1;
    while (i < m_lines.size() && m_lines[i].kind != Line::kSection) ++i;
    return i;
  }
  int FindEntry(int header, std::u16string_view key) const {
    if (header < 0) return -1;
    for (size_t i = static_cast<size_t>(header) + 1, end = SectionEnd(header); i < end; ++i)
      if (m_lines[i].kind == Line::kEntry && SameName(m_lines[i].name, key)) return static_cast<int>(i);
    return -1;
  }

  std::vector<Line>& Lines() { return m_lines; }
  bool Exists() const { return m_exists; }
  const char16_t* Eol() const { return m_crlf ? u"\r\n" : u"\n"; }

  // Where a new entry of the section goes: after its last entry, before trailing blank lines.
  size_t InsertPoint(int header) const {
    size_t end = SectionEnd(header);
    while (end > static_cast<size_t>(header) + 1 && Trim(m_lines[end - 1].raw).empty()) --end;
    return end;
  }

  int AppendSection(std::u16string_view name) {
    Line header;
    header.kind = Line::kSection;
    header.name = name;
    header.raw = u"[" + std::u16string(name) + u"]";
    m_lines.push_back(std::move(header));
    return static_cast<int>(m_lines.size() - 1);
  }

  void EraseSection(int header) {
    m_lines.erase(m_lines.begin() + header, m_lines.begin() + static_cast<long>(SectionEnd(header)));
  }

 private:
  std::u16string Decode(const std::string& bytes) {
    auto u8 = [](unsigned char c) { return c; };
    if (bytes.size() >= 2 && u8(bytes[0]) == 0xFF && u8(bytes[1]) == 0xFE) {
      m_encoding = Encoding::Utf16Le;
      std::u16string s((bytes.size() - 2) / 2, u'\0');
      for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<char16_t>(u8(bytes[2 + 2 * i]) | (u8(bytes[3 + 2 * i]) << 8));
      return s;
    }
    if (bytes.size() >= 2 && u8(bytes[0]) == 0xFE && u8(bytes[1]) == 0xFF) {
      m_encoding = Encoding::Utf16Be;
      std::u16string s((bytes.size() - 2) / 2, u'\0');
      for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<char16_t>((u8(bytes[2 + 2 * i]) << 8) | u8(bytes[3 + 2 * i]));
      return s;
    }
    if (bytes.size() >= 3 && u8(bytes[0]) == 0xEF && u8(bytes[1]) == 0xBB && u8(bytes[2]) == 0xBF) {
      m_encoding = Encoding::Utf8Bom;
      return platform::Utf8ToUtf16(std::string_view(bytes).substr(3));
    }
    // Text that is not UTF-8 was written in the ANSI code page; so, as far as anyone can tell, was
    // text of plain ASCII.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [&](char c) { return u8(c) < 0x80; });
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    m_encoding = !ascii && n > 0 ? Encoding::Utf8 : Encoding::Ansi;
    return m_encoding == Encoding::Utf8 ? platform::Utf8ToUtf16(bytes) : platform::AnsiToUtf16(bytes);
  }

  // UTF-16 with a byte-order mark.
  static std::string EncodeUtf16(const std::u16string& text, bool littleEndian) {
    std::string out;
    out.reserve(2 + text.size() * 2);
    out += littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t c : text) {
      char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
      out += littleEndian ? lo : hi;
      out += littleEndian ? hi : lo;
    }
    return out;
  }

  // The file's own encoding. An ANSI file stays ANSI while every character fits the code page, as
  // programs that share it expect; one that no longer fits becomes UTF-16LE with a byte-order
  // mark, which they read as well, rather than losing characters to "?".
  std::string Encode(const std::u16string& text) const {
    switch (m_encoding) {
      case Encoding::Utf16Le: return EncodeUtf16(text, true);
      case Encoding::Utf16Be: return EncodeUtf16(text, false);
      case Encoding::Utf8Bom: return "\xEF\xBB\xBF" + platform::Utf16ToUtf8(text);
      case Encoding::Utf8: return platform::Utf16ToUtf8(text);
      case Encoding::Ansi: break;
    }
    bool lossy = false;
    std::string ansi = platform::Utf16ToAnsi(text, &lossy);
    return lossy ? EncodeUtf16(text, true) : ansi;
  }

  std::string m_path;
  std::vector<Line> m_lines;
  bool m_exists = false;
  bool m_crlf = true;  // new files end their lines as Windows writes them
  Encoding m_encoding = Encoding::Ansi;
};

// Copies a list of null-terminated strings ended by a second null. A list that does not fit is
// cut and still ended by two nulls; the result is then size - 2.
DWORD CopyList(const std::vector<std::u16string>& items, LPWSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  std::u16string all;
  for (const auto& item : items) {
    all += item;
    all += u'\0';
  }
  if (all.size() + 1 <= size) {
    std::copy(all.begin(), all.end(), buffer);
    buffer[all.size()] = 0;
    if (all.empty() && size >= 2) buffer[1] = 0;
    return static_cast<DWORD>(all.size());
  }
  if (size < 2) {
    buffer[0] = 0;
    return 0;
  }
  std::copy(all.begin(), all.begin() + (size - 2), buffer);
  buffer[size - 2] = 0;
  buffer[size - 1] = 0;
  return size - 2;
}

DWORD CopyValue(std::u16string_view value, LPWSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  size_t n = std::min<size_t>(value.size(), size - 1);
  std::copy(value.begin(), value.begin() + static_cast<long>(n), buffer);
  buffer[n] = 0;
  return static_cast<DWORD>(n);
}

std::u16string Unquote(const std::u16string& v) {
  if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

}  // namespace

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultText, LPWSTR buffer, DWORD size,
                               LPCWSTR file) {
  if (!buffer || size == 0) return 0;
  CIniFile ini(file);
  ini.Load();
  if (!section) {
    std::vector<std::u16string> names;
    for (const Line& l : ini.Lines())
      if (l.kind == Line::kSection) names.push_back(l.name);
    return CopyList(names, buffer, size);
  }
  int header = ini.FindSection(NameOf(section));
  if (!key) {
    std::vector<std::u16string> keys;
    if (header >= 0)
      for (size_t i = static_cast<size_t>(header) + 1, end = ini.SectionEnd(header); i < end; ++i)
        if (ini.Lines()[i].kind == Line::kEntry) keys.push_back(ini.Lines()[i].name);
    return CopyList(keys, buffer, size);
  }
  int entry = ini.FindEntry(header, NameOf(key));
  if (entry >= 0) return CopyValue(Unquote(ini.Lines()[static_cast<size_t>(entry)].value), buffer, size);
  std::u16string def = defaultText ? defaultText : u"";
  while (!def.empty() && def.back() == u' ') def.pop_back();
  return CopyValue(def, buffer, size);
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR file) {
  WCHAR buffer[30];
  if (GetPrivateProfileStringW(section, key, u"", buffer, 30, file) == 0) return static_cast<UINT>(defaultValue);
  std::u16string_view s(buffer);
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  unsigned base = 10;
  if (i + 1 < s.size() && s[i] == u'0') {
    char16_t p = s[i + 1];
    if (p == u'x' || p == u'X') base = 16;
    else if (p == u'o' || p == u'O') base = 8;
    else if (p == u'b' || p == u'B') base = 2;
    if (base != 10) i += 2;
  }
  UINT value = 0;
  for (; i < s.size(); ++i) {
    int d = s[i] >= u'0' && s[i] <= u'9' ? s[i] - u'0'
            : (s[i] >= u'a' && s[i] <= u'f') ? s[i] - u'a' + 10
            : (s[i] >= u'A' && s[i] <= u'F') ? s[i] - u'A' + 10
                                             : 99;
    if (d >= static_cast<int>(base)) break;
    value = value * base + static_cast<UINT>(d);
  }
  return negative ? static_cast<UINT>(0u - value) : value;
}

namespace {

// Reads the file before a change of one of its sections; false (with the last error) when the
// arguments are incomplete or the file cannot be read.
bool LoadForChange(LPCWSTR section, LPCWSTR file, CIniFile& ini) {
  if (!section || !file || !*file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!ini.Load()) {
    platform::SetLastErrorFromErrno();
    return false;
  }
  return true;
}

// Whether an entry written with these names and text reads back as one entry of that section:
// a line break would start lines of its own (another section, other entries), a "]" would end the
// section's name early, and an "=" in the key would read back as a shorter key holding the rest.
bool ReadsBackAsWritten(LPCWSTR section, LPCWSTR key, LPCWSTR text) {
  const std::u16string_view s(section);
  if (platform::HasLineBreak(s) || s.find(u']') != std::u16string_view::npos) return false;
  if (key) {
    const std::u16string_view k(key);
    if (platform::HasLineBreak(k) || k.find(u'=') != std::u16string_view::npos) return false;
    const std::u16string trimmed = Trim(key);
    if (!trimmed.empty() && (trimmed.front() == u'[' || trimmed.front() == u';')) return false;
  }
  return !text || !platform::HasLineBreak(text);
}

BOOL RemoveSection(CIniFile& ini, int header) {
  if (header < 0) return TRUE;
  ini.EraseSection(header);
  return ini.Save() ? TRUE : FALSE;
}

}  // namespace

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR text, LPCWSTR file) {
  if (!section && !key && !text) return TRUE;  // only asks to flush; nothing is cached
  if (section && !ReadsBackAsWritten(section, key, text)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  CIniFile ini(file);
  if (!LoadForChange(section, file, ini)) return FALSE;
  auto& lines = ini.Lines();
  const std::u16string sectionName = NameOf(section), keyName = NameOf(key);
  int header = ini.FindSection(sectionName);
  if (!key) return RemoveSection(ini, header);
  int entry = ini.FindEntry(header, keyName);
  if (!text) {
    if (entry < 0) return TRUE;
    lines.erase(lines.begin() + entry);
    return ini.Save() ? TRUE : FALSE;
  }
  if (header < 0) header = ini.AppendSection(sectionName);
  if (entry >= 0) {
    Line& l = lines[static_cast<size_t>(entry)];
    l.value = Trim(text);
    l.hasEquals = true;
    l.raw = l.name + u"=" + std::u16string(text);
  } else {
    Line l;
    l.kind = Line::kEntry;
    l.name = keyName;
    l.value = Trim(text);
    l.hasEquals = true;
    l.raw = keyName + u"=" + std::u16string(text);
    lines.insert(lines.begin() + static_cast<long>(ini.InsertPoint(header)), std::move(l));
  }
  return ini.Save() ? TRUE : FALSE;
}

DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR file) {
  if (!buffer || size == 0) return 0;
  CIniFile ini(file);
  ini.Load();
  std::vector<std::u16string> entries;
  int header = section ? ini.FindSection(NameOf(section)) : -1;
  if (header >= 0)
    for (size_t i = static_cast<size_t>(header) + 1, end = ini.SectionEnd(header); i < end; ++i) {
      const Line& l = ini.Lines()[i];
      if (l.kind == Line::kEntry) entries.push_back(l.hasEquals ? l.name + u"=" + l.value : l.name);
    }
  return CopyList(entries, buffer, size);
}

BOOL WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR entries, LPCWSTR file) {
  CIniFile ini(file);
  if (!LoadForChange(section, file, ini)) return FALSE;
  auto& lines = ini.Lines();
  const std::u16string sectionName = NameOf(section);
  int header = ini.FindSection(sectionName);
  if (!entries) return RemoveSection(ini, header);
  if (header < 0) {
    header = ini.AppendSection(sectionName);
  } else {
    // Keep the header and drop the old entries (comments of the section go with them).
    lines.erase(lines.begin() + header + 1, lines.begin() + static_cast<long>(ini.SectionEnd(header)));
  }
  size_t at = static_cast<size_t>(header) + 1;
  for (LPCWSTR p = entries; *p; p += platform::WideLength(p) + 1) {
    lines.insert(lines.begin() + static_cast<long>(at++), ParseLine(std::u16string(p)));
  }
  return ini.Save() ? TRUE : FALSE;
}

DWORD GetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR file) {
  return GetPrivateProfileStringW(nullptr, nullptr, nullptr, buffer, size, file);
}
