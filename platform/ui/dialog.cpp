// Dialog templates, dialog windows, modal runs, the dialog manager's keys and CDialog.
#include "platform/ui/dialog.h"

#include <QEventLoop>
#include <QPointer>
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/modal_owner.h"
#include "platform/ui/resources.h"
#include "platform/ui/script.h"
#include "platform/ui/window_impl.h"
#include "platform/win/errors.h"
#include "platform/win/gdi.h"
#include "platform/win/numbers.h"
#include "platform/win/resources.h"
#include "platform/win/text.h"

namespace {

using platform::ui::CDialogItem;
using platform::ui::CDialogTemplate;

// What a dialog window keeps besides its window record.
struct CDialogState {
  // Null leaves every message to the defaults in DefDlgProcW.
  DLGPROC proc = nullptr;
  // With 4 by 8, one dialog unit is one pixel, since DialogUnitsToPixels divides by the same
  // numbers; CreateFromTemplate replaces this with the font's units.
  SIZE baseUnits{4, 8};
  HFONT font = nullptr;  // made for the template's font; deleted with the dialog
  // IDOK until the template has a default push button or DM_SETDEFID names another id.
  WORD defaultId = IDOK;
  bool modal = false;
  // Placed by nothing in its template (no position, no centring): centred on its owner once it
  // has initialised, unless it moved itself meanwhile.
  bool autoCentre = false;
  // Set by EndDialog. RunModal tests it before starting its loop, because a dialog may end itself
  // while it initialises.
  bool ended = false;
  INT_PTR result = 0;
  // Points at a local of RunModal, so it is set just for the time that loop runs and is null
  // otherwise.
  QEventLoop* loop = nullptr;
};

// Allocated once and not freed, so it outlives static destructors. A map keeps references to its
// entries valid while other dialogs come and go, which CreateFromTemplate relies on while it holds
// one.
std::map<HWND, CDialogState>& Dialogs() {
  static auto* d = new std::map<HWND, CDialogState>();
  return *d;
}

// Null for a window that CreateFromTemplate did not record and for one past WM_NCDESTROY. Look the
// state up again after running a dialog procedure or an event loop, as either may have destroyed
// the dialog.
CDialogState* StateOf(HWND dialog) {
  auto it = Dialogs().find(dialog);
  return it == Dialogs().end() ? nullptr : &it->second;
}

// A reader of template words that never reads past its end.
class CReader {
 public:
  CReader(const void* data, size_t size) : m_p(static_cast<const BYTE*>(data)), m_end(size) {}
  bool Read(void* out, size_t n) {
    // The second test catches a sum that wraps around size_t. On failure neither the position nor
    // the output changes.
    if (m_at + n > m_end || m_at + n < m_at) return false;
    std::memcpy(out, m_p + m_at, n);
    m_at += n;
    return true;
  }
  bool Word(WORD* w) { return Read(w, 2); }
  bool String(std::u16string* s) {
    s->clear();
    for (WORD w; Word(&w);) {
      if (!w) return true;
      s->push_back(static_cast<char16_t>(w));
    }
    return false;
  }
  // A string or 0xFFFF and an ordinal.
  bool StringOrOrdinal(std::u16string* s, WORD* ordinal) {
    // The first word decides the form: 0xFFFF means an ordinal follows, 0 is an empty string, and
    // anything else is already the first character. The caller tells them apart by the ordinal,
    // which is 0 for a string.
    WORD first;
    if (!Read(&first, 2)) return false;
    *ordinal = 0;
    s->clear();
    if (first == 0xFFFF) return Word(ordinal);
    if (!first) return true;
    s->push_back(static_cast<char16_t>(first));
    for (WORD w; Word(&w);) {
      if (!w) return true;
      s->push_back(static_cast<char16_t>(w));
    }
    return false;
  }
  // Rounds the offset from the template's start up, not the address: at 18 with boundary 4 it
  // gives (18 + 3) / 4 * 4 = 20. The result may lie past the end; the next Read then fails.
  void Align(size_t boundary) { m_at = (m_at + boundary - 1) / boundary * boundary; }
  bool Skip(size_t n) {
    if (m_at + n > m_end) return false;
    m_at += n;
    return true;
  }

