// The main window's tool submenus: the six tool menus (one per tool kind) that the Draw menu shows
// below its Select item and the full-screen toolbar's More Options menu shows after its own items.
//
// Rules: the frame owns the six CToolMenu objects; the Draw menu's items name their handles. The
// Draw menu's tool items are deleted and made again each time it opens, so they list the tool set
// as it is then. An opening tool submenu is the one whose commands 3000-3099 are meant (the same
// ids stand for a position in every tool menu) and checks the current tool of its kind. The
// full-screen menu borrows the same handles and gives them back before it is destroyed, since
// destroying a menu destroys its popups. The submenus live until the window is destroyed. UI
// thread only.
#include <algorithm>

#include "Source/Main Executable/main_window.h"
#include "Source/Main Executable/menu_bar.h"
#include "Source/Main Executable/menu_mnemonics.h"
#include "core/stats/stat_collector.h"
#include "dialogs/tool_menu.h"
#include "page/tools/tool_manager.h"

void CMainWindow::BuildToolSubmenus(HMENU menu) {
  DeleteToolSubmenus();
  AppendToolSubmenus(menu, [this](int kind) {
    auto* submenu = CToolMenu::CreateToolMenu(kind, m_toolManager, QString());
    m_toolSubmenus.push_back({kind, std::unique_ptr<CToolMenu>(submenu)});
    return submenu->GetSafeHmenu();
  });
}

void CMainWindow::DeleteToolSubmenus() { m_toolSubmenus.clear(); }

HMENU CMainWindow::DrawMenu() const {
  return m_menuBar->menus.size() > CMenuBar::kDrawMenu ? m_menuBar->menus[CMenuBar::kDrawMenu] : nullptr;
}

void CMainWindow::RebuildToolItems() {
  HMENU draw = DrawMenu();
  const int position = m_menuBar->drawToolPosition;
  if (!draw || position < 0) return;
  // Deleting an item destroys the submenu's handle; its object goes with the old submenus.
  while (::GetMenuItemCount(draw) > position) ::DeleteMenu(draw, static_cast<UINT>(position), MF_BYPOSITION);
  BuildToolSubmenus(draw);
  ChooseMenuMnemonicsAgain(draw);
}

CToolMenu* CMainWindow::ToolSubmenuOf(HMENU menu) const {
  if (!menu) return nullptr;
  for (const CToolSubmenu& submenu : m_toolSubmenus)
    if (submenu.menu->GetSafeHmenu() == menu) return submenu.menu.get();
  return nullptr;
}

HMENU CMainWindow::ToolSubmenuHandle(int kind) const {
  for (const CToolSubmenu& submenu : m_toolSubmenus)
    if (submenu.kind == kind) return submenu.menu->GetSafeHmenu();
  return nullptr;
}

void CMainWindow::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) {
  const HMENU menu = popup ? popup->GetSafeHmenu() : nullptr;
  if (menu && menu == DrawMenu()) RebuildToolItems();
  if (IStatCollector* collector = GetStatCollector()) collector->Log(4, "i", static_cast<int>(index));
  if (CToolMenu* tools = ToolSubmenuOf(menu)) {
    const auto found = std::find_if(m_toolSubmenus.begin(), m_toolSubmenus.end(),
                                    [tools](const CToolSubmenu& submenu) { return submenu.menu.get() == tools; });
    m_toolSubmenuKind = found->kind;
    // The tool may have changed since the menu was made (a key, the toolbar, the board).
    if (m_toolManager) tools->SetCheckedIndex(static_cast<int>(m_toolManager->GetCurrentToolIndex(m_toolSubmenuKind)));
  }
  CFrameWnd::OnInitMenuPopup(popup, index, sysMenu);
}

void CMainWindow::OnToolMenuCommand(UINT id) {
  if (m_toolSubmenuKind) RunToolMenuCommand(id, m_toolSubmenuKind);
}

BOOL CMainWindow::DestroyWindow() {
  DeleteToolSubmenus();
  return CFrameWnd::DestroyWindow();
}

void CMainWindow::ShowFullScreenMenu(POINT screenPoint) {
  HMENU menu = BuildFullScreenMenu([this](int kind) { return ToolSubmenuHandle(kind); });
  if (!menu) return;
  const UINT chosen =
      static_cast<UINT>(::TrackPopupMenu(menu, TPM_RETURNCMD, screenPoint.x, screenPoint.y, 0, m_hWnd, nullptr));
  // The tool submenus stay the Draw menu's: taken out (not destroyed) before the menu goes.
  for (int i = ::GetMenuItemCount(menu) - 1; i >= 0; --i)
    if (ToolSubmenuOf(::GetSubMenu(menu, i))) ::RemoveMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
  ::DestroyMenu(menu);
  // Posted, so the command runs once the menu has gone, as a menu bar command would.
  if (chosen) PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
}
