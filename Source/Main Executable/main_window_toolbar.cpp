// The main window's toolbar: its creation before the view, its place in the layout and the lines
// the frame paints around it, the tool changes it shows, the drop-downs of its tool buttons, and
// what the view shows on it (the Screen Shade button, the colour button).
//
// Rules: the toolbar is a child of the frame made once with the frame's window; its buttons are
// rebuilt with the menus (BuildMenuBar) and keep their pushed states across a rebuild, since the
// button objects outlive their windows. In full screen it is hidden. A tool button clicked on its
// drop-down strip shows that kind's tool menu one pixel below the button's lower-left corner;
// the mark is cleared by the command it came with, so a key for the same command never opens
// the menu. UI thread only.
#include "Source/Main Executable/app_settings.h"
#include "Source/Main Executable/frame_texts.h"
#include "Source/Main Executable/full_screen_tool_bar.h"
#include "Source/Main Executable/main_window.h"
#include "Source/Main Executable/menu_bar.h"
#include "Source/Main Executable/moveable_toolbar.h"
#include "Source/Main Executable/toolbar_state.h"
#include "dialogs/tool_menu.h"
#include "dialogs/xp_toolbar_drop_down_button.h"
#include "page/tools/drawing_tool.h"
#include "page/tools/tool_manager.h"
#include "platform/ui/controls/tooltip.h"
#include "platform/win/display_facts.h"
#include "platform/win/gdi.h"
#include "platform/win/text.h"

namespace {

// WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN with the control-bar bits (top alignment, tooltips).
constexpr DWORD kToolbarStyle = 0x52002034;

// The six split buttons whose drop-down strip opens a tool menu.
constexpr UINT kDropDownButtons[] = {
    CMoveableToolbar::kPensId,  CMoveableToolbar::kCreativePensId, CMoveableToolbar::kErasersId,
    CMoveableToolbar::kLinesId, CMoveableToolbar::kShapesId,       CMoveableToolbar::kTextId,
};

bool IsDropDownButton(UINT id) {
  return std::find(std::begin(kDropDownButtons), std::end(kDropDownButtons), id) != std::end(kDropDownButtons);
}

}  // namespace

bool CMainWindow::CreateToolbar() {
  if (!m_toolbar->CreateEx(this, TBSTYLE_FLAT, kToolbarStyle, RECT{}, CMoveableToolbar::kControlId)) return false;
  m_toolbar->CreateButtons(this);
  // The Pens button stands for the pen until the highlighter is chosen.
  if (auto* pens = static_cast<CXPToolbarPushButton*>(m_toolbar->Button(CMoveableToolbar::kPensId)))
    pens->SetTag(TOOLKIND_PEN);
  // What the view tells the toolbar arrives through the toolbar state.
  m_toolbarState->SetListener([this](CMainToolbarState::Change change) {
    if (change == CMainToolbarState::Change::ScreenShade)
      SetScreenShadeChecked(m_toolbarState->IsScreenShadeChecked());
    else
      ShowColorButtonColors(m_toolbarState->ShownOutline(), m_toolbarState->ShownFill());
  });
  return true;
}

void CMainWindow::SetToolManager(CToolManager* tools) {
  if (m_toolManager) m_toolManager->SetCurrentToolObserver(nullptr);
  m_toolManager = tools;
  if (!m_toolManager) return;
  m_toolManager->SetCurrentToolObserver(this);
  if (::IsWindow(m_toolbar->GetSafeHwnd())) m_toolbar->SetCurrentTool(m_toolManager->GetToolKind(0));
}

void CMainWindow::PlaceToolbar(const RECT& rect, bool shown) {
  const bool hasToolbar = ::IsWindow(m_toolbar->GetSafeHwnd());
  if (IsFullScreen()) {
    if (hasToolbar) m_toolbar->ShowWindow(SW_HIDE);
    if (!m_fullScreenToolBar)
      m_fullScreenToolBar = std::make_unique<CFullScreenToolBar>(this, AppSettings().fullScreenX,
                                                                 AppSettings().fullScreenY, this, m_document);
    return;
  }
  if (!shown) return;  // an empty rectangle changes nothing
  DeleteFullScreenToolBar();
  if (!hasToolbar) return;
  m_toolbar->MoveWindow(&rect, TRUE);
  m_toolbar->ShowWindow(SW_SHOW);
}

