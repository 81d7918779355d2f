// The desktop's recently-used list: read as a stream, copied token by token with the one file's
// use added, written in place of the old list by rename.
#include "platform/shell/desktop_recent_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Adds one use of a file to the user's list by running an XML reader and an XML writer in step
// over the whole text. AddToDesktopRecentFiles loads the old list, AddRecentFileUse builds the new
// one in memory, and only a complete result goes to disk through QSaveFile. CListCopy passes
// tokens on, changing the bookmark whose href names the file and declaring missing prefixes on the
// root; when no bookmark matches, a new one goes in just before the root's end. A list that cannot
// be parsed ends the work before anything is written.
const QString kBookmarkNamespace = QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString kMimeNamespace = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
const QString kMetadataOwner = QStringLiteral("http://freedesktop.org");

// Converting to UTC first makes the text end in "Z", so stamps made in different time zones stay
// comparable.
QString Stamp(const QDateTime& when) { return when.toUTC().toString(Qt::ISODateWithMs); }

// The application element of this program: its count one higher, its time the new one.
void WriteApplication(QXmlStreamWriter& out, const CRecentFileUse& use, qlonglong count) {
  // The prefix is plain text in the element name, so it means the right thing only because the
  // root binds it; see DeclareNamespaces and NewList.
  out.writeEmptyElement(QStringLiteral("bookmark:application"));
  out.writeAttribute(QStringLiteral("name"), use.appName);
  out.writeAttribute(QStringLiteral("exec"), use.appExec);
  out.writeAttribute(QStringLiteral("modified"), Stamp(use.when));
  out.writeAttribute(QStringLiteral("count"), QString::number(count));
}

void WriteInfo(QXmlStreamWriter& out, const CRecentFileUse& use) {
  out.writeStartElement(QStringLiteral("info"));
  out.writeStartElement(QStringLiteral("metadata"));
  out.writeAttribute(QStringLiteral("owner"), kMetadataOwner);
  out.writeEmptyElement(QStringLiteral("mime:mime-type"));
  out.writeAttribute(QStringLiteral("type"), use.mimeType);
  out.writeStartElement(QStringLiteral("bookmark:applications"));
  WriteApplication(out, use, 1);
  out.writeEndElement();
  out.writeEndElement();
  out.writeEndElement();
}

// All three times are equal in a new bookmark. The writer does no formatting of its own here, so
// the blanks and the line end are written by hand.
void WriteNewBookmark(QXmlStreamWriter& out, const CRecentFileUse& use, const QString& href) {
  out.writeCharacters(QStringLiteral("  "));
  out.writeStartElement(QStringLiteral("bookmark"));
  out.writeAttribute(QStringLiteral("href"), href);
  for (const char* name : {"added", "modified", "visited"}) out.writeAttribute(QLatin1String(name), Stamp(use.when));
  WriteInfo(out, use);
  out.writeEndElement();
  out.writeCharacters(QStringLiteral("\n"));
}

// The root's declarations give "bookmark" and "mime" our namespaces, or leave them free (then
// they are declared on the root); false when a prefix means something else.
bool DeclareNamespaces(const QXmlStreamReader& in, QXmlStreamWriter& out) {
  // A root that binds "mime" to some other address makes the whole copy fail, because the elements
  // written with that literal prefix would take on the other meaning.
  const std::pair<QString, QString> needed[] = {{QStringLiteral("bookmark"), kBookmarkNamespace},
                                                {QStringLiteral("mime"), kMimeNamespace}};
  for (const auto& [prefix, uri] : needed) {
    bool declared = false;
    for (const QXmlStreamNamespaceDeclaration& d : in.namespaceDeclarations()) {
      if (d.prefix() != prefix) continue;
      if (d.namespaceUri() != uri) return false;
      declared = true;
    }
    // This lands on the root because its start tag is still open: the caller has just copied it,
    // and the writer closes it only when other content follows.
    if (!declared) out.writeNamespace(uri, prefix);
  }
  return true;
}

// Compares the namespace address rather than the prefix, so a list that binds another prefix to
// the same address is understood too.
bool IsBookmarkElement(const QXmlStreamReader& in, const char* name) {
  return in.namespaceUri() == kBookmarkNamespace && in.name() == QLatin1String(name);
}

