// The command states of the pane's gallery commands; see gallery_command_states.h.
#include "gallery/tasks/gallery_command_states.h"

#include "gallery/store/gallery_content_location.h"
#include "gallery/store/gallery_environment.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_organization.h"
#include "gallery/store/gallery_repository_info.h"
#include "gallery/store/gallery_text.h"
#include "gallery/tasks/gallery_interface.h"

bool IsGalleryCommandEnabled(int32_t state) {
  return state == kGalleryCommandEnabled || state == kGalleryCommandDefault;
}

namespace {

bool IsFolderType(int32_t type) { return type == kGalleryFolderNode || type == kGalleryPlaceholderFolderNode; }

// What the walk over the selection finds.
struct CSelectionFacts {
  // The flags sameParent and writable start true and the walk can only clear them, so an empty
  // selection leaves both true.
  bool items = false, folders = false, containers = false, others = false;
  bool sameParent = true, myContent = false, writable = true;
  CGalleryFolder* commonParent = nullptr;

  bool Single(const CGalleryNodeList& selection) const { return selection.size() == 1; }
  bool ItemsAndFolders() const { return items && folders && !containers && !others; }
  // This also holds when containers or other nodes are selected along with the items; just the
  // pure mix of items and folders makes it false. FoldersOnly works the same way for folders.
  bool ItemsOnly() const { return items && !ItemsAndFolders(); }
  bool FoldersOnly() const { return folders && !ItemsAndFolders(); }
};

// Answers the node's organization and, through parent, the folder it lies in. An organization
// answers itself with a null parent; a manifest or another type gives null for both, which
// WalkSelection counts as not writable.
CGalleryOrganization* OrganizationOf(CGalleryObject* node, CGalleryFolder** parent) {
  *parent = nullptr;
  const int32_t type = CGalleryObject::GetType(node);
  if (type == kGalleryItemNode) {
    auto* item = static_cast<CGalleryItem*>(node);
    *parent = item->GetFolder();
    return item->GetOrganization();
  }
  if (IsFolderType(type)) {
    auto* folder = static_cast<CGalleryFolder*>(node);
    *parent = folder->GetParent();
    return folder->GetOrganization();
  }
  return type == kGalleryOrganizationNode ? static_cast<CGalleryOrganization*>(node) : nullptr;
}

CSelectionFacts WalkSelection(const CGalleryNodeList& selection) {
  CSelectionFacts facts;
  bool first = true;
  for (CGalleryObject* node : selection) {
    const int32_t type = CGalleryObject::GetType(node);
    if (type == kGalleryItemNode)
      facts.items = true;
    else if (IsFolderType(type))
      facts.folders = true;
    else if (type == kGalleryOrganizationNode || type == kGalleryManifestNode)
      facts.containers = true;
    else
      facts.others = true;
    CGalleryFolder* parent = nullptr;
    CGalleryOrganization* organization = OrganizationOf(node, &parent);
    // The first node's parent is the reference for the rest. Two top folders both have a null
    // parent and so keep sameParent true, which is why Compute also tests commonParent.
    if (first)
      facts.commonParent = parent;
    else if (parent != facts.commonParent)
      facts.sameParent = false;
    first = false;
    facts.myContent = organization && organization == GetMyContentOrganization();
    // One node that is read-only or has no organization makes the whole selection not writable.
    if (!organization || organization->IsReadOnly()) facts.writable = false;
  }
  return facts;
}

// Looks at subfolders, or an organization's top folders, and not at items; a target of another
// type never counts as empty.
bool IsEmptyTarget(const CGalleryObject* target) {
  const int32_t type = CGalleryObject::GetType(target);
  if (IsFolderType(type)) return static_cast<const CGalleryFolder*>(target)->GetSubfolders()->GetCount() == 0;
  if (type == kGalleryOrganizationNode)
    return static_cast<const CGalleryOrganization*>(target)->GetFolders()->GetCount() == 0;
  return false;
}

// A registered personal collection shown in the tree as its top folder can be disconnected.
void ApplyPersonalCollection(CGalleryCommandStates& s) {
  if (s.selection.size() != 1 || !IsFolderType(CGalleryObject::GetType(s.selection[0]))) return;
  const auto* folder = static_cast<const CGalleryFolder*>(s.selection[0]);
  const CGalleryManifest* manifest = folder->GetManifest();
  // Only a top folder stands for its collection here. A negative index below means that the
  // manifest's path is not among the registered records, and the states stay as Compute left them.
  if (folder->GetParent() || !manifest) return;
  CGalleryRepositoryArray records;
  ReadGalleryRepositories(QString::fromUtf16(kPersonalTeamContentCategory), records);
  if (FindGalleryRepository(records, GalleryTextToPath(manifest->GetPath())) < 0) return;
  s.states[kGallerySlotDisconnect] = kGalleryCommandEnabled;
  s.states[kGallerySlotRefresh] = kGalleryCommandEnabled;
  if (CGalleryObject::GetType(folder) == kGalleryPlaceholderFolderNode)
    s.states[kGallerySlotAddToMyContent] = kGalleryCommandDisabled;
}

}  // namespace