 private:
  const BYTE* m_p;
  size_t m_end;
  size_t m_at = 0;
};

class CWriter {
 public:
  void Raw(const void* p, size_t n) { m_bytes.append(static_cast<const char*>(p), static_cast<qsizetype>(n)); }
  void Word(WORD w) { Raw(&w, 2); }
  void String(const std::u16string& s) {
    for (char16_t c : s) Word(c);
    Word(0);
  }
  // Pads with zero bytes counted from the buffer's start, which matches CReader::Align.
  void Align(int boundary) {
    while (m_bytes.size() % boundary) m_bytes.append('\0');
  }
  QByteArray m_bytes;
};

struct CAtomName {
  WORD atom;
  const char16_t* name;
};
// Used in both directions: Serialize turns a name into its atom, Parse an atom into its name.
constexpr CAtomName kAtoms[] = {{0x80, u"BUTTON"},    {0x81, u"EDIT"},     {0x82, u"STATIC"},
                                {0x83, u"LISTBOX"},   {0x84, u"SCROLLBAR"}, {0x85, u"COMBOBOX"}};

// The dialog's font face: the system's dialog faces stand for the GUI font's.
std::u16string DialogFace(const std::u16string& face) {
  QString f = QString::fromUtf16(face.data(), static_cast<qsizetype>(face.size()));
  if (f.isEmpty() || f.compare("MS Shell Dlg", Qt::CaseInsensitive) == 0 ||
      f.compare("MS Shell Dlg 2", Qt::CaseInsensitive) == 0)
  {
    LOGFONTW gui;
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
    return gui.lfFaceName;
  }
  return face;
}

// A modal dialog the template does not place and that did not move while it initialised opens
// centred on its owner (else on the work area), as the framework's dialogs do; a modeless one
// (its owner still enabled) stays where it is.
void CentreIfUnplaced(HWND window, const RECT& before) {
  // Needs the window's rectangle from before its initialisation; a changed left or top edge means
  // the dialog placed itself and is left there.
  CDialogState* state = StateOf(window);
  if (!state || !state->autoCentre || !IsWindow(window)) return;
  if (GetWindowLongW(window, GWL_STYLE) & (WS_VISIBLE | WS_CHILD)) return;
  RECT after{};
  GetWindowRect(window, &after);
  if (after.left != before.left || after.top != before.top) return;
  HWND owner = GetWindow(window, GW_OWNER);
  // The test goes by the owner's enabled state and not by CDialogState::modal. A dialog without an
  // owner passes it and is centred.
  if (owner && IsWindowEnabled(owner)) return;
  CWnd::FromHandle(window)->CenterWindow();
}

// Answers WM_INITDIALOG alone; FALSE for the rest sends DefDlgProcW on to its default handling,
// from where commands reach the CDialog by its own routes.
INT_PTR CALLBACK_CDialogProc(HWND window, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(window));
  if (!dialog) return TRUE;
  RECT before{};
  // Taken before OnInitDialog so that CentreIfUnplaced can see whether the handler moved the
  // window.
  GetWindowRect(window, &before);
  const INT_PTR result = dialog->OnInitDialog();
  CentreIfUnplaced(window, before);
  return result;
}

