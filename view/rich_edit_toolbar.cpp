// The "Fonts" toolbar of the in-place text editor: its window, its commands and its state.
#include "view/rich_edit_toolbar.h"

#include <cmath>

#include "annotations/annotation_props.h"
#include "annotations/font_info.h"
#include "annotations/font_info_prop.h"
#include "core/lang/gui_lang.h"
#include "core/lang/resource_manager.h"
#include "core/stats/stat_collector.h"
#include "core/ui/dialog_layout.h"
#include "dialogs/symbol_grid_popup.h"
#include "platform/ui/app.h"
#include "platform/ui/resources.h"
#include "platform/ui/winuser.h"
#include "platform/win/display_facts.h"
#include "platform/win/fonts.h"
#include "platform/win/gdi.h"
#include "platform/win/window_constants.h"
#include "view/rich_edit_wrapper.h"

namespace {

constexpr int kUsageFormatting = 9;
constexpr int kButtonSize = 20;
constexpr int kGap = 4;
constexpr int kListTop = 4;
constexpr int kListBottom = 220;
constexpr int kSelectionFieldHeight = 16;
constexpr int kSymbolRowHeight = 30;
// Eight buttons 50 wide at steps of 52 take 7 * 52 + 50 = 414, the row width; change these
// together.
constexpr int kGroupWidth = 50, kGroupHeight = 24, kGroupStep = 52, kGroupRowWidth = 414;
constexpr UINT kStatePeriod = 250;

// The symbols of the eight groups, as UTF-8.
struct SymbolGroupText {
  // The grid may have more cells than symbols: the third group has 4 * 2 = 8 cells for 7 symbols.
  // InsertSymbol refuses the empty ones.
  int rows;
  int columns;
  const char* symbols;
};
constexpr SymbolGroupText kSymbolGroupTexts[] = {
    {8, 2, "≠≟≤≥≮≯≡≢≪≫≅≈≦≧±∓"},
    {4, 3, "∞÷Ʃπ¼½¾℉℃±∓∏"},
    {4, 2, "√∛∜÷∏Ʃπ"},
    {5, 3, "∀∃∄∉∈∋∌∴∵∨∧⇒∎"},
    {5, 3, "∅⊂⊃⊄⊅⊆⊇⊈⊉⊊⊋∪∩"},
    {3, 3, "∫∬∭∮∯∰∱∲∳"},
    {8, 3, "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ"},
    {9, 3, "αβγδεζηθικλμνξοπρςστυφχψω"},
};

HICON LoadToolbarIcon(WORD id, int size) {
  return static_cast<HICON>(LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, 0));
}

int ScreenDpi() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
  ::ReleaseDC(nullptr, screen);
  // Falls back to 96 when the screen reports no resolution, so the scale worked out from it is
  // never zero.
  return dpi > 0 ? dpi : 96;
}

bool IsRightToLeftUi() {
  IGUILang* lang = GetGUILang();
  return lang && lang->IsRightToLeft();
}

void LogFormatting(const char* letters, const char* what, bool state) {
  if (IStatCollector* stats = GetStatCollector()) stats->Log(kUsageFormatting, letters, what, state ? 1 : 0);
}

}  // namespace

const std::vector<CSymbolGroup>& SymbolGroups() {
  // Built on the first call and kept, so the returned reference and its elements stay valid for
  // later callers.
  static const std::vector<CSymbolGroup> groups = [] {
    std::vector<CSymbolGroup> made;
    for (const SymbolGroupText& text : kSymbolGroupTexts) {
      CSymbolGroup group{text.rows, text.columns, {}};
      const QString all = QString::fromUtf8(text.symbols);
      // A QChar is one UTF-16 unit. That gives one cell per symbol as long as the table holds only
      // characters up to U+FFFF; one above that would split into two cells.
      for (QChar c : all) group.symbols.push_back(QString(c));
      made.push_back(std::move(group));
    }
    return made;
  }();
  return groups;
}

CSize RichEditToolbarSize(int dpi, int captionHeight) {
  const double s = dpi / 96.0;
  // Only the two lists grow with the DPI, 146 and 44 pixels wide at 96, and the buttons keep their
  // size. At 144 DPI s is 1.5, so the extra is 22 + 73 = 95 and the width 535; a caption of 23
  // gives a height of 28 + 11 + 14 = 53.
  const int extraWidth = s <= 1 ? 0 : static_cast<int>(44 * (s - 1)) - static_cast<int>(-146 * (s - 1));
  const int extraHeight = captionHeight / 2 + 14;
  return CSize(440 + extraWidth, 28 + extraHeight);
}

