// CToolMenu: the owner-drawn popup menu that lists the tools of one kind with their previews, the
// drop-down of the main toolbar's tool buttons and the tool submenus of the main menu.
//
// Rules:
// - Command ids are 3000 + the tool's position in the list; the current tool carries the check
//   mark. The pen menu lists the pens, a separator, then the highlighters.
// - The menu holds one reference to each tool and releases them when it is destroyed.
// - A tool kind without tools gives an empty menu. UI thread only.
#pragma once

#include <QString>
#include <vector>

#include "page/tools/drawing_tool.h"
#include "platform/ui/menu.h"

class CToolManager;
class CWnd;

class CToolMenu : public CMenu {
 public:
  static constexpr UINT kFirstCommand = 3000;

  // Takes over one reference to each tool.
  CToolMenu(std::vector<CDrawingTool*> tools, int checkedIndex, const QString& extraText);
  ~CToolMenu() override;

  // A new menu of the kind's tools (pens with the highlighters after them); the caller deletes it.
  static CToolMenu* CreateToolMenu(LONG toolKind, CToolManager* toolManager, const QString& extraText);
  // Shows the menu at the screen point for the owner and answers the chosen command id, or 0.
  static UINT ShowToolMenu(const QString& extraText, LONG toolKind, CWnd* owner, int x, int y,
                           CToolManager* toolManager);

  int GetCheckedIndex() const { return m_checkedIndex; }
  // The position that carries the check mark (-1: none); a menu kept open across tool changes
  // takes the current tool again before it is shown.
  void SetCheckedIndex(int index) { m_checkedIndex = index; }
  const std::vector<CDrawingTool*>& Tools() const { return m_tools; }

  void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
  void DrawItem(LPDRAWITEMSTRUCT dis) override;

 private:
  CDrawingTool* ToolOfCommand(UINT id) const;

  int m_checkedIndex;
  QString m_extraText;
  std::vector<CDrawingTool*> m_tools;
};
