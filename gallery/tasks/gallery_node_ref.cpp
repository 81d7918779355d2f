// References to gallery nodes that survive reloads.
#include "gallery/tasks/gallery_node_ref.h"

#include <vector>

#include "gallery/store/gallery_environment.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/tasks/gallery_interface.h"

namespace {

// Finds a remembered node again after its collection was reloaded. Set copies the type, identifier
// and manifest folder while the node is alive; Resolve walks the manifests in that folder through
// CSearch, comparing the old pointer without following it. Meeting the pointer itself wins;
// otherwise the first node with the same type and identifier is the answer.
QString ManifestFolderKey(const CGalleryManifest* manifest) {
  return manifest ? NormalizeGalleryPath(manifest->GetFolder()) : QString();
}

// The walk's verdict: the kept node itself was met, another match was found, or nothing yet.
struct CSearch {
  const CGalleryObject* kept;
  int type;
  const std::u16string& identifier;
  CGalleryObject* match = nullptr;
  bool metKept = false;

  // True once the search may stop.
  bool Visit(CGalleryObject* node) {
    if (node == kept) {
      metKept = true;
      return true;
    }
    // The first match is kept, but the walk goes on, because the kept node itself may still come
    // later and takes precedence over a node that only shares its identifier.
    if (!match && CGalleryObject::GetType(node) == type && identifier == CGalleryObject::GetIdentifier(node))
      match = node;
    return false;
  }
  // Goes depth first: a folder, its items, then its subfolders. True is passed straight up and
  // ends the whole walk.
  bool Folders(const CGalleryFolderList* folders) {
    for (uint32_t i = 0; folders && i < folders->GetCount(); ++i) {
      CGalleryFolder* folder = folders->GetAt(i);
      if (Visit(folder)) return true;
      const CGalleryItemList* items = folder->GetItems();
      for (uint32_t j = 0; items && j < items->GetCount(); ++j)
        if (Visit(items->GetAt(j))) return true;
      if (Folders(folder->GetSubfolders())) return true;
    }
    return false;
  }
  bool Manifest(CGalleryManifest* manifest) {
    if (Visit(manifest)) return true;
    const CGalleryOrganizationList* organizations = manifest->GetOrganizations();
    for (uint32_t i = 0; organizations && i < organizations->GetCount(); ++i) {
      CGalleryOrganization* organization = organizations->GetAt(i);
      if (Visit(organization) || Folders(organization->GetFolders())) return true;
    }
    return false;
  }
};

}  // namespace

void CGalleryNodeRef::Set(CGalleryObject* node) {
  m_node = node;
  m_type = node ? CGalleryObject::GetType(node) : 0;
  m_modelNode = node && CGalleryObject::IsModelNode(node);
  m_identifier = m_modelNode ? CGalleryObject::GetIdentifier(node) : u"";
  m_location = m_modelNode ? ManifestFolderKey(CGalleryObject::GetManifest(node)) : QString();
}

CGalleryObject* CGalleryNodeRef::Resolve() const {
  // Nodes outside the model are not searched for, so their pointer comes back unchecked.
  if (!m_node || !m_modelNode) return m_node;
  std::vector<CGalleryManifest*> manifests;
  GetAllGalleryManifests(manifests);
  CSearch search{m_node, m_type, m_identifier};
  for (CGalleryManifest* manifest : manifests) {
    // Copies of a collection in other folders can hold the same identifiers; the folder test keeps
    // the selection from jumping to one of them.
    if (ManifestFolderKey(manifest) != m_location) continue;
    if (search.Manifest(manifest)) break;
  }
  if (search.metKept) return m_node;
  return search.match;
}
