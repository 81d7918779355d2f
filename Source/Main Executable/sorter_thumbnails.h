// CSorterThumbnails: the page sorter's drawn thumbnails, one small bitmap a page, kept by page
// name. A thumbnail is drawn when an item that shows it is painted (so the visible pages come
// first) or when the sorter has time to spare (RenderNext, one page a call), and drawn again
// once its page has stopped changing for kSettleMs: meanwhile the page's last thumbnail stands
// for it (drawing a dense page's thumbnail at every eraser step stalled the page's own repaints).
//
// Rules:
// - A thumbnail is as large as the page model's thumbnail (60 pixels high, 80 wide for a 4:3
//   page): about 19 KB a page.
// - Pages that left the document are forgotten at the next Prune. UI thread only.
#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/win/types.h"

class ZDBitmap;
struct INotePageModel;
struct IPageListModel;

class CSorterThumbnails {
 public:
  CSorterThumbnails();
  ~CSorterThumbnails();
  CSorterThumbnails(const CSorterThumbnails&) = delete;
  CSorterThumbnails& operator=(const CSorterThumbnails&) = delete;

  // How long a page must stay unchanged before its thumbnail is drawn again.
  static constexpr DWORD kSettleMs = 500;

  // The page's thumbnail, drawn now when it is missing, or stale and settled; a stale one that
  // has not settled is answered as it is; null without a model.
  ZDBitmap* Get(const QString& name, INotePageModel* model);
  bool Has(const QString& name) const;
  // The page changed: its thumbnail goes stale, to be drawn again once the page settles.
  void Invalidate(const QString& name);
  // Whether the page changed since its thumbnail was drawn.
  bool IsStale(const QString& name) const { return m_staleSince.count(name) != 0; }
  void Clear();
  // Draws the first missing thumbnail of the list's pages; false when none is missing.
  bool RenderNext(IPageListModel* pages);
  // Forgets the thumbnails of pages no longer in the list.
  void Prune(IPageListModel* pages);
  size_t Count() const { return m_bitmaps.size(); }
  // What the pixels of all thumbnails take.
  size_t MemoryBytes() const;

  // The thumbnail of a page drawn into a new bitmap (width x 60 of the model).
  static std::unique_ptr<ZDBitmap> Render(INotePageModel* model);

 private:
  // A thumbnail that wants drawing: missing, or stale and settled.
  bool NeedsDrawing(const QString& name) const;

  std::unordered_map<QString, std::unique_ptr<ZDBitmap>> m_bitmaps;
  std::unordered_map<QString, DWORD> m_staleSince;  // tick of the page's last change
  // Where RenderNext goes on, so that each call does not walk the drawn pages again.
  int m_nextIndex = 0;
};
