// The desktop's MIME associations, read from its files.
#include "platform/shell/mime_handlers.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>

namespace platform {
namespace {

// Answers whether an installed, unhidden desktop entry handles a MIME type, from files and
// environment variables alone. DesktopHasHandlerFor walks the lists of AssociationFiles in order,
// takes the programs of each from ProgramsInList and stops at the first that ProgramInstalled
// accepts. Only when none is accepted does SomeEntryDeclares go through the desktop entries
// themselves. Nothing is kept between calls, so each answer follows the files as they are then; a
// list that cannot be opened counts as empty.
QStringList PathList(const char* name, const QString& fallback) {
  const QString value = qEnvironmentVariable(name);
  QStringList dirs;
  // The fallback stands in only for an unset or empty variable. A value holding relative folders
  // alone, such as "a:b", gives an empty list.
  for (const QString& dir : (value.isEmpty() ? fallback : value).split(u':', Qt::SkipEmptyParts))
    if (QDir::isAbsolutePath(dir)) dirs.append(QDir::cleanPath(dir));
  return dirs;
}

QString HomeFolder(const char* name, const char* belowHome) {
  const QString value = qEnvironmentVariable(name);
  return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QDir::homePath() + u'/' + QLatin1String(belowHome);
}

// The applications folders, the user's first.
QStringList ApplicationFolders() {
  // The user's folder has to stay first: ProgramInstalled takes the first entry it finds, so a
  // user's entry overrides the system's entry of the same id.
  QStringList dirs{HomeFolder("XDG_DATA_HOME", ".local/share") + QStringLiteral("/applications")};
  for (const QString& dir : PathList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
    dirs.append(dir + QStringLiteral("/applications"));
  return dirs;
}

// The association lists in the order the desktop reads them: the desktop-specific list of each
// folder before its general one.
QStringList AssociationFiles() {
  QStringList desktops;
  // List names use the lower-case desktop name: "One:Two" gives "one-mimeapps.list", then
  // "two-mimeapps.list", in each folder.
  for (const QString& desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
    desktops.append(desktop.toLower());
  QStringList folders{HomeFolder("XDG_CONFIG_HOME", ".config")};
  folders += PathList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
  QStringList files;
  const auto addLists = [&](const QString& folder) {
    for (const QString& desktop : desktops) files.append(folder + u'/' + desktop + QStringLiteral("-mimeapps.list"));
    files.append(folder + QStringLiteral("/mimeapps.list"));
  };
  for (const QString& folder : folders) addLists(folder);
  for (const QString& folder : ApplicationFolders()) {
    addLists(folder);
    files.append(folder + QStringLiteral("/defaults.list"));
    files.append(folder + QStringLiteral("/mimeinfo.cache"));
  }
  return files;
}

// The programs one list associates with the type, less those it removes.
QStringList ProgramsInList(const QString& file, const QString& mimeType) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  QStringList named;
  QSet<QString> removed;
  QString section;
  while (!f.atEnd()) {
    const QString line = QString::fromUtf8(f.readLine()).trimmed();
    if (line.startsWith(u'[')) {
      section = line;
      continue;
    }
    const qsizetype equals = line.indexOf(u'=');
    // Skips lines without "=" or with nothing before it. The type must match exactly, letter case
    // included.
    if (equals <= 0 || line.left(equals).trimmed() != mimeType) continue;
    const QStringList programs = line.mid(equals + 1).split(u';', Qt::SkipEmptyParts);
    if (section == u"[Removed Associations]") {
      for (const QString& program : programs) removed.insert(program.trimmed());
    } else if (section == u"[Default Applications]" || section == u"[Added Associations]" ||
               section == u"[MIME Cache]") {
      for (const QString& program : programs) named.append(program.trimmed());
    }
  }
  // Removals are applied only after the whole file is read, because their section may come after
  // the one that names the program. They do not reach into other lists.
  QStringList kept;
  for (const QString& program : named)
    if (!removed.contains(program)) kept.append(program);
  return kept;
}

// The entry's lines, or nothing when it is hidden.
QStringList EntryLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  QStringList lines;
  bool inEntry = false;
  while (!f.atEnd()) {
    const QString line = QString::fromUtf8(f.readLine()).trimmed();
    if (line.startsWith(u'[')) {
      // Keys of other groups in the file, such as extra actions, are left out, so they cannot pass
      // for the entry's own.
      inEntry = line == u"[Desktop Entry]";
      continue;
    }
    if (!inEntry) continue;
    // Drops the lines gathered so far as well. An unreadable file also gives an empty list, and
    // the callers treat both alike.
    if (line == u"Hidden=true") return {};
    lines.append(line);
  }
  return lines;
}

// A desktop file id names "a-b.desktop" as applications/a-b.desktop or applications/a/b.desktop.
bool ProgramInstalled(const QString& id, const QStringList& folders) {
  // An id is a bare name; refusing "/" keeps the lookup from being led to another path by the text
  // of a list.
  if (id.isEmpty() || id.contains(u'/') || !id.endsWith(QStringLiteral(".desktop"))) return false;
  QStringList names{id};
  // Every hyphen is replaced, the ones further on too: "a-b-c.desktop" is also tried as
  // "a/b/c.desktop".
  if (id.contains(u'-')) names.append(QString(id).replace(u'-', u'/'));
  for (const QString& folder : folders)
    for (const QString& name : names) {
      const QString path = folder + u'/' + name;
      // The first file found decides, even against the program: a hidden entry in the user's
      // folder masks a visible one in a system folder.
      if (QFile::exists(path)) return !EntryLines(path).isEmpty();
    }
  return false;
}

// The slowest step, since it opens entry after entry until one matches. It looks at files directly
// in each folder, not in subfolders.
bool SomeEntryDeclares(const QString& mimeType, const QStringList& folders) {
  for (const QString& folder : folders) {
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.desktop")}, QDir::Files)) {
      for (const QString& line : EntryLines(folder + u'/' + name)) {
        if (!line.startsWith(QStringLiteral("MimeType="))) continue;
        // 9 is the length of "MimeType=". Splitting and comparing whole items keeps "text/x" from
        // matching "text/xml".
        if (line.mid(9).split(u';', Qt::SkipEmptyParts).contains(mimeType)) return true;
      }
    }
  }
  return false;
}

}  // namespace

bool DesktopHasHandlerFor(const QString& mimeType) {
  if (mimeType.isEmpty()) return false;
  const QStringList folders = ApplicationFolders();
  for (const QString& file : AssociationFiles())
    for (const QString& program : ProgramsInList(file, mimeType))
      if (ProgramInstalled(program, folders)) return true;
  return SomeEntryDeclares(mimeType, folders);
}

}  // namespace platform
