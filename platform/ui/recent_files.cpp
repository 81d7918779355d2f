// The recent-file list: entries, their menu items and their place in the profile.
#include "platform/ui/recent_files.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "platform/ui/app.h"
#include "platform/ui/menu.h"
#include "platform/win/text.h"

// A negative size counts as 0, and a list of size 0 ignores Add. The entries start as empty
// strings and their number stays fixed: Add shifts within them and Remove refills the end.
CRecentFileList::CRecentFileList(UINT start, const QString& section, const QString& entryFormat, int size,
                                 int maxDisplayLength)
    : m_names(static_cast<size_t>(std::max(size, 0))),
      m_nStart(start),
      m_section(section),
      m_entryFormat(entryFormat),
      m_maxDisplayLength(maxDisplayLength) {}

// With a, b, c, d in the list, adding c gives c, a, b, d, and adding e gives e, a, b, c. The last
// entry needs no comparison, since it is the one given up anyway.
void CRecentFileList::Add(const QString& path) {
  if (m_names.empty() || path.isEmpty()) return;
  // The entry that makes room: an equal one among all but the last, else the last.
  size_t from = m_names.size() - 1;
  for (size_t i = 0; i + 1 < m_names.size(); ++i)
    if (m_names[i] == path) {
      from = i;
      break;
    }
  // Runs downwards so that each entry is copied before it is overwritten.
  for (size_t i = from; i > 0; --i) m_names[i] = m_names[i - 1];
  m_names[0] = path;
}

void CRecentFileList::Remove(int index) {
  if (index < 0 || index >= GetSize()) return;
  m_names.erase(m_names.begin() + index);
  // An empty entry at the end keeps the size constant.
  m_names.emplace_back();
}

using platform::WStr;

namespace {

// "root/.../tail/name" with as many trailing folders as fit; the name alone when nothing fits.
QString Abbreviate(const QString& path, int maxLength) {
  // A limit of 0 or less means no limit.
  if (maxLength <= 0 || path.size() <= maxLength) return path;
  QStringList parts = path.split(QLatin1Char('/'));
  const QString name = parts.takeLast();
  if (parts.size() < 2) return name;
  const QString head = parts.takeFirst() + QStringLiteral("/...");
  QString tail = QLatin1Char('/') + name;
  if (head.size() + tail.size() > maxLength) return name;
  // For /data/lessons/maths/week1/plan.txt (34 characters) and a limit of 30, the 4 of "/..." and
  // the 9 of the name leave room for /week1 and /maths, 25 in all; /lessons would make 33. Result:
  // /.../maths/week1/plan.txt.
  while (!parts.isEmpty()) {
    QString longer = QLatin1Char('/') + parts.last() + tail;
    if (head.size() + longer.size() > maxLength) break;
    tail = longer;
    parts.removeLast();
  }
  return head + tail;
}

}  // namespace

QString CRecentFileList::GetDisplayName(int index, const QString& currentFolder, int maxLength) const {
  if (index < 0 || index >= GetSize()) return {};
  const QString& path = m_names[static_cast<size_t>(index)];
  if (path.isEmpty()) return {};
  QFileInfo info(path);
  // Both folders are cleaned first, so a trailing slash or a ".." does not hide a match.
  if (!currentFolder.isEmpty() && QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(currentFolder))
    return info.fileName();
  return Abbreviate(path, maxLength);
}

QString CRecentFileList::MenuText(int number, const QString& displayName) {
  QString name = displayName;
  name.replace(QLatin1Char('&'), QStringLiteral("&&"));
  // Entry 10 shows as 0. The name is appended after arg has run, so a "%1" within a file name
  // stays as it is. Number 3 with R&D.txt gives "&3 R&&D.txt".
  return QStringLiteral("&%1 ").arg(number % 10) + name;
}

void CRecentFileList::UpdateMenu(CCmdUI* item) {
  if (!item) return;
  if (m_names.empty() || m_names[0].isEmpty()) {
    if (!m_originalMenuText.isEmpty()) item->SetText(m_originalMenuText);
    item->Enable(FALSE);
    return;
  }
  CMenu* menu = item->m_pMenu;
  if (!menu) return;
  // Read only once, while the item still holds its placeholder text; later it would be a file
  // name.
  if (m_originalMenuText.isEmpty()) m_originalMenuText = menu->GetMenuString(item->m_nID, MF_BYCOMMAND);
  // Every id of the list goes, including the item under update, so a shorter list leaves no old
  // items behind.
  for (int i = 0; i < GetSize(); ++i) menu->DeleteMenu(item->m_nID + static_cast<UINT>(i), MF_BYCOMMAND);
  const QString folder = QDir::currentPath();
  const UINT firstId = item->m_nID;
  for (int i = 0; i < GetSize(); ++i) {
    QString name = GetDisplayName(i, folder, m_maxDisplayLength);
    if (name.isEmpty()) break;
    QString text = MenuText(static_cast<int>(m_nStart) + i + 1, name);
    menu->InsertMenu(item->m_nIndex++, MF_STRING | MF_BYPOSITION, firstId + static_cast<UINT>(i), WStr(text));
  }
  // The frame's loop goes on after the last item inserted.
  item->m_nIndex--;
  // Deleting and inserting changed the number of items, so the bound of the frame's loop is read
  // again.
  item->m_nIndexMax = static_cast<UINT>(menu->GetMenuItemCount());
  item->m_bEnableChanged = TRUE;
}

// A plain text replacement rather than printf formatting; index 0 gives File1. It works on a copy
// because replace changes its string.
QString CRecentFileList::EntryName(int index) const {
  return QString(m_entryFormat).replace(QStringLiteral("%d"), QString::number(index + 1));
}

void CRecentFileList::ReadList(CWinApp* app) {
  if (!app) return;
  for (int i = 0; i < GetSize(); ++i) m_names[static_cast<size_t>(i)] = app->GetProfileString(m_section, EntryName(i));
}

void CRecentFileList::WriteList(CWinApp* app) const {
  if (!app) return;
  // The section is written afresh, so an entry that emptied leaves nothing behind.
  app->WriteProfileString(m_section, QString(), QString());
  // Entries keep their own numbers: if the second of three is empty, File1 and File3 are written.
  for (int i = 0; i < GetSize(); ++i)
    if (!m_names[static_cast<size_t>(i)].isEmpty())
      app->WriteProfileString(m_section, EntryName(i), m_names[static_cast<size_t>(i)]);
}
