/*
 * Fits dialog controls to their translated texts, lines up button rows, and turns dialogs and
 * menus round for right-to-left languages. The fitting functions take a size from
 * MeasureControlText and the present place from ControlRect, then move the window. Both button-row
 * functions build a list and leave the work to LayOutButtons. No state is kept between calls:
 * places are read from the windows, so mirroring the same dialog twice moves its controls back.
 */
#include "core/ui/dialog_layout.h"

#include <algorithm>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/win/text.h"

using platform::WStr;

namespace {

constexpr UINT kMeasureFormat = DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX;
constexpr LONG kMinimumWidth = 60;
constexpr LONG kMinimumHeight = 24;
constexpr LONG kTextPadding = 16;
constexpr LONG kRightMargin = 10;
constexpr LONG kNeighbourGap = 8;
constexpr LONG kMirroredShift = 6;

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

// A control's rectangle in the dialog's client coordinates (logical ones in a mirrored dialog,
// where MoveWindow takes them).
RECT ControlRect(HWND dialog, HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  // With a count of 2, MapWindowPoints treats the two corners as one rectangle and swaps left and
  // right for a mirrored window. Mapped one by one, they would give a negative width there.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// A window's rectangle where MoveWindow takes it: its parent's client area for a child, else the
// screen.
RECT PlacedRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  // GetParent answers the owner for an owned pop-up window, so the style is tested as well;
  // otherwise such a dialog would be placed in its owner's coordinates instead of the screen's.
  if ((GetWindowLongW(window, GWL_STYLE) & WS_CHILD) && GetParent(window))
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void Move(HWND window, const RECT& r, bool repaint) {
  MoveWindow(window, r.left, r.top, Width(r), Height(r), repaint ? TRUE : FALSE);
}

QString DialogItemText(HWND dialog, int id) {
  WCHAR text[256] = {};
  GetDlgItemTextW(dialog, id, text, 256);
  return platform::QStr(text);
}

struct CButton {
  int id;
  QString text;
};

// Works in two passes: the first lays the row out from x = 0, as its full width is needed before
// it can be aligned; the second shifts every button by the same offset and moves it.
int LayOutButtons(HWND dialog, const std::vector<CButton>& buttons, bool useControlSize, bool centre, bool leftAligned) {
  std::vector<RECT> rects;
  for (const CButton& button : buttons) {
    RECT r;
    MeasureControlText(r, dialog, button.text, useControlSize, button.id);
    if (!rects.empty()) {
      const RECT& previous = rects.back();
      const LONG left = previous.right + Height(previous) / 2;
      r = RECT{left, r.top, left + Width(r), r.bottom};
    }
    rects.push_back(r);
    SendDlgItemMessageW(dialog, button.id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(WStr(button.text)));
  }
  RECT client{};
  GetClientRect(dialog, &client);
  const LONG gap = Height(rects.front()) / 2;
  const LONG rowEnd = rects.back().right;
  // Buttons 80 and 100 wide and 24 high have a gap of 12 and lie at 0 to 80 and 92 to 192. In a
  // client area 300 wide the offset is 12 left-aligned, 54 centred and 96 right-aligned; the
  // answer is 12 + 92 + 112 = 216.
  const LONG offset = leftAligned ? gap : centre ? (Width(client) - rowEnd) / 2 : client.right - rowEnd - gap;
  // Two gaps make up the height of the first button, the third is the space below it.
  const LONG top = client.bottom - 3 * gap;
  int rowWidth = static_cast<int>(gap);
  for (size_t i = 0; i < buttons.size(); ++i) {
    HWND control = GetDlgItem(dialog, buttons[i].id);
    SetWindowLongW(control, GWL_STYLE, static_cast<LONG>(static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)) | BS_CENTER));
    const RECT& r = rects[i];
    MoveWindow(control, r.left + offset, top + r.top, Width(r), Height(r), FALSE);
    rowWidth += static_cast<int>(Width(r) + gap);
  }
  return rowWidth;
}

std::vector<CButton> ButtonList(int id1, const QString& text1, int id2, const QString& text2, int id3,
                                const QString& text3, int id4, const QString& text4) {
  // The first button goes in whatever its id, so the list is not empty and LayOutButtons can take
  // the front and back of its rectangles.
  std::vector<CButton> buttons{{id1, text1}};
  for (const CButton& b : {CButton{id2, text2}, CButton{id3, text3}, CButton{id4, text4}})
    if (b.id != 0) buttons.push_back(b);
  return buttons;
}

