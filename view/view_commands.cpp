// The view's command table.
#include "view/view_commands.h"

#include "annotations/annotation_props.h"
#include "document/pagora_document.h"
#include "page/interfaces/whiteboard_page3.h"
#include "platform/ui/cmd_target.h"
#include "view/view_page_parent.h"
#include "view/whiteboard_view.h"

namespace {

enum class StateRule { kNone, kCode, kPlainCode, kAlways, kZoomPercent, kEntirePage, kPageWidth, kSingle, kDual, kPin };

using Run = void (*)(CWhiteboardView&, UINT);

struct CCommandRow {
  UINT first, last;
  Run run;
  StateRule rule;
  int code;  // the command-state code (for the first id of a range)
};

IWhiteboardPage3* Page(CWhiteboardView& v) { return v.GetWhiteboard(); }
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
void Undo(CWhiteboardView& v, UINT) { v.Host()->RunCommand(57643); }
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
void Zoom(CWhiteboardView& v, UINT id) {
  static constexpr int kPercents[] = {50, 75, 100, 125, 150, 200, 300};
  IDocumentUIState* ui = Ui(v);
  if (!ui) return;
  if (id >= 629 && id <= 635) ui->SetZoom(kPercents[id - 629]);
  if (id == 640) ui->SetZoom(-2);
  if (id == 638) ui->SetZoom(-1);
}
void Single(CWhiteboardView& v, UINT) { v.ShowSinglePage(); }
void Dual(CWhiteboardView& v, UINT) { v.ShowDualPages(); }
void Pin(CWhiteboardView& v, UINT) { v.TogglePinPage(); }

// Lock levels: property 4 of the selection; nothing when the selection already has that value.
void Lock(CWhiteboardView& v, UINT id) {
  IWhiteboardPage3* p = Page(v);
  if (!p) return;
  const LONG value = id == 20023 ? 0 : id == 20021 ? 30 : id == 20020 ? 28 : 20;
  if (p->SelectionHasLockFlags(value, 1)) return;
  p->SetSelectionProperty(CLongProp(4, value));
}
void InfiniteCloner(CWhiteboardView& v, UINT) {
  IWhiteboardPage3* p = Page(v);
  if (!p) return;
  const bool on = p->SelectionIsInfiniteCloner();
  const CLongProp cloner(5, on ? 0 : 1), lock(4, on ? 0 : 30);
  p->SetSelectionProperties({&cloner, &lock});
}

constexpr CCommandRow kRows[] = {
    {30055, 30055, NextPage, StateRule::kCode, 7},
    {30056, 30056, PreviousPage, StateRule::kCode, 8},
    {30057, 30057, FirstPage, StateRule::kNone, 0},
    {30058, 30058, LastPage, StateRule::kNone, 0},
    {30017, 30017, Recognize, StateRule::kCode, 6},
    {30038, 30038, ClearPage, StateRule::kCode, 9},
    {57643, 57643, Undo, StateRule::kNone, 0},
    {641, 641, EditLink, StateRule::kCode, 36},
    {6024, 6024, AddSound, StateRule::kCode, 37},
    {30040, 30040, Group, StateRule::kCode, 33},
    {30041, 30041, Ungroup, StateRule::kCode, 34},
    {30033, 30033, FlipLeftRight, StateRule::kCode, 45},
    {30034, 30034, FlipUpDown, StateRule::kCode, 46},
    {30461, 30461, ToFront, StateRule::kCode, 24},
    {30063, 30063, ToFront, StateRule::kCode, 24},
    {30064, 30064, ToBack, StateRule::kCode, 25},
    {30462, 30462, ToBack, StateRule::kCode, 25},
    {614, 614, Forward, StateRule::kCode, 26},
    {30463, 30463, Forward, StateRule::kCode, 26},
    {29, 29, Backward, StateRule::kCode, 27},
    {30464, 30464, Backward, StateRule::kCode, 27},
    {629, 635, Zoom, StateRule::kZoomPercent, 16},
    {640, 640, Zoom, StateRule::kEntirePage, 13},
    {638, 638, Zoom, StateRule::kPageWidth, 14},
    {644, 644, Single, StateRule::kSingle, 0},
    {645, 645, Dual, StateRule::kDual, 0},
    {646, 646, Pin, StateRule::kPin, 0},
    {30035, 30035, SelectAllLocked, StateRule::kCode, 47},
    {20019, 20019, Lock, StateRule::kPlainCode, 44},
    {20020, 20020, Lock, StateRule::kPlainCode, 43},
    {20021, 20021, Lock, StateRule::kPlainCode, 41},
    {20023, 20023, Lock, StateRule::kPlainCode, 42},
    {20027, 20027, InfiniteCloner, StateRule::kPlainCode, 55},
};

const CCommandRow* Find(UINT id) {
  for (const CCommandRow& row : kRows)
    if (id >= row.first && id <= row.last) return &row;
  return nullptr;
}

}  // namespace

void ApplyCommandState(int state, CCmdUI* item, bool clearCheckFirst) {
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
    default: item->Enable(FALSE); break;
  }
}

bool RunViewCommand(CWhiteboardView& view, UINT id) {
  const CCommandRow* row = Find(id);
  if (!row) return false;
  row->run(view, id);
  return true;
}

bool UpdateViewCommand(CWhiteboardView& view, UINT id, CCmdUI* item) {
  const CCommandRow* row = Find(id);
  if (!row || row->rule == StateRule::kNone) return false;
  const int code = row->code + static_cast<int>(id - row->first);
  const bool dual = view.IsDualDisplay();
  switch (row->rule) {
    case StateRule::kCode: ApplyCommandState(view.CommandState(code), item, false); break;
    case StateRule::kPlainCode:
      if (id == 20021 && (!view.GetWhiteboard() || view.GetWhiteboard()->GetSelectionCount() == 0))
        ApplyCommandState(3, item, true);
      else
        ApplyCommandState(view.CommandState(code), item, true);
      break;
    case StateRule::kZoomPercent:
      ApplyCommandState(view.CommandState(code), item, true);
      if (dual) item->Enable(FALSE);
      break;
    case StateRule::kEntirePage:
      if (dual) {
        item->SetRadio(FALSE);
        item->Enable(FALSE);
      } else {
        ApplyCommandState(view.CommandState(code), item, true);
      }
      break;
    case StateRule::kPageWidth:
      if (dual)
        item->SetRadio(TRUE);
      else
        ApplyCommandState(view.CommandState(code), item, true);
      break;
    case StateRule::kSingle: item->SetCheck(dual ? 0 : 1); break;
    case StateRule::kDual: item->SetCheck(dual ? 1 : 0); break;
    case StateRule::kPin:
      item->SetCheck(view.IsPinned() ? 1 : 0);
      item->Enable(dual);
      break;
    default: return false;
  }
  return true;
}