// Makes the window hidden, records its state, adds the controls, sends WM_INITDIALOG and shows the
// window last if the template asks for it. Modal and modeless dialogs both come through here.
// Returns null when the window could not be made or was destroyed during initialisation.
HWND CreateFromTemplate(const CDialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param, bool modal) {
  // A popup is owned by the top-level window even if the caller passed one of its children; a
  // WS_CHILD dialog keeps the owner itself as its parent.
  HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  // The font and its base units.
  HFONT font = nullptr;
  if (t.style & DS_SETFONT) {
    // Points become pixels: 8 points at 96 dpi give MulDiv(8, 96, 72) = 11. The minus sign asks
    // for that character height rather than a cell height.
    LOGFONTW lf = platform::MakeLogFont(DialogFace(t.fontFace).c_str(), -MulDiv(t.pointSize, platform::DisplayFacts().dpi, 72));
    font = CreateFontIndirectW(&lf);
  }
  // Kept apart from font because the stock font is shared: the dialog's state holds just a font
  // created here, and that is the one deleted.
  HFONT used = font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SIZE units = platform::ui::DialogBaseUnits(used);
  // The template's size is that of the client area; AdjustWindowRectEx adds the frame to it below.
  RECT client = platform::ui::DialogUnitsToPixels(RECT{0, 0, t.cx, t.cy}, units);
  RECT place = platform::ui::DialogUnitsToPixels(RECT{t.x, t.y, t.x, t.y}, units);
  // WS_VISIBLE is held back so that the window does not appear before its controls exist and
  // WM_INITDIALOG has run.
  DWORD style = t.style & ~WS_VISIBLE;
  DWORD exStyle = t.exStyle | ((t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
  RECT frame = client;
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  int width = frame.right - frame.left, height = frame.bottom - frame.top;
  POINT origin{place.left, place.top};
  // The template's position counts from the owner's client area unless DS_ABSALIGN makes it a
  // screen position.
  if (root && !(t.style & DS_ABSALIGN) && !(style & WS_CHILD)) ClientToScreen(root, &origin);
  // DS_CENTER overrides the template's position. In an area from 0 to 1000 a dialog 300 wide
  // starts at 0 + (1000 - 0 - 300) / 2 = 350.
  if ((t.style & DS_CENTER) && !(style & WS_CHILD)) {
    RECT area;
    if (root) {
      GetWindowRect(root, &area);
    } else {
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    }
    origin = POINT{area.left + (area.right - area.left - width) / 2, area.top + (area.bottom - area.top - height) / 2};
  }
  const char16_t* cls = t.className.empty() ? u"#32770" : t.className.c_str();
  HWND dialog = CreateWindowExW(exStyle, cls, t.caption.c_str(), style, origin.x, origin.y, width, height,
                                (style & WS_CHILD) ? owner : root, nullptr, nullptr, reinterpret_cast<LPVOID>(param));
  if (!dialog) {
    if (font) DeleteObject(font);
    return nullptr;
  }
  // Recorded once CreateWindowExW has returned, so messages sent during creation find no state and
  // get default handling. It must be in place before WM_INITDIALOG, because DefDlgProcW finds the
  // procedure through it.
  CDialogState& state = Dialogs()[dialog];
  state.proc = proc;
  state.baseUnits = units;
  state.font = font;
  state.modal = modal;
  state.autoCentre = t.x == 0 && t.y == 0 && !(t.style & (DS_CENTER | DS_ABSALIGN)) && !(style & WS_CHILD);
  SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(used), FALSE);
  HWND firstTab = nullptr;
  for (const CDialogItem& item : t.items) {
    // Converts both corners and subtracts, so neighbours that share an edge in units share it in
    // pixels too. With a base width of 7, x = 2 and cx = 1 run from 4 to 5, one pixel wide, though
    // one unit alone would round to 2.
    RECT r = platform::ui::DialogUnitsToPixels(RECT{item.x, item.y, item.x + item.cx, item.y + item.cy}, units);
    HWND control = CreateWindowExW(item.exStyle, item.className.c_str(), item.iconResource ? u"" : item.text.c_str(),
                                   item.style | WS_CHILD, r.left, r.top, r.right - r.left, r.bottom - r.top, dialog,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), nullptr, nullptr);
    // A control that cannot be made is left out and the dialog goes on without it.
    if (!control) continue;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(used), FALSE);
    if (item.iconResource)
      SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(item.iconResource))), 0);
    // The first enabled tab stop in template order is offered to WM_INITDIALOG as the control to
    // focus.
    if (!firstTab && (item.style & WS_TABSTOP) && !(item.style & WS_DISABLED)) firstTab = control;
    // The low four bits hold the button's type. If several items are default buttons, the last one
    // wins.
    if ((item.className == u"BUTTON" || item.className == u"Button") && (item.style & 0xF) == 1 /* BS_DEFPUSHBUTTON */)
      state.defaultId = item.id;
  }
  // The handler may have destroyed the control or the whole dialog, hence the IsWindow checks from
  // here on.
  if (SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTab), param) && firstTab && IsWindow(firstTab))
    SetFocus(firstTab);
  if (IsWindow(dialog) && (t.style & WS_VISIBLE)) ShowWindow(dialog, SW_SHOW);
  return IsWindow(dialog) ? dialog : nullptr;
}

