// Property sheets and their pages.
#include "platform/ui/property_sheet.h"

#include <algorithm>

#include "platform/ui/app.h"
#include "platform/win/resources.h"
#include "platform/win/text.h"

using platform::WStr;
using platform::ui::CDialogItem;
using platform::ui::CDialogTemplate;

namespace {

// Dialog units of the sheet's layout.
constexpr short kMargin = 7;
// Dialog units, not pixels: Layout turns them into pixels with MapDialogRect, so the buttons grow
// with the dialog font.
constexpr short kButtonWidth = 50;
constexpr short kButtonHeight = 14;
constexpr short kButtonGap = 4;

// Finds a dialog template by name or by MAKEINTRESOURCE id and answers a copy of its bytes; the
// array is empty when the resource is not found.
QByteArray NamedTemplate(LPCWSTR name) {
  HMODULE module = AfxFindResourceHandle(name, RT_DIALOG);
  HRSRC res = FindResourceW(module, name, RT_DIALOG);
  if (!res) return {};
  return QByteArray(static_cast<const char*>(LockResource(LoadResource(module, res))),
                    static_cast<qsizetype>(SizeofResource(module, res)));
}

QString StringResource(UINT id) {
  LPWSTR text = nullptr;
  // With a buffer size of 0 LoadStringW stores a pointer to the resource text itself in text. That
  // text need not end in a null, so the length n goes along to fromUtf16.
  int n = LoadStringW(AfxFindStringResourceHandle(id), id, reinterpret_cast<LPWSTR>(&text), 0);
  return n > 0 && text ? QString::fromUtf16(text, n) : QString();
}

// Sets the size but no position, because Layout places each button once the dialog font is known.
CDialogItem Button(WORD id, const char16_t* text, DWORD style) {
  CDialogItem b;
  b.id = id;
  b.className = u"BUTTON";
  b.text = text;
  b.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | style;
  b.cx = kButtonWidth;
  b.cy = kButtonHeight;
  return b;
}

}  // namespace

// Pages.

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId) {
  if (captionId) {
    // The flag is set only when a string was found. Without it GetTitle falls back to the
    // template's caption instead of giving an empty tab.
    m_strCaption = StringResource(captionId);
    if (!m_strCaption.isEmpty()) m_psp.dwFlags |= PSP_USETITLE;
  }
}

// The 0u matters: it matches the UINT constructor exactly, while a plain 0 would fit the name
// overload as a null pointer just as well. The body then sets either the template bytes (a real
// name) or the id (a name that is an integer resource).
CPropertyPage::CPropertyPage(LPCWSTR templateName, UINT captionId) : CPropertyPage(0u, captionId) {
  m_template = IS_INTRESOURCE(templateName) ? QByteArray() : NamedTemplate(templateName);
  if (IS_INTRESOURCE(templateName)) m_templateId = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(templateName));
}

CPropertyPage::CPropertyPage(const CDialogTemplate& dialogTemplate) : CDialog(dialogTemplate) {}

// Apply is OnOK without closing, so a page that stores its values in OnOK needs no override here.
// The sheet calls this for modified pages only.
BOOL CPropertyPage::OnApply() {
  OnOK();
  m_bModified = FALSE;
  return TRUE;
}

// Turns the sheet's Apply button on but not off: FALSE clears this page's mark alone, since
// another page may still be modified. OnApplyNow disables the button. Before the page has a window
// only the mark changes.
void CPropertyPage::SetModified(BOOL changed) {
  m_bModified = changed;
  HWND sheet = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  if (HWND apply = sheet ? ::GetDlgItem(sheet, ID_APPLY_NOW) : nullptr; apply && changed) ::EnableWindow(apply, TRUE);
}

std::optional<CDialogTemplate> CPropertyPage::ChildTemplate() const {
  QByteArray bytes = m_template;
  // Bytes held by the page win over the resource id, which is looked up only when there are none.
  if (bytes.isEmpty() && m_templateId) bytes = NamedTemplate(MAKEINTRESOURCEW(static_cast<WORD>(m_templateId)));
  auto t = CDialogTemplate::Parse(bytes.constData(), static_cast<size_t>(bytes.size()));
  if (!t) return std::nullopt;
  // A page is a child dialog without a frame of its own, placed by the sheet.
  t->style &= ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_CENTER | WS_VISIBLE);
  // WS_CHILD takes the place of the WS_POPUP cleared above, and DS_CONTROL lets the keyboard move
  // between the page's controls and the sheet's. WS_VISIBLE was cleared too, so the page stays
  // hidden until ShowPage has placed it.
  t->style |= WS_CHILD | DS_CONTROL;
  t->x = 0;
  t->y = 0;
  return t;
}

