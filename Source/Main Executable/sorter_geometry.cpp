/*
 * Works out the sorter's columns, visible items, scrolling, page coordinates and item names from
 * plain numbers. The functions keep no state, and the index limits they return are meant for
 * SorterTopIndexToShow.
 */
#include "Source/Main Executable/sorter_geometry.h"

#include <algorithm>

namespace {

constexpr int kPageWidth = 800;

}  // namespace

// A further column appears once more than half an item's width is left over: for items 100 wide,
// 150 gives one column and 151 gives two. A width of half an item or less gives 0.
int SorterColumnCount(int clientWidth) { return (clientWidth + kSorterItemWidth / 2 - 1) / kSorterItemWidth; }

// True only when the change crosses between fewer than two columns and several: 1 to 3 does, 2 to
// 5 does not.
bool SorterNeedsRecreation(int oldCount, int newCount) {
  return oldCount != newCount && (oldCount < 2 || newCount < 2);
}

POINT SorterPointToPageCoords(POINT point, const RECT& thumbnail) {
  const int width = thumbnail.right - thumbnail.left;
  if (width <= 0) return point;
  // One factor serves both axes, as a thumbnail keeps the page's proportions. At 200 wide it is 4,
  // so a point 50 from the left edge lies at 200 on the page.
  const double factor = static_cast<double>(kPageWidth) / width;
  return {static_cast<LONG>((point.x - thumbnail.left) * factor),
          static_cast<LONG>((point.y - thumbnail.top) * factor)};
}

int SorterLastVisibleIndex(int top, int count, SIZE client, int itemHeight) {
  if (itemHeight <= 0) return std::max(-1, std::min(top, count - 1));
  // Whole rows times whole columns, with no 1 taken off, so the item after the full grid counts
  // too: 2 rows of 3 from top 0 give index 6. An empty list gives -1.
  const int visible = (client.cy / itemHeight) * (client.cx / kSorterItemWidth) + top;
  return std::min(visible, count - 1);
}

int SorterLastFullyVisibleIndex(int top, int count, int clientHeight, int itemHeight) {
  if (itemHeight <= 0) return std::max(-1, std::min(top, count - 1));
  // Counts one item per row: from top 2, a height of 600 with items of 150 gives 2 + 4 - 1 = 5.
  return std::min(top + clientHeight / itemHeight - 1, count - 1);
}

// With items 2 to 5 in view the span is 3. Without a step, index 6 makes 3 the new top and index 4
// changes nothing; with a step, index 4 scrolls to 1 although it is already in view.
int SorterTopIndexToShow(int index, bool step, int top, int lastFullyVisible) {
  const int span = lastFullyVisible - top;
  if (step) {
    if (index == top) return top;
    return index > top ? index - span : index;
  }
  if (index < top) return index;
  if (index <= lastFullyVisible) return top;
  return index - span;
}

QString SorterPageItemName(const QString& pageTitle, const QString& lessonName, int pageIndex) {
  // A title of blanks alone counts as none; any other is returned untrimmed. The fallback counts
  // from 1, so index 0 of lesson "Algebra" gives "Algebra 1".
  if (!pageTitle.trimmed().isEmpty()) return pageTitle;
  if (lessonName.isEmpty() || pageIndex < 0) return QString();
  return QStringLiteral("%1 %2").arg(lessonName).arg(pageIndex + 1);
}
