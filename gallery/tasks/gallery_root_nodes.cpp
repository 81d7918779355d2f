// The pane's starting nodes: the search results node, the browse task, the tree's children and
// the node to select after a removal.
#include "gallery/tasks/gallery_root_nodes.h"

#include <algorithm>

#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_item_list.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_node_operations.h"
#include "gallery/store/gallery_organization.h"
#include "gallery/tasks/gallery_browse_thread.h"
#include "gallery/tasks/gallery_interface.h"
#include "gallery/tasks/gallery_search_results.h"
#include "gallery/tasks/gallery_state.h"

namespace {

// Collects what the gallery tree shows under a node, runs browses over nodes and picks the node to
// select after a removal. CollectGalleryChildren chooses the collector by node type, with null
// standing for the tree's root; GetGalleryNodeToSelect uses the same order to find a neighbour.
// The browse task and the search results node live in the shared GalleryState. A new browse first
// ends the previous one, and ReleaseGalleryRootNodes ends both tasks.
bool IsFolder(const CGalleryObject* node) {
  const int32_t type = CGalleryObject::GetType(node);
  return type == kGalleryFolderNode || type == kGalleryPlaceholderFolderNode;
}

std::vector<CGalleryManifest*> StandardManifests() {
  std::vector<CGalleryManifest*> manifests;
  GetAllGalleryManifests(manifests);
  return manifests;
}

CGalleryBrowseServices BrowseServices() {
  CGalleryBrowseServices services;
  services.standardManifests = StandardManifests;
  services.sameFolderIn = [](CGalleryManifest* manifest, CGalleryFolder* folder) -> CGalleryFolder* {
    if (!manifest || !folder) return nullptr;
    // A folder of this manifest is its own match; only for other manifests is the equal folder
    // looked up by path.
    if (folder->GetManifest() == manifest) return folder;
    CGalleryObject* found = manifest->FindPathToNode(folder);
    return IsFolder(found) ? static_cast<CGalleryFolder*>(found) : nullptr;
  };
  services.browseChunking = IsBrowseChunkingEnabled();
  return services;
}

template <class List>
void AppendAll(const List* list, CGalleryNodeList& out) {
  if (!list) return;
  for (uint32_t i = 0; i < list->GetCount(); ++i) out.push_back(list->GetAt(i));
}

void SortUnique(CGalleryNodeList& list) { SortUniqueGalleryNodes(list, nullptr); }

void CollectFolderChildren(CGalleryFolder* folder, CGalleryNodeList& list) {
  const std::vector<CGalleryManifest*> manifests = StandardManifests();
  CGalleryManifest* own = folder->GetManifest();
  // A folder whose manifest is not among the standard ones shows only its own subfolders and is
  // not merged with others.
  if (std::find(manifests.begin(), manifests.end(), own) == manifests.end()) {
    AppendAll(folder->GetSubfolders(), list);
  } else {
    // Equal categories of several collections show as one folder.
    for (CGalleryManifest* manifest : manifests) {
      CGalleryObject* same = manifest == own ? folder : manifest->FindPathToNode(folder);
      // IsFolder also guards the cast, since the look-up may find nothing or a node of another
      // type.
      if (IsFolder(same)) AppendAll(static_cast<CGalleryFolder*>(same)->GetSubfolders(), list);
    }
  }
  SortUnique(list);
}

// Builds the root in three parts: the sorted top folders of the standard manifests, the My Content
// folder before them, and the search results after them.
void CollectRootList(CGalleryNodeList& list) {
  CGalleryFolder* myContent = GetMyContentFolder();
  for (CGalleryManifest* manifest : StandardManifests()) {
    const CGalleryOrganizationList* organizations = manifest->GetOrganizations();
    for (uint32_t i = 0; organizations && i < organizations->GetCount(); ++i) {
      const CGalleryFolderList* folders = organizations->GetAt(i)->GetFolders();
      for (uint32_t j = 0; folders && j < folders->GetCount(); ++j)
        if (folders->GetAt(j) != myContent) list.push_back(folders->GetAt(j));
    }
  }
  SortUnique(list);
  if (myContent) list.insert(list.begin(), myContent);
  CGallerySearchResults* search = GetSearchResults();
  // The text is written on this (the UI) thread before a search starts, so it may be read now.
  if (search && !search->GetSearchText().empty()) list.push_back(search);
}

// The children of parent in the order the tree or a browse shows them.
CGalleryNodeList ChildrenInOrder(CGalleryObject* parent, int32_t childType) {
  CGalleryNodeList children;
  // Items need their own path because CollectGalleryChildren returns only the subfolders of a
  // folder.
  if (childType == kGalleryItemNode && IsFolder(parent)) {
    AppendAll(static_cast<CGalleryFolder*>(parent)->GetItems(), children);
    SortUnique(children);
  } else {
    CollectGalleryChildren(parent, children);
  }
  return children;
}

// Tells whether parent still holds child directly. The casts rely on child being of the type that
// belongs under parent: an organization under a manifest, a folder under an organization, an item
// or folder under a folder.
bool Lists(CGalleryObject* parent, const CGalleryObject* child) {
  switch (CGalleryObject::GetType(parent)) {
    case kGalleryManifestNode:
    case kGalleryPlaceholderManifestNode: {
      const CGalleryOrganizationList* list = static_cast<CGalleryManifest*>(parent)->GetOrganizations();
      return list && list->Contains(static_cast<const CGalleryOrganization*>(child));
    }
    case kGalleryOrganizationNode: {
      const CGalleryFolderList* list = static_cast<CGalleryOrganization*>(parent)->GetFolders();
      return list && list->Contains(static_cast<const CGalleryFolder*>(child));
    }
    case kGalleryFolderNode:
    case kGalleryPlaceholderFolderNode: {
      auto* folder = static_cast<CGalleryFolder*>(parent);
      if (CGalleryObject::GetType(child) == kGalleryItemNode)
        return folder->GetItems() && folder->GetItems()->Contains(static_cast<const CGalleryItem*>(child));
      return folder->GetSubfolders() && folder->GetSubfolders()->Contains(static_cast<const CGalleryFolder*>(child));
    }
    default: return false;
  }
}

// The entry before node among its parent's children (node added for the look-up), else the one
// after it, else the parent.
CGalleryObject* Neighbour(CGalleryObject* parent, CGalleryObject* node) {
  CGalleryNodeList children = ChildrenInOrder(parent, CGalleryObject::GetType(node));
  // The removed node is put back to find where it stood. With A and C left and B removed, the
  // sorted list is A, B, C and A is chosen; with A removed from A, B, C it is B; with nothing left
  // it is the parent.
  children.push_back(node);
  SortUnique(children);
  const auto at = std::find(children.begin(), children.end(), node);
  // Covers a sort that kept an equal entry in place of node.
  if (at == children.end()) return parent;
  if (at != children.begin()) return *(at - 1);
  if (at + 1 != children.end()) return *(at + 1);
  return parent;
}

}  // namespace