// Under PSP_USETITLE a pszTitle comes before m_strCaption, and the template is not consulted even
// if the result is empty. Otherwise the template is parsed on each call just for its caption.
QString CPropertyPage::GetTitle() const {
  if (m_psp.dwFlags & PSP_USETITLE) return m_psp.pszTitle ? QString::fromUtf16(m_psp.pszTitle) : m_strCaption;
  auto t = ChildTemplate();
  return t ? QString::fromStdU16String(t->caption) : QString();
}

BOOL CPropertyPage::OnCommandMap(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  // OK and Cancel belong to the sheet: a page's own handlers only.
  return CWnd::OnCommandMap(id, code, extra, info);
}

// Sheets.

CPropertySheet::CPropertySheet(const QString& caption, CWnd* parent, UINT selectPage)
    : CDialog(0, parent), m_caption(caption) {
  // Stored unchecked, as no pages exist yet; OnInitDialog falls back to page 0 when the number is
  // past the last page.
  m_psh.nStartPage = selectPage;
}

// The sheet keeps the bare pointer, so the page must outlive its place in the list. Before the
// sheet has a window the page is only listed, and OnInitDialog makes its tab.
void CPropertySheet::AddPage(CPropertyPage* page) {
  if (!page) return;
  m_pages.push_back(page);
  if (!m_hWnd) return;
  m_tab.InsertItem(GetPageCount() - 1, page->GetTitle());
  // No page is active after the last one was removed from an open sheet, so the newcomer is shown
  // at once.
  if (m_active < 0) SetActivePage(0);
}

// An unknown page gives index -1, which the other overload ignores.
void CPropertySheet::RemovePage(CPropertyPage* page) { RemovePage(GetPageIndex(page)); }

void CPropertySheet::RemovePage(int index) {
  if (index < 0 || index >= GetPageCount()) return;
  CPropertyPage* page = m_pages[static_cast<size_t>(index)];
  m_pages.erase(m_pages.begin() + index);
  if (!m_hWnd) return;
  m_tab.DeleteItem(index);
  if (page->m_hWnd) page->DestroyWindow();
  if (index == m_active) {
    // After the erase the old index may name the following page, which ShowPage would take for the
    // page being left. Removing page 2 of 0 to 2 then shows min(2, 1) = 1. The removed page is not
    // asked through OnKillActive.
    m_active = -1;
    if (GetPageCount()) ShowPage(std::min(index, GetPageCount() - 1));
  } else if (index < m_active) {
    // The active page moved down one place: with page 2 active, removing page 0 makes it page 1.
    --m_active;
  }
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
  auto it = std::find(m_pages.begin(), m_pages.end(), page);
  return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

// The way to change pages from code; clicks on a tab come through OnNotify. Before the sheet has a
// window this only chooses the start page and answers TRUE.
BOOL CPropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= GetPageCount()) return FALSE;
  if (!m_hWnd) {
    m_psh.nStartPage = static_cast<UINT>(index);
    return TRUE;
  }
  if (CPropertyPage* old = GetActivePage(); old && index != m_active && old->m_hWnd && !old->OnKillActive())
    return FALSE;
  ShowPage(index);
  // ShowPage leaves m_active alone when the page's window cannot be made, so the comparison
  // reports that failure.
  return m_active == index;
}

void CPropertySheet::SetTitle(const QString& title) {
  m_caption = title;
  if (m_hWnd) ::SetWindowTextW(m_hWnd, WStr(title));
}

