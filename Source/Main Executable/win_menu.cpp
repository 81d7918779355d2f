/*
 * Sizes and paints owner-drawn menu items from texts that are kept in a map by command id.
 * AppendItem fills the map, and MeasureItem and DrawItem look the text up again through ItemText,
 * so an item must be appended before the system asks for its size or picture. An empty answer from
 * that lookup is what makes both treat an item as a separator. DrawItem paints in layers,
 * background first, then text, check mark and separator line, and asks the menu itself for the
 * grey and checked states.
 */
#include "Source/Main Executable/win_menu.h"

#include "core/zd/zd_graphics.h"
#include "dialogs/preview_images.h"
#include "platform/win/display_facts.h"
#include "platform/win/gdi.h"

namespace {

// Read once: the width of the check-mark strip and of a menu button.
int CheckMarkWidth() {
  static const int width = GetSystemMetrics(SM_CXMENUCHECK);
  return width;
}
int MenuButtonWidth() {
  static const int width = GetSystemMetrics(SM_CXMENUSIZE);
  return width;
}

// The height of an item without text (a separator).
constexpr UINT kSeparatorHeight = 8;
// The selection reaches this far left of the item rectangle (over the check strip).
constexpr int kSelectionLeftExtension = 10;
// A starting size for the text map and no limit on the number of items: the map grows by itself.
constexpr int kHashBuckets = 17;

// The pointer borrows the string's own buffer, so the QString must stay alive and unchanged for as
// long as the pointer is used.
LPCWSTR Wide(const QString& text) { return reinterpret_cast<LPCWSTR>(text.utf16()); }

void Fill(HDC dc, const RECT& rect, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

}  // namespace

// The tab is dropped but "Alt" stays with the shortcut: "Open<TAB>Ctrl+O" gives "Open" and
// "Ctrl+O", "Close Alt+F4" gives "Close " and "Alt+F4". The tab is tried first, so a label
// containing "Alt" stays whole when a tab follows it.
CMenuItemTextParts SplitMenuItemText(const QString& text) {
  if (const qsizetype tab = text.indexOf(u'\t'); tab >= 0) return {text.left(tab), text.mid(tab + 1)};
  if (const qsizetype alt = text.indexOf(u"Alt"); alt >= 0) return {text.left(alt), text.mid(alt)};
  return {text, QString()};
}

CWinMenu::CWinMenu()
    : m_menuColor(GetSysColor(COLOR_MENU)),
      m_highlightColor(GetSysColor(COLOR_MENUHILIGHT)),
      m_grayTextColor(GetSysColor(COLOR_GRAYTEXT)),
      m_textColor(GetSysColor(COLOR_MENUTEXT)),
      m_highlightTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT)),
      m_texts(kHashBuckets) {}

CWinMenu::~CWinMenu() { m_texts.clear(); }

// The stored texts are left alone here, so a text from an earlier menu stays until AppendItem
// writes the same id.
BOOL CWinMenu::CreatePopup() { return CreatePopupMenu(); }

BOOL CWinMenu::AppendItem(UINT flags, UINT id, const QString& text) {
  if (!AppendMenu(flags, id, text)) return FALSE;
  // Separators share one id, so they get no entry in the map; ItemText then answers empty for
  // them.
  if (id == kSeparatorId) return TRUE;
  MENUITEMINFOW info;
  info.fMask = MIIM_DATA;
  info.dwItemData = reinterpret_cast<ULONG_PTR>(this);
  SetMenuItemInfo(id, &info, FALSE);
  m_texts[id] = text;
  return TRUE;
}

QString CWinMenu::ItemText(UINT id) const {
  const auto it = m_texts.find(id);
  return it == m_texts.end() ? QString() : it->second;
}

void CWinMenu::MeasureItem(LPMEASUREITEMSTRUCT mis) {
  mis->CtlType = ODT_MENU;
  TEXTMETRICW metrics{};
  if (HDC screen = GetDC(nullptr)) {
    GetTextMetricsW(screen, &metrics);
    ReleaseDC(nullptr, screen);
  }
  const QString text = ItemText(mis->itemID);
  // The text size counts the label, the tab and the shortcut together, as an estimate from the
  // average character width. With 10 characters of 7 pixels and a 15 pixel check mark the width is
  // 85.
  mis->itemHeight = text.isEmpty() ? kSeparatorHeight : static_cast<UINT>(metrics.tmHeight + 2);
  mis->itemWidth = static_cast<UINT>(text.size() * metrics.tmAveCharWidth + CheckMarkWidth());
}

void CWinMenu::DrawItem(LPDRAWITEMSTRUCT dis) {
  HDC dc = dis->hDC;
  const RECT r = dis->rcItem;
  const UINT state = GetMenuState(dis->itemID, MF_BYCOMMAND);
  // GetMenuState answers -1 for an id it can't find. That value has every bit set, so without the
  // first test such an item would look grey and, further down, checked.
  const bool grey = state != static_cast<UINT>(-1) && (state & (MF_DISABLED | MF_GRAYED));
  COLORREF textColor = grey ? m_grayTextColor : m_textColor;
  RECT selection = r;
  selection.left -= kSelectionLeftExtension;
  RECT textRect = r;
  textRect.left += MenuButtonWidth();
  textRect.right -= CheckMarkWidth();

  // With a transparent background mode the text leaves the selection fill visible behind the
  // letters.
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  if (dis->itemAction & ODA_DRAWENTIRE) Fill(dc, r, m_menuColor);
  const bool selected = dis->itemState & ODS_SELECTED;
  if (selected && (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
    textColor = m_highlightTextColor;
    Fill(dc, selection, m_highlightColor);
  } else if (!selected && (dis->itemAction & ODA_SELECT)) {
    // The highlight reaches further left than the item rectangle, so the same wider rectangle is
    // cleared when the selection leaves; clearing the item rectangle alone would leave a strip of
    // highlight.
    Fill(dc, selection, m_menuColor);
  }

  const QString text = ItemText(dis->itemID);
  const CMenuItemTextParts parts = SplitMenuItemText(text);
  const COLORREF oldColor = SetTextColor(dc, textColor);
  RECT labelRect = textRect;
  DrawTextW(dc, Wide(parts.label), static_cast<int>(parts.label.size()), &labelRect,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (!parts.shortcut.isEmpty()) {
    RECT shortcutRect = textRect;
    DrawTextW(dc, Wide(parts.shortcut), static_cast<int>(parts.shortcut.size()), &shortcutRect,
              DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  }
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldColor);

  if (state != static_cast<UINT>(-1) && (state & MF_CHECKED)) {
    ZDGraphicsContext context(dc);
    DrawMenuCheckMark(&context, 0, selection.top, CheckMarkWidth(), selection.bottom, 0);
  }
  if (text.isEmpty()) {
    // Subtracting from white inverts each colour channel, so the line contrasts with a light or
    // dark menu: 0xF0F0F0 gives 0x0F0F0F.
    HPEN pen = CreatePen(PS_SOLID, 1, 0xFFFFFF - m_menuColor);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, selection.left + 2, selection.top + 2, nullptr);
    LineTo(dc, selection.right, selection.top + 2);
    // The pen must be out of the device context before it is deleted.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
  }
}