// Blocks the owner, creates the dialog, waits for EndDialog and destroys the window. Under a
// script no event loop runs; the script's action stands in for the user. Returns -1 when the
// dialog could not be created.
INT_PTR RunModal(const CDialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param) {
  platform::ui::CUiRequest request;
  request.kind = platform::ui::CUiRequest::Kind::Dialog;
  request.caption = QString::fromUtf16(t.caption.data(), static_cast<qsizetype>(t.caption.size()));
  platform::ui::CUiScript* script = platform::ui::detail::Script();
  // Without a script the modal run may be refused; the caller then sees the same result as a
  // cancelled dialog.
  if (!script && !platform::ui::detail::MayShowModal(request)) return IDCANCEL;
  // The owner (or, for an ownerless box, the main window) takes no clicks or keys meanwhile.
  platform::ui::CModalOwner blocked(owner);
  if (!script) blocked.ActivateAfterwards();
  // Comes after the owner is blocked, because CentreIfUnplaced takes an enabled owner as the sign
  // of a modeless dialog.
  HWND dialog = CreateFromTemplate(t, owner, proc, param, true);
  INT_PTR result = -1;
  if (dialog) {
    CDialogState* state = StateOf(dialog);
    if (script) {
      // Read from the window rather than the template, as initialisation may have changed the
      // title.
      WCHAR title[256] = {};
      GetWindowTextW(dialog, title, 256);
      request.caption = platform::QStr(title);
      std::function<INT_PTR(HWND)> action;
      INT_PTR answer = IDCANCEL;
      if (platform::ui::detail::TakeAnswer(script, request, script->m_answers.dialogs, &action)) answer = action(dialog);
      // The action may have destroyed the dialog and with it the state, so the old pointer can't
      // be used.
      state = StateOf(dialog);
      // A result given to EndDialog, by the action or during initialisation, outranks the action's
      // return value. With neither an answer nor an EndDialog the result is IDCANCEL.
      result = state && state->ended ? state->result : answer;
    } else if (state && !state->ended) {
      ShowWindow(dialog, SW_SHOW);
      QEventLoop loop;
      // Lets EndDialog and WM_NCDESTROY stop the loop below.
      state->loop = &loop;
      loop.exec();
      state = StateOf(dialog);
      // No state means the window was destroyed while the loop ran, which counts as cancelling.
      result = state ? state->result : IDCANCEL;
      // Must be cleared before loop goes out of scope: DestroyWindow below leads to WM_NCDESTROY,
      // which calls quit on a loop that is still set.
      if (state) state->loop = nullptr;
    } else if (state) {
      // The dialog ended itself during WM_INITDIALOG. A loop started now would have nothing to
      // stop it, as the call to EndDialog is already past.
      result = state->result;
    }
    // EndDialog leaves a modal window alive, so it is destroyed here, after its result has been
    // read.
    if (IsWindow(dialog)) DestroyWindow(dialog);
  }
  return result;
}

// None both when the resource is missing and when its bytes do not parse. Parse copies what it
// reads, so the result does not depend on the resource's memory.
std::optional<CDialogTemplate> TemplateOf(HINSTANCE instance, LPCWSTR name) {
  HRSRC res = FindResourceW(instance, name, RT_DIALOG);
  if (!res) return std::nullopt;
  return CDialogTemplate::Parse(LockResource(LoadResource(instance, res)), SizeofResource(instance, res));
}

// Dialog templates in memory carry no size: they are read as far as their records reach.
constexpr size_t kUnbounded = size_t{1} << 20;

}  // namespace

