// The gallery pane's Back history: the nodes it showed, kept so that they are found again after
// their collection was reloaded (model nodes by identifier, search results by their search text,
// which is searched again), at most 50 entries, the older half dropped when it fills.
//
// Rules: UI thread only. Back steps back one entry at a time past entries that no longer resolve,
// so no resolvable entry is skipped, and can reach the first entry.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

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
    // The node again: model nodes looked up by identifier (null once gone); the search results
    // node searched again with the stored text.
    CGalleryObject* Resolve() const;
    std::u16string GetDisplayText() const;
    const std::u16string& GetIdentifier() const { return m_identifier; }
    CGalleryObject* GetNode() const { return m_node; }

   private:
    bool m_valid = false;
    std::u16string m_identifier;
    std::u16string m_title;
    std::u16string m_searchText;
    CGalleryObject* m_node = nullptr;  // not owned
  };

  CGalleryNavigationHistory();
  virtual ~CGalleryNavigationHistory() = default;

  bool CanGoBack() const { return m_position > 1; }
  bool CanGoForward() const { return m_position < kCapacity && m_entries[size_t(m_position)]->IsValid(); }
  void Clear();
  void Push(CGalleryObject* node);
  // The entry extraSteps + 1 before the current one, or the nearest older one that resolves; null
  // when none does.
  CGalleryObject* Back(int extraSteps);
  // The texts of the valid entries in order; the current index is position - 1 (0 at position 0).
  void GetEntries(std::vector<std::u16string>& texts, int* currentIndex) const;
  int GetPosition() const { return m_position; }
  const HistoryItem& EntryAt(int index) const { return *m_entries[size_t(index)]; }

 private:
  void Trim();

  std::array<std::unique_ptr<HistoryItem>, kCapacity> m_entries;
  int m_position = 0;
};
