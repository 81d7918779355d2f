// Generic node operations and the display order of nodes.
#include "gallery/store/gallery_object.h"

#include <functional>

#include "core/files/file_system.h"
#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "gallery/store/gallery_organization.h"
#include "gallery/store/gallery_text.h"

namespace {

// Answers questions about a node of any kind by switching on its stored type and casting to the
// matching record, and defines the order in which nodes are displayed. GetType and GetMetadata
// absorb null nodes, and the other lookups build on them, so a null node falls through to an empty
// or zero answer. CompareGalleryNodes works down a ladder of sort text, creation time, identifier
// and finally address. Its helpers read metadata without checking it, so Sortable has to pass
// first.
int Sign(long long value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// The sort key, or the title when the key is empty.
const char16_t* SortText(const CGalleryObject* node) {
  // Reads metadata unchecked; the caller must have tested the node with Sortable.
  const char16_t* key = node->metadata->sortKey;
  return IsEmptyGalleryText(key) ? CGalleryObject::GetTitleText(node) : key;
}

bool Sortable(const CGalleryObject* node) { return CGalleryObject::IsModelNode(node) && node->metadata; }

}  // namespace

int32_t CGalleryObject::GetType(const CGalleryObject* node) { return node ? node->type : 0; }

void CGalleryObject::SetType(CGalleryObject* node, int32_t type) {
  if (node) node->type = type;
}

CGalleryMetadata* CGalleryObject::GetMetadata(const CGalleryObject* node) { return node ? node->metadata : nullptr; }

// Only stores the pointer. The metadata held before is not released here, so that remains the
// caller's concern.
void CGalleryObject::SetMetadata(CGalleryObject* node, CGalleryMetadata* metadata) {
  if (node) node->metadata = metadata;
}

// A missing node, metadata or identifier gives the shared empty text, so callers can compare
// without a null test but can't tell these cases apart.
const char16_t* CGalleryObject::GetIdentifier(const CGalleryObject* node) {
  const CGalleryMetadata* metadata = GetMetadata(node);
  return metadata && metadata->identifier ? metadata->identifier : GetEmptyGalleryText();
}

const char16_t* CGalleryObject::GetTitleText(const CGalleryObject* node) {
  const CGalleryMetadata* metadata = GetMetadata(node);
  return metadata && metadata->title ? metadata->title->GetText() : GetEmptyGalleryText();
}

// The type decides the cast, so it must match the real record; placeholder kinds use the record of
// the kind they stand for. A node kind without a case here has no manifest.
CGalleryManifest* CGalleryObject::GetManifest(const CGalleryObject* node) {
  switch (GetType(node)) {
    case kGalleryItemNode: return static_cast<const CGalleryItem*>(node)->GetManifest();
    case kGalleryFolderNode:
    case kGalleryPlaceholderFolderNode: return static_cast<const CGalleryFolder*>(node)->GetManifest();
    case kGalleryOrganizationNode: return static_cast<const CGalleryOrganization*>(node)->GetManifest();
    case kGalleryManifestNode:
    case kGalleryPlaceholderManifestNode:
      // A manifest is its own manifest; the cast only removes the const of the parameter.
      return const_cast<CGalleryManifest*>(static_cast<const CGalleryManifest*>(node));
    default: return nullptr;
  }
}

uint16_t CGalleryObject::GetAllowedOperations(const CGalleryObject* node) {
  switch (GetType(node)) {
    case kGalleryItemNode: return static_cast<const CGalleryItem*>(node)->GetAllowedOperations();
    case kGalleryFolderNode:
    case kGalleryPlaceholderFolderNode: return static_cast<const CGalleryFolder*>(node)->GetAllowedOperations();
    case kGalleryOrganizationNode: return static_cast<const CGalleryOrganization*>(node)->GetAllowedOperations();
    case kGalleryManifestNode:
    case kGalleryPlaceholderManifestNode: return static_cast<const CGalleryManifest*>(node)->GetAllowedOperations();
    // Search results have a fixed set of operations rather than one asked from a record.
    case kGallerySearchResultsNode: return kGallerySearchResultsOperations;
    default: return 0;
  }
}

// Stricter than GetAllowedOperations: placeholder and search results nodes keep a mask of 0 here,
// whatever that method returns for them.
bool CGalleryObject::HasAllowedOperations(const CGalleryObject* node, uint16_t bits) {
  uint16_t mask = 0;
  switch (GetType(node)) {
    case kGalleryFolderNode: {
      const CGalleryManifest* manifest = static_cast<const CGalleryFolder*>(node)->GetManifest();
      // A folder's operations count only while its manifest file exists, so this asks the file
      // system on each call for a folder with a manifest.
      if (manifest && FileExists(GalleryTextToPath(manifest->path))) mask = GetAllowedOperations(node);
      break;
    }
    case kGalleryItemNode:
    case kGalleryOrganizationNode:
    case kGalleryManifestNode: mask = GetAllowedOperations(node); break;
    default: break;
  }
  // Every requested bit must be present: with mask 6, bits 2 pass, but bits 3 fail because 6 & 3
  // is 2. Asking for no bits gives true for any node.
  return (mask & bits) == bits;
}

// Search results and content locations fall to the default, which makes CompareGalleryNodes place
// them after the model nodes that have metadata.
bool CGalleryObject::IsModelNode(const CGalleryObject* node) {
  switch (GetType(node)) {
    case kGalleryItemNode:
    case kGalleryFolderNode:
    case kGalleryOrganizationNode:
    case kGalleryManifestNode:
    case kGalleryPlaceholderManifestNode:
    case kGalleryPlaceholderFolderNode: return true;
    default: return false;
  }
}

int CompareGalleryNodes(const CGalleryObject* a, const CGalleryObject* b) {
  if (a == b) return 0;
  // Both can't be null here, as equal pointers have already returned. A null sorts last.
  if (!a || !b) return a ? -1 : 1;
  const bool sortableA = Sortable(a), sortableB = Sortable(b);
  // When neither is sortable, the text, time and identifier steps are skipped and the addresses
  // decide.
  if (sortableA != sortableB) return sortableA ? -1 : 1;
  if (sortableA) {
    // The result is passed on as it is, so callers should test its sign rather than compare it
    // with 1 or -1.
    if (const int byText = CompareGalleryText(SortText(a), SortText(b))) return byText;
    // The earlier time comes first: 100 against 250 gives -150, which Sign turns into -1.
    if (const int byTime = Sign(static_cast<long long>(a->metadata->creationTime) - b->metadata->creationTime))
      return byTime;
    // Makes nodes with equal text, time and identifier sort next to each other, which
    // SortUniqueGalleryNodes needs to find duplicates.
    if (const int byId = GalleryTextView(CGalleryObject::GetIdentifier(a))
                             .compare(GalleryTextView(CGalleryObject::GetIdentifier(b))))
      return byId < 0 ? -1 : 1;
  }
  // Never equal: the record addresses decide (std::less orders unrelated pointers).
  return std::less<const CGalleryObject*>()(a, b) ? -1 : 1;
}
