// The gallery pane's Back history; see gallery_navigation_history.h.
#include "gallery/tasks/gallery_navigation_history.h"

#include <algorithm>

#include "gallery/store/gallery_node_operations.h"
#include "gallery/store/gallery_object.h"
#include "gallery/tasks/gallery_interface.h"
#include "gallery/tasks/gallery_search_results.h"

// Keeps the nodes the pane showed in 50 slots and finds them again on Back. Push writes at
// m_position and moves it on; Back clears the slots after its target, leaves m_position on the
// target and returns the node. The pane then shows that node and pushes it again, which Push
// recognises and answers with a step forward only. So a Back is complete only after that push.
void CGalleryNavigationHistory::HistoryItem::Reset() {
  m_valid = false;
  m_node = nullptr;
  m_identifier.clear();
  m_title.clear();
  m_searchText.clear();
}

void CGalleryNavigationHistory::HistoryItem::Set(CGalleryObject* node) {
  // The reset also clears the node pointer, which matters because Resolve uses the identifier only
  // when that pointer is null.
  Reset();
  const int32_t type = CGalleryObject::GetType(node);
  m_title = GetNodeDisplayName(node);
  if (type == kGalleryFolderNode || type == kGalleryOrganizationNode || type == kGalleryManifestNode) {
    m_identifier = CGalleryObject::GetIdentifier(node);
  } else {
    m_node = node;
    if (type == kGallerySearchResultsNode) m_searchText = static_cast<CGallerySearchResults*>(node)->GetSearchText();
  }
  m_valid = true;
}

// More than a lookup: for the live search results node it restarts the search with the stored
// text, also when Push calls it just to compare.
CGalleryObject* CGalleryNavigationHistory::HistoryItem::Resolve() const {
  if (!m_node) return FindGalleryNodeByIdentifier(m_identifier.c_str(), 0);
  if (CGalleryObject::GetType(m_node) == kGallerySearchResultsNode && m_node == GetSearchResults())
    static_cast<CGallerySearchResults*>(m_node)->Restart(m_searchText);
  return m_node;
}

std::u16string CGalleryNavigationHistory::HistoryItem::GetDisplayText() const {
  return CGalleryObject::GetType(m_node) == kGallerySearchResultsNode ? m_searchText : m_title;
}

CGalleryNavigationHistory::CGalleryNavigationHistory() {
  // Every slot gets its object here and keeps one for good, so the other methods use the entries
  // without a null test.
  for (auto& entry : m_entries) entry = std::make_unique<HistoryItem>();
}

void CGalleryNavigationHistory::Clear() {
  m_position = 0;
  for (auto& entry : m_entries) entry->Reset();
}

void CGalleryNavigationHistory::Push(CGalleryObject* node) {
  if (!node) return;
  HistoryItem& current = *m_entries[size_t(m_position)];
  if (current.IsValid()) {
    // After Back, showing the entry that follows is a step forward, not a new branch.
    const CGalleryObject* again = current.Resolve();
    // Identifiers are compared as well, since a reload gives the same node a new pointer. Empty
    // ones are left out, or an entry kept by pointer would equal any node without an identifier.
    const bool same = again == node || (!current.GetIdentifier().empty() &&
                                        current.GetIdentifier() == CGalleryObject::GetIdentifier(node));
    if (same) {
      ++m_position;
      Trim();
      return;
    }
    // A different node starts a new branch, so everything from this slot on is forgotten.
    for (int i = m_position; i < kCapacity; ++i) m_entries[size_t(i)]->Reset();
  }
  m_entries[size_t(m_position)]->Set(node);
  ++m_position;
  Trim();
}

void CGalleryNavigationHistory::Trim() {
  constexpr int kHalf = kCapacity / 2;
  if (m_position < kCapacity - 1) return;
  for (int i = 0; i < kHalf; ++i) m_entries[size_t(i)]->Reset();
  // Slots 25 to 49 move to 0 to 24, and the emptied objects go to the back for reuse.
  std::rotate(m_entries.begin(), m_entries.begin() + kHalf, m_entries.end());
  m_position = kHalf;
}

CGalleryObject* CGalleryNavigationHistory::Back(int extraSteps) {
  if (m_position == 0) return nullptr;
  // The shown entry is at m_position - 1, hence the 2. From position 10 with no extra steps the
  // target is 8 and slots 9 and 10 are cleared; with two extra steps it is 6.
  int target = std::max(0, m_position - extraSteps - 2);
  for (int i = target + 1; i <= m_position && i < kCapacity; ++i) m_entries[size_t(i)]->Reset();
  // The entry at the new position becomes the current one when it resolves (showing it pushes it
  // again, which the push recognises); an entry that does not resolve is dropped and the one just
  // before it is tried next.
  for (;;) {
    m_position = target;
    HistoryItem& entry = *m_entries[size_t(target)];
    if (CGalleryObject* node = entry.IsValid() ? entry.Resolve() : nullptr) return node;
    if (target == 0) return nullptr;
    entry.Reset();
    --target;
  }
}

void CGalleryNavigationHistory::GetEntries(std::vector<std::u16string>& texts, int* currentIndex) const {
  for (const auto& entry : m_entries)
    if (entry->IsValid()) texts.push_back(entry->GetDisplayText());
  if (currentIndex) *currentIndex = std::max(0, m_position - 1);
}