namespace platform::ui {

// Writes the layout Parse reads: header, menu, class, caption, font if flagged, then the items. A
// change to one needs the same change in the other.
QByteArray CDialogTemplate::Serialize() const {
  CWriter w;
  DLGTEMPLATE h;
  // A font face switches DS_SETFONT on. If the style already has the flag, the point size and an
  // empty face are still written, because the reader expects them.
  h.style = style | (fontFace.empty() ? 0 : DS_SETFONT);
  h.dwExtendedStyle = exStyle;
  h.cdit = static_cast<WORD>(items.size());
  h.x = x;
  h.y = y;
  h.cx = cx;
  h.cy = cy;
  // 18 bytes, thanks to the two-byte packing in the header: 4 + 4 + 2 + 4 * 2. Default packing
  // would round it up to 20 and shift what follows.
  w.Raw(&h, sizeof h);
  w.Word(0);  // no menu
  if (className.empty())
    w.Word(0);
  else
    w.String(className);
  w.String(caption);
  if (h.style & DS_SETFONT) {
    w.Word(pointSize);
    w.String(fontFace);
  }
  for (const CDialogItem& item : items) {
    // Item records start on four-byte offsets; the strings before them can end on any even one.
    w.Align(4);
    DLGITEMTEMPLATE it;
    it.style = item.style;
    it.dwExtendedStyle = item.exStyle;
    it.x = item.x;
    it.y = item.y;
    it.cx = item.cx;
    it.cy = item.cy;
    it.id = item.id;
    w.Raw(&it, sizeof it);
    // Compared without case, so "Button" is written as atom 0x80 and reads back as "BUTTON".
    const CAtomName* atom = std::find_if(std::begin(kAtoms), std::end(kAtoms), [&](const CAtomName& a) {
      return QString::fromUtf16(a.name).compare(QString::fromUtf16(item.className.data(), static_cast<qsizetype>(item.className.size())), Qt::CaseInsensitive) == 0;
    });
    if (atom != std::end(kAtoms)) {
      w.Word(0xFFFF);
      w.Word(atom->atom);
    } else {
      w.String(item.className);
    }
    // The icon's ordinal takes the place of the text, so a text given along with it is not
    // written.
    if (item.iconResource) {
      w.Word(0xFFFF);
      w.Word(item.iconResource);
    } else {
      w.String(item.text);
    }
    w.Word(0);  // no creation data
  }
  return w.m_bytes;
}

// Reads fields strictly in stored order, since each one's position depends on the length of those
// before it. Data that ends early gives none rather than a partial template.
std::optional<CDialogTemplate> CDialogTemplate::Parse(const void* data, size_t size) {
  if (!data) return std::nullopt;
  CReader r(data, size);
  DLGTEMPLATE h;
  if (!r.Read(&h, sizeof h)) return std::nullopt;
  // The extended form starts with a version word and then 0xFFFF, which lands in the upper half of
  // style here.
  if ((h.style >> 16) == 0xFFFF) return std::nullopt;  // the extended form is not read
  CDialogTemplate t;
  t.style = h.style;
  t.exStyle = h.dwExtendedStyle;
  t.x = h.x;
  t.y = h.y;
  t.cx = h.cx;
  t.cy = h.cy;
  std::u16string menu;
  WORD ordinal;
  // The menu is read just to get past it. A class given as an ordinal leaves className empty, so
  // the dialog gets the standard class.
  if (!r.StringOrOrdinal(&menu, &ordinal) || !r.StringOrOrdinal(&t.className, &ordinal) || !r.String(&t.caption))
    return std::nullopt;
  // Without the flag there are no font fields in the data: pointSize keeps its default and
  // fontFace stays empty.
  if (h.style & DS_SETFONT) {
    if (!r.Word(&t.pointSize) || !r.String(&t.fontFace)) return std::nullopt;
  }
  for (WORD i = 0; i < h.cdit; ++i) {
    r.Align(4);
    DLGITEMTEMPLATE it;
    if (!r.Read(&it, sizeof it)) return std::nullopt;
    CDialogItem item;
    item.style = it.style;
    item.exStyle = it.dwExtendedStyle;
    item.x = it.x;
    item.y = it.y;
    item.cx = it.cx;
    item.cy = it.cy;
    item.id = it.id;
    WORD atom = 0;
    if (!r.StringOrOrdinal(&item.className, &atom)) return std::nullopt;
    if (atom) {
      // An atom outside the table rejects the whole template, not just this item.
      auto found = std::find_if(std::begin(kAtoms), std::end(kAtoms), [&](const CAtomName& a) { return a.atom == atom; });
      if (found == std::end(kAtoms)) return std::nullopt;
      item.className = found->name;
    }
    if (!r.StringOrOrdinal(&item.text, &item.iconResource)) return std::nullopt;
    WORD extra;
    if (!r.Word(&extra) || !r.Skip(extra)) return std::nullopt;
    t.items.push_back(std::move(item));
  }
  return t;
}

// Measures the 52 letters on the screen's device context. A null font means the default GUI font.
SIZE DialogBaseUnits(HFONT font) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW tm;
  GetTextMetricsW(dc, &tm);
  SIZE extent;
  const char16_t letters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  GetTextExtentPoint32W(dc, letters, 52, &extent);
  // The font is deselected before the context is released, so the caller is free to delete it.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // The average width of the letters, rounded, as the system computes it.
  return SIZE{(extent.cx / 26 + 1) / 2, tm.tmHeight};
}

// With base units 6 by 13, a corner at 50, 14 lands on 75, 23: 50 * 6 / 4 = 75, and 14 * 13 / 8 =
// 22.75 is rounded.
RECT DialogUnitsToPixels(const RECT& u, SIZE b) {
  return RECT{MulDiv(u.left, b.cx, 4), MulDiv(u.top, b.cy, 8), MulDiv(u.right, b.cx, 4), MulDiv(u.bottom, b.cy, 8)};
}

}  // namespace platform::ui

using platform::ui::detail::CWindow;
using platform::ui::detail::Find;

// The instance is not used. A template that does not parse gives null here and -1 from the modal
// functions.
HWND CreateDialogIndirectParamW(HINSTANCE, LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC proc, LPARAM param) {
  auto t = CDialogTemplate::Parse(dialogTemplate, kUnbounded);
  return t ? CreateFromTemplate(*t, owner, proc, param, false) : nullptr;
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE, LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC proc, LPARAM param) {
  auto t = CDialogTemplate::Parse(dialogTemplate, kUnbounded);
  return t ? RunModal(*t, owner, proc, param) : -1;
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  auto t = TemplateOf(instance, name);
  return t ? CreateFromTemplate(*t, owner, proc, param, false) : nullptr;
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  auto t = TemplateOf(instance, name);
  return t ? RunModal(*t, owner, proc, param) : -1;
}