void CMainWindow::DeleteFullScreenToolBar() {
  if (!m_fullScreenToolBar) return;
  // Kept as the screen position the toolbar is made at again, so it reappears where it was left
  // whatever the frame's own place is once full screen has ended.
  const POINT at = m_fullScreenToolBar->TopLeft();
  AppSettings().fullScreenX = static_cast<int>(at.x);
  AppSettings().fullScreenY = static_cast<int>(at.y);
  m_fullScreenToolBar.reset();
}

void CMainWindow::PaintToolbarFrame(CDC& dc) {
  if (IsFullScreen()) return;
  CRect client;
  GetClientRect(&client);
  const int w = client.Width(), h = client.Height();
  CPen highlight(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  CPen shadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ old = dc.SelectObject(highlight.GetSafeHandle());
  if (AppSettings().toolbarOnBottom) {
    dc.MoveTo(0, h - 34);
    dc.LineTo(w, h - 34);
    dc.SelectObject(shadow.GetSafeHandle());
    dc.MoveTo(0, h - 33);
    dc.LineTo(w, h - 33);
  } else {
    dc.MoveTo(w - 1, 35);
    dc.LineTo(w - 1, -1);
    dc.MoveTo(w - 2, 1);
    dc.LineTo(1, 1);
    dc.LineTo(1, 35);
    dc.MoveTo(0, 35);
    dc.LineTo(w + 1, 35);
    dc.SelectObject(shadow.GetSafeHandle());
    dc.MoveTo(0, 0);
    dc.LineTo(w - 2, 0);
    dc.LineTo(w - 2, 34);
    dc.LineTo(0, 34);
    dc.LineTo(0, 0);
  }
  dc.SelectObject(old);
}

void CMainWindow::OnCurrentToolChanged(LONG kind, LONG contact) {
  if (m_view) m_view->SetBoardMouseEvents(static_cast<int>(kind), static_cast<int>(contact));
  if (!::IsWindow(m_toolbar->GetSafeHwnd())) return;
  // The toolbar shows the tool of the contact that acts now (the mouse's unless a board pen).
  const LONG current = m_toolManager ? m_toolManager->GetToolKind(m_toolManager->GetCurrentContact()) : kind;
  m_toolbar->SetCurrentTool(static_cast<int>(current));
}

void CMainWindow::OnUpdateSelectTool(CCmdUI* ui) {
  (void)ui;  // the menu item keeps its own state
  if (m_toolManager && ::IsWindow(m_toolbar->GetSafeHwnd()))
    m_toolbar->SetCurrentTool(static_cast<int>(m_toolManager->GetToolKind(m_toolManager->GetCurrentContact())));
}

void CMainWindow::NoteToolButtonClick(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (!lParam || HIWORD(wParam) != BN_CLICKED || !IsDropDownButton(id)) return;
  auto* button = static_cast<CXPToolbarDropDownButton*>(m_toolbar->Button(id));
  if (button && reinterpret_cast<HWND>(lParam) == button->GetSafeHwnd() && button->PressedInDropDownPart())
    m_toolDropDown = id;
}

LONG CMainWindow::ToolKindOfCommand(UINT id) {
  if (id != CMoveableToolbar::kPensId) return 0;
  auto* pens = static_cast<CXPToolbarPushButton*>(m_toolbar->Button(id));
  return pens && pens->GetTag() == TOOLKIND_HIGHLIGHTER ? TOOLKIND_HIGHLIGHTER : TOOLKIND_PEN;
}

void CMainWindow::ShowToolDropDown(UINT id, LONG kind) {
  const bool fromDropDown = m_toolDropDown == id;
  m_toolDropDown = 0;
  if (!fromDropDown || !m_toolManager) return;
  auto* button = static_cast<CXPToolbarDropDownButton*>(m_toolbar->Button(id));
  if (!button || !::IsWindow(button->GetSafeHwnd())) return;
  RECT place;
  button->GetWindowRect(&place);
  button->SetDropDownPushed(TRUE);
  button->UpdateWindow();
  // The pens' menu lists the pens and the highlighters together.
  const LONG menuKind = kind == TOOLKIND_HIGHLIGHTER ? TOOLKIND_PEN : kind;
  const UINT chosen = CToolMenu::ShowToolMenu(QString(), menuKind, this, place.left, place.bottom + 1, m_toolManager);
  button->SetDropDownPushed(FALSE);
  button->UpdateWindow();
  if (chosen) RunToolMenuCommand(chosen, menuKind);
}

void CMainWindow::RunToolMenuCommand(UINT command, LONG kind) {
  if (!m_toolManager || command < cmd::kToolMenuFirst || command >= cmd::kToolCustomize) return;
  LONG index = static_cast<LONG>(command - cmd::kToolMenuFirst);
  LONG toolKind = kind;
  if (kind == TOOLKIND_PEN) {
    // The pen menu lists the pens, then the highlighters: an index past the pens is a highlighter.
    std::vector<CDrawingTool*> pens;
    m_toolManager->GetToolsOfKind(TOOLKIND_PEN, pens);
    const LONG penCount = static_cast<LONG>(pens.size());
    for (CDrawingTool* tool : pens) tool->Release();
    if (index >= penCount) {
      toolKind = TOOLKIND_HIGHLIGHTER;
      index -= penCount;
    }
  }
  m_toolManager->SelectToolFromSet(toolKind, index);
}

BOOL CMainWindow::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (header && header->code == TTN_NEEDTEXTW && OnToolTipText(header, result)) return TRUE;
  return CFrameWnd::OnNotify(wParam, lParam, result);
}

