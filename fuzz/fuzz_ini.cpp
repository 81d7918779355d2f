// Feeds INI files (the input, as a file of the scratch folder) to the private-profile calls: the
// section names, each section's keys, entries and values, an integer value, then one entry
// written with a key and text taken from the input.
//
// Checks that a write either fails or reads back as written (surrounding blanks and one pair of
// quotes aside), and that it changes nothing else: every other section, key and value reads the
// same before and after it.
#include <QString>
#include <QStringList>
#include <cstdio>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/win/profile.h"
#include "platform/win/text.h"

namespace fs = std::filesystem;

namespace {

constexpr DWORD kBufferChars = 64 * 1024;

// A null-separated list ended by a second null, as the list calls give it.
QStringList SplitList(const std::vector<char16_t>& buffer, DWORD length) {
  QStringList items;
  for (DWORD start = 0; start < length;) {
    const QString item = QString::fromUtf16(buffer.data() + start);
    if (item.isEmpty()) break;
    items.append(item);
    start += static_cast<DWORD>(item.size()) + 1;
  }
  return items;
}

QString Value(LPCWSTR section, LPCWSTR key, LPCWSTR file) {
  std::vector<char16_t> buffer(kBufferChars);
  GetPrivateProfileStringW(section, key, u"", buffer.data(), kBufferChars, file);
  return QString::fromUtf16(buffer.data());
}

QStringList List(LPCWSTR section, LPCWSTR file) {
  std::vector<char16_t> buffer(kBufferChars);
  const DWORD length = GetPrivateProfileStringW(section, nullptr, u"", buffer.data(), kBufferChars, file);
  return SplitList(buffer, length);
}

// One line per section ("[name]") and per key ("name\tkey=value"), in the file's order; the
// entry (section, key) and, when asked, the section's own line left out.
QStringList Snapshot(LPCWSTR file, const QString& skipSection, const QString& skipKey, bool skipSectionLine) {
  QStringList lines;
  for (const QString& section : List(nullptr, file)) {
    const bool inSkipped = section.compare(skipSection, Qt::CaseInsensitive) == 0;
    if (!(inSkipped && skipSectionLine)) lines.append(u'[' + section + u']');
    for (const QString& key : List(platform::WStr(section), file)) {
      if (inSkipped && key.compare(skipKey, Qt::CaseInsensitive) == 0) continue;
      lines.append(section + u'\t' + key + u'=' + Value(platform::WStr(section), platform::WStr(key), file));
    }
  }
  return lines;
}

// What reading gives for a written text: surrounding blanks (space, tab, CR, LF, VT, FF) and one
// pair of quotes removed.
QString AsRead(QString text) {
  auto blank = [](QChar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
  while (!text.isEmpty() && blank(text.front())) text.remove(0, 1);
  while (!text.isEmpty() && blank(text.back())) text.chop(1);
  if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front())
    text = text.mid(1, text.size() - 2);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path folder = fuzz::ScratchSubfolder("ini");
  const fs::path path = folder / "settings.ini";
  fuzz::WriteFile(path, data, size);
  const QString fileText = QString::fromStdString(path.string());
  LPCWSTR file = platform::WStr(fileText);

  const QStringList sections = List(nullptr, file);
  for (const QString& section : sections) {
    std::vector<char16_t> buffer(kBufferChars);
    GetPrivateProfileSectionW(platform::WStr(section), buffer.data(), kBufferChars, file);
    for (const QString& key : List(platform::WStr(section), file))
      GetPrivateProfileIntW(platform::WStr(section), platform::WStr(key), -1, file);
  }

  // The key: up to 8 letters, digits or "=" from the input's first bytes; the text: its last 24
  // bytes as Latin-1 characters, nulls left out.
  static const char kKeyChars[] = "abcdefghijklmnopqrstuvwxyz0123456789=";
  QString key = QStringLiteral("k");
  for (size_t i = 0; i < std::min<size_t>(size, 8); ++i) key += QChar(kKeyChars[data[i] % (sizeof kKeyChars - 1)]);
  QString text;
  for (size_t i = size > 24 ? size - 24 : 0; i < size; ++i)
    if (data[i]) text += QChar(data[i]);
  const QString section = sections.isEmpty() ? QStringLiteral("Fuzz") : sections.front();

  const QStringList before = Snapshot(file, section, key, sections.isEmpty());
  if (WritePrivateProfileStringW(platform::WStr(section), platform::WStr(key), platform::WStr(text), file)) {
    const QString read = Value(platform::WStr(section), platform::WStr(key), file);
    if (read != AsRead(text))
      std::fprintf(stderr, "[%s] %s: wrote \"%s\", read \"%s\"\n", qUtf8Printable(section), qUtf8Printable(key),
                   qUtf8Printable(text), qUtf8Printable(read));
    fuzz::Check(read == AsRead(text), "a written INI entry does not read back as written");
    fuzz::Check(Snapshot(file, section, key, sections.isEmpty()) == before,
                "writing one INI entry changed other entries");
  }
  fuzz::ClearFolder(folder);
  return 0;
}