CDialogTemplate CPropertySheet::SheetTemplate() const {
  CDialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_3DLOOK | DS_SETFONT;
  t.caption = m_caption.toStdU16String();
  t.fontFace = u"MS Shell Dlg";
  t.pointSize = 8;
  t.cx = 200;
  t.cy = 100;  // Layout sizes the sheet to its pages
  CDialogItem tab;
  tab.id = AFX_IDC_TAB_CONTROL;
  tab.className = u"SysTabControl32";
  tab.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS;
  t.items.push_back(tab);
  t.items.push_back(Button(IDOK, u"OK", BS_DEFPUSHBUTTON));
  t.items.push_back(Button(IDCANCEL, u"Cancel", BS_PUSHBUTTON));
  // Apply starts disabled and waits for a page's SetModified. Code that looks for the button must
  // cope with its absence under PSH_NOAPPLYNOW.
  if (!(m_psh.dwFlags & PSH_NOAPPLYNOW))
    t.items.push_back(Button(ID_APPLY_NOW, u"&Apply", BS_PUSHBUTTON | WS_DISABLED));
  if (m_psh.dwFlags & PSH_HASHELP) t.items.push_back(Button(IDHELP, u"Help", BS_PUSHBUTTON));
  return t;
}

INT_PTR CPropertySheet::DoModal() {
  if (m_pages.empty()) return -1;
  // Built anew for each run, so the caption and the m_psh flags count as they stand now.
  m_template = SheetTemplate().Serialize();
  INT_PTR result = CDialog::DoModal();
  // The run is over, so no page is active; the next run's first ShowPage must find no page to
  // hide.
  m_active = -1;
  return result;
}

BOOL CPropertySheet::Create(CWnd* parent) {
  if (m_pages.empty()) return FALSE;
  return CreateIndirect(SheetTemplate(), parent ? parent : m_pParentWnd);
}

// The order matters: m_tab must be attached before it is used, the tabs must exist before Layout
// because their height enters its sums, and ShowPage reads the display area that Layout has
// settled.
BOOL CPropertySheet::OnInitDialog() {
  CDialog::OnInitDialog();
  m_tab.Attach(::GetDlgItem(m_hWnd, AFX_IDC_TAB_CONTROL));
  for (int i = 0; i < GetPageCount(); ++i) m_tab.InsertItem(i, m_pages[static_cast<size_t>(i)]->GetTitle());
  Layout();
  int start = static_cast<int>(m_psh.nStartPage);
  ShowPage(start < GetPageCount() ? start : 0);
  return TRUE;
}

// Page windows are children of the sheet, not of the tab control, so the display area is converted
// from the tab's coordinates to the sheet's. The RECT is mapped as two points.
CRect CPropertySheet::DisplayRect() {
  CRect r;
  m_tab.GetClientRect(&r);
  m_tab.AdjustRect(FALSE, &r);
  ::MapWindowPoints(m_tab.m_hWnd, m_hWnd, reinterpret_cast<LPPOINT>(&r), 2);
  return r;
}

