// The attachments folder: free names, copies, link files, Internet shortcuts and their infos.
#include "document/attachment_files.h"

#include <QByteArray>
#include <cstdio>

#include "core/files/file_system.h"
#include "core/files/links.h"
#include "core/files/streams.h"
#include "core/xml/xml_writer.h"
#include "platform/win/clock.h"

namespace {

// The one source shared by SetAttachmentIconSource and IconOf. As a function-local static it is
// constructed on first use, so it is ready however early it is installed.
AttachmentIconSource& IconSource() {
  static AttachmentIconSource source;
  return source;
}

HICON IconOf(const CFilePath& path, bool linkOverlay) {
  const AttachmentIconSource& source = IconSource();
  return source ? source(path, linkOverlay) : nullptr;
}

// Numbered("Site", 3, ".url") gives "Site(3).url".
QString Numbered(const QString& title, int counter, const QString& extension) {
  return QStringLiteral("%1(%2)%3").arg(title).arg(counter).arg(extension);
}

}  // namespace

AttachmentIconSource SetAttachmentIconSource(AttachmentIconSource source) {
  AttachmentIconSource previous = std::move(IconSource());
  // Assigned straight after the move, because a moved-from std::function has no specified content.
  // Infos already made keep the icon they read in their constructor.
  IconSource() = std::move(source);
  return previous;
}

CPrivateAttachmentInfo::CPrivateAttachmentInfo(int kind, const QString& displayName, const CFilePath& file)
    : m_kind(kind), m_displayName(displayName), m_file(file) {
  // Target, size and icon are read from disk once, here, so the file must be in place before the
  // info is made. The Add methods of the manager therefore create the file first and call Store
  // last.
  switch (kind) {
    case kAttachmentFileCopy:
      m_target = file.ToString();
      m_size = file.GetSize();
      m_icon = IconOf(file, false);
      break;
    case kAttachmentFileLink:
      m_target = ResolveShellLink(file).ToString();
      // The icon is that of the resolved target with the overlay, not that of the link file
      // itself.
      m_icon = IconOf(CFilePath(m_target), true);
      break;
    default:
      m_target = ResolveInternetShortcut(file);
      m_icon = IconOf(file, false);
      break;
  }
}

QString CPrivateAttachmentInfo::GetAttachmentName() const {
  return QString::fromUtf16(kAttachmentNamePrefix) + m_file.GetName();
}

