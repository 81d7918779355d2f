// The side bar's keys as one table: what a key pressed while the bar holds the focus does, given
// which tab is current and what has the focus. The side bar carries the action out; keys the
// table does not take go on to the accelerators.
//
// Rules: pure; the Edit actions (Delete, Copy, Cut, Paste, Clone Page) go through the bar's
// command routers, exactly as the menu commands do.
#pragma once

#include "platform/win/types.h"

enum class CSideBarKeyAction {
  None,
  PreviousPage,     // the document's previous page
  NextPage,         // the document's next page
  CommitRename,     // the rename ends; the sorter takes the focus
  ToList,           // the key goes to the attachments list
  ToRenameBox,      // the key goes to the rename box
  ListArrow,        // the attachments pane's arrow handling
  Delete,           // as the Delete command
  SelectAllList,    // every attachment selected
  SelectAllRename,  // all text of the rename box selected
  Copy,
  Cut,
  Paste,
  ClonePage,
  UndoRename,  // EM_UNDO on the rename box
};

struct CSideBarFocus {
  bool attachmentsCurrent = false;  // else the Page Sorter tab
  bool listFocused = false;         // the attachments list has the focus
  bool renaming = false;            // a page rename is in progress
  bool sorterFocused = false;       // the sorter window itself has the focus
};

CSideBarKeyAction SideBarKeyAction(const CSideBarFocus& focus, UINT key, bool control);