void CPropertySheet::Layout() {
  // The largest page, in this sheet's dialog units.
  short cx = 0, cy = 0;
  for (CPropertyPage* page : m_pages)
    if (auto t = page->ChildTemplate()) cx = std::max(cx, t->cx), cy = std::max(cy, t->cy);
  RECT page{0, 0, cx, cy};
  ::MapDialogRect(m_hWnd, &page);
  // Not a real rectangle: MapDialogRect scales left and right horizontally, top and bottom
  // vertically, so one call converts four measures. With base units of 8 by 16 pixels, margin 7
  // becomes 14 and a 50 by 14 button 100 by 28.
  RECT units{kMargin, kMargin, kButtonWidth, kButtonHeight};
  ::MapDialogRect(m_hWnd, &units);
  RECT gapUnits{kButtonGap, 0, 0, 0};
  ::MapDialogRect(m_hWnd, &gapUnits);
  const int margin = units.left, buttonWidth = units.right, buttonHeight = units.bottom, gap = gapUnits.left;

  CRect tab(0, 0, page.right, page.bottom);
  // TRUE goes from display area to whole control, which gives a negative corner. If a 400 by 300
  // page yields (-4, -24, 404, 304), a margin of 14 shifts it to (14, 14, 422, 342).
  m_tab.AdjustRect(TRUE, &tab);
  tab.OffsetRect(margin - tab.left, margin - tab.top);
  m_tab.MoveWindow(&tab);
  const int clientWidth = tab.right + margin;
  const int buttonsTop = tab.bottom + margin;
  // The buttons right-aligned in their order: OK, Cancel, Apply, Help.
  int x = clientWidth - margin;
  // Walked from right to left, hence the reversed list. A missing button takes no room: with the
  // right edge at 422, width 100, gap 8 and no Help, Apply starts at 322, Cancel at 214 and OK at
  // 106.
  for (UINT id : {static_cast<UINT>(IDHELP), ID_APPLY_NOW, static_cast<UINT>(IDCANCEL), static_cast<UINT>(IDOK)}) {
    HWND b = ::GetDlgItem(m_hWnd, static_cast<int>(id));
    if (!b) continue;
    x -= buttonWidth;
    ::MoveWindow(b, x, buttonsTop, buttonWidth, buttonHeight, FALSE);
    x -= gap;
  }
  // Starts as the wanted client area; AdjustWindowRectEx adds caption and borders to give the
  // window size.
  RECT frame{0, 0, clientWidth, buttonsTop + buttonHeight + margin};
  ::AdjustWindowRectEx(&frame, GetStyle(), FALSE, GetExStyle());
  SetWindowPos(nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CPropertySheet::EnsurePageWindow(int index) {
  CPropertyPage* page = GetPage(index);
  if (!page) return false;
  if (page->m_hWnd) return true;
  auto t = page->ChildTemplate();
  if (!t || !page->CreateIndirect(*t, this)) return false;
  return page->m_hWnd != nullptr;
}

// Does not ask the page being left; callers do that first. If the new page's window cannot be made
// nothing changes.
void CPropertySheet::ShowPage(int index) {
  if (!EnsurePageWindow(index)) return;
  CPropertyPage* page = GetPage(index);
  CPropertyPage* old = GetActivePage();
  CRect area = DisplayRect();
  page->SetWindowPos(nullptr, area.left, area.top, area.Width(), area.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  // Set before OnSetActive, so a page that asks the sheet there finds itself active.
  m_active = index;
  // After a click the tab is already selected; only a change made from code has to move it.
  if (m_tab.GetCurSel() != index) m_tab.SetCurSel(index);
  page->OnSetActive();
  page->ShowWindow(SW_SHOW);
  if (old && old != page && old->m_hWnd) old->ShowWindow(SW_HIDE);
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (header && header->idFrom == AFX_IDC_TAB_CONTROL) {
    // A nonzero result keeps the tab control on its present tab, so the page's refusal is passed
    // on inverted.
    if (header->code == TCN_SELCHANGING) {
      CPropertyPage* page = GetActivePage();
      *result = page && page->m_hWnd && !page->OnKillActive();
      return TRUE;
    }
    // The control has moved on by now, while m_active still names the page being left, which
    // ShowPage needs in order to hide it.
    if (header->code == TCN_SELCHANGE) {
      ShowPage(m_tab.GetCurSel());
      *result = 0;
      return TRUE;
    }
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

// Only the active page can refuse, as the others were asked when they were left. Pages that were
// never shown have no window and nothing to store.
void CPropertySheet::OnOK() {
  if (CPropertyPage* page = GetActivePage(); page && page->m_hWnd && !page->OnKillActive()) return;
  for (CPropertyPage* page : m_pages)
    if (page->m_hWnd) page->OnOK();
  EndDialog(IDOK);
}

// OnKillActive is not asked, so a page cannot hold up Cancel.
void CPropertySheet::OnCancel() {
  for (CPropertyPage* page : m_pages)
    if (page->m_hWnd) page->OnCancel();
  EndDialog(IDCANCEL);
}

void CPropertySheet::OnApplyNow() {
  if (CPropertyPage* page = GetActivePage(); page && page->m_hWnd && !page->OnKillActive()) return;
  // Unlike OnOK this passes over unmodified pages, and the sheet stays open.
  for (CPropertyPage* page : m_pages)
    if (page->m_hWnd && page->IsModified()) page->OnApply();
  if (HWND apply = ::GetDlgItem(m_hWnd, ID_APPLY_NOW)) ::EnableWindow(apply, FALSE);
}

BOOL CPropertySheet::OnCommandMap(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  static const CCommandMap<CPropertySheet> map{
      CCommandMap<CPropertySheet>::Command(ID_APPLY_NOW, &CPropertySheet::OnApplyNow)};
  // The sheet's own map comes first; what it does not handle goes to CDialog.
  return map.Dispatch(this, id, code, extra, info) || CDialog::OnCommandMap(id, code, extra, info);
}
