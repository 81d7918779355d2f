// The gallery model's editing operations, as the pane and the importer call them: a new folder,
// copying and moving items and folders, deleting them with their package files, exporting a
// selection as a collection file, moving My Content, and the test that keeps a folder from moving
// into itself.
//
// Rules: each operation takes the gallery lock, refuses a collection whose file changed on disk
// since it was read (E_ABORT, nothing changed: the change polling reads it again), saves what it
// changed, releases the lock and only then tells the observers. A save never overwrites another
// program's newer file (the manifest's Save answers E_ABORT then). Deleting removes a package file
// only after the collection that listed it was saved, and never while any item of the gallery
// still names that file.
#pragma once

#include <functional>

#include "core/files/path.h"
#include "gallery/store/gallery_model.h"

struct CGalleryFolder;
struct CGalleryItem;

// What the deletion asks of the display: to forget an item's cached thumbnail before its file goes.
struct CGalleryEditServices {
  std::function<void(const CGalleryItem*)> forgetThumbnail;
};

// E_ABORT when the node has no manifest or its file changed since it was read; else S_OK. The
// caller holds the gallery lock.
HRESULT TestWritableGalleryCollection(const CGalleryObject* node);

// An empty untitled folder under a folder or an organization; E_FAIL for a null parent or one of
// another kind; event 1 with the folder.
HRESULT AddNewGalleryFolder(CGalleryObject* parent, CGalleryFolder** out);
// Moves nodes of the target's organization, copies the others (items with their package files
// beside the target's manifest, under the first free numbered name). S_OK when out received any;
// the save's failure when the target's collection could not be saved.
HRESULT CopyGalleryObjects(const CGalleryNodeList& nodes, CGalleryFolder* target, CGalleryNodeList* out);
HRESULT CopyGalleryObjectsAndNotify(const CGalleryNodeList& nodes, CGalleryFolder* target);
HRESULT CopyGalleryItem(CGalleryItem* item, CGalleryFolder* target, CGalleryNodeList* out);
HRESULT CopyGalleryFolder(CGalleryFolder* folder, CGalleryFolder* target, CGalleryNodeList* out);
// Removes the items and folders from their collections, saves them, sends event 2 and frees the
// nodes, deleting the package files no item names any more. E_ABORT before anything changed when
// a collection changed on disk; a failed save is returned, and the files of that collection stay.
HRESULT DeleteGalleryObjects(const CGalleryNodeList& nodes, const CGalleryEditServices& services = {});
// Writes the nodes as one collection file; E_FAIL for none.
HRESULT ExportGalleryNodes(const CGalleryNodeList& nodes, const CFilePath& path);
// Makes (or opens) the collection in the folder and makes it My Content; event 3 with its root.
HRESULT SetMyContentLocation(const CFolderPath& folder);
// False onto the node itself, its parent folder or anything below it.
bool CanMoveGalleryNode(const CGalleryObject* node, const CGalleryObject* target);