// The copy of the list, with the use added on the way.
class CListCopy {
 public:
  CListCopy(const QByteArray& list, const CRecentFileUse& use, QByteArray* target)
      : m_in(list), m_out(target), m_use(use), m_href(QUrl::fromLocalFile(use.path).toString(QUrl::FullyEncoded)) {}

  // On false the target may hold half a list, so the caller must drop it. The root and depth tests
  // at the end also refuse a text that never had a complete root element.
  bool Run() {
    while (!m_in.atEnd()) {
      m_in.readNext();
      if (m_in.hasError()) return false;
      if (!Step()) return false;
    }
    return !m_in.hasError() && m_sawRoot && m_depth == 0;
  }

 private:
  bool Step() {
    switch (m_in.tokenType()) {
      case QXmlStreamReader::StartElement: return Start();
      case QXmlStreamReader::EndElement: return End();
      case QXmlStreamReader::Invalid: return false;
      default: m_out.writeCurrentToken(m_in); return true;
    }
  }

  bool Start() {
    // Counts the open elements with this one included: 1 is the root, 2 a child of the root such
    // as a bookmark.
    ++m_depth;
    if (m_depth == 1) {
      if (m_sawRoot || m_in.name() != QLatin1String("xbel") || !m_in.namespaceUri().isEmpty()) return false;
      m_sawRoot = true;
      m_out.writeCurrentToken(m_in);
      return DeclareNamespaces(m_in, m_out);
    }
    // A second bookmark of the same file (another program's slip) is copied as it is.
    if (m_depth == 2 && !m_found && m_in.name() == QLatin1String("bookmark") && m_in.namespaceUri().isEmpty() &&
        QUrl(m_in.attributes().value(QLatin1String("href")).toString()).toLocalFile() == m_use.path) {
      m_found = true;
      m_inMatch = true;
      WriteMatchStart();
      return true;
    }
    if (m_inMatch && IsBookmarkElement(m_in, "application") &&
        m_in.attributes().value(QLatin1String("name")) == m_use.appName && !m_appWritten) {
      // A missing or unreadable count reads as 0 and a negative one is raised to 0, so both are
      // written as 1; "4" is written as 5.
      const qlonglong count = m_in.attributes().value(QLatin1String("count")).toLongLong();
      WriteApplication(m_out, m_use, std::max<qlonglong>(count, 0) + 1);
      m_appWritten = true;
      m_skipDepth = m_depth;  // its end (and anything inside) is written already
      return true;
    }
    if (m_skipDepth == 0) m_out.writeCurrentToken(m_in);
    return true;
  }

  bool End() {
    // depth is the level of the element that ends here; m_depth already holds its parent's.
    const int depth = m_depth--;
    if (m_skipDepth != 0) {
      // WriteApplication wrote an element that is closed already, so the end tag of the replaced
      // one must not be copied. In the usual nesting (xbel, bookmark, info, metadata,
      // applications, application) that is depth 6; ends deeper inside leave the skip on.
      if (depth == m_skipDepth) m_skipDepth = 0;
      return true;
    }
    // The bookmark lists programs but not this one: its entry goes in as the last child, before
    // the end tag is copied below.
    if (m_inMatch && IsBookmarkElement(m_in, "applications") && !m_appWritten) {
      WriteApplication(m_out, m_use, 1);
      m_appWritten = true;
    }
    if (m_inMatch && depth == 2) {
      if (!m_appWritten) WriteInfo(m_out, m_use);
      m_inMatch = false;
    }
    // Must come before the root's end tag is copied, so that the new bookmark is still a child of
    // the root.
    if (depth == 1 && !m_found) WriteNewBookmark(m_out, m_use, m_href);
    m_out.writeCurrentToken(m_in);
    return true;
  }

