// PlanDisplay: which page object the view builds for the current page — a single page, the dual
// object showing one page, or the dual object with two pages (the pinned page, or the one before).
//
// Rules: a plain decision over indices, tested without a document. A pinned page that is bound
// for the first time is the current page and keeps the current index, so the page-name list of
// the pair names the pinned page.
#pragma once

#include <vector>

struct CDisplayPlan {
  enum Kind { kSingle, kDualOnePage, kDualTwoPages };
  Kind kind = kSingle;
  int secondIndex = -1;
  bool pinned = false;
  // Page indices handed to the dual object in order: the current page, then the other one.
  std::vector<int> pages;
};

// boundSecondIndex: the second page bound so far, -1 for none.
CDisplayPlan PlanDisplay(bool dualChosen, bool pin, int pageCount, int currentIndex, int boundSecondIndex);
