/*
 * Passes the document and its changes to the page sorter, the attachments pane and, once it
 * exists, the gallery pane, and sends keys and Edit commands to whichever of them should act.
 * Focus() takes a snapshot of the current tab and the focus; the key table, RouteCommand and
 * CommandState all decide from it. A key is first turned into an action, and those that match an
 * Edit command go through RouteCommand like the menu's. The snapshot knows nothing of the gallery,
 * so each router deals with that tab before using it. A result of false means the bar declines and
 * the caller may offer the key or command elsewhere.
 */
#include "Source/Main Executable/side_bar.h"

#include "Source/Main Executable/menu_bar.h"
#include "document/attachments.h"
#include "document/page_list.h"
#include "document/pagora_document.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/winuser.h"
#include "platform/win/window_constants.h"

int CSideBar::Create(CWnd* frame, IResizeNotify* notify) { return m_bar.Create(frame, notify, this); }

// The panes are made without WS_VISIBLE and with a token size, so they stay unseen until they are
// laid out and shown.
void CSideBar::CreatePanes(CWnd* bar) {
  m_sorter.Create(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, RECT{0, 0, 10, 10}, bar,
                  CPagoraSidePageSorter::kControlId);
  m_attachments.Create(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, RECT{0, 0, 10, 10}, bar, 0);
}

// Null without a document, or when the document is not a CPagoraDocument, so callers test the
// result.
IDocumentUIState* CSideBar::UIState() const {
  auto* document = dynamic_cast<CPagoraDocument*>(m_document);
  return document ? document->GetUIState() : nullptr;
}

bool CSideBar::CreateGalleryPane(CGallerySidePaneHost host) {
  if (m_gallery) return true;
  // Kept in a local until its window exists: a failure destroys the pane, leaves m_gallery null
  // and lets a later call try again.
  std::unique_ptr<IGallerySidePane> pane = CreateGallerySidePane(std::move(host));
  if (!pane || !pane->Create(m_bar.GetSafeHwnd(), RECT{0, 0, 10, 10})) return false;
  // The document may have been set before this pane was made, and SetDocument reached only the
  // panes that existed then.
  pane->SetDocument(m_document);
  // Stored before the bar is told, since GetGalleryWindow answers null until m_gallery is set.
  m_gallery = std::move(pane);
  m_bar.OnGalleryPaneCreated();
  return true;
}

// Every pane gets the new document before anything is refreshed, and the sorter's list is rebuilt
// before the current page is selected in it. A null document is allowed and shows an attachment
// count of 0.
void CSideBar::SetDocument(IPagoraDocument* document) {
  m_document = document;
  if (m_gallery) m_gallery->SetDocument(document);
  m_sorter.SetDocument(document);
  m_attachments.SetDocument(document);
  m_sorter.OnPageListChanged();
  m_sorter.SetCurSel(m_sorter.CurrentPageIndex());
  OnAttachmentsChanged();
  m_attachments.List().SortByName();
}

void CSideBar::OnCurrentPageChanged(const QString& newPage, const QString& previousPage) {
  // The sorter takes the previous page first, the reverse of this method's order.
  m_sorter.OnCurrentPageChanged(previousPage, newPage);
}

void CSideBar::OnAttachmentsChanged() {
  IAttachmentsModel* model = m_document ? m_document->GetAttachmentsModel() : nullptr;
  m_bar.OnAttachmentCountChanged(model ? model->GetCount() : 0);
  m_attachments.List().Refresh();
}

CSideBarFocus CSideBar::Focus() const {
  CSideBarFocus focus;
  focus.attachmentsCurrent = m_bar.IsAttachmentsTabCurrent();
  focus.listFocused = m_attachments.ListHasFocus();
  focus.renaming = m_sorter.IsRenaming();
  // Without the IsWindow test, a sorter not yet created would seem focused whenever the thread has
  // no focus window, as both handles would be null.
  focus.sorterFocused = ::IsWindow(m_sorter.GetSafeHwnd()) && ::GetFocus() == m_sorter.GetSafeHwnd();
  return focus;
}

bool CSideBar::HasFocus() const {
  if (m_bar.IsGalleryTabCurrent()) return m_gallery && m_gallery->HasFocus();
  const CSideBarFocus focus = Focus();
  // During a rename the focus is in the edit box and not in the sorter window, so renaming counts
  // as focus too.
  return focus.attachmentsCurrent ? focus.listFocused : (focus.renaming || focus.sorterFocused);
}

