// What the in-place rename editor tells the window it lies over (the folder tree or the item
// view) once a node has a new name: the tree reports the change and selects the node, the item
// view redraws the node's tile.
#pragma once

struct CGalleryObject;

class IGalleryRenameHost {
 public:
  virtual ~IGalleryRenameHost() = default;
  virtual void OnNodeRenamed(CGalleryObject* node) = 0;
};
