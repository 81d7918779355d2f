// The view's command table.
#include "view/view_commands.h"

#include <iterator>

#include "Source/Main Executable/interfaces/command_ids.h"
#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "annotations/font_info.h"
#include "annotations/font_info_prop.h"
#include "document/pagora_document.h"
#include "page/interfaces/whiteboard_page3.h"
#include "page/tools/drawing_tool.h"
#include "platform/ui/cmd_target.h"
#include "platform/win/rich_edit_formats.h"
#include "view/view_clipboard.h"
#include "view/view_page_parent.h"
#include "view/whiteboard_view.h"

namespace {

// Maps command ids to what the whiteboard view does for them and to how the matching menu or
// toolbar item looks. RunViewCommand, HasViewCommand and UpdateViewCommand each look the id up
// with Find in the constant table kRows. Running calls the row's function with the view and the
// id; updating branches on the row's StateRule, which often means asking the view for a
// command-state code and passing the answer to ApplyCommandState. The handlers keep nothing
// between calls and fetch the page, UI state or host from the view each time. The screen-shade
// mark, which does last between updates, lives in the view.
enum class StateRule {
  // UpdateViewCommand answers false for this rule, although HasViewCommand still answers true for
  // the row.
  kNone,
  // Leaves a check mark already on the item alone when the state is 0 or 3; kPlainCode clears it
  // before applying the state.
  kCode,
  kPlainCode,
  kAlways,
  kZoomPercent,
  kEntirePage,
  kPageWidth,
  kSingle,
  kDual,
  kPin,
  kScreenShade,
  kColorButton,
  kCaptureTool,
  kLockInPlace,
};

using Run = void (*)(CWhiteboardView&, UINT);

// One id, or a run of ids from first to last.
struct CCommandRow {
  UINT first;
  Run run;
  StateRule rule;
  // Rows whose rule never asks for CommandState carry 0 here.
  int code;  // the command-state code (for the first id of a run)
  // Falls back to first when a row leaves it out, which makes a single id a run of one. This
  // relies on first being declared earlier, because members are initialised in declaration order.
  UINT last = first;
};

IWhiteboardPage3* Page(CWhiteboardView& v) { return v.GetWhiteboard(); }
// Null without a document, and the UI state itself may be null too, so callers test the result
// before using it.
IDocumentUIState* Ui(CWhiteboardView& v) { return v.GetDocument() ? v.GetDocument()->GetUIState() : nullptr; }

void NextPage(CWhiteboardView& v, UINT) {
  if (IDocumentUIState* ui = Ui(v)) ui->NextPage();
}
void PreviousPage(CWhiteboardView& v, UINT) {
  if (IDocumentUIState* ui = Ui(v)) ui->PreviousPage();
}
void FirstPage(CWhiteboardView& v, UINT) {
  if (IDocumentUIState* ui = Ui(v)) ui->FirstPage();
}
void LastPage(CWhiteboardView& v, UINT) {
  if (IDocumentUIState* ui = Ui(v)) ui->LastPage();
}
void Recognize(CWhiteboardView& v, UINT) {
  if (IWhiteboardPage3* p = Page(v)) p->RecognizeSelection();
}
void ClearPage(CWhiteboardView& v, UINT) { v.Host()->ClearCurrentPage(); }
void Undo(CWhiteboardView& v, UINT) { v.Host()->RunCommand(cmd::kUndo); }
void EditLink(CWhiteboardView& v, UINT) { v.PageParent()->EditLinkOfSelection(); }
void AddSound(CWhiteboardView& v, UINT) { v.PageParent()->AddSound(); }
void Group(CWhiteboardView& v, UINT) {
  if (IWhiteboardPage3* p = Page(v)) p->GroupSelection();
}
void Ungroup(CWhiteboardView& v, UINT) {
  if (IWhiteboardPage3* p = Page(v)) p->UngroupSelection();
}
void FlipLeftRight(CWhiteboardView& v, UINT) {
  if (IWhiteboardPage3* p = Page(v)) p->FlipSelection(46);
}
void FlipUpDown(CWhiteboardView& v, UINT) {
  if (IWhiteboardPage3* p = Page(v)) p->FlipSelection(47);
}
void ToFront(CWhiteboardView& v, UINT) {
  if (IWhiteboardPage3* p = Page(v)) p->MoveSelectionToFront();
}
void ToBack(CWhiteboardView& v, UINT) {
  if (IWhiteboardPage3* p = Page(v)) p->MoveSelectionToBack();
}
void Forward(CWhiteboardView& v, UINT) {
  if (IWhiteboardPage3* p = Page(v)) p->MoveSelectionForward();
}
void Backward(CWhiteboardView& v, UINT) {
  if (IWhiteboardPage3* p = Page(v)) p->MoveSelectionBackward();
}
void SelectAllLocked(CWhiteboardView& v, UINT) {
  if (IWhiteboardPage3* p = Page(v)) p->SelectAllLocked();
}
// Serves three rows, told apart by the id. A percentage is picked by the id's distance from
// kZoomFirst, so kZoomFirst + 3 sets 125; the two fit modes go through the same SetZoom as
// negative values. It works on the document's UI state and needs no page.
void Zoom(CWhiteboardView& v, UINT id) {
  static constexpr int kPercents[] = {50, 75, 100, 125, 150, 200, 300};
  // Ties the table to the id range, so adding a zoom id without a percentage stops the build
  // instead of reading past the array.
  static_assert(std::size(kPercents) == cmd::kZoomLast - cmd::kZoomFirst + 1);
  IDocumentUIState* ui = Ui(v);
  if (!ui) return;
  if (id >= cmd::kZoomFirst && id <= cmd::kZoomLast) ui->SetZoom(kPercents[id - cmd::kZoomFirst]);
  if (id == cmd::kZoomEntirePage) ui->SetZoom(-2);
  if (id == cmd::kZoomPageWidth) ui->SetZoom(-1);
}
// Having a row with this handler makes RunViewCommand answer true, so the command counts as
// handled although nothing happens.
void Nothing(CWhiteboardView&, UINT) {}
void InsertBlankPage(CWhiteboardView& v, UINT) { v.InsertBlankPage(); }
void DeleteCurrentPage(CWhiteboardView& v, UINT) { v.DeleteCurrentPage(); }
void InsertFromScanner(CWhiteboardView& v, UINT) { v.Host()->InsertFromScanner(); }
// Several file commands share this handler, so the id is passed on to tell which kind of file is
// wanted.
void InsertFile(CWhiteboardView& v, UINT id) { v.InsertChosenFiles(id); }
void ScreenShade(CWhiteboardView& v, UINT) { v.ToggleScreenShade(); }
void FeedbackOn(CWhiteboardView& v, UINT) { v.Host()->SetFeedbackTracking(true); }
void FeedbackOff(CWhiteboardView& v, UINT) { v.Host()->SetFeedbackTracking(false); }
void ScreenCapture(CWhiteboardView& v, UINT) { v.Host()->StartScreenCapture(); }
void CheckForUpdates(CWhiteboardView& v, UINT) { v.Host()->CheckForUpdates(); }
void TextTool(CWhiteboardView& v, UINT) { v.Host()->SelectDefaultTool(TOOLKIND_TEXT); }
void BackgroundColor(CWhiteboardView& v, UINT) { v.ChooseBackgroundColor(); }
void LearnMore(CWhiteboardView& v, UINT) {
  // The address comes from a callable in the services that may be unset; it is tested first, and
  // without it the command does nothing.
  const auto& address = v.Services().productPageAddress;
  if (address) v.PageParent()->FollowLink(address());
}
void SpellingCheck(CWhiteboardView& v, UINT) {
  if (IWhiteboardPage3* p = Page(v)) p->CheckSpellingOfSelection();
}
// The page asks its host for the new image (ChooseTransparentColor) and applies it.
void PictureTransparency(CWhiteboardView& v, UINT) {
  if (IWhiteboardPage3* p = Page(v)) p->MakeSelectionBackgroundTransparent();
}
// Item properties, and the toolbar's transparency and line popups, edit the selection in the
// properties dialog, whose panels hold those values.
void SelectionProperties(CWhiteboardView& v, UINT) {
  IWhiteboardPage3* p = Page(v);
  if (!p) return;
  std::vector<IAnnotation4Base*> objects;
  p->GetSelectedAnnotationList(&objects);
  if (!objects.empty()) v.PageParent()->ShowSelectionProperties(objects);
  // The list holds a reference for each object, given back here once the dialog call has returned.
  // Releasing earlier could leave the dialog with objects that are gone.
  for (IAnnotation4Base* object : objects) object->Release();
}
// The transparency levels as the selection's alpha.
void TransparencyLevel(CWhiteboardView& v, UINT id) {
  // Indexed by the id's distance from the first level: kTransparencyLevelFirst + 2 gives 127,
  // about half of 255. The row's id range keeps the index within 0 to 4, and the assertion below
  // keeps table and range the same length.
  static constexpr LONG kAlphas[] = {255, 191, 127, 63, 25};
  static_assert(std::size(kAlphas) == cmd::kTransparencyLevelLast - cmd::kTransparencyLevelFirst + 1);
  if (IWhiteboardPage3* p = Page(v))
    p->SetSelectionProperty(CLongProp(ANNPROP_OPACITY, kAlphas[id - cmd::kTransparencyLevelFirst]));
}
// Bold, italic and underline turn the style over for the whole selection: on unless every
// selected text already has it.
void FontStyle(CWhiteboardView& v, UINT id) {
  IWhiteboardPage3* p = Page(v);
  if (!p) return;
  // Whatever is neither bold nor italic is taken as underline, so a further style id routed here
  // would need its own case.
  const DWORD bit = id == cmd::kBold ? CFM_BOLD : id == cmd::kItalic ? CFM_ITALIC : CFM_UNDERLINE;
  CFontInfoProp now;
  // A failed read, or a mask without this bit, counts as the style not being shared by the
  // selection, and the command then turns it on.
  const bool known = SUCCEEDED(p->GetSelectionProperty(now)) && (now.Value().mask & bit);
  CFontInfo change;
  change.mask = bit;
  const CFontInfo& font = now.Value();
  // The && binds tighter than the ?:, so this reads as (known and already set) ? 0 : 1. A
  // selection known to be bold gives 0 for kBold; one known not to be bold, or with no common
  // answer, gives 1.
  const BYTE on = known && (bit == CFM_BOLD ? font.bold : bit == CFM_ITALIC ? font.italic : font.underline) ? 0 : 1;
  // All three fields get the same value because the mask set above names just the one style being
  // changed.
  change.bold = change.italic = change.underline = on;
  p->SetSelectionProperty(CFontInfoProp(change));
}
// The toolbar's colour button: its outline and fill colours on the selection.
void ColorButton(CWhiteboardView& v, UINT) {
  IWhiteboardPage3* p = Page(v);
  // The value -2 stands for "no choice" in either colour. A colour still at -2 after the host's
  // answer is left out of the change, so the selection keeps what it has there.
  LONG outline = -2, fill = -2;
  if (!p || !v.Host()->GetColorButtonChoice(&outline, &fill)) return;
  const CColorProp line(ANNPROP_COLOR, outline), inside(ANNPROP_FILL_COLOR, fill);
  // Holds pointers to the two locals above, which stay alive until the call below returns. Both
  // colours go to the page in one call.
  std::vector<const CAnnProp*> values;
  if (outline != -2) values.push_back(&line);
  if (fill != -2) values.push_back(&inside);
  if (!values.empty()) p->SetSelectionProperties(values);
}
// The Edit commands the side bar did not take.
void Cut(CWhiteboardView& v, UINT) { CutSelectionToClipboard(v); }
void Copy(CWhiteboardView& v, UINT) { CopySelectionToClipboard(v); }
void Paste(CWhiteboardView& v, UINT) { PasteFromClipboard(v); }
void DeleteSelection(CWhiteboardView& v, UINT) {
  if (IWhiteboardPage3* p = Page(v)) p->DeleteSelection();
}
void SelectAll(CWhiteboardView& v, UINT) {
  if (IWhiteboardPage3* p = Page(v)) p->SelectAll();
}
void Clone(CWhiteboardView& v, UINT) {
  if (IWhiteboardPage3* p = Page(v)) p->CloneSelection();
}
void Single(CWhiteboardView& v, UINT) { v.ShowSinglePage(); }
void Dual(CWhiteboardView& v, UINT) { v.ShowDualPages(); }
void Pin(CWhiteboardView& v, UINT) { v.TogglePinPage(); }

// Lock levels: property 4 of the selection; nothing when the selection already has that value.
void Lock(CWhiteboardView& v, UINT id) {
  IWhiteboardPage3* p = Page(v);
  if (!p) return;
  // The last value, 20, is reached by kAllowMoveAndRotate, the one remaining id whose row uses
  // this handler.
  const LONG value = id == cmd::kUnlock ? 0 : id == cmd::kLockInPlace ? 30 : id == cmd::kAllowMove ? 28 : 20;
  if (p->SelectionHasLockFlags(value, 1)) return;
  p->SetSelectionProperty(CLongProp(4, value));
}
void InfiniteCloner(CWhiteboardView& v, UINT) {
  IWhiteboardPage3* p = Page(v);
  if (!p) return;
  const bool on = p->SelectionIsInfiniteCloner();
  // Turning the cloner on also writes lock value 30, the same one kLockInPlace uses. Turning it
  // off writes 0 to both properties, so the selection ends up unlocked whatever lock level it had
  // before.
  const CLongProp cloner(5, on ? 0 : 1), lock(4, on ? 0 : 30);
  p->SetSelectionProperties({&cloner, &lock});
}

// Find takes the first row that matches, so ids must not overlap between rows. A run of ids needs
// its last id as the fifth value, and its codes must follow one another in the same order as the
// ids. The alternate ids repeat the handler and code of their main command, and both rows have to
// change together.
constexpr CCommandRow kRows[] = {
    {cmd::kCut, Cut, StateRule::kCode, 1},
    {cmd::kCopy, Copy, StateRule::kCode, 2},
    {cmd::kClone, Clone, StateRule::kCode, 3},
    {cmd::kDelete, DeleteSelection, StateRule::kCode, 4},
    {cmd::kSelectAll, SelectAll, StateRule::kCode, 5},
    {cmd::kPaste, Paste, StateRule::kAlways, 0},
    {cmd::kNextPage, NextPage, StateRule::kCode, 7},
    {cmd::kPreviousPage, PreviousPage, StateRule::kCode, 8},
    {cmd::kFirstPage, FirstPage, StateRule::kNone, 0},
    {cmd::kLastPage, LastPage, StateRule::kNone, 0},
    {cmd::kRecognize, Recognize, StateRule::kCode, 6},
    {cmd::kClearPage, ClearPage, StateRule::kCode, 9},
    {cmd::kUndo, Undo, StateRule::kNone, 0},
    {cmd::kInsertLink, EditLink, StateRule::kCode, 36},
    {cmd::kInsertSound, AddSound, StateRule::kCode, 37},
    {cmd::kGroup, Group, StateRule::kCode, 33},
    {cmd::kUngroup, Ungroup, StateRule::kCode, 34},
    {cmd::kFlipLeftRight, FlipLeftRight, StateRule::kCode, 45},
    {cmd::kFlipUpDown, FlipUpDown, StateRule::kCode, 46},
    {cmd::kBringToFront, ToFront, StateRule::kCode, 24},
    {cmd::kBringToFrontAlternate, ToFront, StateRule::kCode, 24},
    {cmd::kSendToBack, ToBack, StateRule::kCode, 25},
    {cmd::kSendToBackAlternate, ToBack, StateRule::kCode, 25},
    {cmd::kBringForward, Forward, StateRule::kCode, 26},
    {cmd::kBringForwardAlternate, Forward, StateRule::kCode, 26},
    {cmd::kSendBackward, Backward, StateRule::kCode, 27},
    {cmd::kSendBackwardAlternate, Backward, StateRule::kCode, 27},
    {cmd::kZoomFirst, Zoom, StateRule::kZoomPercent, 16, cmd::kZoomLast},
    {cmd::kZoomEntirePage, Zoom, StateRule::kEntirePage, 13},
    {cmd::kZoomPageWidth, Zoom, StateRule::kPageWidth, 14},
    {cmd::kSinglePageDisplay, Single, StateRule::kSingle, 0},
    {cmd::kDualPageDisplay, Dual, StateRule::kDual, 0},
    {cmd::kPinPage, Pin, StateRule::kPin, 0},
    {cmd::kSelectAllLocked, SelectAllLocked, StateRule::kCode, 47},
    {cmd::kAllowMoveAndRotate, Lock, StateRule::kPlainCode, 44},
    {cmd::kAllowMove, Lock, StateRule::kPlainCode, 43},
    {cmd::kLockInPlace, Lock, StateRule::kLockInPlace, 41},
    {cmd::kUnlock, Lock, StateRule::kPlainCode, 42},
    {cmd::kInfiniteCloner, InfiniteCloner, StateRule::kPlainCode, 55},
    {cmd::kTransparency, SelectionProperties, StateRule::kCode, 35},
    {cmd::kTransparencyLevelFirst, TransparencyLevel, StateRule::kNone, 0, cmd::kTransparencyLevelLast},
    {cmd::kLineProperties, SelectionProperties, StateRule::kCode, 29},
    {cmd::kTextTool, TextTool, StateRule::kCode, 28},
    {cmd::kDeletePage, DeleteCurrentPage, StateRule::kNone, 0},
    {cmd::kInsertBlankPage, InsertBlankPage, StateRule::kNone, 0},
    {cmd::kInsertFromScanner, InsertFromScanner, StateRule::kAlways, 0},
    {cmd::kInsertPictureFile, InsertFile, StateRule::kAlways, 0},
    {cmd::kInsertFlashFile, InsertFile, StateRule::kAlways, 0},
    {cmd::kVideoFile, InsertFile, StateRule::kAlways, 0},
    {cmd::kInsertGalleryItemFile, InsertFile, StateRule::kNone, 0},
    {cmd::kScreenShade, ScreenShade, StateRule::kScreenShade, 40},
    {cmd::kColorButton, ColorButton, StateRule::kColorButton, 0},
    {cmd::kNoAction, Nothing, StateRule::kNone, 0},
    {cmd::kBold, FontStyle, StateRule::kPlainCode, 30},
    {cmd::kItalic, FontStyle, StateRule::kPlainCode, 32},
    {cmd::kUnderline, FontStyle, StateRule::kPlainCode, 31},
    {cmd::kFeedbackOn, FeedbackOn, StateRule::kPlainCode, 56},
    {cmd::kFeedbackOff, FeedbackOff, StateRule::kPlainCode, 57},
    {cmd::kScreenCaptureToolbar, ScreenCapture, StateRule::kCaptureTool, 0},
    {cmd::kSpellingCheck, SpellingCheck, StateRule::kNone, 0},
    {cmd::kPictureTransparency, PictureTransparency, StateRule::kCode, 12},
    {cmd::kBackgroundColor, BackgroundColor, StateRule::kNone, 0},
    {cmd::kItemProperties, SelectionProperties, StateRule::kCode, 23},
    {cmd::kCheckForUpdates, CheckForUpdates, StateRule::kNone, 0},
    {cmd::kLearnMore, LearnMore, StateRule::kNone, 0},
    {cmd::kNoActionEnabled, Nothing, StateRule::kAlways, 0},
    {cmd::kNoActionEnabledToo, Nothing, StateRule::kAlways, 0},
};

// The shade's check follows the command state; the toolbar button is told only when it changes.
void UpdateScreenShade(CWhiteboardView& view, int code, CCmdUI* item) {
  // A command state of 1 means the shade is showing; any other answer counts as not shaded.
  const bool shaded = view.CommandState(code) == 1;
  // A reference into the view, so the mark set here is what the next update compares against. With
  // mark 0 and the shade on, the host is told once and the mark becomes 1; the next update matches
  // neither branch and stays quiet.
  int& mark = view.ScreenShadeMark();
  if (mark == 1 && !shaded) {
    mark = 0;
    item->SetCheck(0);
    view.Host()->SetScreenShadeChecked(false);
  } else if (mark == 0 && shaded) {
    mark = 1;
    item->SetCheck(1);
    view.Host()->SetScreenShadeChecked(true);
  }
  item->Enable(TRUE);
  // Menu items get their check on each update, since the branches above act on a change alone and
  // would leave a menu opened later without its mark.
  if (item->m_pMenu) item->SetCheck(shaded ? 1 : 0);
}

// Returns a pointer into the constant table, valid for the whole run of the program, or null when
// no row covers the id.
const CCommandRow* Find(UINT id) {
  for (const CCommandRow& row : kRows)
    if (id >= row.first && id <= row.last) return &row;
  return nullptr;
}

}  // namespace