CGalleryBrowseThread* GetGalleryBrowseThread() { return GalleryState().browseTask.get(); }

void CancelGalleryBrowse() {
  // Taken out of the shared state before waiting, because the wait runs a message loop and a call
  // made from there must not find the same task again. The task is destroyed on return.
  std::unique_ptr<CGalleryBrowseThread> task = std::move(GalleryState().browseTask);
  if (!task) return;
  task->Cancel();
  task->WaitWithMessageLoop();
}

HRESULT BrowseGalleryNode(CGalleryObject* node, CGalleryNodeList* list) {
  CancelGalleryBrowse();
  if (!node) return E_INVALIDARG;
  if (list) {
    // With a list the browse runs to its end within this call, on a local task whose results are
    // appended to what the caller already has.
    CGalleryBrowseThread task(node, false, BrowseServices());
    task.Start(true);
    list->insert(list->end(), task.GetResults().begin(), task.GetResults().end());
    return task.GetResult();
  }
  // Without a list the task must outlive this call, so the shared state owns it until the next
  // browse or cancel.
  GalleryState().browseTask = std::make_unique<CGalleryBrowseThread>(node, true, BrowseServices());
  return GalleryState().browseTask->Start(false);
}

// Unlike the root list, this one is neither sorted nor merged, and it includes the My Content
// folder.
void GetAllTopGalleryFolders(std::vector<CGalleryFolder*>& folders) {
  for (CGalleryManifest* manifest : StandardManifests()) {
    const CGalleryOrganizationList* organizations = manifest->GetOrganizations();
    for (uint32_t i = 0; organizations && i < organizations->GetCount(); ++i) {
      const CGalleryFolderList* top = organizations->GetAt(i)->GetFolders();
      for (uint32_t j = 0; top && j < top->GetCount(); ++j) folders.push_back(top->GetAt(j));
    }
  }
}

