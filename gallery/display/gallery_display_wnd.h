// The window that hosts a gallery display: everything a display asks of its window goes through
// this interface (the pane's item view implements it; tests record it).
//
// Rules: coordinates are display space (the host subtracts its scroll position); every call is
// made on the UI thread.
#pragma once

#include <QString>

#include "core/zd/zd_types.h"

struct CGalleryItem;
struct CGalleryObject;

enum EGalleryCursor : int { kGalleryCursorArrow = 0, kGalleryCursorHand = 1 };

class IGalleryDisplayWnd {
 public:
  virtual ~IGalleryDisplayWnd() = default;
  virtual void InvalidateDisplayRect(float x, float y, float width, float height) = 0;
  virtual void OpenNode(CGalleryObject* node) = 0;
  virtual void InsertItem(CGalleryItem* item) = 0;
  // node null: the menu of the page itself.
  virtual void ShowContextMenu(const Gdiplus::PointF& point, CGalleryObject* node) = 0;
  virtual void OnSelectionChanged(CGalleryObject* node) = 0;
  virtual void SetCursorShape(int kind) = 0;
  virtual void SearchFor(const QString& text) = 0;
  // "cmd:convert" starts the earlier-content conversion; anything else is opened by the desktop.
  virtual void ExecuteLink(const QString& target, const QString& arguments) = 0;
  virtual void OpenControlPanel(const QString& arguments) = 0;
  virtual bool GetHostFlag() = 0;
  virtual void BeginRename(CGalleryObject* node, const Gdiplus::RectF& rect) = 0;
  // Lays the display out again (a heading was expanded or collapsed).
  virtual void UpdateLayout() {}
};
