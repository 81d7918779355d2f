// Reading the capture folder's INI files, confined to the folder.
#include "platform/capture/capture_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <vector>

#include "platform/win/profile.h"
#include "platform/win/text.h"

namespace platform::capture {
namespace {

// The longest name the driver writes (MAX_PATH), and a little room to see that it was cut.
constexpr DWORD kNameChars = 262;

QString Read(const QString& file, const QString& section, const QString& key) {
  std::vector<WCHAR> buffer(kNameChars);
  // A missing section or key gives the empty default. A cut value returns 261, the buffer size
  // less its terminator, and is refused below; the longest name accepted has 259 characters.
  const DWORD n = GetPrivateProfileStringW(WStr(section), WStr(key), u"", buffer.data(), kNameChars, WStr(file));
  // A name that fills the buffer was cut: it names some other file.
  if (n >= kNameChars - 2) return {};
  return QString::fromUtf16(buffer.data(), static_cast<qsizetype>(n));
}

std::optional<QString> CanonicalFolder(const QString& folder) {
  // A relative folder is refused because its meaning would change with the working directory.
  if (folder.isEmpty() || !QFileInfo(folder).isAbsolute()) return std::nullopt;
  const QString canonical = QFileInfo(folder).canonicalFilePath();
  if (canonical.isEmpty() || !QFileInfo(canonical).isDir()) return std::nullopt;
  return canonical;
}

std::optional<QString> IniFile(const QString& folder) {
  const auto canonical = CanonicalFolder(folder);
  if (!canonical) return std::nullopt;
  return ConfinedFile(*canonical, QString::fromUtf16(kGroupIniName));
}

}  // namespace

std::optional<QString> ConfinedFile(const QString& folder, const QString& name) {
  const auto root = CanonicalFolder(folder);
  if (!root || name.isEmpty() || name.contains(QChar(0))) return std::nullopt;
  QString path = name;
  // Backslashes are turned first, so that a ".." between them is found as a component too. Only
  // whole components count: "a..b" passes.
  path.replace(u'\\', u'/');
  for (const QString& part : path.split(u'/')) {
    if (part == u"..") return std::nullopt;
  }
  const QFileInfo info(QFileInfo(path).isAbsolute() ? path : *root + u'/' + path);
  const QString canonical = info.canonicalFilePath();
  // The canonical path is empty for a file that does not exist, so a name must refer to an
  // existing regular file.
  if (canonical.isEmpty() || !QFileInfo(canonical).isFile()) return std::nullopt;
  // The added slash keeps out siblings that share the prefix: with root /run/cap, /run/cap2/x
  // fails. Absolute names pass when they lie under the root.
  if (!canonical.startsWith(*root + u'/')) return std::nullopt;
  return canonical;
}

std::optional<QString> DriverGroupFile(const QString& folder, const QString& printerName) {
  const auto ini = IniFile(folder);
  if (!ini || printerName.isEmpty()) return std::nullopt;
  // A missing entry reads as an empty name, which ConfinedFile turns into nothing.
  return ConfinedFile(folder, Read(*ini, printerName, QStringLiteral("Group File")));
}

std::optional<QString> ColorGroupFile(const QString& folder) {
  const auto ini = IniFile(folder);
  if (!ini) return std::nullopt;
  // The value read here is itself the name of the section to read next.
  const QString section = Read(*ini, QStringLiteral("Current setting"), QStringLiteral("Name and Port"));
  if (section.isEmpty()) return std::nullopt;
  return ConfinedFile(folder, Read(*ini, section, QStringLiteral("Groupfile name")));
}

std::vector<QString> CapturedPages(const QString& folder, const QString& groupFile) {
  std::vector<QString> pages;
  const auto group = ConfinedFile(folder, groupFile);
  if (!group) return pages;
  for (int n = 1; n <= kMaxCapturedPages; ++n) {
    const QString name = Read(*group, QStringLiteral("Page %1").arg(n), QStringLiteral("FileName"));
    // An overlong name also reads as empty and ends the list here. A page that ConfinedFile
    // refuses is merely skipped, so positions in the result can differ from page numbers: without
    // page 2, page 3 is at index 1.
    if (name.isEmpty()) break;
    if (auto page = ConfinedFile(folder, name)) pages.push_back(*page);
  }
  return pages;
}

bool DeleteCaptureFile(const QString& folder, const QString& path) {
  const auto file = ConfinedFile(folder, path);
  return file && QFile::remove(*file);
}

}  // namespace platform::capture