bool CollectGalleryChildren(CGalleryObject* node, CGalleryNodeList& list) {
  const size_t before = list.size();
  // Gathered separately so that sorting does not touch the entries already in the caller's list.
  CGalleryNodeList found;
  switch (node ? CGalleryObject::GetType(node) : 0) {
    case 0: CollectRootList(found); break;
    case kGalleryFolderNode:
    case kGalleryPlaceholderFolderNode: CollectFolderChildren(static_cast<CGalleryFolder*>(node), found); break;
    case kGalleryOrganizationNode:
      AppendAll(static_cast<CGalleryOrganization*>(node)->GetFolders(), found);
      SortUnique(found);
      break;
    case kGalleryManifestNode:
    case kGalleryPlaceholderManifestNode:
      // Organizations keep the order of their manifest; they are not sorted.
      AppendAll(static_cast<CGalleryManifest*>(node)->GetOrganizations(), found);
      break;
    default: break;
  }
  list.insert(list.end(), found.begin(), found.end());
  return list.size() > before;
}

CGalleryObject* GetGalleryNodeToSelect(CGalleryObject* node) {
  if (!node) return nullptr;
  CGalleryNodeList ancestors;  // nearest first
  AddGalleryAncestors(node, ancestors);
  if (ancestors.empty()) {
    // A node without ancestors stays selected if it is outside the model or is a manifest of kind
    // 1; any other model node gives null.
    const bool dataFile = GetGalleryManifestKind(node) == 1;
    return CGalleryObject::IsModelNode(node) && !dataFile ? nullptr : node;
  }
  CGalleryObject* manifest = ancestors.back();
  const int kind = GetGalleryManifestKind(manifest);
  if (kind == 0) return nullptr;
  // Down from the manifest: the first link its parent no longer lists breaks the chain.
  CGalleryObject* parent = manifest;
  // Starts one past the manifest, which has no parent to check. For a subfolder's item the steps
  // are manifest to organization, organization to top folder, top folder to subfolder; if the top
  // folder no longer lists the subfolder, the top folder is selected.
  for (auto it = ancestors.rbegin() + 1; it != ancestors.rend(); ++it) {
    // A folder above the break can always be selected, a manifest or organization only when the
    // manifest is of kind 1.
    if (!Lists(parent, *it)) return IsFolder(parent) || kind == 1 ? parent : nullptr;
    parent = *it;
  }
  if (Lists(parent, node)) return node;
  // The node hung directly under the manifest, so no neighbour is looked for.
  if (parent == manifest) return kind == 1 ? manifest : nullptr;
  return Neighbour(parent, node);
}

HRESULT CreateGalleryRootNodes() {
  CGalleryState& state = GalleryState();
  // A repeated call keeps the existing node.
  if (state.searchResults) return S_OK;
  CGallerySearchServices services;
  // Captures nothing and gathers the folders when called, so a search gets the folders of that
  // moment and not those present at creation.
  services.topFolders = [] {
    std::vector<CGalleryFolder*> folders;
    GetAllTopGalleryFolders(folders);
    return folders;
  };
  return CreateSearchResults(std::move(services), &state.searchResults);
}

void ReleaseGalleryRootNodes() {
  CGalleryState& state = GalleryState();
  if (state.searchResults) {
    // The search must have ended before its node is released, since the task is part of that node.
    state.searchResults->Cancel();
    state.searchResults->WaitWithMessageLoop();
    ReleaseSearchResults(&state.searchResults);
  }
  CancelGalleryBrowse();
}