CRichEditToolBar::CRichEditToolBar() = default;

CRichEditToolBar::~CRichEditToolBar() {
  // Does nothing when the editor has already called Destroy.
  Destroy();
  if (IStatCollector* stats = GetStatCollector()) stats->Log(kUsageFormatting, "s", "Finish");
}

void CRichEditToolBar::Destroy() {
  if (!m_hWnd) return;
  KillTimer(kStateTimer);
  // The group buttons and the separator exist only while the symbol row is open, so each handle is
  // tested first.
  for (CXPToolbarPushButton& group : m_groups)
    if (group.m_hWnd) group.DestroyWindow();
  if (m_separator.m_hWnd) m_separator.DestroyWindow();
  DestroyWindow();
  // Without a map OnSizeChosen returns early and UpdateState shows no size; the next Place builds
  // a new one.
  m_sizeMap.reset();
}

CXPToolbarPushButton& CRichEditToolBar::Button(UINT id) {
  switch (id) {
    case kBold: return m_bold;
    case kItalic: return m_italic;
    case kUnderline: return m_underline;
    case kLeft: return m_left;
    case kCentre: return m_centre;
    case kRight: return m_right;
    case kBullets: return m_bullets;
    case kColour: return m_colour;
    case kSubscript: return m_subscript;
    case kSuperscript: return m_superscript;
    case kSymbols: return m_symbols;
    // Ids 164 to 171 give groups 0 to 7, and any other id is clamped to the nearest end. The casts
    // to int come before the subtraction so that an id below kFirstGroup turns negative instead of
    // wrapping to a huge value.
    default: return m_groups[std::clamp<int>(static_cast<int>(id) - static_cast<int>(kFirstGroup), 0, 7)];
  }
}

// ---- The window ----

void CRichEditToolBar::CreateButton(CXPToolbarPushButton& button, UINT id, WORD icon, int left) {
  button.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(left, 4, left + kButtonSize, 4 + kButtonSize), this,
                id);
  // Icon 0 means no icon; the colour button is made this way.
  if (icon) {
    // The button keeps copies of the icon.
    HICON image = LoadToolbarIcon(icon, 16);
    button.SetIcons(image, image, image);
    if (image) ::DestroyIcon(image);
  }
}

void CRichEditToolBar::CreateToolbar() {
  const int dpi = ScreenDpi();
  const double s = dpi / 96.0;
  const CSize size = RichEditToolbarSize(dpi, GetSystemMetrics(SM_CYCAPTION));
  CWnd* main = AfxGetMainWnd();
  // On failure m_hWnd stays null, which Place tests before it touches any control.
  if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE, u"#32770", u"",
                WS_POPUP | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU, CRect(0, 0, size.cx, size.cy), main, 0))
    return;
  const bool rightToLeft = IsRightToLeftUi();
  if (rightToLeft) SetWindowRightToLeft(m_hWnd, true, false);

  HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  // The rectangle of a combo box includes its dropped list, hence a bottom of 220 in a window far
  // lower than that.
  m_fontList.CreateOrMove(CRect(4, kListTop, 4 + static_cast<int>(146 * s), kListBottom), this);
  if (rightToLeft) SetWindowRightToLeft(m_fontList.m_hWnd, true, false);
  m_fontList.ShowWindow(SW_HIDE);
  m_fontList.SetFont(font);
  // Index -1 addresses the selection field, not the rows of the list.
  m_fontList.SetItemHeight(-1, kSelectionFieldHeight);
  m_fontList.ShowWindow(SW_SHOW);

  // The next control is placed from the real right edge, read back in client coordinates, because
  // the list's width depends on the DPI.
  CRect fontRect;
  m_fontList.GetWindowRect(&fontRect);
  ScreenToClient(&fontRect);
  const int sizeLeft = fontRect.right + 4;
  m_sizeList.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_HASSTRINGS | CBS_DROPDOWNLIST,
                    CRect(sizeLeft, kListTop, sizeLeft + static_cast<int>(44 * s), kListBottom), this, kSizeList);
  m_sizeList.SetItemHeight(-1, kSelectionFieldHeight);
  m_sizeList.SetFont(font);

  CRect sizeRect;
  m_sizeList.GetWindowRect(&sizeRect);
  ScreenToClient(&sizeRect);
  // One row: the character styles, the colour, the paragraph formats, the symbols.
  struct Slot {
    CXPToolbarPushButton* button;
    UINT id;
    WORD icon;
    int gapBefore;
  };
  // Eleven buttons of 20 and three gaps of 4 take 232 pixels. At 96 DPI the row starts near 202
  // and ends near 434, within the 440 of RichEditToolbarSize, so another button needs a wider
  // window too.
  const Slot row[] = {{&m_bold, kBold, 392, 0},
                      {&m_italic, kItalic, 394, 0},
                      {&m_underline, kUnderline, 397, 0},
                      {&m_colour, kColour, 0, kGap},
                      {&m_left, kLeft, 398, kGap},
                      {&m_centre, kCentre, 395, 0},
                      {&m_right, kRight, 396, 0},
                      {&m_bullets, kBullets, 393, 0},
                      {&m_subscript, kSubscript, 1570, 0},
                      {&m_superscript, kSuperscript, 1571, 0},
                      {&m_symbols, kSymbols, 1572, kGap}};
  int x = sizeRect.right + 4;
  for (const Slot& slot : row) {
    x += slot.gapBefore;
    CreateButton(*slot.button, slot.id, slot.icon, x);
    x += kButtonSize;
  }
  Invalidate();
  IKavraResourceManager* texts = GetResourceManager();
  SetWindowText(texts ? texts->Translate("Fonts") : QStringLiteral("Fonts"));
}

