// The pane's Back history.
#include "gallery/tasks/gallery_navigation_history.h"

#include <algorithm>

#include "gallery/store/gallery_node_operations.h"
#include "gallery/store/gallery_object.h"
#include "gallery/tasks/gallery_interface.h"
#include "gallery/tasks/gallery_search_results.h"

void CGalleryNavigationHistory::HistoryItem::Reset() {
  m_valid = false;
  m_node = nullptr;
  m_identifier.clear();
  m_title.clear();
  m_searchText.clear();
}

void CGalleryNavigationHistory::HistoryItem::Set(CGalleryObject* node) {
  Reset();
  const int32_t type = CGalleryObject::GetType(node);
  m_title = GetNodeDisplayName(node);
  if (type == kGalleryFolderNode || type == kGalleryOrganizationNode || type == kGalleryManifestNode) {
    const char16_t* identifier = CGalleryObject::GetIdentifier(node);
    m_identifier = identifier ? identifier : u"";
  } else {
    m_node = node;
    if (type == kGallerySearchResultsNode) m_searchText = static_cast<CGallerySearchResults*>(node)->GetSearchText();
  }
  m_valid = true;
}

CGalleryObject* CGalleryNavigationHistory::HistoryItem::Resolve() const {
  if (!m_node) return FindGalleryNodeByIdentifier(m_identifier.c_str(), 0);
  if (CGalleryObject::GetType(m_node) == kGallerySearchResultsNode)
    static_cast<CGallerySearchResults*>(m_node)->Restart(m_searchText);
  return m_node;
}

QString CGalleryNavigationHistory::HistoryItem::GetDisplayText() const {
  const bool search = m_node && CGalleryObject::GetType(m_node) == kGallerySearchResultsNode;
  return QString::fromStdU16String(search ? m_searchText : m_title);
}

void CGalleryNavigationHistory::ResetFrom(int first, int end) {
  for (int i = std::max(first, 0); i < std::min(end, kCapacity); ++i) m_entries[i].Reset();
}

void CGalleryNavigationHistory::Clear() {
  m_position = 0;
  ResetFrom(0, kCapacity);
}

void CGalleryNavigationHistory::Push(CGalleryObject* node) {
  if (!node) return;
  bool same = false;
  if (CanGoForward()) {
    const CGalleryObject* found = m_entries[m_position].Resolve();
    const char16_t* a = CGalleryObject::GetIdentifier(found);
    const char16_t* b = CGalleryObject::GetIdentifier(node);
    same = found == node || (found && a && b && std::u16string_view(a) == b);
    if (!same) ResetFrom(m_position, kCapacity);
  }
  if (!same) m_entries[m_position].Set(node);
  ++m_position;
  if (m_position >= kCapacity - 1) {
    // The older half goes; the newer entries move to the front and the position stays on the
    // newest of them (no empty place below it, so Back goes to the one shown before).
    constexpr int kHalf = kCapacity / 2;
    ResetFrom(0, kHalf);
    std::rotate(m_entries.begin(), m_entries.begin() + kHalf, m_entries.end());
    m_position -= kHalf;
  }
}

CGalleryObject* CGalleryNavigationHistory::Back(int steps) {
  if (m_position == 0) return nullptr;
  int current = m_position - 1;
  for (;;) {
    const int index = std::max(0, current - steps - 1);
    ResetFrom(index + 1, current + 1);
    // The position stays on the entry returned, so that showing it again (Push) only steps on.
    m_position = index;
    if (CGalleryObject* node = m_entries[index].Resolve()) return node;
    if (index == 0) return nullptr;
    current = index;
    steps = 0;
  }
}

void CGalleryNavigationHistory::GetEntries(QStringList& texts, int* current) const {
  for (const HistoryItem& entry : m_entries)
    if (entry.IsValid()) texts.append(entry.GetDisplayText());
  if (current) *current = m_position > 0 ? m_position - 1 : 0;
}