// Links carry their target in "Name" behind a "SHORTCUT:" or "URL:" prefix; a copy carries its
// display name there and its whole content as base64 in "data".
HRESULT CPrivateAttachmentInfo::WriteLegacyXml(IKAVRAXMLWriter* writer, int mode) {
  writer->StartElement("att");
  QString name = m_displayName;
  if (m_kind == kAttachmentFileLink) name = QStringLiteral("SHORTCUT:") + m_target;
  if (m_kind == kAttachmentWebLink) name = QStringLiteral("URL:") + m_target;
  writer->WriteAttributeW("Name", name);
  if (!m_displayName.isEmpty()) writer->WriteAttributeW("Description", m_displayName);
  if (mode == 2) {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    char date[64];
    // This is the local time of writing, not a time of the file. Numbers are not padded, so a
    // month or minute below ten takes one digit.
    std::snprintf(date, sizeof date, "%d-%d-%dT%d:%d:%d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                  now.wSecond);
    writer->WriteAttribute("date", date);
  }
  if (m_kind == kAttachmentFileCopy) {
    QByteArray bytes;
    ReadWholeFile(m_file, bytes);
    writer->WriteBase64Attribute("data", bytes.constData(), static_cast<size_t>(bytes.size()));
  }
  return writer->EndElement("att");
}

void CPrivateAttachmentInfo::OpenStream(CComPtr<IStream>* stream) { *stream = CreateReadableStreamOnFile(m_file); }

CAttachmentFileManager::CAttachmentFileManager(const CFolderPath& workingFolder) : m_folder(workingFolder) {
  m_folder.Append(QStringLiteral("attachments"));
  CreateFolderTree(m_folder);
}

CAttachmentFileManager::~CAttachmentFileManager() { DeleteFolderContents(m_folder); }

// With m_counter at 1 and "Site.url" taken, the counter goes to 2 and "Site(2).url" is tried; if
// that is taken too, "Site(3).url" follows. The counter never goes back, so numbers may have gaps.
// The result is only a free path: the caller must create the file before asking again. numbered
// must give a new name for each counter value, or the loop would not end.
CFilePath CAttachmentFileManager::FreePath(const QString& plainName, const std::function<QString(int)>& numbered) {
  // File names hold no null character: one would end the name early on its way to the file
  // system, where it would name the attachments folder itself, which always exists.
  const auto storable = [](QString name) { return name.remove(QChar(u'\0')); };
  ++m_counter;
  CFilePath candidate = m_folder.Combine(storable(plainName));
  while (FileExists(candidate)) {
    candidate = m_folder.Combine(storable(numbered(m_counter)));
    ++m_counter;
  }
  return candidate;
}

QString CAttachmentFileManager::Store(std::unique_ptr<CPrivateAttachmentInfo> info) {
  // The name is taken before info is moved from. An entry of the same name is replaced and its
  // info deleted, which ends pointers Find gave out for it.
  QString name = info->GetAttachmentName();
  m_infos[name] = std::move(info);
  return name;
}

QString CAttachmentFileManager::AddFileCopy(const QString& displayName, const CFilePath& source) {
  // Numbered names are built from the source's title and extension, not from the display name.
  const QString title = source.GetTitle(), extension = source.GetExtension();
  // A display name is a plain name here: one with a folder part would place the copy elsewhere.
  QString plain = displayName;
  plain.remove(QLatin1Char('/'));
  plain.remove(QLatin1Char('\\'));
  // Removing separators can leave nothing, or "." and "..", which name folders; the source's own
  // name is used then.
  if (plain.isEmpty() || plain == QLatin1String(".") || plain == QLatin1String("..")) plain = source.GetName();
  const CFilePath target = FreePath(plain, [&](int n) { return Numbered(title, n, extension); });
  if (!CopyFilePath(source, target, true)) return QString();
  return Store(std::make_unique<CPrivateAttachmentInfo>(kAttachmentFileCopy, displayName, target));
}

QString CAttachmentFileManager::AddFileLink(const QString& displayName, const CFilePath& target) {
  const QString title = target.GetTitle(), extension = target.GetExtension();
  // The number goes before the target's own extension, with ".lnk" last.
  const CFilePath link = FreePath(target.GetName() + QStringLiteral(".lnk"),
                                  [&](int n) { return Numbered(title, n, extension) + QStringLiteral(".lnk"); });
  CreateShellLink(link, target);
  return Store(std::make_unique<CPrivateAttachmentInfo>(kAttachmentFileLink, displayName, link));
}

QString CAttachmentFileManager::AddWebLink(const QString& displayName, const QString& address) {
  // The filtered text serves only for the file name; the info keeps the display name as given.
  const QString base = RemoveCharsOfSet(displayName);
  const CFilePath shortcut =
      FreePath(base + QStringLiteral(".url"), [&](int n) { return Numbered(base, n, QStringLiteral(".url")); });
  CreateInternetShortcut(address, shortcut);
  return Store(std::make_unique<CPrivateAttachmentInfo>(kAttachmentWebLink, displayName, shortcut));
}

// Nothing is copied or renamed. The key comes from the file's name alone, so the folder part of
// path does not enter it.
QString CAttachmentFileManager::RegisterExistingFile(const CFilePath& path, const QString& displayName) {
  return Store(std::make_unique<CPrivateAttachmentInfo>(kAttachmentFileCopy, displayName, path));
}

// The manager keeps ownership; the pointer lasts until Store replaces the entry or the manager is
// destroyed.
IPublicAttachmentInfo* CAttachmentFileManager::Find(const QString& attachmentName) const {
  const auto found = m_infos.find(attachmentName);
  return found == m_infos.end() ? nullptr : found->second.get();
}
