/*
 * Builds a toolbar whose framework slots are separators with child buttons laid over them, and
 * moves it between two edges of its parent window. One static slot table drives construction,
 * creation and lookup, so a table index is also an index into m_buttons. CreateButtons makes the
 * windows on button objects that the constructor prepared. A drag runs from OnLButtonDown through
 * OnMouseMove to EndDrag, sharing m_dragRect and m_lastY in screen coordinates. The move itself is
 * a flip of the toolbarOnBottom setting followed by OnResizeDone on the owner, which does the new
 * layout.
 */
#include "Source/Main Executable/moveable_toolbar.h"

#include "Source/Main Executable/app_settings.h"
#include "core/lang/gui_lang.h"
#include "core/ui/dialog_layout.h"
#include "core/ui/window_helpers.h"
#include "core/zd/resource_pictures.h"
#include "dialogs/xp_toolbar_drop_down_button.h"
#include "dialogs/xp_toolbar_push_button.h"
#include "page/tools/drawing_tool.h"
#include "platform/ui/resources.h"
#include "platform/win/gdi.h"

namespace {

// The kind picks the class of the button object in the constructor; None keeps a null entry there,
// so that later indexes still match the table.
enum class CButtonKind { None, Plain, Push, DropDown };

// How near the opposite edge of the main window a drag must come to move the toolbar there.
constexpr LONG kDropReach = 200;
// The dragged outline: a 3-pixel white pen drawn with XOR, so that drawing it again erases it.
constexpr int kOutlineWidth = 3;

constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | BS_PUSHLIKE | BS_OWNERDRAW;
// Used for the Text and move buttons, which differ from the others in lacking BS_PUSHLIKE.
constexpr DWORD kNotPushLikeStyle = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;

// The move button's images at the top and at the bottom (normal, disabled, hot).
constexpr UINT kMoveImagesTop[] = {1070, 1070, 1100};
// SetMoveButtonImages picks between the two sets by the setting; the table's own entry for this
// button repeats the top set.
constexpr UINT kMoveImagesBottom[] = {1098, 1098, 1099};

}  // namespace

// One framework slot: its width, and the button over it (none for a gap).
struct CMoveableToolbar::CSlot {
  int width;
  CButtonKind kind;
  UINT id;
  UINT images[3];
  DWORD style;
};

// The table is built on the first call and lives for the whole run, so references into it stay
// valid. Its order is the order on screen, and the move button must stay last, at index 22, to
// agree with kMoveSlot.
const std::vector<CMoveableToolbar::CSlot>& CMoveableToolbar::Slots() {
  using K = CButtonKind;
  static const std::vector<CSlot> table = {
      {6, K::None, 0, {}, 0},
      {6, K::None, 0, {}, 0},
      {32, K::Plain, cmd::kPreviousPage, {1074, 1075, 1076}, kButtonStyle},
      {32, K::Plain, cmd::kNextPage, {1067, 1068, 1069}, kButtonStyle},
      {32, K::Plain, cmd::kInsertBlankPage, {1060, 1061, 1062}, kButtonStyle},
      {6, K::None, 0, {}, 0},
      {32, K::Plain, kOpenId, {1095, 1096, 1097}, kButtonStyle},
      {6, K::None, 0, {}, 0},
      {32, K::Plain, cmd::kUndo, {1092, 1093, 1094}, kButtonStyle},
      {32, K::Plain, cmd::kRedo, {1077, 1078, 1079}, kButtonStyle},
      {32, K::Plain, cmd::kDelete, {1064, 1065, 1066}, kButtonStyle},
      {6, K::None, 0, {}, 0},
      {32, K::Push, kScreenShadeId, {1086, 1087, 1088}, kButtonStyle},
      {32, K::Plain, cmd::kFullScreen, {1058, 1059, 1057}, kButtonStyle},
      {6, K::None, 0, {}, 0},
      {32, K::Push, kSelectId, {1031, 1032, 1063}, kButtonStyle},
      {45, K::DropDown, kPensId, {1037, 1038, 1033}, kButtonStyle},
      {45, K::DropDown, kCreativePensId, {1034, 1035, 1036}, kButtonStyle},
      {45, K::DropDown, kErasersId, {1048, 1049, 1050}, kButtonStyle},
      {45, K::DropDown, kLinesId, {1051, 1052, 1053}, kButtonStyle},
      {45, K::DropDown, kShapesId, {1039, 1040, 1041}, kButtonStyle},
      {45, K::DropDown, kTextId, {1042, 1043, 1044}, kNotPushLikeStyle},
      {32, K::Push, kMoveToolbarId, {1070, 1070, 1100}, kNotPushLikeStyle},
  };
  return table;
}

