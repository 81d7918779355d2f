// The pane's Back history: the nodes it showed, kept so that Back finds them again after their
// collections were reloaded (model nodes by identifier, the search results by their text, which
// is searched again).
//
// Rules: UI thread only. At most 50 entries; when 49 are reached the older half is dropped.
// Going back drops the entries after the one returned (there is no Forward).
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <string>

struct CGalleryObject;

class CGalleryNavigationHistory {
 public:
  static constexpr int kCapacity = 50;

  class HistoryItem {
   public:
    virtual ~HistoryItem() = default;
    void Reset();
    bool IsValid() const { return m_valid; }
    void Set(CGalleryObject* node);
    CGalleryObject* Resolve() const;
    QString GetDisplayText() const;

   private:
    bool m_valid = false;
    std::u16string m_identifier;
    std::u16string m_title;
    std::u16string m_searchText;
    CGalleryObject* m_node = nullptr;
  };

  virtual ~CGalleryNavigationHistory() = default;
  bool CanGoBack() const { return m_position > 1; }
  bool CanGoForward() const { return m_position < kCapacity && m_entries[m_position].IsValid(); }
  void Clear();
  void Push(CGalleryObject* node);
  // The entry steps + 1 before the current one that can still be found, or null.
  CGalleryObject* Back(int steps);
  void GetEntries(QStringList& texts, int* current) const;
  int GetPosition() const { return m_position; }

 private:
  void ResetFrom(int first, int end);
  std::array<HistoryItem, kCapacity> m_entries;
  int m_position = 0;
};
