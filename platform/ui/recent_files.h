// The recent-file list of the application object, in the manner of MFC's CRecentFileList.
//
// Rules: a list has a fixed number of entries (four in the viewer), entry 0 the newest. Add puts a
// path at the front: an equal entry among the first size - 1 moves there, otherwise the last
// entry drops out; paths are compared exactly (Linux names differ by case). The list lives in
// the application profile, section "Recent File List", entries "File1" … "FileN"; empty entries
// are not written. The menu shows the entries as "&1 name" … with every "&" of a name doubled,
// so that the name shows as it is and only the number is a mnemonic.
#pragma once

#include <QString>
#include <vector>

#include "platform/win/types.h"

class CCmdUI;
class CWinApp;

constexpr UINT ID_FILE_MRU_FILE1 = 57616;
constexpr UINT ID_FILE_MRU_FIRST = ID_FILE_MRU_FILE1;

class CRecentFileList {
 public:
  // start: added to the number shown before each entry (entry i shows (start + i + 1) % 10).
  CRecentFileList(UINT start, const QString& section, const QString& entryFormat, int size, int maxDisplayLength = 30);
  virtual ~CRecentFileList() = default;

  int GetSize() const { return static_cast<int>(m_names.size()); }
  const QString& operator[](int index) const { return m_names.at(static_cast<size_t>(index)); }
  void SetEntry(int index, const QString& path) { m_names.at(static_cast<size_t>(index)) = path; }

  virtual void Add(const QString& path);
  virtual void Remove(int index);

  // The name the menu shows: the file name alone when it lies in currentFolder, else the path,
  // shortened to maxLength characters by replacing its middle folders with "...". Empty for an
  // empty entry.
  virtual QString GetDisplayName(int index, const QString& currentFolder, int maxLength) const;
  // Replaces the menu items of the list (ids ID_FILE_MRU_FILE1 + i) at the item under update by
  // one item per entry, until the first entry without a display name; with an empty list the
  // item under update is disabled and left in place.
  virtual void UpdateMenu(CCmdUI* item);

  void ReadList(CWinApp* app);
  void WriteList(CWinApp* app) const;

  // The menu text of a display name: "&<number> " and the name with "&" doubled.
  static QString MenuText(int number, const QString& displayName);

 protected:
  QString EntryName(int index) const;

  std::vector<QString> m_names;
  UINT m_nStart;
  QString m_section;
  QString m_entryFormat;  // "File%d"
  int m_maxDisplayLength;
  QString m_originalMenuText;  // the text of the placeholder item, put back when the list empties
};