// Mirrors a control about the dialog: its left edge becomes the dialog's window width less its
// right edge.
void MirrorControl(HWND dialog, HWND control, LONG dialogWidth) {
  const RECT r = ControlRect(dialog, control);
  MoveWindow(control, dialogWidth - r.right, r.top, Width(r), Height(r), FALSE);
}

void AddStyle(HWND window, int index, DWORD bits) {
  SetWindowLongW(window, index, static_cast<LONG>(static_cast<DWORD>(GetWindowLongW(window, index)) | bits));
}

}  // namespace

// ---- measuring and fitting ------------------------------------------------------------------------

void MeasureControlText(RECT& measure, HWND dialog, const QString& text, bool useControlSize, int controlId) {
  measure = RECT{0, 0, kMinimumWidth, kMinimumHeight};
  if (useControlSize) {
    RECT r{};
    // For a control that is not there the call fails and the 60 x 24 rectangle stays.
    if (GetWindowRect(GetDlgItem(dialog, controlId), &r)) measure = RECT{0, 0, Width(r), Height(r)};
  }
  HDC dc = GetDC(dialog);
  HGDIOBJ previous = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  // The box makes DrawTextW break lines at 1000 pixels, so a longer text is measured by its widest
  // line. DT_NOPREFIX counts an "&" as a visible character.
  RECT extent{0, 0, 1000, 1000};
  DrawTextW(dc, WStr(text), -1, &extent, kMeasureFormat);
  SelectObject(dc, previous);
  ReleaseDC(dialog, dc);
  // A text 40 pixels wide needs 56, so a width of 60 stays; one 50 wide needs 66 and widens it.
  measure.right = std::max(measure.right, Width(extent) + kTextPadding);
}

void FitControlToText(HWND dialog, int controlId, const QString& text, bool centre) {
  HWND control = GetDlgItem(dialog, controlId);
  if (!control) return;
  RECT size;
  MeasureControlText(size, dialog, text, false, controlId);
  SetWindowTextW(control, WStr(text));
  const RECT r = ControlRect(dialog, control);
  RECT client{};
  GetClientRect(dialog, &client);
  LONG left = centre ? (Width(client) - size.right) / 2 : r.left;
  // In a client area 300 wide, a control of 120 at 200 would end at 320, past the limit of 290,
  // and moves back to 170.
  if (left + size.right > client.right - kRightMargin) left = client.right - kRightMargin - size.right;
  MoveWindow(control, left, r.top, size.right, size.bottom, TRUE);
}

void FitControlToTextCenteredOn(HWND dialog, int controlId, const QString& text, int referenceId) {
  HWND control = GetDlgItem(dialog, controlId);
  HWND reference = GetDlgItem(dialog, referenceId);
  if (!control || !reference) return;
  RECT size;
  MeasureControlText(size, dialog, text, false, controlId);
  SetWindowTextW(control, WStr(text));
  const RECT r = ControlRect(dialog, control);
  const RECT ref = ControlRect(dialog, reference);
  MoveWindow(control, (ref.left + ref.right) / 2 - size.right / 2, r.top, size.right, size.bottom, TRUE);
}

void PlaceControlAfterText(HWND dialog, int neighbourId, int controlId, const QString& text) {
  HWND control = GetDlgItem(dialog, controlId);
  HWND neighbour = GetDlgItem(dialog, neighbourId);
  if (!control || !neighbour) return;
  RECT size;
  MeasureControlText(size, dialog, text, false, controlId);
  const RECT r = ControlRect(dialog, control);
  // A button from 300 to 375 whose text needs 100 is placed from 275 to 375; the neighbour then
  // ends at 267 and keeps its left edge.
  const RECT placed{r.right - size.right, r.top, r.right, r.bottom};
  Move(control, placed, false);
  SetWindowTextW(control, WStr(text));
  // The rectangles are logical ones, so in a mirrored dialog as well the neighbour's edge that
  // faces the control is its right edge here.
  RECT n = ControlRect(dialog, neighbour);
  n.right = placed.left - kNeighbourGap;
  Move(neighbour, n, false);
}