BOOL CMainWindow::OnToolTipText(NMHDR* header, LRESULT* result) {
  if (!header || header->code != TTN_NEEDTEXTW) return FALSE;
  auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
  UINT id = static_cast<UINT>(header->idFrom);
  if (info->uFlags & TTF_IDISHWND) id = static_cast<UINT>(::GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom)));
  const QString text = ToolTipText(id, IsFullScreen(), AppSettings().toolbarOnBottom);
  if (text.isEmpty()) return FALSE;
  // Texts are shown as they are: an ampersand is not a mnemonic here.
  if (HWND tip = header->hwndFrom; tip && !(::GetWindowLongW(tip, GWL_STYLE) & TTS_NOPREFIX))
    ::SetWindowLongW(tip, GWL_STYLE, ::GetWindowLongW(tip, GWL_STYLE) | TTS_ALWAYSTIP | TTS_NOPREFIX);
  const std::u16string chars = platform::U16(text.left(kToolTipMaximumLength));
  std::copy(chars.begin(), chars.end(), info->szText);
  info->szText[chars.size()] = 0;
  info->lpszText = nullptr;
  if (result) *result = 0;
  return TRUE;
}

void CMainWindow::OnSettingChange(UINT flags, LPCWSTR section) {
  CFrameWnd::OnSettingChange(flags, section);
  if (!::IsWindow(m_toolbar->GetSafeHwnd()) || flags != SPI_SETNONCLIENTMETRICS) return;
  NONCLIENTMETRICSW metrics;
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  RECT first{};
  m_toolbar->GetItemRect(0, &first);
  if (metrics.iMenuWidth != first.right - first.left) m_toolbar->SetSizes(SIZE{33, 32}, SIZE{24, 24});
  RecalcLayout();
  Invalidate();
}

// ---- what the view shows on the toolbar ----------------------------------------------------------

void CMainWindow::SetScreenShadeChecked(bool checked) {
  if (m_toolbar->Button(CMoveableToolbar::kScreenShadeId)) m_toolbar->SetScreenShadeChecked(checked);
}

void CMainWindow::ShowColorButtonColors(LONG outline, LONG fill) {
  m_toolbar->ColorButton().SetColors(static_cast<COLORREF>(outline), static_cast<COLORREF>(fill));
}

bool CMainWindow::GetColorButtonChoice(LONG* outline, LONG* fill) {
  const COLORREF line = m_toolbar->ColorButton().GetLineColor();
  const COLORREF inside = m_toolbar->ColorButton().GetFillColor();
  if (line == CMyColorButton::kNotApplicable && inside == CMyColorButton::kNotApplicable) return false;
  if (outline) *outline = static_cast<LONG>(line);
  if (fill) *fill = static_cast<LONG>(inside);
  return true;
}

