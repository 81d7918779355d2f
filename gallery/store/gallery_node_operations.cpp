// Display names, sorting and ancestors of gallery nodes.
#include "gallery/store/gallery_node_operations.h"

#include <algorithm>
#include <utility>

#include "core/files/path.h"
#include "core/lang/resource_manager.h"
#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_content_location.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "gallery/store/gallery_organization.h"
#include "gallery/store/gallery_text.h"

namespace {

// The display texts these names use (the display resources' texts 10 and 22).
constexpr char kMyContentText[] = "My Content";
constexpr char kUntitledText[] = "Untitled";
// Ranges this short are partitioned around their middle entry.
constexpr size_t kMedianOfThreeFrom = 8;

// Falls back to the English text when no resource manager exists, so a name can be built without
// one.
std::u16string Translated(const char* english) {
  IKavraResourceManager* manager = GetResourceManager();
  const QString text = manager ? manager->Translate(english) : QString::fromUtf8(english);
  return text.toStdU16String();
}

// Needs a non-null node; GetNodeDisplayName gets here only after its switch on the type. A title
// without pairs counts as no title.
std::u16string Title(const CGalleryObject* node) {
  const CGalleryMetadata* metadata = node->metadata;
  if (!metadata || !metadata->title || metadata->title->GetCount() == 0) return {};
  return std::u16string(GalleryTextView(metadata->title->GetText()));
}

// Drops the file name first, then keeps what follows the last slash: a file in D:/Gallery/Music
// gives "Music".
std::u16string LastComponentOfFolder(const char16_t* path) {
  return GalleryTextToPath(path).GetFolder().ToString().section(u'/', -1).toStdU16String();
}

std::u16string LastComponent(const char16_t* path) {
  return CFilePath(GalleryTextToQString(path)).GetName().toStdU16String();
}

// Relaxed order is enough, since the flag only asks the loops to stop and publishes no other data
// to them.
bool Cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

using Nodes = CGalleryNodeList;

// Moves entries that compare at or below the pivot to the front and returns the pivot's final
// index. Work is done by swaps alone, so a cancelled call loses no entry, but the lo it then
// returns is not a real split.
size_t Partition(Nodes& p, size_t lo, size_t hi, const std::atomic<bool>* cancel) {
  size_t pivot = lo + (hi - lo) / 2;
  if (hi - lo >= kMedianOfThreeFrom) {
    // The median of the first, middle and last entries, so that sorted input splits evenly.
    const bool loBelowMid = CompareGalleryNodes(p[lo], p[pivot]) < 0;
    const bool midBelowHi = CompareGalleryNodes(p[pivot], p[hi]) < 0;
    const bool loBelowHi = CompareGalleryNodes(p[lo], p[hi]) < 0;
    // The middle entry is the median when both comparisons agree. For 5, 1, 9 they differ (5 < 1
    // is false, 1 < 9 is true); 5 < 9 then differs from the first result, so lo with its 5 is
    // chosen.
    if (loBelowMid != midBelowHi) pivot = (loBelowMid == loBelowHi) ? hi : lo;
  }
  // Parks the pivot at hi, outside the range the loop rearranges.
  std::swap(p[pivot], p[hi]);
  size_t i = lo;
  for (size_t j = lo; j < hi; ++j) {
    if (Cancelled(cancel)) return lo;
    // i is the first slot not yet known to hold an entry at or below the pivot. With 3, 7, 1 and
    // pivot 4 at the end, 1 changes places with 7, and the last swap gives 3, 1, 4, 7.
    if (CompareGalleryNodes(p[j], p[hi]) <= 0) std::swap(p[j], p[i++]);
  }
  std::swap(p[hi], p[i]);
  return i;
}

// Recurses into the smaller side only, so the depth stays logarithmic whatever the input.
void QuickSort(Nodes& p, size_t lo, size_t hi, const std::atomic<bool>* cancel) {
  while (lo < hi && !Cancelled(cancel)) {
    const size_t i = Partition(p, lo, hi, cancel);
    // Must come before i is used, because a cancelled Partition has not split the range.
    if (Cancelled(cancel)) return;
    if (i - lo < hi - i) {
      // The test keeps i - 1 from wrapping below zero when the pivot lands on the first entry.
      if (i > lo) QuickSort(p, lo, i - 1, cancel);
      lo = i + 1;
    } else {
      if (i < hi) QuickSort(p, i + 1, hi, cancel);
      if (i == lo) return;
      hi = i - 1;
    }
  }
}

}  // namespace