// The comparison is strict. With the main window's bottom at 900, a toolbar dragged from the top
// moves when its rectangle's bottom is 701 and stays when it is 700.
bool ToolbarDragMovesToOtherEdge(bool atBottom, const RECT& dragRect, const RECT& mainWindow) {
  if (atBottom) return dragRect.top < mainWindow.top + kDropReach;
  return dragRect.bottom > mainWindow.bottom - kDropReach;
}

// Makes one entry per slot but no windows yet; those come with CreateButtons, which needs the
// toolbar's own window first.
CMoveableToolbar::CMoveableToolbar() {
  for (const CSlot& slot : Slots()) {
    switch (slot.kind) {
      case CButtonKind::None: m_buttons.push_back(nullptr); break;
      case CButtonKind::Plain: m_buttons.push_back(std::make_unique<CXPToolbarButtonOD>()); break;
      case CButtonKind::Push: m_buttons.push_back(std::make_unique<CXPToolbarPushButton>()); break;
      case CButtonKind::DropDown:
        m_buttons.push_back(std::make_unique<CXPToolbarDropDownButton>(kDropDownWidth));
        break;
    }
  }
}

// The button windows go here, while the objects that stand for them still exist; the vector frees
// the objects afterwards.
CMoveableToolbar::~CMoveableToolbar() {
  for (auto& button : m_buttons)
    if (button && ::IsWindow(button->GetSafeHwnd())) button->DestroyWindow();
}

BOOL CMoveableToolbar::CreateEx(CWnd* parent, DWORD controlStyle, DWORD style, const RECT& borders, UINT id) {
  return CToolBar::CreateEx(parent, controlStyle, style, borders, id);
}

// A linear search of the table. Gaps carry id 0, so the kind is tested as well to keep an id of 0
// from matching one of them.
CXPToolbarButtonOD* CMoveableToolbar::Button(UINT id) {
  const std::vector<CSlot>& table = Slots();
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].kind != CButtonKind::None && table[i].id == id) return m_buttons[i].get();
  return nullptr;
}

// The Open button's window serves as the sign that an earlier CreateButtons ran. Only windows are
// destroyed, and the objects stay in m_buttons to be created again.
void CMoveableToolbar::ClearButtons() {
  CXPToolbarButtonOD* open = Button(kOpenId);
  if (open && ::IsWindow(open->GetSafeHwnd()))
    for (auto& button : m_buttons)
      if (button && ::IsWindow(button->GetSafeHwnd())) button->DestroyWindow();
  // Slots are deleted from the last to the first, because removing one shifts the indexes of those
  // behind it.
  for (int i = static_cast<int>(SendMessage(TB_BUTTONCOUNT)) - 1; i >= 0; --i) SendMessage(TB_DELETEBUTTON, i);
}

