/*
 * Builds a modal dialog from an in-memory template and creates the icon, label and buttons during
 * WM_INITDIALOG, once the text can be measured. The other public functions lead to
 * ShowCustomMessageBox, which keeps a CBoxState on its stack and passes its address as the
 * dialog's init parameter. The dialog procedure stores that pointer in GWLP_USERDATA and reads it
 * back when a command arrives. A command then ends the box: ResultOfCommand picks the answer, and
 * EndBox destroys the controls and closes the dialog.
 */
#include "core/ui/message_box.h"

#include <algorithm>
#include <array>

#include "core/lang/gui_lang.h"
#include "core/ui/dialog_layout.h"
#include "core/win/error_messages.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/wnd.h"
#include "platform/win/text.h"

using platform::WStr;

namespace {

constexpr DWORD kBoxStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// Indexed by button slot. The values double as control ids, so the id in a button's WM_COMMAND is
// already the answer of the box.
constexpr int kSlotResults[4] = {IDYES, IDNO, IDCANCEL, IDABORT};
constexpr LONG kBoxWidth = 450;
constexpr LONG kIconSize = 32;
constexpr LONG kMargin = 10;
constexpr LONG kTextLeft = 52;
constexpr LONG kTextRight = 438;
// Equals kTextRight - kTextLeft (438 - 52). The three must change together, or the label wraps at
// another width than the one measured.
constexpr LONG kMeasureWidth = 386;
constexpr LONG kButtonArea = 60;
constexpr int kStaticId = -1;

// What a box shows, and the controls it made while it is up.
struct CBoxState {
  QString caption;
  QString text;
  WORD icon = 0;
  std::array<QString, 4> buttons;
  std::array<HWND, 4> buttonWindows{};
  HWND textWindow = nullptr;
  HWND iconWindow = nullptr;
};

// The label shows its lines a little further apart than the drawing layer measures them (its
// line height is not rounded, and the font's leading stands between lines): the text's height is
// counted in the label's lines, a pixel more each.
LONG ShownTextHeight(HDC dc, LONG measured) {
  TEXTMETRICW tm{};
  if (!GetTextMetricsW(dc, &tm) || tm.tmHeight <= 0) return measured;
  // Rounds up to whole lines: with tmHeight 13 and no leading, a measured height of 39 gives 3
  // lines and 3 * 14 = 42 pixels.
  const LONG lines = (measured + tm.tmHeight - 1) / tm.tmHeight;
  return lines * (tm.tmHeight + 1 + tm.tmExternalLeading);
}

HWND VisibleOrNull(HWND owner) { return owner && IsWindowVisible(owner) ? owner : nullptr; }

// For a child window the menu parameter of CreateWindowExW carries the control id. The font has to
// be the one InitBox measures with, or the label would wrap differently from the measurement.
HWND MakeControl(HWND box, LPCWSTR cls, const QString& text, DWORD style, const RECT& r, int id) {
  HWND control = CreateWindowExW(0, cls, WStr(text), style, r.left, r.top, r.right - r.left, r.bottom - r.top, box,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return control;
}

void InitBox(HWND box, CBoxState& state) {
  SetWindowTextW(box, WStr(state.caption));
  HDC dc = GetDC(box);
  HGDIOBJ previousFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  // DT_CALCRECT with DT_WORDBREAK keeps this width for wrapping text and moves the bottom edge to
  // the height needed.
  RECT measured{0, 0, kMeasureWidth, 10000};
  DrawTextW(dc, WStr(state.text), -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  const LONG h = measured.bottom - measured.top;
  const LONG content = std::max(ShownTextHeight(dc, h), kIconSize);

  // Hidden while it leaves the template's placeholder size; the SetWindowPos at the end shows it
  // again.
  ShowWindow(box, SW_HIDE);
  // The content starts kMargin below the top, so the 60 extra pixels cover that margin as well as
  // the button row. Centring has to come after this call because it depends on the final size.
  MoveWindow(box, 0, 0, kBoxWidth, content + kButtonArea + GetSystemMetrics(SM_CYCAPTION), FALSE);
  // Over its parent, or the work area without a visible one, inside the work area.
  CWnd::FromHandle(box)->CenterWindow();

  state.iconWindow = MakeControl(box, u"static", QString(), WS_CHILD | WS_VISIBLE | SS_ICON,
                                 RECT{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize}, kStaticId);
  // With a null module the number names a system icon. Such icons are shared, so nothing destroys
  // this one later.
  SendMessageW(state.iconWindow, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, MAKEINTRESOURCEW(state.icon))), 0);
  // A short text is centred on the icon.
  const LONG textTop = h < kIconSize ? kMargin + (kIconSize - h) / 2 : kMargin;
  // A text 13 pixels high starts at 10 + (32 - 13) / 2 = 19; one of 32 pixels or more starts at
  // the margin.
  state.textWindow = MakeControl(box, u"static", state.text, WS_CHILD | WS_VISIBLE,
                                 RECT{kTextLeft, textTop, kTextRight, content + kMargin}, kStaticId);

  for (size_t slot = 0; slot < 4; ++slot) {
    if (state.buttons[slot].isEmpty()) continue;
    // A button after an empty slot opens a new group, and those directly following join it, so the
    // arrow keys move within that run.
    const bool startsGroup = slot == 0 || state.buttons[slot - 1].isEmpty();
    const DWORD style = startsGroup ? WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_MULTILINE | BS_DEFPUSHBUTTON
                                    : WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_MULTILINE;
    // The rectangle is provisional; LayoutDialogButtons receives the ids and labels once the
    // buttons exist.
    state.buttonWindows[slot] = MakeControl(box, u"button", state.buttons[slot], style, RECT{0, 0, 50, 14},
                                            kSlotResults[slot]);
  }
  auto idOf = [&](size_t slot) { return state.buttons[slot].isEmpty() ? 0 : kSlotResults[slot]; };
  LayoutDialogButtons(true, box, kSlotResults[0], state.buttons[0], idOf(1), state.buttons[1], idOf(2),
                      state.buttons[2], idOf(3), state.buttons[3], false);

  for (HWND button : state.buttonWindows) {
    if (button) {
      SetFocus(button);
      break;
    }
  }
  BringWindowToTop(box);
  SelectObject(dc, previousFont);
  ReleaseDC(box, dc);
  UpdateWindow(box);
  RECT r{};
  GetWindowRect(box, &r);
  // Makes the box topmost even when it has an owner and the template did not ask for it. The
  // rectangle is the one just read, so nothing moves.
  SetWindowPos(box, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW);
}

// The controls go while the box still exists, and their handles are cleared so that none stays
// stale in the state. The result becomes the return value of DialogBoxIndirectParamW.
void EndBox(HWND box, CBoxState& state, INT_PTR result) {
  for (HWND& button : state.buttonWindows) {
    if (button) DestroyWindow(button);
    button = nullptr;
  }
  for (HWND* control : {&state.textWindow, &state.iconWindow}) {
    if (*control) DestroyWindow(*control);
    *control = nullptr;
  }
  EndDialog(box, result);
}

// Escape and the close box send IDCANCEL. A box of one button has nothing to cancel: it answers
// that button, as if it had been pressed.
INT_PTR ResultOfCommand(const CBoxState& state, WPARAM wParam) {
  const int id = LOWORD(wParam);
  // With a labelled slot 3 IDCANCEL is a real button and passes through. Otherwise the loop looks
  // for a single labelled slot: with only slot 1 Escape gives IDYES, with slots 1 and 2 it stays
  // IDCANCEL.
  if (id != IDCANCEL || !state.buttons[2].isEmpty()) return id;
  int only = 0;
  for (size_t slot = 0; slot < state.buttons.size(); ++slot) {
    if (state.buttons[slot].isEmpty()) continue;
    if (only) return IDCANCEL;
    only = kSlotResults[slot];
  }
  return only ? only : IDCANCEL;
}

INT_PTR CustomMessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(box, GWLP_USERDATA, lParam);
      InitBox(box, *reinterpret_cast<CBoxState*>(lParam));
      // FALSE keeps the focus InitBox gave to the first button; TRUE would let the dialog manager
      // set its own.
      return FALSE;
    case WM_COMMAND:
      // The pointer is null until WM_INITDIALOG has stored it; a command before that is swallowed.
      if (auto* state = reinterpret_cast<CBoxState*>(GetWindowLongPtrW(box, GWLP_USERDATA)))
        EndBox(box, *state, ResultOfCommand(*state, wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void ShowHResultMessageBox(HWND owner, const QString& caption, const QString& text, const QString& button, HRESULT hr,
                           WORD icon) {
  // The cast to unsigned keeps a minus sign out of the hexadecimal code: E_ACCESSDENIED shows as
  // 0x80070005. Success codes other than 0, such as S_FALSE, add nothing.
  const QString shown =
      FAILED(hr) ? text + QStringLiteral("\n(0x") + QString::number(static_cast<quint32>(hr), 16) +
                       QStringLiteral(" - ") + FormatErrorMessage(hr) + u')'
                 : text;
  ShowCustomMessageBox(VisibleOrNull(owner), WStr(caption), WStr(shown), icon, button, QString(), QString(), QString());
}

void ShowErrorMessageBox(HWND owner, const QString& caption, const QString& text, const QString& button, HRESULT hr) {
  ShowHResultMessageBox(owner, caption, text, button, hr, kMessageBoxErrorIcon);
}

void ShowWarningMessageBox(HWND owner, const QString& caption, const QString& text, const QString& button,
                           HRESULT hr) {
  ShowHResultMessageBox(owner, caption, text, button, hr, kMessageBoxWarningIcon);
}

void ShowInfoMessageBox(HWND owner, const QString& caption, const QString& text, const QString& button, HRESULT hr) {
  ShowHResultMessageBox(owner, caption, text, button, hr, kMessageBoxInformationIcon);
}

int ShowQuestionMessageBox(HWND owner, const QString& caption, const QString& text, const QString& first,
                           const QString& second) {
  return ShowCustomMessageBox(VisibleOrNull(owner), WStr(caption), WStr(text), kMessageBoxQuestionIcon, first, second,
                              QString(), QString());
}

int ShowCustomMessageBox(HWND owner, LPCWSTR caption, LPCWSTR text, WORD icon, const QString& button1,
                         const QString& button2, const QString& button3, const QString& button4) {
  CBoxState state;
  state.caption = platform::QStr(caption);
  state.text = platform::QStr(text);
  state.icon = icon;
  state.buttons = {button1, button2, button3, button4};
  // The controls are made at initialisation, when the texts are measured.
  platform::ui::CDialogTemplate box;
  box.style = kBoxStyle;
  box.exStyle = AdjustExStyleForLanguage(VisibleOrNull(owner) ? 0 : WS_EX_TOPMOST);
  box.x = 50;
  box.y = 50;
  box.cx = 4000;
  box.cy = 400;
  const QByteArray bytes = box.Serialize();
  // Blocks until EndDialog, so the state and the template bytes on this stack stay valid for the
  // dialog. When the dialog cannot be created the answer is -1, which is none of the slot results.
  return static_cast<int>(DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                                                  reinterpret_cast<LPCDLGTEMPLATEW>(bytes.constData()), owner,
                                                  &CustomMessageBoxProc, reinterpret_cast<LPARAM>(&state)));
}
