// The nodes the pane's tree and item view start from: the process-wide search results node, the
// process-wide browse task, the children of any node as the tree shows them (the root list first)
// and the node the tree selects once another has gone.
//
// Rules: UI thread only. The search results node lives from the start-up task's model work to
// GalleryUninitialize; the browse task from BrowseGalleryNode to the next browse or cancel.
// CollectGalleryChildren and GetGalleryNodeToSelect read the model: callers hold the gallery lock
// when other threads may change it.
#pragma once

#include <vector>

#include "gallery/store/gallery_model.h"
#include "platform/com/hresult.h"

class CGalleryBrowseThread;
struct CGalleryFolder;

// The browse task the last asynchronous BrowseGalleryNode started, or null.
CGalleryBrowseThread* GetGalleryBrowseThread();

// Cancels the running browse first. With a list: browses the node on this thread and appends
// the items found. Without: starts the process-wide browse task, which ends with event 9.
HRESULT BrowseGalleryNode(CGalleryObject* node, CGalleryNodeList* list);
void CancelGalleryBrowse();

// The top folders of every organization of every collection GetAllGalleryManifests lists.
void GetAllTopGalleryFolders(std::vector<CGalleryFolder*>& folders);
// null: the root list (My Content's root folder first, the other collections' top folders sorted
// with equal categories once, the content locations when the creator tools are on, the search
// results while they have a text). True when the list is not empty.
bool CollectGalleryChildren(CGalleryObject* node, CGalleryNodeList& list);
// The node to select after node was removed or changed: the node itself while its parent still
// lists it, else its neighbour there (the one before, else after, else the parent), else the
// deepest ancestor still in the model.
CGalleryObject* GetGalleryNodeToSelect(CGalleryObject* node);

// The start-up and shut-down steps of these nodes (gallery_interface.cpp and the start-up task).
HRESULT CreateGalleryRootNodes();
void ReleaseGalleryRootNodes();
