// A reference to a gallery node that survives the reloading of its collection: the pane keeps its
// selection this way. A model node is found again by its type and identifier in a collection
// whose folder is the one it was in; any other node is its pointer.
//
// Rules: Resolve takes no lock; callers hold the gallery lock when other threads may change the
// model. The kept pointer is never followed unless the search meets it among the live nodes.
#pragma once

#include <QString>
#include <string>

struct CGalleryObject;

class CGalleryNodeRef {
 public:
  // Records the node; null clears.
  void Set(CGalleryObject* node);
  // The node again, or null when its collection no longer holds it.
  CGalleryObject* Resolve() const;

 private:
  CGalleryObject* m_node = nullptr;
  std::u16string m_identifier;
  QString m_location;  // the comparison key of the folder of the node's manifest
  int m_type = 0;
  bool m_modelNode = false;
};