// Marks the dialog as ended and stores the result but destroys nothing: RunModal destroys a modal
// dialog, while a modeless one is merely hidden and remains the caller's to destroy. It may be
// called before the loop exists, and a later call replaces the result.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  CDialogState* state = StateOf(dialog);
  if (!state) return FALSE;
  state->ended = true;
  state->result = result;
  if (state->loop) state->loop->quit();
  if (!state->modal) ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

// The dialog's own procedure sees each message first; a nonzero answer ends the handling, zero
// goes on to the defaults below.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  CDialogState* state = StateOf(dialog);
  if (state && state->proc) {
    // Cleared first so that an answer left by an earlier message is not returned for this one.
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
    INT_PTR r = state->proc(dialog, message, wParam, lParam);
    if (r) {
      // Messages whose answer is the procedure's own; others answer DWLP_MSGRESULT.
      if (message == WM_INITDIALOG || message == WM_CTLCOLOREDIT || message == WM_QUERYNEWPALETTE) return r;
      return IsWindow(dialog) ? GetWindowLongPtrW(dialog, DWLP_MSGRESULT) : 0;
    }
    if (!IsWindow(dialog)) return 0;
    // The procedure may have changed the table, so the state is fetched again before the defaults
    // use it.
    state = StateOf(dialog);
  }
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_CLOSE:
      // Closing becomes the Cancel command, so it takes the same path as the Cancel button and
      // Esc. The command is sent even if the dialog has no such button.
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
      return 0;
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(dialog, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case DM_GETDEFID:
      // The high word says that an id is present; IsDialogMessageW takes just the low word.
      return state ? MAKELONG(state->defaultId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
      if (state) state->defaultId = static_cast<WORD>(wParam);
      return TRUE;
    case WM_NEXTDLGCTL: {
      // A nonzero lParam means wParam is the window to focus; otherwise wParam chooses the
      // direction, nonzero for the previous tab stop.
      HWND next = lParam ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
      if (next) SetFocus(next);
      return 0;
    }
    // Ends the state's life. Quitting the loop lets RunModal return when the window was destroyed
    // without EndDialog, and erasing the entry is how it recognises that case.
    case WM_NCDESTROY: {
      LRESULT r = DefWindowProcW(dialog, message, wParam, lParam);
      if (state) {
        if (state->loop) state->loop->quit();
        if (state->font) DeleteObject(state->font);
        Dialogs().erase(dialog);
      }
      return r;
    }
    default:
      return DefWindowProcW(dialog, message, wParam, lParam);
  }
}

// Collects the dialog's direct children in sibling order and steps through them, wrapping at both
// ends. With stops A, B, C, the one after C is A and the one before A is C. Null when there is no
// stop.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> stops;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    CWindow* w = Find(c);
    // One comparison checks that the control is a tab stop, visible and not disabled.
    if (w && (w->style & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) == (WS_TABSTOP | WS_VISIBLE)) stops.push_back(c);
  }
  if (stops.empty()) return nullptr;
  auto it = std::find(stops.begin(), stops.end(), control);
  // A control outside the list, such as a null focus, enters at the first stop, or at the last
  // when going backwards.
  if (it == stops.end()) return previous ? stops.back() : stops.front();
  if (previous) return it == stops.begin() ? stops.back() : *std::prev(it);
  return std::next(it) == stops.end() ? stops.front() : *std::next(it);
}

