// CMoveableToolbar: the main window's toolbar, one row of themed buttons (page navigation, Open,
// Undo, Redo, Delete, Screen Shade, Full Screen and the six drawing-tool buttons) that the user
// drags between the top and the bottom of the main window.
//
// Rules:
// - Every framework slot is a separator of its width (the slot table, moveable_toolbar.cpp); a
//   button slot carries a child button window of the toolbar's own over its rectangle, whose
//   clicks reach the main window as WM_COMMAND with the button's id.
// - CreateButtons clears what an earlier call built first, so rebuilding leaves exactly the
//   table's 23 slots.
// - Where the toolbar stands is AppSettings().toolbarOnBottom for the whole run; ToggleTopBottom
//   and a drag across the window change it and tell the owner to lay out again.
// - A drag is dropped at the other edge only when it reaches within 200 pixels of it
//   (ToolbarDragMovesToOtherEdge). UI thread only.
#pragma once

#include <memory>
#include <vector>

#include "Source/Main Executable/interfaces/command_ids.h"
#include "Source/Main Executable/resize_notify.h"
#include "dialogs/my_color_button.h"
#include "dialogs/xp_toolbar_button_od.h"
#include "platform/ui/app.h"

class CXPToolbarPushButton;

// Whether a toolbar drag released with the drag rectangle moves the toolbar to the other edge of
// the main window's rectangle.
bool ToolbarDragMovesToOtherEdge(bool atBottom, const RECT& dragRect, const RECT& mainWindow);

class CMoveableToolbar : public CToolBar {
 public:
  static constexpr UINT kControlId = 1;
  static constexpr int kSlotCount = 23;
  static constexpr int kMoveSlot = 22;
  static constexpr int kDropDownWidth = 14;
  // Commands of buttons the toolbar itself looks after.
  static constexpr UINT kOpenId = cmd::kFileOpen;
  static constexpr UINT kScreenShadeId = cmd::kScreenShade;
  static constexpr UINT kSelectId = cmd::kSelectTool;
  static constexpr UINT kPensId = cmd::kPensTool;
  static constexpr UINT kCreativePensId = cmd::kCreativePensTool;
  static constexpr UINT kErasersId = cmd::kErasersTool;
  static constexpr UINT kLinesId = cmd::kLinesTool;
  static constexpr UINT kShapesId = cmd::kShapesTool;
  static constexpr UINT kTextId = cmd::kTextToolButton;
  static constexpr UINT kMoveToolbarId = cmd::kMoveToolbar;

  CMoveableToolbar();
  ~CMoveableToolbar() override;

  BOOL CreateEx(CWnd* parent, DWORD controlStyle, DWORD style, const RECT& borders, UINT id);
  // Builds the slots and their buttons; the owner is told when the toolbar moved.
  void CreateButtons(IResizeNotify* owner);
  void ClearButtons();
  // Pushes the tool button of the tool kind and releases the others.
  void SetCurrentTool(int toolKind);
  void SetScreenShadeChecked(bool checked);
  void ToggleTopBottom();

  // The button of a command id, null when the toolbar has none.
  CXPToolbarButtonOD* Button(UINT id);
  CMyColorButton& ColorButton() { return m_colorButton; }
  int MoveSlotIndex() const { return m_moveSlot; }
  bool IsDragging() const { return m_dragging; }

 protected:
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void DoPaint(CDC* dc) override;
  void DrawGripper(CDC* dc, const CRect& rect) override;

 private:
  struct CSlot;
  static const std::vector<CSlot>& Slots();
  // A button's picture, drawn for the screen the toolbar is on.
  ZDBitmap* Image(UINT id) const;
  void SetMoveButtonImages();
  void DrawDragRect();
  void EndDrag(bool drop);

  bool m_dragging = false;
  int m_lastY = 0;
  int m_moveSlot = -1;
  RECT m_dragRect{};
  IResizeNotify* m_owner = nullptr;
  // One object per button slot, in the slot table's order.
  std::vector<std::unique_ptr<CXPToolbarButtonOD>> m_buttons;
  CMyColorButton m_colorButton;
};