  // The file's bookmark keeps when it was added and takes the new times of use.
  void WriteMatchStart() {
    m_out.writeStartElement(QStringLiteral("bookmark"));
    for (const QXmlStreamAttribute& a : m_in.attributes()) {
      const QStringView name = a.qualifiedName();
      // The old times are left out because the new ones follow below, and an attribute given twice
      // would make the XML ill-formed.
      if (name == QLatin1String("modified") || name == QLatin1String("visited")) continue;
      m_out.writeAttribute(a.qualifiedName().toString(), a.value().toString());
    }
    m_out.writeAttribute(QStringLiteral("modified"), Stamp(m_use.when));
    m_out.writeAttribute(QStringLiteral("visited"), Stamp(m_use.when));
  }

  QXmlStreamReader m_in;
  QXmlStreamWriter m_out;
  // A reference, not a copy: the use must outlive this object.
  const CRecentFileUse& m_use;
  const QString m_href;
  int m_depth = 0;
  // 0 when nothing is skipped, otherwise the depth of the application element that was replaced.
  int m_skipDepth = 0;
  bool m_sawRoot = false;
  bool m_found = false;
  bool m_inMatch = false;
  // Never reset, since only one bookmark is matched. Once it is set, a further entry with this
  // program's name in that bookmark is copied as it stands.
  bool m_appWritten = false;
};

// Writes the same root name and prefixes that CListCopy asks for, so the next use can be added by
// copying.
QByteArray NewList(const CRecentFileUse& use) {
  QByteArray list;
  QXmlStreamWriter out(&list);
  out.writeStartDocument();
  out.writeCharacters(QStringLiteral("\n"));
  out.writeStartElement(QStringLiteral("xbel"));
  out.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
  out.writeNamespace(kBookmarkNamespace, QStringLiteral("bookmark"));
  out.writeNamespace(kMimeNamespace, QStringLiteral("mime"));
  out.writeCharacters(QStringLiteral("\n"));
  WriteNewBookmark(out, use, QUrl::fromLocalFile(use.path).toString(QUrl::FullyEncoded));
  out.writeEndElement();
  out.writeEndDocument();
  return list;
}

}  // namespace

std::optional<QByteArray> AddRecentFileUse(const QByteArray& list, const CRecentFileUse& use) {
  if (!QDir::isAbsolutePath(use.path) || use.appName.isEmpty() || list.size() > kMaxRecentListBytes) return {};
  // An empty file, or one of blanks only, has no root to copy, so it gets a fresh list instead of
  // a parse error.
  if (list.trimmed().isEmpty()) return NewList(use);
  QByteArray copy;
  CListCopy run(list, use, &copy);
  if (!run.Run()) return {};
  return copy;
}

QString DesktopRecentFilesPath() {
  QString data = qEnvironmentVariable("XDG_DATA_HOME");
  // An unset variable gives an empty string, which is not absolute, so unset and relative values
  // take the same way to HOME.
  if (!QDir::isAbsolutePath(data)) {
    const QString home = qEnvironmentVariable("HOME");
    if (!QDir::isAbsolutePath(home)) return {};
    data = home + QStringLiteral("/.local/share");
  }
  return QDir::cleanPath(data) + QStringLiteral("/recently-used.xbel");
}

bool AddToDesktopRecentFiles(const CRecentFileUse& use) {
  const QString path = DesktopRecentFilesPath();
  if (path.isEmpty()) return false;
  QByteArray list;
  QFile current(path);
  if (current.exists()) {
    if (QFileInfo(path).size() > kMaxRecentListBytes || !current.open(QIODevice::ReadOnly)) return false;
    // Asks for one byte more than the limit: a file that grew after the size test then exceeds the
    // limit and is refused by AddRecentFileUse, instead of being cut short and parsed.
    list = current.read(kMaxRecentListBytes + 1);
    current.close();
  }
  const std::optional<QByteArray> updated = AddRecentFileUse(list, use);
  if (!updated) return false;
  // Comes after the update is built, so a refused use does not even create the folder.
  if (!QDir().mkpath(QFileInfo(path).path())) return false;
  // A new list is the user's alone (it names the files they used); an old one keeps its rights.
  const bool existed = current.exists();
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (!existed) file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // Without a successful commit the temporary file is discarded and the old list stays in place,
  // so a short write costs only this one use.
  return file.write(*updated) == updated->size() && file.commit();
}
