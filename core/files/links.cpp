/*
 * Recognises and completes link texts, and stores links in INI-form files and reads them back. One
 * prefix table serves both directions, from text to scheme and from scheme to prefix, and
 * NormalizeUrl uses both to refuse a bare prefix. The two resolvers share ReadProfileValue, while
 * the writers differ: an Internet shortcut is set as a profile value, a link file is written
 * whole. The "file:" URL parser of CFilePath is here too and fills the path in place.
 */
#include "core/files/links.h"

#include <QUrl>
#include <vector>

#include "core/files/file_system.h"
#include "core/win/system_facts.h"
#include "platform/win/errors.h"
#include "platform/win/profile.h"

namespace {

// Prefixes must be lower case, because GetUrlScheme compares them with the lowered text.
struct SchemePrefix {
  int scheme;
  QStringView prefix;
};

// In the order they are tested.
constexpr SchemePrefix kRecognised[] = {
    {kUrlSchemeHttp, u"http://"},     {kUrlSchemeHttps, u"https://"},  {kUrlSchemeFtp, u"ftp://"},
    {kUrlSchemeFile, u"file://"},     {kUrlSchemeMailto, u"mailto:"},  {kUrlSchemeGopher, u"gopher://"},
    {kUrlSchemeNntp, u"nntp://"},     {kUrlSchemeTelnet, u"telnet://"}, {kUrlSchemeNews, u"news:"},
    {kUrlSchemeWais, u"wais://"},     {kUrlSchemeProspero, u"prospero://"},
};

constexpr char16_t kShortcutSection[] = u"InternetShortcut";
constexpr char16_t kShortcutKey[] = u"URL";
constexpr char16_t kLinkSection[] = u"ShellLink";
constexpr char16_t kLinkKey[] = u"Target";

// A scheme as URL syntax knows it: a letter, then letters, digits, "+", "-" or ".", then ":"; at
// least two characters, so a drive letter is none.
bool NamesScheme(const QString& url) {
  // The limit of 2 covers a missing colon (-1) as well as "C:/a", where the colon is at 1.
  qsizetype colon = url.indexOf(u':');
  if (colon < 2 || !url[0].isLetter() || url[0].unicode() > 127) return false;
  for (qsizetype i = 1; i < colon; ++i) {
    char16_t c = url[i].unicode();
    bool ok = (c < 128 && QChar(c).isLetterOrNumber()) || c == u'+' || c == u'-' || c == u'.';
    if (!ok) return false;
  }
  return true;
}

QString ReadProfileValue(const CFilePath& file, const char16_t* section, const char16_t* key) {
  if (file.IsEmpty() || !FileExists(file)) return QString();
  std::vector<WCHAR> buffer(1024);
  for (;;) {
    DWORD n = GetPrivateProfileStringW(section, key, u"", buffer.data(), static_cast<DWORD>(buffer.size()), file.c_str());
    // A result one short of the buffer size may have been cut off, so the read is repeated with a
    // buffer four times as large: 1024, 4096, 16384 and so on.
    if (n + 1 < buffer.size()) return platform::QStr(std::u16string_view(buffer.data(), n));
    buffer.resize(buffer.size() * 4);
  }
}

}  // namespace

int GetUrlScheme(const QString& text) {
  const QString lower = text.toLower();
  for (const SchemePrefix& entry : kRecognised)
    if (lower.startsWith(entry.prefix)) return entry.scheme;
  return kUrlSchemeNone;
}

QString GetUrlSchemePrefix(int scheme) {
  // Must come before the table search, which would give the shorter "mailto:" used for
  // recognition.
  if (scheme == kUrlSchemeMailto) return QStringLiteral("mailto://");
  for (const SchemePrefix& entry : kRecognised)
    if (entry.scheme == scheme) return entry.prefix.toString();
  return QStringLiteral("http://");
}