// TRUE means the message is used up and must not be dispatched. Tab, Enter, Esc and F1 act on
// WM_KEYDOWN; the characters they produce are swallowed on WM_CHAR, so that a control does not
// receive them as typed text.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
  if (!msg || !IsWindow(dialog) || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))) return FALSE;
  HWND focus = GetFocus();
  CWindow* f = Find(focus);
  const bool multiLineEdit = f && f->cls->builtin == platform::ui::detail::Builtin::Edit && (f->style & ES_MULTILINE);
  if (msg->message == WM_CHAR) {
    // The characters of the keys the dialog took.
    if (msg->wParam == u'\t' || msg->wParam == 0x1B) return TRUE;
    // Enter stays with the control just in a multi-line edit that has ES_WANTRETURN; the
    // WM_KEYDOWN branch uses the same condition.
    if (msg->wParam == u'\r' && !(multiLineEdit && (f->style & ES_WANTRETURN))) return TRUE;
    return FALSE;
  }
  if (msg->message != WM_KEYDOWN) return FALSE;
  switch (msg->wParam) {
    case VK_TAB: {
      // A negative key state means Shift is held, which reverses the direction.
      HWND next = GetNextDlgTabItem(dialog, focus, GetKeyState(VK_SHIFT) < 0);
      if (next) SetFocus(next);
      return TRUE;
    }
    case VK_RETURN: {
      if (multiLineEdit && (f->style & ES_WANTRETURN)) return FALSE;
      // A focused push button is pressed; otherwise the default button.
      WORD id = LOWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0));
      // Types 0 and 1 are the plain and the default push button. With the focus on a check box or
      // radio button, Enter still goes to the default button.
      if (f && f->cls->builtin == platform::ui::detail::Builtin::Button && (f->style & 0xF) <= 1) id = static_cast<WORD>(f->id);
      HWND button = GetDlgItem(dialog, id);
      // A disabled button uses up Enter without a command. If no control has the id, the command
      // is sent all the same, so IDOK works in a dialog without an OK button.
      if (button && !IsWindowEnabled(button)) return TRUE;
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
      return TRUE;
    }
    case VK_ESCAPE:
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
      return TRUE;
    case VK_F1: {
      HELPINFO info;
      info.iContextType = HELPINFO_WINDOW;
      info.iCtrlId = focus ? GetDlgCtrlID(focus) : 0;
      info.hItemHandle = focus ? focus : dialog;
      GetCursorPos(&info.MousePos);
      // Help goes to the focused control if it lies inside the dialog, else to the dialog itself.
      SendMessageW(focus && IsChild(dialog, focus) ? focus : dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// Works just for windows with a dialog state, as it needs the units of that dialog's font;
// otherwise the rectangle stays unchanged.
BOOL MapDialogRect(HWND dialog, LPRECT rect) {
  CDialogState* state = StateOf(dialog);
  if (!state || !rect) return FALSE;
  *rect = platform::ui::DialogUnitsToPixels(*rect, state->baseUnits);
  return TRUE;
}

// Units of the default GUI font, not of a particular dialog: width in the low word, height in the
// high word.
LONG GetDialogBaseUnits() {
  SIZE s = platform::ui::DialogBaseUnits(nullptr);
  return static_cast<LONG>(MAKELONG(static_cast<WORD>(s.cx), static_cast<WORD>(s.cy)));
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowTextW(c, text) : FALSE;
}

// A missing control gives an empty string and 0, the same as an empty one.
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int size) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) {
    if (text && size > 0) text[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextW(c, text, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // The value 0xFFFFFFFF is written as -1 when signed and as 4294967295 when not.
  std::string s = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  return SetDlgItemTextW(dialog, id, platform::Utf8ToUtf16(s).c_str());
}

// Returns 0 both for the number 0 and on failure, so a caller that must tell them apart needs
// translated. A missing control or an empty text counts as a failure.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  WCHAR buffer[64] = {};
  GetDlgItemTextW(dialog, id, buffer, 64);
  QString text = platform::QStr(buffer).trimmed();
  bool ok = false;
  // Parsed in 64 bits so that the whole unsigned range fits; the next line then narrows it to the
  // 32-bit range asked for. "4294967295" passes as unsigned and fails as signed.
  long long v = text.toLongLong(&ok);
  ok = ok && (isSigned ? (v >= INT32_MIN && v <= INT32_MAX) : (v >= 0 && v <= UINT32_MAX));
  if (translated) *translated = ok ? TRUE : FALSE;
  return ok ? static_cast<UINT>(v) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) return FALSE;
  SendMessageW(c, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  return c ? static_cast<UINT>(SendMessageW(c, BM_GETCHECK, 0, 0)) : 0;
}

// Both ends are included and missing ids are skipped. A check id outside the range clears the
// whole group.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  for (int id = first; id <= last; ++id)
    if (HWND c = GetDlgItem(dialog, id)) SendMessageW(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SendMessageW(c, message, wParam, lParam) : 0;
}

// A template built in code wins over the resource id. An empty result fails in Parse, so callers
// need no separate check for a missing resource.
QByteArray CDialog::TemplateBytes() const {
  if (!m_template.isEmpty()) return m_template;
  LPCWSTR name = MAKEINTRESOURCEW(static_cast<WORD>(m_templateId));
  HMODULE module = AfxFindResourceHandle(name, RT_DIALOG);
  HRSRC res = FindResourceW(module, name, RT_DIALOG);
  if (!res) return {};
  return QByteArray(static_cast<const char*>(LockResource(LoadResource(module, res))), static_cast<qsizetype>(SizeofResource(module, res)));
}

INT_PTR CDialog::DoModal() {
  QByteArray bytes = TemplateBytes();
  auto t = CDialogTemplate::Parse(bytes.constData(), static_cast<size_t>(bytes.size()));
  if (!t) return -1;
  // Set before the window is made, so that the new window can be tied to this object;
  // CALLBACK_CDialogProc later finds the object by its handle.
  platform::ui::detail::SetCreatingObject(this);
  // Without a parent, the application's main window becomes the owner.
  INT_PTR r = RunModal(*t, SafeHwnd(m_pParentWnd ? m_pParentWnd : AfxGetMainWnd()), &CALLBACK_CDialogProc, 0);
  platform::ui::detail::SetCreatingObject(nullptr);
  return r;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  m_templateId = templateId;
  // TemplateBytes prefers m_template, so a template left from earlier would hide the id given
  // here.
  m_template.clear();
  m_pParentWnd = parent;
  QByteArray bytes = TemplateBytes();
  auto t = CDialogTemplate::Parse(bytes.constData(), static_cast<size_t>(bytes.size()));
  if (!t) return FALSE;
  platform::ui::detail::SetCreatingObject(this);
  HWND h = CreateFromTemplate(*t, SafeHwnd(parent ? parent : AfxGetMainWnd()), &CALLBACK_CDialogProc, 0, false);
  platform::ui::detail::SetCreatingObject(nullptr);
  return h != nullptr;
}

BOOL CDialog::CreateIndirect(const CDialogTemplate& dialogTemplate, CWnd* parent) {
  // Kept so that TemplateBytes returns this template from now on; the window itself is built
  // straight from the argument.
  m_template = dialogTemplate.Serialize();
  m_pParentWnd = parent;
  platform::ui::detail::SetCreatingObject(this);
  HWND h = CreateFromTemplate(dialogTemplate, SafeHwnd(parent ? parent : AfxGetMainWnd()), &CALLBACK_CDialogProc, 0, false);
  platform::ui::detail::SetCreatingObject(nullptr);
  return h != nullptr;
}

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

BOOL CDialog::OnInitDialog() { return TRUE; }
// For a modeless dialog this just hides the window, so a class that wants it destroyed has to
// override both OnOK and OnCancel.
void CDialog::OnOK() { EndDialog(IDOK); }
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  // Limits the dialog's key handling to keyboard messages for the dialog or its descendants;
  // others pass on untouched.
  if (msg->message >= WM_KEYDOWN && msg->message <= WM_SYSCHAR && (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd)))
    return IsDialogMessageW(m_hWnd, msg);
  return FALSE;
}