std::u16string GetNodeDisplayName(const CGalleryObject* node) {
  std::u16string name;
  switch (CGalleryObject::GetType(node)) {
    case kGalleryItemNode:
    case kGalleryOrganizationNode: name = Title(node); break;
    case kGalleryFolderNode:
    case kGalleryPlaceholderFolderNode:
      // The My Content root is recognised by its address, and its own title is ignored.
      name = node == GetMyContentFolder() ? Translated(kMyContentText) : Title(node);
      break;
    case kGalleryManifestNode:
    case kGalleryPlaceholderManifestNode:
      return LastComponentOfFolder(static_cast<const CGalleryManifest*>(node)->path);
    case kGalleryContentLocationNode: return LastComponent(static_cast<const CGalleryContentLocation*>(node)->path);
    default: return {};
  }
  const int32_t type = CGalleryObject::GetType(node);
  // Items are not given the fallback, so an item without a title keeps an empty name.
  if (IsEmptyGalleryText(name.c_str()) && (type == kGalleryFolderNode || type == kGalleryOrganizationNode))
    name = Translated(kUntitledText);
  return name;
}

HRESULT SortUniqueGalleryNodes(CGalleryNodeList& list, const std::atomic<bool>* cancel) {
  // Nulls go first, so that the later steps compare real nodes only.
  list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
  // The size test also keeps size() - 1 from wrapping on an empty list.
  if (list.size() > 1) QuickSort(list, 0, list.size() - 1, cancel);
  if (Cancelled(cancel)) return E_ABORT;
  // Neighbours with one identifier become one, the first kept.
  size_t kept = 0;
  // kept is the last entry retained. For identifiers A, A, B the second A is skipped and B moves
  // to slot 1, leaving two entries. Only neighbours are compared, so equal identifiers that sorted
  // apart both stay.
  for (size_t j = 1; j < list.size(); ++j) {
    if (Cancelled(cancel)) {
      // Closes the gap left by dropped entries and keeps the unexamined tail. With 8 entries, kept
      // 2 and j 5, entries 5 to 7 move to 3 to 5 and the size becomes 3 + 3 = 6.
      std::move(list.begin() + static_cast<std::ptrdiff_t>(j), list.end(),
                list.begin() + static_cast<std::ptrdiff_t>(kept + 1));
      list.resize(kept + 1 + (list.size() - j));
      return E_ABORT;
    }
    if (GalleryTextView(CGalleryObject::GetIdentifier(list[kept])) !=
        GalleryTextView(CGalleryObject::GetIdentifier(list[j])))
      list[++kept] = list[j];
  }
  // Without the test an empty list would grow to one null entry.
  if (!list.empty()) list.resize(kept + 1);
  return list.empty() ? S_FALSE : S_OK;
}

void AddGalleryAncestors(const CGalleryObject* node, CGalleryNodeList& list) {
  const CGalleryOrganization* organization = nullptr;
  switch (CGalleryObject::GetType(node)) {
    case kGalleryItemNode: {
      CGalleryFolder* folder = static_cast<const CGalleryItem*>(node)->folder;
      if (!folder) return;
      list.push_back(folder);
      // The folder case adds the rest. An item in folder B below folder A yields B, A, the
      // organization, then its manifest.
      AddGalleryAncestors(folder, list);
      return;
    }
    case kGalleryFolderNode:
    case kGalleryPlaceholderFolderNode: {
      const auto* folder = static_cast<const CGalleryFolder*>(node);
      for (CGalleryFolder* parent = folder->parent; parent; parent = parent->parent) list.push_back(parent);
      // Taken from the starting folder itself, not from the topmost parent the loop reached.
      organization = folder->organization;
      if (!organization) return;
      list.push_back(const_cast<CGalleryOrganization*>(organization));
      break;
    }
    case kGalleryOrganizationNode: organization = static_cast<const CGalleryOrganization*>(node); break;
    default: return;
  }
  // Shared end of the folder and organization cases; an organization passed in is not added
  // itself.
  if (organization->manifest) list.push_back(organization->manifest);
}