void ApplyCommandState(int state, CCmdUI* item, bool clearCheckFirst) {
  // Has to come before the switch, or it would wipe out the check that state 1 sets.
  if (clearCheckFirst) item->SetCheck(0);
  switch (state) {
    case 0: item->Enable(TRUE); break;
    case 1:
      item->Enable(TRUE);
      item->SetCheck(1);
      break;
    case 2:
      item->Enable(TRUE);
      item->SetRadio(TRUE);
      break;
    // Takes state 3 and also any value not listed above, so an unexpected answer disables the
    // item.
    default: item->Enable(FALSE); break;
  }
}

// True means a row was found, not that anything changed: a handler that finds no page returns
// quietly and the command still counts as handled. The item's enabled state is not looked at here.
bool RunViewCommand(CWhiteboardView& view, UINT id) {
  const CCommandRow* row = Find(id);
  if (!row) return false;
  row->run(view, id);
  return true;
}

bool HasViewCommand(UINT id) { return Find(id) != nullptr; }

bool UpdateViewCommand(CWhiteboardView& view, UINT id, CCmdUI* item) {
  const CCommandRow* row = Find(id);
  if (!row || row->rule == StateRule::kNone) return false;
  // For a run, the code moves along with the id: kZoomFirst + 2, the 100 percent item, gives 16 +
  // 2 = 18. For a single id the difference is 0 and the row's own code is used.
  const int code = row->code + static_cast<int>(id - row->first);
  const bool dual = view.IsDualDisplay();
  switch (row->rule) {
    case StateRule::kCode: ApplyCommandState(view.CommandState(code), item, false); break;
    case StateRule::kPlainCode: ApplyCommandState(view.CommandState(code), item, true); break;
    case StateRule::kLockInPlace:
      // With no page or nothing selected, the item is disabled and unchecked without asking
      // CommandState at all.
      if (!view.GetWhiteboard() || view.GetWhiteboard()->GetSelectionCount() == 0)
        ApplyCommandState(3, item, true);
      else
        ApplyCommandState(view.CommandState(code), item, true);
      break;
    case StateRule::kAlways: item->Enable(TRUE); break;
    case StateRule::kCaptureTool: item->Enable(view.Services().captureToolInstalled); break;
    case StateRule::kScreenShade: UpdateScreenShade(view, code, item); break;
    case StateRule::kColorButton: {
      LONG outline = -2, fill = -2;
      const int state = view.CommandColors(&outline, &fill);
      item->Enable(state == 0);
      // The colours reach the button just when the state is 0; otherwise the button is disabled
      // and its shown colours are not touched.
      if (state == 0) view.Host()->ShowColorButtonColors(outline, fill);
      break;
    }
    case StateRule::kZoomPercent:
      ApplyCommandState(view.CommandState(code), item, true);
      // Comes after the state is applied, because states 0, 1 and 2 enable the item and would undo
      // this.
      if (dual) item->Enable(FALSE);
      break;
    case StateRule::kEntirePage:
      // The dual display offers no entire-page zoom, so the radio mark is removed and the item
      // disabled without asking for a state.
      if (dual) {
        item->SetRadio(FALSE);
        item->Enable(FALSE);
      } else {
        ApplyCommandState(view.CommandState(code), item, true);
      }
      break;
    case StateRule::kPageWidth:
      // In the dual display the page-width item carries the radio mark whatever CommandState would
      // say, and its enabled state is left alone.
      if (dual)
        item->SetRadio(TRUE);
      else
        ApplyCommandState(view.CommandState(code), item, true);
      break;
    case StateRule::kSingle: item->SetCheck(dual ? 0 : 1); break;
    case StateRule::kDual: item->SetCheck(dual ? 1 : 0); break;
    case StateRule::kPin:
      item->SetCheck(view.IsPinned() ? 1 : 0);
      // Pinning is offered in the dual display alone, but the check above follows the pinned state
      // in either display.
      item->Enable(dual);
      break;
    default: return false;
  }
  return true;
}