void CMoveableToolbar::CreateButtons(IResizeNotify* owner) {
  m_owner = owner;
  ClearButtons();
  if (IsGUILangRightToLeft()) SetWindowRightToLeft(m_hWnd, true, false);
  // The sizes are set before the slots are inserted, since the rectangles read back below depend
  // on them.
  SetSizes(SIZE{33, 32}, SIZE{24, 24});
  const std::vector<CSlot>& table = Slots();
  for (size_t i = 0; i < table.size(); ++i) {
    const CSlot& slot = table[i];
    const int index = static_cast<int>(i);
    TBBUTTON separator;
    separator.iBitmap = -1;
    separator.fsState = 0;
    separator.fsStyle = TBSTYLE_SEP;
    SendMessage(TB_INSERTBUTTON, i, reinterpret_cast<LPARAM>(&separator));
    // For a separator the last argument is the width in pixels. It must be set before GetItemRect,
    // or the button would get the wrong rectangle.
    SetButtonInfo(index, 0, TBBS_SEPARATOR, slot.width);
    if (slot.kind == CButtonKind::None) continue;
    RECT rect;
    GetItemRect(index, &rect);
    // Leaves one pixel free on the left, so a 45-pixel slot holds a 44-pixel drop-down button.
    if (slot.kind == CButtonKind::DropDown) rect.left += 1;
    CXPToolbarButtonOD& button = *m_buttons[i];
    if (::IsWindow(button.GetSafeHwnd())) button.DestroyWindow();
    button.Create(u"", slot.style, rect, this, slot.id);
    button.SetImages(Image(slot.images[0]), Image(slot.images[1]), Image(slot.images[2]));
  }
  SetMoveButtonImages();
  m_moveSlot = kMoveSlot;
}

ZDBitmap* CMoveableToolbar::Image(UINT id) const { return LoadPngResourceForRatio(id, WindowDevicePixelRatio(m_hWnd)); }

// Reads the side from the setting, so a caller must flip the setting before calling this.
void CMoveableToolbar::SetMoveButtonImages() {
  CXPToolbarButtonOD* move = Button(kMoveToolbarId);
  if (!move) return;
  const UINT* ids = AppSettings().toolbarOnBottom ? kMoveImagesBottom : kMoveImagesTop;
  move->SetImages(Image(ids[0]), Image(ids[1]), Image(ids[2]));
  if (::IsWindow(move->GetSafeHwnd())) move->Invalidate();
}

// Goes through all seven tool buttons, so pushing one releases the rest: the highlighter kind
// pushes Pens and releases the other six. Each id listed must belong to a Push or DropDown slot,
// as the result of Button is cast and used directly. A second kind of -1 fills the place for
// buttons that stand for one kind.
void CMoveableToolbar::SetCurrentTool(int toolKind) {
  struct CToolButton {
    UINT id;
    int kinds[2];
  };
  static const CToolButton kTools[] = {
      {kSelectId, {TOOLKIND_SELECTION, -1}},       {kPensId, {TOOLKIND_PEN, TOOLKIND_HIGHLIGHTER}},
      {kCreativePensId, {TOOLKIND_FANCY_PEN, -1}}, {kTextId, {TOOLKIND_TEXT, -1}},
      {kLinesId, {TOOLKIND_CONNECTOR, -1}},        {kShapesId, {TOOLKIND_SHAPE, -1}},
      {kErasersId, {TOOLKIND_ERASER, -1}},
  };
  for (const CToolButton& tool : kTools) {
    auto* button = static_cast<CXPToolbarPushButton*>(Button(tool.id));
    const bool pushed = tool.kinds[0] == toolKind || tool.kinds[1] == toolKind;
    button->SetPushed(pushed);
    // The Pens button remembers whether it stands for the pen or the highlighter.
    if (pushed && tool.id == kPensId) button->SetTag(toolKind);
  }
}

void CMoveableToolbar::SetScreenShadeChecked(bool checked) {
  static_cast<CXPToolbarPushButton*>(Button(kScreenShadeId))->SetPushed(checked);
}