void CGalleryCommandStates::Compute(int32_t newContext, CGalleryObject* newTarget, const CGalleryNodeList& nodes,
                                    bool clipboard) {
  selection = nodes;
  target = newTarget;
  context = newContext;
  // Every slot starts hidden, so states of an earlier call do not linger and a slot that no later
  // step sets, such as Cut, stays hidden. Later steps may overwrite earlier ones, so their order
  // matters.
  states.fill(kGalleryCommandHidden);
  commonParent = nullptr;
  if (context == kGalleryContextNone) return;
  const CSelectionFacts f = WalkSelection(selection);
  commonParent = f.commonParent;
  const bool single = f.Single(selection), tree = context == kGalleryContextTree;
  const bool itemView = context == kGalleryContextFolderView || context == kGalleryContextSearchView;
  const int32_t firstType = selection.empty() ? 0 : CGalleryObject::GetType(selection[0]);
  auto set = [this](int32_t slot, bool condition, int32_t yes, int32_t no) {
    states[size_t(slot)] = condition ? yes : no;
  };

  set(kGallerySlotOpen, context == kGalleryContextSearchView && single && f.folders, kGalleryCommandDefault,
      kGalleryCommandHidden);
  set(kGallerySlotInsert, itemView && f.ItemsOnly(), kGalleryCommandDefault, kGalleryCommandHidden);
  if (tree || f.FoldersOnly())
    states[kGallerySlotOpenContainingFolder] = kGalleryCommandHidden;
  else
    set(kGallerySlotOpenContainingFolder, f.sameParent && f.commonParent && f.ItemsOnly() && !IsEmptyTarget(target),
        kGalleryCommandEnabled, kGalleryCommandDisabled);
  // A single manifest has no organization and therefore is not writable: New Folder gets state 3,
  // default but disabled. Outside this case the slot keeps its hidden state.
  if (tree && single && (f.folders || f.containers))
    set(kGallerySlotNewFolder, f.writable, kGalleryCommandDefault, kGalleryCommandDefaultDisabled);
  if (tree && single && firstType == kGalleryContentLocationNode) {
    // Remove is offered for a location without a parent location; a nested one leaves it hidden.
    if (!static_cast<const CGalleryContentLocation*>(selection[0])->GetParentLocation())
      states[kGallerySlotRemove] = kGalleryCommandEnabled;
    // Clearing the flag makes the Paste test below fail, so pasting onto a content location is
    // disabled.
    clipboard = false;
  }
  set(kGallerySlotCopy, f.ItemsOnly(), kGalleryCommandEnabled, kGalleryCommandDisabled);
  set(kGallerySlotPaste, clipboard && f.writable && (f.FoldersOnly() || f.ItemsOnly()), kGalleryCommandEnabled,
      kGalleryCommandDisabled);
  set(kGallerySlotDelete, (context == kGalleryContextFolderView || tree) && f.writable, kGalleryCommandEnabled,
      kGalleryCommandDisabled);
  set(kGallerySlotRename, single && f.writable, kGalleryCommandEnabled, kGalleryCommandDisabled);
  set(kGallerySlotAddToMyContent, f.myContent, kGalleryCommandHidden, kGalleryCommandEnabled);
  set(kGallerySlotAddToMyContentAt, f.myContent, kGalleryCommandEnabled, kGalleryCommandHidden);
  set(kGallerySlotExport, f.others, kGalleryCommandDisabled, kGalleryCommandEnabled);
  set(kGallerySlotProperties, single && (IsContentCreatorToolsEnabled() || f.writable), kGalleryCommandEnabled,
      kGalleryCommandDisabled);

  // These corrections come after the general states because they take commands away again. One top
  // folder among several selected nodes is enough to disable Delete for the selection.
  for (CGalleryObject* node : selection) {
    if (!IsFolderType(CGalleryObject::GetType(node))) continue;
    const auto* folder = static_cast<const CGalleryFolder*>(node);
    if (folder->IsMyContentRoot()) {
      for (int32_t slot : {kGallerySlotRename, kGallerySlotDelete, kGallerySlotProperties})
        states[size_t(slot)] = kGalleryCommandDisabled;
    }
    if (!folder->GetParent()) states[kGallerySlotDelete] = kGalleryCommandDisabled;
  }
  // In the tree the My Content root also gets a Refresh state, which turns from hidden to
  // disabled.
  if (tree && !selection.empty() && IsFolderType(firstType) &&
      static_cast<const CGalleryFolder*>(selection[0])->IsMyContentRoot()) {
    for (int32_t slot : {kGallerySlotDelete, kGallerySlotRefresh, kGallerySlotRename, kGallerySlotProperties})
      states[size_t(slot)] = kGalleryCommandDisabled;
  }
  // Comes last so that the enabled Refresh and Disconnect of a registered collection are not
  // overwritten by the steps above.
  if (tree) ApplyPersonalCollection(*this);
}
