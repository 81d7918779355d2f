// ISidePageSorter: what the page sorter's drop target asks of the sorter (the side bar's list of
// page thumbnails), and ISideDropContent: what it asks of the clipboard subsystem (whether data
// comes from this program, the drop source for the sorter's own page drags, and the import of
// dropped content as new pages).
//
// Rules: both are the sorter's; the drop target keeps them for its lifetime and owns neither.
// Points are the sorter's client coordinates unless said otherwise. UI thread only.
#pragma once

#include "platform/win/types.h"

struct IDataObject;
struct IDropSource;
struct IPageListModel;
struct IPageListController;
class ZDBitmap;

struct ISideDropContent {
  virtual ~ISideDropContent() = default;
  // The data was put up by this program.
  virtual bool IsFromThisProcess(IDataObject* data) = 0;
  // A new drop source (one reference for the caller) for the sorter's page drags.
  virtual IDropSource* CreateGenericDropSource() = 0;
  // Imports the dropped content (with the application's board state and conversion masks) and
  // inserts it as new pages at the index, the flags and the point in page units handed on.
  virtual void ImportAsPages(IDataObject* data, DWORD flags, POINT pagePoint, int targetIndex) = 0;
};

struct ISidePageSorter {
  virtual ~ISidePageSorter() = default;
  virtual HWND GetSorterWindow() = 0;
  // The item under a client point, -1 for none.
  virtual int ItemFromPoint(POINT point) = 0;
  // The client point in page units of the item's thumbnail; unchanged when the item is -1.
  virtual POINT PointToPageCoords(int item, POINT point) = 0;
  // Erases the insertion mark at the old position and draws it at the new one (-1: none).
  virtual void MoveInsertMark(int oldPosition, int newPosition) = 0;
  virtual void InvalidateItem(int item) = 0;
  virtual void DrawDragImageOnItem(int item, ZDBitmap* image, POINT point) = 0;
  virtual int GetLastVisibleIndex() = 0;
  virtual void ScrollIndexIntoView(int index, bool step) = 0;
  virtual int GetItemCount() = 0;
  virtual int GetTopIndex() = 0;
  virtual RECT GetItemRect(int item) = 0;
  virtual IPageListModel* GetPageListModel() = 0;
  virtual IPageListController* GetPageListController() = 0;
  // Tells the main window that a drag from it ended on the sorter.
  virtual void SetDroppedHere() = 0;
  virtual ISideDropContent* GetDropContent() = 0;
};