// May be called again for the same window: the window is created only when there is none, while
// the owner, the size map, the size list and the position are renewed each time.
void CRichEditToolBar::Place(CWnd* view, const RECT& editorRect, CRichEditWrapper* owner, float scale) {
  m_owner = owner;
  if (!m_hWnd) CreateToolbar();
  if (!m_hWnd) return;
  m_sizeMap = std::make_unique<CFontSizeMap>(scale);
  m_sizeList.ResetContent();
  // Rows go in by map index and the list is created without sorting, so row i is map entry i.
  // UpdateState relies on this when it selects the row from IndexOfRealSize.
  for (int i = 0; i < m_sizeMap->GetCount(); ++i) {
    const int shown = m_sizeMap->GetShownSize(i);
    const int item = m_sizeList.AddString(QString::number(shown));
    // The shown size is kept as item data, so OnSizeChosen can map it to the real size without
    // parsing the row's text.
    m_sizeList.SetItemData(item, static_cast<DWORD_PTR>(shown));
  }
  // Above the box, or below it when the screen's top is in the way.
  CRect window;
  GetWindowRect(&window);
  POINT corner{editorRect.left, editorRect.top};
  // The editor's rectangle is in the view's client coordinates, while a popup window is placed in
  // screen coordinates.
  if (view && view->m_hWnd) view->ClientToScreen(&corner);
  // With a window height of 53, a box at screen top 300 puts the toolbar at 300 - 53 - 24 = 223. A
  // box at 50 would give -27, so with a box height of 40 the toolbar goes below, at 50 + 40 + 24 =
  // 114.
  int top = corner.y - window.Height() - 24;
  if (top < 0) top = corner.y + (editorRect.bottom - editorRect.top) + 24;
  SetWindowPos(nullptr, std::max<int>(corner.x, 0), top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Shown without activation so the keyboard focus stays in the editor; UpdateState reads nothing
  // while the editor lacks it.
  ShowWindow(SW_SHOWNOACTIVATE);
  // Setting a timer with an id already running on the window replaces it, so calling Place again
  // doesn't add a second one.
  SetTimer(kStateTimer, kStatePeriod);
}

// ---- Commands ----

BOOL CRichEditToolBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const WORD code = HIWORD(wParam);
  if (id == kFontList || id == kSizeList) {
    // The font list remembers the pick first (reflected), then the face applies here.
    CWnd::OnCommand(wParam, lParam);
    if (code == CBN_SELCHANGE) id == kFontList ? OnFontChosen() : OnSizeChosen();
    return TRUE;
  }
  // Only clicks are commands here; other button notifications go to the base class.
  if (code != BN_CLICKED) return CWnd::OnCommand(wParam, lParam);
  switch (id) {
    case kBold: OnBold(); break;
    case kItalic: OnItalic(); break;
    case kUnderline: OnUnderline(); break;
    case kLeft: OnLeft(); break;
    case kCentre: OnCenter(); break;
    case kRight: OnRight(); break;
    case kBullets: OnBullets(); break;
    case kColour: OnColour(); break;
    case kSubscript: OnSubscript(); break;
    case kSuperscript: OnSuperscript(); break;
    case kSymbols: OnSymbols(); break;
    default:
      if (id >= kFirstGroup && id < kFirstGroup + 8) {
        OnSymbolGroup();
        break;
      }
      return CWnd::OnCommand(wParam, lParam);
  }
  return TRUE;
}