BOOL CDialog::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  // The dialog's own handlers come first; the application is asked just about commands and their
  // UI updates that nobody here took.
  if (CWnd::OnCmdMsg(id, code, extra, info)) return TRUE;
  // The application has the last word on commands.
  if ((code != CN_COMMAND && code != CN_UPDATE_COMMAND_UI) || id == 0 || id >= 0xF000) return FALSE;
  CWinApp* app = AfxGetApp();
  return app ? app->OnCmdMsg(id, code, extra, info) : FALSE;
}

BOOL CDialog::OnCommandMap(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  // These point to virtual members, so an override of OnOK or OnCancel in a derived class is the
  // one that runs.
  static const CCommandMap<CDialog> map{CCommandMap<CDialog>::Command(IDOK, &CDialog::OnOK),
                                        CCommandMap<CDialog>::Command(IDCANCEL, &CDialog::OnCancel)};
  return map.Dispatch(this, id, code, extra, info) || CWnd::OnCommandMap(id, code, extra, info);
}

void CDialog::GotoDlgCtrl(CWnd* control) {
  // TRUE marks wParam as a window handle; the two methods below pass FALSE, which makes it a
  // direction.
  if (control) SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), TRUE);
}
void CDialog::NextDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 0, FALSE); }
void CDialog::PrevDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 1, FALSE); }

void CDialog::SetDlgItemText(int id, const QString& text) { ::SetDlgItemTextW(m_hWnd, id, platform::WStr(text)); }

QString CDialog::GetDlgItemText(int id) const {
  HWND c = ::GetDlgItem(m_hWnd, id);
  if (!c) return {};
  int n = GetWindowTextLengthW(c);
  // One more than the length, for the terminating zero.
  std::u16string buffer(static_cast<size_t>(n) + 1, u'\0');
  GetWindowTextW(c, buffer.data(), n + 1);
  // Measured again up to the terminator, since the text copied may be shorter than the length
  // reported before.
  return QString::fromUtf16(buffer.data(), static_cast<qsizetype>(platform::WideLength(buffer.data())));
}
