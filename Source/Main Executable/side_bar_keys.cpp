/*
 * Maps a key, the state of Ctrl and the focus flags to one action, keeping no state of its own.
 * With Ctrl held, ControlKey is asked first, and the plain keys are tried only if it has no
 * answer. Neither step carries anything out.
 */
#include "Source/Main Executable/side_bar_keys.h"

#include "platform/win/window_constants.h"

namespace {

using A = CSideBarKeyAction;

bool IsArrow(UINT key) { return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN; }

// The keys that act with Ctrl held, whatever has the focus inside the bar.
A ControlKey(const CSideBarFocus& f, UINT key) {
  const bool sorterRenaming = !f.attachmentsCurrent && f.renaming;
  const bool list = f.attachmentsCurrent && f.listFocused;
  // The virtual-key codes of letters equal their capital ASCII characters, so they can be compared
  // directly.
  switch (key) {
    case 'A': return list ? A::SelectAllList : sorterRenaming ? A::SelectAllRename : A::None;
    // Copy, Cut, Paste and Clone Page are returned whatever has the focus, because the command
    // router makes that test itself.
    case 'C': return A::Copy;
    case 'X': return A::Cut;
    case 'V': return A::Paste;
    case 'D': return A::ClonePage;
    case 'Z': return sorterRenaming ? A::UndoRename : A::None;
    default: return A::None;
  }
}

}  // namespace

CSideBarKeyAction SideBarKeyAction(const CSideBarFocus& f, UINT key, bool control) {
  if (control) {
    const A action = ControlKey(f, key);
    // A key without a Ctrl action falls through to the plain table, so Ctrl+Home during a rename
    // still reaches the rename box.
    if (action != A::None) return action;
  }
  const bool sorterRenaming = !f.attachmentsCurrent && f.renaming;
  const bool list = f.attachmentsCurrent && f.listFocused;
  switch (key) {
    // Tied to the sorter window itself, so that Backspace and Space still edit the text while the
    // rename box has the focus.
    case VK_BACK: return f.sorterFocused ? A::PreviousPage : A::None;
    case VK_SPACE: return f.sorterFocused ? A::NextPage : A::None;
    case VK_RETURN: return sorterRenaming ? A::CommitRename : A::None;
    case VK_PRIOR:
    case VK_NEXT: return list ? A::ToList : A::None;
    case VK_HOME:
    case VK_END: return sorterRenaming ? A::ToRenameBox : list ? A::ToList : A::None;
    case VK_DELETE: return A::Delete;
    default: break;
  }
  if (IsArrow(key)) return list ? A::ListArrow : sorterRenaming ? A::ToRenameBox : A::None;
  return A::None;
}