bool CSideBar::OnKeyDown(UINT key) {
  if (m_bar.IsGalleryTabCurrent()) return m_gallery && m_gallery->KeyDown(key);
  // The high bit, seen as a negative value, means the key is down. GetKeyState matches the message
  // being handled, not the keyboard at this instant.
  const bool control = GetKeyState(VK_CONTROL) < 0;
  CEditSlideName& box = m_sorter.RenameBox();
  IDocumentUIState* state = UIState();
  switch (SideBarKeyAction(Focus(), key, control)) {
    case CSideBarKeyAction::None: return false;
    // Taken even when there is no document state, so the key does not go on to do something else.
    case CSideBarKeyAction::PreviousPage:
      if (state) state->PreviousPage();
      return true;
    case CSideBarKeyAction::NextPage:
      if (state) state->NextPage();
      return true;
    case CSideBarKeyAction::CommitRename: m_sorter.CommitRename(); return true;
    case CSideBarKeyAction::ToList: m_attachments.SendKeyToList(key); return true;
    case CSideBarKeyAction::ToRenameBox: box.SendMessage(WM_KEYDOWN, key); return true;
    case CSideBarKeyAction::ListArrow: return m_attachments.OnArrowKey(key);
    // The router may still decline, and the key is then reported as not taken.
    case CSideBarKeyAction::Delete: return RouteCommand(cmd::kDelete);
    case CSideBarKeyAction::SelectAllList: m_attachments.List().SelectAll(); return true;
    // From 0 to -1 selects the whole text of an edit control.
    case CSideBarKeyAction::SelectAllRename: box.SetSel(0, -1); return true;
    case CSideBarKeyAction::Copy: return RouteCommand(cmd::kCopy);
    case CSideBarKeyAction::Cut: return RouteCommand(cmd::kCut);
    case CSideBarKeyAction::Paste: return RouteCommand(cmd::kPaste);
    case CSideBarKeyAction::ClonePage: return RouteCommand(cmd::kClone);
    case CSideBarKeyAction::UndoRename: return box.Undo() == 1;
  }
  return false;
}

bool CSideBar::IsEditCommand(UINT id) {
  return id == cmd::kDelete || id == cmd::kClone || id == cmd::kCut || id == cmd::kCopy || id == cmd::kPaste ||
         id == cmd::kSelectAll;
}

bool CSideBar::RouteCommand(UINT id) {
  // The gallery's own edit commands come with its menus; the view keeps them meanwhile.
  if (m_bar.IsGalleryTabCurrent()) return false;
  const CSideBarFocus focus = Focus();
  // The list flag includes the focus, while the sorter flag says only that its tab is current, so
  // the cases below add their own focus tests. With the attachments tab current but its list
  // unfocused both are false, and every command is declined.
  const bool list = focus.attachmentsCurrent && focus.listFocused;
  const bool sorter = !focus.attachmentsCurrent;
  switch (id) {
    case cmd::kDelete:
      if (list) {
        m_attachments.DeleteSelected();
        return true;
      }
      // While a name is being edited, Delete goes to the edit box as a key press, so it removes
      // text and not the page.
      if (sorter && focus.renaming && !focus.sorterFocused) {
        m_sorter.RenameBox().SendMessage(WM_KEYDOWN, VK_DELETE);
        return true;
      }
      if (sorter && focus.sorterFocused) {
        QString page;
        if (IDocumentUIState* state = UIState()) state->GetCurrentPageName(&page);
        m_sorter.DeletePage(page);
        return true;
      }
      return false;
    case cmd::kClone:
      // With the sorter tab current and no rename, HasFocus comes down to the sorter window having
      // the focus.
      if (HasFocus() && sorter && !focus.renaming) {
        m_sorter.ClonePage();
        return true;
      }
      return false;
    case cmd::kCut:
      if (list) {
        m_attachments.List().CutSelected();
        return true;
      }
      // The sorter's own result decides whether the command counts as carried out.
      return sorter && m_sorter.CutPage();
    case cmd::kCopy:
      if (list) {
        m_attachments.List().CopySelected();
        return true;
      }
      return sorter && m_sorter.CopyPage();
    case cmd::kPaste:
      if (list) {
        m_attachments.Paste();
        return true;
      }
      if (sorter && focus.sorterFocused) {
        m_sorter.PastePages();
        return true;
      }
      return false;
    case cmd::kSelectAll:
      if (list) {
        m_attachments.List().SelectAll();
        return true;
      }
      return false;
    default: return false;
  }
}

// When this returns false, the enabled flag is left as the caller set it.
bool CSideBar::CommandState(UINT id, bool* enabled) {
  if (m_bar.IsGalleryTabCurrent()) return false;
  const CSideBarFocus focus = Focus();
  const bool list = focus.attachmentsCurrent && focus.listFocused;
  const bool sorter = !focus.attachmentsCurrent;
  // Either selected attachments or selected text in the rename box; a selected page is not counted
  // here and is handled in each case.
  const bool selection = (list && m_attachments.HasSelection()) || (sorter && focus.renaming && m_sorter.HasEditSelection());
  switch (id) {
    case cmd::kDelete:
      // Claimed for any focus inside the panes, even with nothing to delete: a focused list
      // without a selection answers true and disabled.
      if (!list && !(sorter && (focus.renaming || focus.sorterFocused))) return false;
      *enabled = selection || (sorter && focus.sorterFocused && m_document);
      return true;
    case cmd::kCut:
    case cmd::kCopy:
      // The order matters: a selection enables at once, then a focused sorter offers its page
      // unless that is blank, and a list with nothing selected is claimed as disabled. A rename
      // without selected text matches none of these and is declined.
      if (selection) {
        *enabled = true;
        return true;
      }
      if (sorter && focus.sorterFocused && m_document) {
        *enabled = !m_sorter.IsSelectedPageBlank();
        return true;
      }
      if (list) {
        *enabled = false;
        return true;
      }
      return false;
    case cmd::kPaste:
      if (list) {
        *enabled = m_attachments.CanPaste();
        return true;
      }
      if (sorter && (focus.sorterFocused || focus.renaming)) {
        *enabled = m_sorter.CanPaste();
        return true;
      }
      return false;
    case cmd::kSelectAll:
      if (!list) return false;
      *enabled = true;
      return true;
    case cmd::kClone:
      if (!(sorter && focus.sorterFocused)) return false;
      *enabled = m_sorter.CanClonePage();
      return true;
    default: return false;
  }
}
