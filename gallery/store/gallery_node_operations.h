// Node operations the browse and search tasks, the gallery interface and the pane share: the
// name a node is shown under, sorting and de-duplicating node lists, and a node's ancestors.
// They hold no state; callers hold the gallery lock around them.
#pragma once

#include <atomic>
#include <string>

#include "gallery/store/gallery_model.h"

// Items and organizations: their title; folders: "My Content" for the My Content root, else the
// title; manifests: the name of the folder that holds the manifest file; content locations: the
// last component of their folder. An untitled folder or organization is "Untitled"; other kinds
// have no name. The two fixed texts are translated.
std::u16string GetNodeDisplayName(const CGalleryObject* node);

// Drops null entries, sorts by CompareGalleryNodes and removes neighbours with equal identifiers.
// cancel may be set by another thread (null: never): E_ABORT when it was found set (the list then
// holds its entries in a partly sorted order), S_FALSE when the list ends up empty, else S_OK.
HRESULT SortUniqueGalleryNodes(CGalleryNodeList& list, const std::atomic<bool>* cancel);

// Appends the nodes above node, nearest first: an item's folder, a folder's parent folders, then
// the organization, then its manifest.
void AddGalleryAncestors(const CGalleryObject* node, CGalleryNodeList& list);