void FitControlsToText(HWND dialog, bool mirrored, const int* controlIds, int count) {
  if (!controlIds || count <= 0) return;
  HWND first = GetDlgItem(dialog, controlIds[0]);
  if (!first) return;
  LONG needed = kMinimumWidth;
  for (int i = 0; i < count; ++i) {
    RECT size;
    MeasureControlText(size, dialog, DialogItemText(dialog, controlIds[i]), false, controlIds[i]);
    needed = std::max(needed, size.right);
  }
  const RECT firstRect = ControlRect(dialog, first);
  // One growth serves the whole column, so the controls end up equally wide only if they began so.
  // With a first control of 80 and a need of 110, another of 90 becomes 120.
  const LONG growth = needed - Width(firstRect);
  if (growth <= 0) return;
  RECT client{};
  GetClientRect(dialog, &client);
  if (firstRect.right + growth > client.right) {
    RECT d = PlacedRect(dialog);
    if (mirrored)
      d.left -= growth;
    else
      d.right += growth;
    Move(dialog, d, true);
  }
  for (int i = 0; i < count; ++i) {
    HWND control = GetDlgItem(dialog, controlIds[i]);
    if (!control) continue;
    RECT r = ControlRect(dialog, control);
    // With a growth of 30, a control from 100 to 180 ends up from 76 to 186 when mirrored, and
    // from 100 to 210 otherwise.
    if (mirrored)
      r = RECT{r.left - growth + kMirroredShift, r.top, r.right + kMirroredShift, r.bottom};
    else
      r.right += growth;
    Move(control, r, true);
  }
}

// ---- button rows ------------------------------------------------------------------------------------

int LayoutDialogButtons(bool centre, HWND dialog, int id1, const QString& text1, int id2, const QString& text2,
                        int id3, const QString& text3, int id4, const QString& text4, bool useControlSize) {
  return LayOutButtons(dialog, ButtonList(id1, text1, id2, text2, id3, text3, id4, text4), useControlSize, centre, false);
}

int LayoutDialogButtonRow(HWND dialog, int id1, const QString& text1, int id2, const QString& text2, int id3,
                          const QString& text3, int id4, const QString& text4, bool useControlSize) {
  return LayOutButtons(dialog, ButtonList(id1, text1, id2, text2, id3, text3, id4, text4), useControlSize, false, true);
}

// ---- right to left ------------------------------------------------------------------------------------

bool SetWindowRightToLeft(HWND window, bool enable, bool scrollBarOnly) {
  if (!window) return false;
  const auto before = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
  DWORD after = before;
  // Turning off the scroll bar style alone leaves WS_EX_LAYOUTRTL as it was.
  if (scrollBarOnly)
    after = enable ? (after | WS_EX_LEFTSCROLLBAR) & ~WS_EX_LAYOUTRTL : after & ~WS_EX_LEFTSCROLLBAR;
  else
    after = enable ? after | WS_EX_LAYOUTRTL : after & ~WS_EX_LAYOUTRTL;
  if (after != before) SetWindowLongW(window, GWL_EXSTYLE, static_cast<LONG>(after));
  InvalidateRect(window, nullptr, TRUE);
  return after != before;
}

bool MirrorDialogLayout(HWND dialog, bool enable, bool scrollBarOnly, const int* controlIds, const int* otherIds) {
  if (!dialog || !enable) return false;
  // This comes before the controls are read: once WS_EX_LAYOUTRTL is set, the dialog's client
  // coordinates run from the right, and ControlRect and MoveWindow below must use the same ones.
  SetWindowRightToLeft(dialog, true, scrollBarOnly);
  RECT window{};
  GetWindowRect(dialog, &window);
  for (const int* id = controlIds; id && *id; ++id) {
    if (HWND control = GetDlgItem(dialog, *id)) {
      AddStyle(control, GWL_EXSTYLE, WS_EX_LAYOUTRTL);
      MirrorControl(dialog, control, Width(window));
    }
  }
  for (const int* id = otherIds; id && *id; ++id) {
    if (HWND control = GetDlgItem(dialog, *id)) {
      // These bits are button styles that put the text of a check box or radio button to the left
      // of its mark; in other window classes the same bits mean something else.
      AddStyle(control, GWL_STYLE, BS_RIGHT | BS_LEFTTEXT);
      MirrorControl(dialog, control, Width(window));
    }
  }
  return true;
}

bool SetMenuRightToLeft(HMENU menu, bool enable) {
  if (!menu || !enable) return false;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    // The text is written back from this buffer, so an item's text has to fit in 255 characters.
    WCHAR text[256] = {};
    MENUITEMINFOW info;
    info.fMask = MIIM_TYPE;
    info.dwTypeData = text;
    info.cch = 256;
    if (GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) {
      info.fType |= MFT_RIGHTORDER | MFT_RIGHTJUSTIFY;
      info.dwTypeData = text;
      SetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
    }
    // Each level handles its own items, and the recursion follows a submenu even when the item's
    // data could not be read.
    if (HMENU submenu = GetSubMenu(menu, i)) SetMenuRightToLeft(submenu, true);
  }
  return true;
}
