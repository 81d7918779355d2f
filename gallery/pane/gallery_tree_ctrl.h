// CGalleryTreeCtrl: the folder tree in the upper part of the gallery pane. It shows the root list
// (My Content, the other collections' top folders, the search results) with all their folders,
// keeps one node current and tells the pane when the user selects another, takes drops of
// gallery content on its folders, drags its own folders out, and rebuilds itself when the
// gallery reports changes, expanding again what was expanded.
//
// Rules:
// - Each item's data is the gallery node it shows; the nodes stay the model's.
// - While a rebuild runs the selection changes are not reported; the suppress flag keeps a
//   rebuild for a new search text from selecting anything itself.
// - Expanded folders are remembered as node references, so they are found again in collections
//   that were reloaded meanwhile.
// - Gallery events arrive as kGalleryEventMessage sent to the window. UI thread only.
#pragma once

#include <QString>
#include <memory>
#include <string>

#include "gallery/pane/dialogs/gallery_rename_host.h"
#include "gallery/pane/dialogs/gallery_rename_inline.h"
#include "gallery/pane/gallery_drop_target.h"
#include "gallery/pane/gallery_pane_host.h"
#include "platform/ui/controls/tree_view.h"

class CGalleryTreeCtrl final : public CTreeCtrl,
                               public IGalleryObserver,
                               public IGalleryDropClient,
                               public IGalleryRenameHost {
 public:
  static constexpr UINT kDragTimer = 1;
  static constexpr UINT kDragFirstDelay = 500;
  static constexpr UINT kDragRepeatDelay = 200;
  static constexpr int kEdgeBand = 6;
  static constexpr unsigned kHoverTicksToExpand = 5;
  static constexpr UINT kRefreshKey = 116;  // F5
  // Indexes of the image list.
  enum EIcon : int { kFolderIcon, kSearchIcon, kMyContentIcon, kOnlineIcon, kOpenFolderIcon, kRepositoryIcon };

  CGalleryTreeCtrl() = default;
  ~CGalleryTreeCtrl() override;

  bool Create(const RECT& rect, CWnd* parent, IGalleryPaneHost* pane);
  void Rebuild();
  void SelectNode(CGalleryObject* node, bool dropHighlight);
  CGalleryObject* GetCurrentNode() const { return m_currentNode; }
  bool IsDraggingOwnNode() const { return m_draggingOwnNode; }
  // The folder of the tree's own drag while it runs, else null.
  CGalleryObject* DraggedOwnNode() const { return m_draggedOwnNode; }
  bool HasFocus() const;
  bool KeyDown(UINT key);
  bool Refresh();
  // Renames the current node in place, when its commands allow it; false when not started.
  bool BeginRename();
  // A new folder in parent, selected and then renamed in place.
  HRESULT NewFolder(CGalleryObject* parent);
  // A node the editor renamed: the observers hear of it (event 3) and the tree selects it.
  void OnRenamed(CGalleryObject* node);
  CGalleryRenameInline* RenameEditor() const { return m_rename.get(); }
  // The item that shows the node, depth first from the first root item; null for none.
  HTREEITEM FindItem(const CGalleryObject* node) const;
  // The label of a node as the tree shows it (without the room left for the menu box).
  static QString NodeLabel(CGalleryObject* node);
  // The private clipboard format of a dragged folder: the node's address.
  static UINT OwnNodeFormat();
  // The node a data object of the tree's own drag carries, or null.
  static CGalleryObject* OwnDraggedNode(IDataObject* data);

  // IGalleryObserver
  HRESULT OnGalleryEvent(int event, const CGalleryNodeList& nodes) override;

  // IGalleryDropClient
  HRESULT OnDragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT OnDragOver(DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT OnDragLeave() override;
  HRESULT OnDrop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;

  // IGalleryRenameHost
  void OnNodeRenamed(CGalleryObject* node) override { OnRenamed(node); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnReflectedNotify(NMHDR* header, LRESULT* result) override;
  void OnDestroy() override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnContextMenu(CWnd* window, CPoint screenPoint) override;
  void OnTimer(UINT_PTR id) override;

 private:
  void HandleGalleryEvent(int event, const CGalleryNodeList& nodes);
  void InsertNode(CGalleryObject* node, HTREEITEM parent);
  int IconOf(CGalleryObject* node) const;
  void BuildImageList();
  void OnSelectionChanged(HTREEITEM item);
  void DragOwnNode();
  HTREEITEM FindIn(HTREEITEM first, const CGalleryObject* node) const;
  CGalleryObject* NodeOf(HTREEITEM item) const;

  IGalleryPaneHost* m_pane = nullptr;
  HIMAGELIST m_images = nullptr;
  CGalleryObject* m_currentNode = nullptr;
  CGalleryObject* m_selectedNode = nullptr;
  bool m_suppressSelection = false;
  bool m_notifySelection = true;
  bool m_dragOver = false;
  bool m_draggingOwnNode = false;
  CGalleryObject* m_draggedOwnNode = nullptr;
  HTREEITEM m_hoveredItem = nullptr;
  unsigned m_hoverCount = 0;
  QString m_labelSuffix = QStringLiteral("    ");
  IDataObject* m_dragData = nullptr;
  std::u16string m_shownSearchText;
  CGalleryDropTarget m_dropTarget{this};
  std::unique_ptr<CGalleryRenameInline> m_rename;  // made on the first rename
};
