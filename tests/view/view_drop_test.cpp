// The drop effect rule as a table.
#include "view/view_drop.h"

#include <gtest/gtest.h>

#include "platform/win/window_constants.h"

namespace {

// The rule is a pure function of kind, key state, allowed effects and the page's preference, so it
// is checked without a window or a real drag.
TEST(ViewDrop, TheEffectFollowsKindKeysSourceAndThePagesPreference) {
  constexpr DWORD kAll = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  struct Case {
    const char* name;
    LONG kind;
    DWORD keys, allowed;
    bool prefersCopy;
    DWORD effect;
  };
  // What the source allows outranks the keys: Ctrl gives a copy when all is allowed, but a link
  // when DROPEFFECT_LINK alone is. Kinds 0 and 1 give no effect even with all allowed.
  const Case cases[] = {
      {"nothing of ours", 0, 0, kAll, false, DROPEFFECT_NONE},
      {"a page is refused", 1, MK_CONTROL, kAll, false, DROPEFFECT_NONE},
      {"objects move", 7, 0, kAll, false, DROPEFFECT_MOVE},
      {"Ctrl copies", 4, MK_CONTROL, kAll, false, DROPEFFECT_COPY},
      {"the page prefers a copy", 5, 0, kAll, true, DROPEFFECT_COPY},
      {"a link-only source gets a link", 2, MK_CONTROL, DROPEFFECT_LINK, false, DROPEFFECT_LINK},
      {"ink moves", 3, 0, DROPEFFECT_COPY | DROPEFFECT_MOVE, false, DROPEFFECT_MOVE},
      {"a copy-only source is copied", 7, 0, DROPEFFECT_COPY, false, DROPEFFECT_COPY},
      {"a move-only source moves", 4, 0, DROPEFFECT_MOVE, false, DROPEFFECT_MOVE},
  };
  for (const Case& c : cases) EXPECT_EQ(DropEffectFor(c.kind, c.keys, c.allowed, c.prefersCopy), c.effect) << c.name;
  // An empty object list gives kind 7.
  EXPECT_EQ(DragOutKindFor({}), 7);
}

}  // namespace