void CRichEditToolBar::FocusEditor() {
  if (m_owner) m_owner->SetFocus();
}

void CRichEditToolBar::ApplyEffect(CXPToolbarPushButton& button, DWORD mask, DWORD effect) {
  // The button flips first and its new state decides between setting and clearing. For Bold the
  // mask is CFM_BOLD and the effects are CFE_BOLD or 0.
  button.SetPushed(!button.IsPushed());
  if (m_owner) {
    CHARFORMAT2W format;
    m_owner->GetSelectionCharFormat(format);
    // Only the bits in the mask are applied, so overwriting all of dwEffects leaves the
    // selection's other effects alone.
    format.dwMask = mask;
    format.dwEffects = button.IsPushed() ? effect : 0;
    m_owner->ApplyCharFormat(format);
  }
}

void CRichEditToolBar::OnUnderline() {
  ApplyEffect(m_underline, CFM_UNDERLINE, CFE_UNDERLINE);
  LogFormatting("sb", "Underline", m_underline.IsPushed());
  FocusEditor();
}

void CRichEditToolBar::SetAlignment(WORD alignment) {
  if (!m_owner) return;
  PARAFORMAT2 paragraph;
  m_owner->GetParaFormat(paragraph);
  paragraph.dwMask = PFM_ALIGNMENT;
  paragraph.wAlignment = alignment;
  m_owner->SetParaFormat(paragraph);
}

void CRichEditToolBar::OnLeft() {
  m_left.SetPushed(!m_left.IsPushed());
  // The alignment is sent only when the click pressed the button. A click on a pressed Left
  // changes no text, and UpdateState sets the button from the paragraph again.
  if (m_left.IsPushed()) {
    m_centre.SetPushed(false);
    m_right.SetPushed(false);
    SetAlignment(PFA_LEFT);
  }
  LogFormatting("sb", "Left Justify", m_left.IsPushed());
  FocusEditor();
}

void CRichEditToolBar::OnCenter() {
  // No button is touched here; UpdateState presses Centre and releases the others once it reads
  // the new alignment back. The state logged below is therefore the one from before the click.
  SetAlignment(PFA_CENTER);
  LogFormatting("sb", "Center Justify", m_centre.IsPushed());
  FocusEditor();
}

void CRichEditToolBar::OnRight() {
  m_right.SetPushed(!m_right.IsPushed());
  if (m_right.IsPushed()) {
    m_centre.SetPushed(false);
    m_left.SetPushed(false);
    SetAlignment(PFA_RIGHT);
  }
  LogFormatting("sb", "Right Justify", m_right.IsPushed());
  FocusEditor();
}

void CRichEditToolBar::OnBullets() {
  m_bullets.SetPushed(!m_bullets.IsPushed());
  if (m_owner) {
    PARAFORMAT2 paragraph;
    m_owner->GetParaFormat(paragraph);
    // The paragraph decides, not the button. A selection of mixed numbering comes back without
    // PFM_NUMBERING in its mask and so takes the other branch, where the whole selection gets
    // bullets.
    if ((paragraph.dwMask & PFM_NUMBERING) && paragraph.wNumbering == PFN_BULLET) {
      paragraph.wNumbering = PFN_NONE;
      // The indents go together with the bullet, otherwise the text would stay indented with
      // nothing in front of it.
      paragraph.dxOffset = 0;
      paragraph.dxStartIndent = 0;
      paragraph.dwMask = PFM_NUMBERING | PFM_OFFSET | PFM_STARTINDENT;
    } else {
      paragraph.wNumbering = PFN_BULLET;
      paragraph.dwMask = PFM_NUMBERING;
      // An offset the paragraph already has is kept and only the numbering is sent. With none, 4
      // is set so that wrapped lines start to the right of the bullet.
      if (paragraph.dxOffset == 0) {
        paragraph.dxOffset = 4;
        paragraph.dwMask = PFM_NUMBERING | PFM_OFFSET | PFM_STARTINDENT;
      }
    }
    m_owner->SetParaFormat(paragraph);
  }
  LogFormatting("sb", "Bullet", m_bullets.IsPushed());
  FocusEditor();
}

