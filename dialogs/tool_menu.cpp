/*
 * Builds a popup menu with one owner-drawn item per drawing tool and returns the command the user
 * picks. An item's command is kFirstCommand plus the tool's index in m_tools, and measuring,
 * drawing and the check mark all depend on that mapping. ShowToolMenu runs the whole cycle: it
 * collects the tools, tracks the menu and deletes it.
 */
#include "dialogs/tool_menu.h"

#include "core/lang/gui_lang.h"
#include "core/zd/zd_graphics.h"
#include "dialogs/preview_images.h"
#include "page/tools/tool_manager.h"
#include "platform/ui/wnd.h"

// Takes over one reference to each tool, which the destructor releases. The list must arrive
// grouped by kind.
CToolMenu::CToolMenu(std::vector<CDrawingTool*> tools, int checkedIndex, const QString& extraText)
    : m_checkedIndex(checkedIndex), m_extraText(extraText), m_tools(std::move(tools)) {
  CreatePopupMenu();
  LONG previousKind = TOOLKIND_NONE;
  for (size_t i = 0; i < m_tools.size(); ++i) {
    const LONG kind = m_tools[i]->GetKind();
    // A separator goes wherever the kind changes: pen, pen, highlighter gets one, before the third
    // item.
    if (i > 0 && kind != previousKind) AppendMenu(MF_SEPARATOR);
    previousKind = kind;
    const UINT id = kFirstCommand + static_cast<UINT>(i);
    AppendMenu(MF_OWNERDRAW, id, u"");
    MENUITEMINFOW info;
    info.fMask = MIIM_DATA;
    // The item data points back to this menu, so it is valid only while the menu lives.
    info.dwItemData = reinterpret_cast<ULONG_PTR>(this);
    SetMenuItemInfo(id, &info, FALSE);
  }
}

CToolMenu::~CToolMenu() {
  for (CDrawingTool* tool : m_tools) tool->Release();
}

CToolMenu* CToolMenu::CreateToolMenu(LONG toolKind, CToolManager* toolManager, const QString& extraText) {
  std::vector<CDrawingTool*> tools;
  if (toolManager) {
    toolManager->GetToolsOfKind(toolKind, tools);
    // Highlighters are appended after the pens, so the current pen's index still fits the joined
    // list.
    if (toolKind == TOOLKIND_PEN) toolManager->GetToolsOfKind(TOOLKIND_HIGHLIGHTER, tools);
  }
  const int checked = toolManager ? static_cast<int>(toolManager->GetCurrentToolIndex(toolKind)) : -1;
  return new CToolMenu(std::move(tools), checked, extraText);
}

// Returns 0 when the menu is dismissed. The menu is gone by then, so the caller has to map the
// command to a tool itself.
UINT CToolMenu::ShowToolMenu(const QString& extraText, LONG toolKind, CWnd* owner, int x, int y,
                             CToolManager* toolManager) {
  CToolMenu* menu = CreateToolMenu(toolKind, toolManager, extraText);
  const UINT chosen = static_cast<UINT>(menu->TrackPopupMenu(TPM_NONOTIFY | TPM_RETURNCMD, x, y, owner));
  delete menu;
  return chosen;
}

CDrawingTool* CToolMenu::ToolOfCommand(UINT id) const {
  // The lower bound is tested first because the unsigned subtraction would wrap round for smaller
  // ids.
  if (id < kFirstCommand || id - kFirstCommand >= m_tools.size()) return nullptr;
  return m_tools[id - kFirstCommand];
}

void CToolMenu::MeasureItem(LPMEASUREITEMSTRUCT mis) {
  CDrawingTool* tool = ToolOfCommand(mis->itemID);
  if (!tool) return;
  const SIZE size = tool->GetPreviewSize();
  mis->itemWidth = static_cast<UINT>(size.cx);
  mis->itemHeight = static_cast<UINT>(size.cy);
}

void CToolMenu::DrawItem(LPDRAWITEMSTRUCT dis) {
  CDrawingTool* tool = ToolOfCommand(dis->itemID);
  if (!tool) return;
  // A negative index means no current tool, so no item is checked.
  const bool checked = m_checkedIndex >= 0 && dis->itemID == kFirstCommand + static_cast<UINT>(m_checkedIndex);
  const bool highlighted = dis->itemState & ODS_SELECTED;
  if (IsGUILangRightToLeft()) SetLayout(dis->hDC, GetLayout(dis->hDC) | LAYOUT_BITMAPORIENTATIONPRESERVED);
  ZDGraphicsContext context(dis->hDC);
  context.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  const RECT& r = dis->rcItem;
  tool->DrawPreview(&context, r.left, r.top, r.right, r.bottom, true, highlighted);
  // The tools' previews take no check state: the mark goes over the preview's check strip.
  DrawMenuCheckMark(&context, r.left + 5, r.top, r.left + kPreviewCheckStripRight, r.bottom,
                    checked ? CHECK_MODE_CHECKED : CHECK_MODE_UNCHECKED);
}