void CMoveableToolbar::ToggleTopBottom() {
  AppSettings().toolbarOnBottom = !AppSettings().toolbarOnBottom;
  SetMoveButtonImages();
  if (m_owner) m_owner->OnResizeDone();
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

// ---- dragging -----------------------------------------------------------------------------------

void CMoveableToolbar::DrawDragRect() {
  // The screen's own device context is used because the outline leaves the toolbar's window. The
  // null brush keeps the inside of the rectangle untouched, and the old objects are selected back
  // before the pen is deleted.
  HDC screen = ::GetDC(nullptr);
  const int oldRop = ::SetROP2(screen, R2_XORPEN);
  HPEN pen = ::CreatePen(PS_SOLID, kOutlineWidth, 0xFFFFFF);
  HGDIOBJ oldPen = ::SelectObject(screen, pen);
  HGDIOBJ oldBrush = ::SelectObject(screen, ::GetStockObject(NULL_BRUSH));
  ::Rectangle(screen, m_dragRect.left, m_dragRect.top, m_dragRect.right, m_dragRect.bottom);
  ::SelectObject(screen, oldBrush);
  ::SelectObject(screen, oldPen);
  ::DeleteObject(pen);
  ::SetROP2(screen, oldRop);
  ::ReleaseDC(nullptr, screen);
}

void CMoveableToolbar::OnLButtonDown(UINT flags, CPoint point) {
  POINT at = point;
  // Zero or more means a framework button, whose press belongs to the base class. The table's
  // slots are separators, and their button windows take their own presses, so a drag starts on the
  // bare bar.
  if (SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&at)) >= 0) {
    CToolBar::OnLButtonDown(flags, point);
    return;
  }
  if (!DetectDrag(m_hWnd)) return;
  RECT main{};
  if (CWnd* parent = GetParent()) parent->GetWindowRect(&main);
  ::ClipCursor(&main);
  // Capture keeps the mouse messages coming while the pointer is outside the bar; EndDrag releases
  // both the capture and the cursor clip.
  SetCapture();
  ::SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
  m_dragging = true;
  GetWindowRect(&m_dragRect);
  DrawDragRect();
  POINT screen = point;
  ClientToScreen(&screen);
  m_lastY = screen.y;
}

void CMoveableToolbar::OnMouseMove(UINT flags, CPoint point) {
  POINT screen = point;
  ClientToScreen(&screen);
  if (m_dragging) {
    // The outline follows vertical movement only. Drawing it twice for an unchanged position would
    // only make it flicker.
    if (screen.y == m_lastY) return;
    // The order matters: the first call erases the outline at its old place, the rectangle then
    // shifts, and the second call draws it again. From y 100 to 130 both top and bottom grow by
    // 30, so the height is kept.
    DrawDragRect();
    m_dragRect.top += screen.y - m_lastY;
    m_dragRect.bottom += screen.y - m_lastY;
    m_lastY = screen.y;
    DrawDragRect();
    return;
  }
  POINT at = point;
  const LRESULT hit = SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&at));
  // With 23 slots, a result of -24 or lower counts as outside the slots and shows the move cursor,
  // as do -1 and -2.
  if (hit == -1 || hit == -2 || hit < -static_cast<LRESULT>(SendMessage(TB_BUTTONCOUNT)))
    ::SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
  CToolBar::OnMouseMove(flags, point);
}

void CMoveableToolbar::OnLButtonUp(UINT flags, CPoint point) {
  if (!m_dragging) {
    CToolBar::OnLButtonUp(flags, point);
    return;
  }
  EndDrag(true);
}

// The first call erases the outline, so m_dragRect must still be what was last drawn. With drop
// false the drag is only cleaned up and the toolbar stays where it was.
void CMoveableToolbar::EndDrag(bool drop) {
  DrawDragRect();
  ::ReleaseCapture();
  ::ClipCursor(nullptr);
  m_dragging = false;
  RECT main{};
  if (CWnd* parent = GetParent()) parent->GetWindowRect(&main);
  if (drop && ToolbarDragMovesToOtherEdge(AppSettings().toolbarOnBottom, m_dragRect, main)) {
    AppSettings().toolbarOnBottom = !AppSettings().toolbarOnBottom;
    if (m_owner) m_owner->OnResizeDone();
    SetMoveButtonImages();
  }
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

// ---- painting -----------------------------------------------------------------------------------

// The button windows paint themselves: the bar draws only its borders and gripper.
void CMoveableToolbar::DoPaint(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  const COLORREF face = GetSysColor(COLOR_3DFACE);
  dc->FillSolidRect(&client, face);
  if (m_dwStyle & CBRS_GRIPPER) DrawGripper(dc, client);
}

void CMoveableToolbar::DrawGripper(CDC* dc, const CRect& rect) {
  dc->FillSolidRect(&rect, GetSysColor(COLOR_3DFACE));
  CToolBar::DrawGripper(dc, rect);
}