void CRichEditToolBar::OnColour() {
  // The button stays pressed while the colour chooser is open and is released when it returns.
  m_colour.SetPushed(true);
  // Stays -2 when the selection's colour can't be read; the chooser and the log then get that
  // value.
  COLORREF color = static_cast<COLORREF>(-2);
  if (m_owner) {
    CColorProp current(ANNPROP_COLOR, -2);
    if (m_owner->GetSelectionProperty(current) == S_OK) color = static_cast<COLORREF>(current.Value());
    CRect button;
    m_colour.GetWindowRect(&button);
    COLORREF chosen = color;
    if (m_owner->Host() &&
        m_owner->Host()->ChooseTextColor(this, POINT{button.left, button.bottom + 1}, color, &chosen)) {
      color = chosen;
      m_owner->SetSelectionProperty(CColorProp(ANNPROP_COLOR, static_cast<LONG>(chosen)));
    }
  }
  if (IStatCollector* stats = GetStatCollector()) stats->Log(kUsageFormatting, "sb", "Color", static_cast<int>(color));
  m_colour.SetPushed(false);
  FocusEditor();
}

void CRichEditToolBar::OnSubscript() {
  m_subscript.SetPushed(!m_subscript.IsPushed());
  if (m_subscript.IsPushed()) m_superscript.SetPushed(false);
  if (!m_owner) return;
  CHARFORMAT2W format;
  m_owner->GetSelectionCharFormat(format);
  // Both bits are in the mask, so setting subscript also removes superscript, and effects of 0
  // bring the text back to the baseline.
  format.dwMask = CFM_SUBSCRIPT | CFM_SUPERSCRIPT;
  format.dwEffects = m_subscript.IsPushed() ? CFE_SUBSCRIPT : 0;
  m_owner->ApplyCharFormat(format);
}

void CRichEditToolBar::OnSuperscript() {
  m_superscript.SetPushed(!m_superscript.IsPushed());
  if (m_superscript.IsPushed()) m_subscript.SetPushed(false);
  if (!m_owner) return;
  CHARFORMAT2W format;
  m_owner->GetSelectionCharFormat(format);
  // The same mask as in OnSubscript, for the same reason: one write replaces either state by the
  // other.
  format.dwMask = CFM_SUBSCRIPT | CFM_SUPERSCRIPT;
  format.dwEffects = m_superscript.IsPushed() ? CFE_SUPERSCRIPT : 0;
  m_owner->ApplyCharFormat(format);
}

void CRichEditToolBar::OnFontChosen() {
  const int item = m_fontList.GetCurSel();
  if (item < 0 || !m_owner) return;
  const QString face = m_fontList.GetLBText(item);
  CHARFORMAT2W format;
  m_owner->GetSelectionCharFormat(format);
  format.dwMask = CFM_FACE | CFM_CHARSET;
  format.szFaceName = face;
  // The character set comes from the low byte of the row's item data and is sent with the face, so
  // the text doesn't keep the set of its former font.
  format.bCharSet = static_cast<BYTE>(m_fontList.GetItemData(item) & 0xFF);
  m_owner->ApplyCharFormat(format);
  if (IStatCollector* stats = GetStatCollector()) stats->Log(kUsageFormatting, "su", "Name", face);
  FocusEditor();
}

void CRichEditToolBar::OnSizeChosen() {
  const int item = m_sizeList.GetCurSel();
  if (item < 0 || !m_owner || !m_sizeMap) return;
  // The row holds the size as it looks at the editor's scale; the map turns it into the size
  // stored in the text. A result of 0 or less applies nothing.
  const int real = m_sizeMap->RealSizeOf(static_cast<int>(m_sizeList.GetItemData(item)));
  if (real <= 0) return;
  // Sizes are the text's own units, as the font of a text object holds them.
  CFontInfo font;
  // Size is the only field marked as set, so face and effects are not meant to change.
  font.mask = CFM_SIZE;
  font.size = static_cast<float>(real);
  CHARFORMAT2W format = font.ToCharFormat();
  m_owner->ApplyCharFormat(format);
  if (IStatCollector* stats = GetStatCollector()) stats->Log(kUsageFormatting, "sb", "Size", real);
  FocusEditor();
}

