// The view's choice of display.
#include "view/display_plan.h"

// Picks the page object by testing the two-page case first, then dual with one page, then single;
// pinning needs neither a second page nor an earlier one.
CDisplayPlan PlanDisplay(bool dualChosen, bool pin, int pageCount, int currentIndex, int boundSecondIndex) {
  CDisplayPlan plan;
  if (dualChosen && ((pageCount >= 2 && currentIndex >= 1) || pin)) {
    plan.kind = CDisplayPlan::kDualTwoPages;
    plan.pinned = pin;
    // Pinned at index 3: bound 1 gives pages {3, 1}, bound -1 gives {3}.
    plan.secondIndex = pin ? (boundSecondIndex >= 0 ? boundSecondIndex : currentIndex) : currentIndex - 1;
    plan.pages.push_back(currentIndex);
    if (plan.secondIndex != currentIndex) plan.pages.push_back(plan.secondIndex);
    return plan;
  }
  if (dualChosen) {
    plan.kind = CDisplayPlan::kDualOnePage;
    plan.secondIndex = currentIndex;
    plan.pages.push_back(currentIndex);
    return plan;
  }
  plan.pages.push_back(currentIndex);
  return plan;
}
