// CoSideDropTarget: the drop target of the page sorter. Pages and page objects dragged inside
// the program onto the list of thumbnails show where they will land (an insertion mark between
// thumbnails for pages, a small preview over the thumbnail for objects); the list scrolls one
// item every 500 ms while the pointer rests near its ends; a drop moves a page, copies it, or
// imports the content as new pages. It also starts the sorter's own page drags, so that it
// tells a page dragged from this very list from one dragged from elsewhere.
//
// Rules:
// - Reference counted without interlocking (the UI thread only); 1 after construction.
// - Data from another program is refused at DragEnter; a page dropped on its own thumbnail or
//   the one right behind it does nothing.
// - Every operation answers S_OK; the effect says what happened.
#pragma once

#include <QString>
#include <memory>

#include "core/zd/zd_image.h"
#include "dialogs/interfaces/side_page_sorter.h"
#include "platform/ui/ole.h"

class CoSideDropTarget final : public IDropTarget {
 public:
  // What is being dragged over the list, decided at DragEnter.
  enum DragKind : int { DRAG_NONE = 0, DRAG_PAGES = 1, DRAG_OBJECTS = 2, DRAG_INK = 3, DRAG_RICH_TEXT = 4 };
  static constexpr DWORD kScrollInterval = 500;
  static constexpr DWORD kImportFlags = 16;

  explicit CoSideDropTarget(ISidePageSorter* sorter);

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return static_cast<ULONG>(++m_refs); }
  ULONG Release() override;

  HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
  HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
  HRESULT DragLeave() override;
  HRESULT Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

  // Runs a drag of the page (copy or move allowed); the caller keeps its data object.
  void StartDragDropOfDataObject(const QString& pageName, IDataObject* data);

  int GetDragKind() const { return m_dragKind; }
  int GetInsertMark() const { return m_insertMark; }
  int GetHighlightedItem() const { return m_highlighted; }
  ZDBitmap* GetPreviewImage() const { return m_preview.get(); }
  // The effect of a drop at a client point with the key state (the kind of DragEnter).
  DWORD DropEffect(POINT clientPoint, DWORD keyState);

 private:
  ~CoSideDropTarget();
  POINT ToClient(POINTL point) const;
  bool IsObjectKind() const { return m_dragKind >= DRAG_OBJECTS && m_dragKind <= 6; }
  bool PageDragRunning() const { return !m_draggedPage.isEmpty(); }
  int DraggedPageIndex();
  // A scroll step when the pointer rests near an end of the list; true when it scrolled.
  bool AutoScroll(POINT screenPoint);
  void ClearFeedback();

  ISidePageSorter* m_sorter;
  int m_highlighted = -1;
  int m_dragKind = DRAG_NONE;
  bool m_recognised = false;
  IDropSource* m_dropSource = nullptr;
  QString m_draggedPage;
  int m_insertMark = -1;
  std::unique_ptr<ZDBitmap> m_preview;
  int m_refs = 1;
};