// ---- Symbols ----

void CRichEditToolBar::OnSymbols() {
  m_symbols.SetPushed(!m_symbols.IsPushed());
  m_symbols.IsPushed() ? ShowSymbolRow() : HideSymbolRow();
}

void CRichEditToolBar::ShowSymbolRow() {
  // A second row is never created over an open one; the state of the first group button stands for
  // the whole row.
  if (HasSymbolRow()) return;
  ShowWindow(SW_HIDE);
  CRect window;
  GetWindowRect(&window);
  const int oldHeight = window.Height();
  // The window grows upwards and keeps its bottom edge, away from the box below it: top 223 and
  // height 53 become 193 to 276. Near the screen's top it grows downwards instead: top 10 gives 0
  // to 83.
  window.top = std::max<LONG>(window.top - kSymbolRowHeight, 0);
  window.bottom = window.top + oldHeight + kSymbolRowHeight;
  MoveWindow(&window, TRUE);
  CRect client;
  GetClientRect(&client);
  const int separatorTop = 28;
  m_separator.Create(u"", WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ,
                     CRect(0, separatorTop, client.Width(), separatorTop + 2), this);
  const int left = (client.Width() - kGroupRowWidth) / 2;
  for (int g = 0; g < 8; ++g) {
    const int x = left + g * kGroupStep;
    m_groups[g].Create(u"", WS_CHILD | WS_VISIBLE | BS_PUSHLIKE | BS_OWNERDRAW,
                       CRect(x, separatorTop + 5, x + kGroupWidth, separatorTop + 5 + kGroupHeight), this,
                       kFirstGroup + static_cast<UINT>(g));
    // The icons 1574 to 1581 follow the order of kSymbolGroupTexts, so reordering the groups means
    // reordering the icons.
    HICON image = LoadToolbarIcon(static_cast<WORD>(1574 + g), 48);
    m_groups[g].SetIcons(image, image, image);
    if (image) ::DestroyIcon(image);
  }
  ShowWindow(SW_SHOWNOACTIVATE);
}

void CRichEditToolBar::HideSymbolRow() {
  if (!HasSymbolRow()) return;
  ShowWindow(SW_HIDE);
  CRect window;
  GetWindowRect(&window);
  // Gives back the 30 pixels at the top, so the bottom edge stays where it is.
  window.top += kSymbolRowHeight;
  MoveWindow(&window, TRUE);
  m_separator.DestroyWindow();
  // Destroying the buttons also clears the handle that HasSymbolRow looks at, so the row can be
  // opened again.
  for (CXPToolbarPushButton& group : m_groups) group.DestroyWindow();
  ShowWindow(SW_SHOWNOACTIVATE);
}