bool HasUrlSchemeAndTarget(const QString& text) {
  int scheme = GetUrlScheme(text);
  return scheme != kUrlSchemeNone && !text.isEmpty() &&
         text.compare(GetUrlSchemePrefix(scheme), Qt::CaseInsensitive) != 0;
}

bool NormalizeUrl(QString& text) {
  if (text.isEmpty()) return false;
  // From here on the text is changed even when the answer is false; CreateInternetShortcut relies
  // on the trimmed text in that case.
  text = text.trimmed();
  text.replace(u'\\', u'/');
  int scheme = GetUrlScheme(text);
  if (text.compare(GetUrlSchemePrefix(scheme), Qt::CaseInsensitive) == 0) return false;
  if (scheme != kUrlSchemeNone) return true;
  if (!text.contains(u'/') && !text.contains(u"www.") && !text.contains(u"WWW.")) return false;
  if (text.contains(u"://")) return false;
  text.prepend(u"http://");
  return true;
}

bool CFilePath::FromFileUrl(const QString& text) {
  qsizetype start = text.indexOf(u"file:");
  if (start < 0) return false;
  if (QStringView(text).mid(start + 5, 3) == QStringView(u"///")) {
    // A local path: everything from the third slash on, with its escapes decoded.
    m_path = NormalizeFolderPath(QUrl::fromPercentEncoding(text.mid(start + 7).toUtf8()));
    return true;
  }
  qsizetype drive = start + 7;
  if (drive >= text.size()) return false;
  m_path = NormalizeFolderPath(text[drive] + QStringLiteral(":\\") + text.mid(drive + 3));
  return true;
}

bool CFilePath::IsShellLink() const { return GetExtension().compare(u".lnk", Qt::CaseInsensitive) == 0; }

bool CFilePath::IsInternetShortcut() const { return GetExtension().compare(u".url", Qt::CaseInsensitive) == 0; }

bool IsWindowsNT() {
  const CSystemFacts& facts = GetSystemFacts();
  return facts.versionReadable && facts.platformId == VER_PLATFORM_WIN32_NT && facts.majorVersion > 3;
}

HRESULT CreateInternetShortcut(const QString& url, const CFilePath& path) {
  if (path.IsEmpty() || IsDirectoryPath(path)) return E_INVALIDARG;
  // An existing file answers before the URL is looked at, so even an empty URL gives S_OK then.
  if (FileExists(path)) return S_OK;
  QString address = url;
  NormalizeUrl(address);
  // A line break would end the value and let the rest stand as a line of its own in the INI text.
  if (address.isEmpty() || platform::HasLineBreak(address)) return E_INVALIDARG;
  if (!NamesScheme(address)) address.prepend(u"http://");
  if (WritePrivateProfileStringW(kShortcutSection, kShortcutKey, platform::WStr(address), path.c_str())) return S_OK;
  DWORD error = GetLastError();
  // HRESULT_FROM_WIN32(0) would be S_OK, so a failure that left no error code must become E_FAIL.
  return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

HRESULT CreateShellLink(const CFilePath& linkPath, const CFilePath& target) {
  if (linkPath.IsEmpty() || IsDirectoryPath(linkPath) || platform::HasLineBreak(target.ToString())) return E_INVALIDARG;
  // One arg call fills all three places at once, so a "%1" inside the target is kept as text.
  // Unlike CreateInternetShortcut, this replaces an existing file's content.
  QByteArray text = QStringLiteral("[%1]\r\n%2=\"%3\"\r\n")
                        .arg(QStringView(kLinkSection), QStringView(kLinkKey), target.ToString())
                        .toUtf8();
  return WriteBufferToFile(linkPath, text.constData(), static_cast<DWORD>(text.size()));
}

CFilePath ResolveShellLink(const CFilePath& linkPath) {
  // Building the CFilePath normalizes the stored text; an empty value gives an empty path.
  return CFilePath(ReadProfileValue(linkPath, kLinkSection, kLinkKey));
}

QString ResolveInternetShortcut(const CFilePath& path) { return ReadProfileValue(path, kShortcutSection, kShortcutKey); }
