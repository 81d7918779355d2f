// The view's command table.
#include "view/view_commands.h"

#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "annotations/font_info.h"
#include "document/pagora_document.h"
#include "page/interfaces/whiteboard_page3.h"
#include "page/tools/drawing_tool.h"
#include "platform/ui/cmd_target.h"
#include "platform/win/rich_edit_formats.h"
#include "view/view_clipboard.h"
#include "view/view_page_parent.h"
#include "view/whiteboard_view.h"

namespace {

enum class StateRule {
  kNone,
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
void Nothing(CWhiteboardView&, UINT) {}
void InsertBlankPage(CWhiteboardView& v, UINT) { v.InsertBlankPage(); }
void DeleteCurrentPage(CWhiteboardView& v, UINT) { v.DeleteCurrentPage(); }
void InsertFromScanner(CWhiteboardView& v, UINT) { v.Host()->InsertFromScanner(); }
void InsertFile(CWhiteboardView& v, UINT id) { v.InsertChosenFiles(id); }
void ScreenShade(CWhiteboardView& v, UINT) { v.ToggleScreenShade(); }
void FeedbackOn(CWhiteboardView& v, UINT) { v.Host()->SetFeedbackTracking(true); }
void FeedbackOff(CWhiteboardView& v, UINT) { v.Host()->SetFeedbackTracking(false); }
void ScreenCapture(CWhiteboardView& v, UINT) { v.Host()->StartScreenCapture(); }
void CheckForUpdates(CWhiteboardView& v, UINT) { v.Host()->CheckForUpdates(); }
void TextTool(CWhiteboardView& v, UINT) { v.Host()->SelectDefaultTool(TOOLKIND_TEXT); }
void BackgroundColor(CWhiteboardView& v, UINT) { v.ChooseBackgroundColor(); }
void LearnMore(CWhiteboardView& v, UINT) {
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
  for (IAnnotation4Base* object : objects) object->Release();
}
// The transparency levels 617 to 621 as the selection's alpha.
void TransparencyLevel(CWhiteboardView& v, UINT id) {
  static constexpr LONG kAlphas[] = {255, 191, 127, 63, 25};
  if (IWhiteboardPage3* p = Page(v)) p->SetSelectionProperty(CLongProp(ANNPROP_OPACITY, kAlphas[id - 617]));
}
// Bold, italic and underline turn the style over for the whole selection: on unless every
// selected text already has it.
void FontStyle(CWhiteboardView& v, UINT id) {
  IWhiteboardPage3* p = Page(v);
  if (!p) return;
  const DWORD bit = id == 30048 ? CFM_BOLD : id == 30049 ? CFM_ITALIC : CFM_UNDERLINE;
  CFontInfoProp now;
  const bool known = SUCCEEDED(p->GetSelectionProperty(now)) && (now.Value().mask & bit);
  CFontInfo change;
  change.mask = bit;
  const CFontInfo& font = now.Value();
  const BYTE on = known && (bit == CFM_BOLD ? font.bold : bit == CFM_ITALIC ? font.italic : font.underline) ? 0 : 1;
  change.bold = change.italic = change.underline = on;
  p->SetSelectionProperty(CFontInfoProp(change));
}
// The toolbar's colour button: its outline and fill colours on the selection.
void ColorButton(CWhiteboardView& v, UINT) {
  IWhiteboardPage3* p = Page(v);
  LONG outline = -2, fill = -2;
  if (!p || !v.Host()->GetColorButtonChoice(&outline, &fill)) return;
  const CColorProp line(ANNPROP_COLOR, outline), inside(ANNPROP_FILL_COLOR, fill);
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
    {57635, 57635, Cut, StateRule::kCode, 1},
    {57634, 57634, Copy, StateRule::kCode, 2},
    {30503, 30503, Clone, StateRule::kCode, 3},
    {30030, 30030, DeleteSelection, StateRule::kCode, 4},
    {30031, 30031, SelectAll, StateRule::kCode, 5},
    {57637, 57637, Paste, StateRule::kAlways, 0},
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
    {20021, 20021, Lock, StateRule::kLockInPlace, 41},
    {20023, 20023, Lock, StateRule::kPlainCode, 42},
    {20027, 20027, InfiniteCloner, StateRule::kPlainCode, 55},
    {30379, 30379, SelectionProperties, StateRule::kCode, 35},
    {617, 621, TransparencyLevel, StateRule::kNone, 0},
    {30290, 30290, SelectionProperties, StateRule::kCode, 29},
    {30498, 30498, TextTool, StateRule::kCode, 28},
    {30088, 30088, DeleteCurrentPage, StateRule::kNone, 0},
    {30039, 30039, InsertBlankPage, StateRule::kNone, 0},
    {30069, 30069, InsertFromScanner, StateRule::kAlways, 0},
    {30068, 30068, InsertFile, StateRule::kAlways, 0},
    {30490, 30490, InsertFile, StateRule::kAlways, 0},
    {30491, 30491, InsertFile, StateRule::kAlways, 0},
    {30070, 30070, InsertFile, StateRule::kNone, 0},
    {715, 715, ScreenShade, StateRule::kScreenShade, 40},
    {132, 132, ColorButton, StateRule::kColorButton, 0},
    {30099, 30099, Nothing, StateRule::kNone, 0},
    {30048, 30048, FontStyle, StateRule::kPlainCode, 30},
    {30049, 30049, FontStyle, StateRule::kPlainCode, 32},
    {547, 547, FontStyle, StateRule::kPlainCode, 31},
    {30542, 30542, FeedbackOn, StateRule::kPlainCode, 56},
    {30545, 30545, FeedbackOff, StateRule::kPlainCode, 57},
    {30134, 30134, ScreenCapture, StateRule::kCaptureTool, 0},
    {30421, 30421, SpellingCheck, StateRule::kNone, 0},
    {30504, 30504, PictureTransparency, StateRule::kCode, 12},
    {30457, 30457, BackgroundColor, StateRule::kNone, 0},
    {30476, 30476, SelectionProperties, StateRule::kCode, 23},
    {30458, 30458, CheckForUpdates, StateRule::kNone, 0},
    {30549, 30549, LearnMore, StateRule::kNone, 0},
    {573, 573, Nothing, StateRule::kAlways, 0},
    {30152, 30152, Nothing, StateRule::kAlways, 0},
};

// The shade's check follows the command state; the toolbar button is told only when it changes.
void UpdateScreenShade(CWhiteboardView& view, int code, CCmdUI* item) {
  const bool shaded = view.CommandState(code) == 1;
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
  if (item->m_pMenu) item->SetCheck(shaded ? 1 : 0);
}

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

bool HasViewCommand(UINT id) { return Find(id) != nullptr; }

bool UpdateViewCommand(CWhiteboardView& view, UINT id, CCmdUI* item) {
  const CCommandRow* row = Find(id);
  if (!row || row->rule == StateRule::kNone) return false;
  const int code = row->code + static_cast<int>(id - row->first);
  const bool dual = view.IsDualDisplay();
  switch (row->rule) {
    case StateRule::kCode: ApplyCommandState(view.CommandState(code), item, false); break;
    case StateRule::kPlainCode: ApplyCommandState(view.CommandState(code), item, true); break;
    case StateRule::kLockInPlace:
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
      if (state == 0) view.Host()->ShowColorButtonColors(outline, fill);
      break;
    }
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