void CRichEditToolBar::OnSymbolGroup() {
  // The group is found from the mouse position of the last message, not from the command's id; a
  // position over none of the eight buttons opens nothing. The coordinates are signed, as monitors
  // left of or above the main one have negative ones.
  const DWORD position = GetMessagePos();
  const POINT at{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
  int group = -1;
  for (int g = 0; g < 8 && group < 0; ++g) {
    CRect r;
    m_groups[g].GetWindowRect(&r);
    if (r.PtInRect(at)) group = g;
  }
  if (group < 0) return;
  const CSymbolGroup& symbols = SymbolGroups()[static_cast<size_t>(group)];
  CSymbolGridPopup popup;
  popup.Setup(this, QString::fromUtf16(kSymbolFace), symbols.rows, symbols.columns, symbols.symbols, CPoint(at));
  if (popup.DoModal() != 1) return;
  // The hover index isn't checked here: InsertSymbol refuses -1 and cells past the last symbol.
  InsertSymbol(group, popup.GetHoverIndex());
}

bool CRichEditToolBar::InsertSymbol(int group, int index) {
  if (!m_owner || group < 0 || group >= 8) return false;
  const CSymbolGroup& symbols = SymbolGroups()[static_cast<size_t>(group)];
  // The unsigned comparison catches both ends at once: -1 becomes 4294967295, and index 7 in the
  // group of 7 symbols is refused as well.
  if (static_cast<unsigned>(index) >= static_cast<unsigned>(symbols.symbols.size())) return false;
  // The order matters: the font is read before the symbol face replaces it, the face is set before
  // the paste so that the symbol takes it, and the old font is applied last, at the caret after
  // the symbol.
  CHARFORMAT2W kept;
  m_owner->GetSelectionCharFormat(kept);
  CFontInfo keptFont;
  keptFont.SetFromCharFormat(kept);
  CHARFORMAT2W symbolFace;
  m_owner->GetSelectionCharFormat(symbolFace);
  // Only the face is in the mask, so the symbol keeps the size, colour and effects of the text
  // around it.
  symbolFace.dwMask = CFM_FACE;
  symbolFace.szFaceName = QString::fromUtf16(kSymbolFace);
  m_owner->ApplyCharFormat(symbolFace);
  m_owner->PasteText(symbols.symbols[index]);
  CHARFORMAT2W again = keptFont.ToCharFormat();
  m_owner->ApplyCharFormat(again);
  return true;
}

// ---- State ----

void CRichEditToolBar::OnTimer(UINT_PTR id) {
  if (id == kStateTimer) {
    UpdateState();
    return;
  }
  CWnd::OnTimer(id);
}

void CRichEditToolBar::UpdateState() {
  // While the focus is elsewhere, for instance in an open list of this toolbar, the controls
  // aren't overwritten under the user's hand.
  if (!m_owner || !m_owner->HasFocus() || !m_hWnd) return;
  CFontInfoProp fontValue;
  if (m_owner->GetSelectionProperty(fontValue) == S_OK) {
    const CFontInfo& font = fontValue.Value();
    // A selection of several faces has no CFM_FACE in its mask, and the list then shows no choice;
    // sizes work the same way below.
    if (font.mask & CFM_FACE) {
      int row = m_fontList.FindString(-1, font.faceName);
      // A face this machine lacks shows as the face that stands in for it; the text keeps its own.
      if (row < 0) row = m_fontList.FindString(-1, platform::SubstituteFontFamily(font.faceName));
      // Selects only on a change, since this runs four times a second and a repeated selection
      // would redraw the list for nothing. A face found under neither name gives -1, which clears
      // the choice.
      if (row != m_fontList.GetCurSel()) m_fontList.SetCurSel(row);
    } else {
      m_fontList.SetCurSel(-1);
    }
    if ((font.mask & CFM_SIZE) && m_sizeMap) {
      // The size is a float and the map takes whole sizes, so it is rounded first: 11.6 looks up
      // 12.
      m_sizeList.SetCurSel(m_sizeMap->IndexOfRealSize(static_cast<int>(std::lround(font.size))));
    } else {
      m_sizeList.SetCurSel(-1);
    }
    m_bold.SetPushed(font.bold != 0);
    m_italic.SetPushed(font.italic != 0);
    m_underline.SetPushed(font.underline != 0);
    if (m_colour.GetColor() != font.color) {
      m_colour.SetColor(font.color);
      m_colour.Invalidate();
    }
  }
  CLongProp bullets(ANNPROP_TEXT_TOOLBAR_27, 0);
  // A failed read counts as no bullets, so the button is released.
  m_bullets.SetPushed(m_owner->GetSelectionProperty(bullets) == S_OK && bullets.Value() == 1);
  CLongProp alignment(ANNPROP_TEXT_TOOLBAR_28, 0);
  // The fallback 0 equals none of PFA_LEFT (1), PFA_RIGHT (2) and PFA_CENTER (3), so a selection
  // without a readable alignment releases all three buttons.
  const LONG align = m_owner->GetSelectionProperty(alignment) == S_OK ? alignment.Value() : 0;
  m_left.SetPushed(align == PFA_LEFT);
  m_right.SetPushed(align == PFA_RIGHT);
  m_centre.SetPushed(align == PFA_CENTER);
  m_superscript.SetPushed(m_owner->IsSuperscript());
  m_subscript.SetPushed(m_owner->IsSubscript());
}

void CRichEditToolBar::OnSysCommand(UINT id, LPARAM lParam) {
  // Windows uses the low four bits of a system command itself, so they are masked off before the
  // comparison. Commands other than closing, such as moving the window, go to the base class.
  if ((id & 0xFFF0) != SC_CLOSE) {
    CWnd::OnSysCommand(id, lParam);
    return;
  }
  // Ending the edit deletes this toolbar with its editor: nothing here is touched afterwards.
  if (m_owner && m_owner->Host()) m_owner->Host()->EndTextEditingFromToolbar();
}
