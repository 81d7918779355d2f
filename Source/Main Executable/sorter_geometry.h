// The page sorter's arithmetic: how many thumbnail columns a width holds, when the list window
// must be made again for another scroll bar, page units under a point of a thumbnail, the last
// visible items and the top index that brings an item into view; and the name a dragged or
// copied page gives the item made of it.
//
// Rules: pure; pixels; an item is 94 x 83; a page is 800 units wide.
#pragma once

#include <QString>

#include "platform/win/types.h"

inline constexpr int kSorterItemWidth = 94;
inline constexpr int kSorterItemHeight = 83;

// (width + 46) / 94: 0 below 48, 1 from 48 to 141, 2 from 142 to 235 ...
int SorterColumnCount(int clientWidth);
// Only a change between one column and several (or from the first size) needs a new window:
// a single column scrolls vertically, several horizontally.
bool SorterNeedsRecreation(int oldCount, int newCount);

// The point (client coordinates) in page units of the thumbnail R painted there: scaled by
// 800 / R's width for both axes, truncated toward zero.
POINT SorterPointToPageCoords(POINT point, const RECT& thumbnail);

// (client height / item height) x (client width / 94) + top, at most count - 1.
int SorterLastVisibleIndex(int top, int count, SIZE client, int itemHeight);
// top + client height / item height - 1, at most count - 1.
int SorterLastFullyVisibleIndex(int top, int count, int clientHeight, int itemHeight);
// The top index that brings the index into view from top t with v the last fully visible index;
// a step (the drop target's automatic scrolling) always moves.
int SorterTopIndexToShow(int index, bool step, int top, int lastFullyVisible);

// The page's title; an untitled page is the lesson's name with its page number (index + 1), so
// that items made of its pages tell apart. Empty when neither is known.
QString SorterPageItemName(const QString& pageTitle, const QString& lessonName, int pageIndex);
