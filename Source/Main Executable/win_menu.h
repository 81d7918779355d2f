// CWinMenu: the owner-drawn menu of every menu the viewer builds in code (the menu bar's
// drop-downs, the context menus, the side bar's menus, the full-screen menu). Its items carry no
// text in the menu itself: the object keeps each item's text ("label<TAB>shortcut") and draws the
// label on the left, the shortcut right-aligned, a drawn check mark and a separator line.
//
// Rules:
// - Owners empty it by destroying the menu, then CreatePopup and AppendItem again each time they
//   show it; a later item with the same id replaces the stored text.
// - Items with a text are MF_OWNERDRAW; separators are MF_SEPARATOR with id -1 and no text.
// - The colours are read from the system when the object is made. UI thread only.
#pragma once

#include <QString>
#include <unordered_map>

#include "platform/ui/menu.h"

// The label and the shortcut of an item's text: split at the first tab, else before the first
// "Alt", else the whole text is the label.
struct CMenuItemTextParts {
  QString label;
  QString shortcut;
};
CMenuItemTextParts SplitMenuItemText(const QString& text);

class CWinMenu : public CMenu {
 public:
  // The separators' command id.
  static constexpr UINT kSeparatorId = static_cast<UINT>(-1);

  CWinMenu();
  ~CWinMenu() override;

  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
  virtual BOOL AppendItem(UINT flags, UINT id, const QString& text);
  virtual BOOL CreatePopup();

  // The stored text of the item, empty when none.
  QString ItemText(UINT id) const;

 private:
  COLORREF m_menuColor;
  COLORREF m_highlightColor;
  COLORREF m_grayTextColor;
  COLORREF m_textColor;
  COLORREF m_highlightTextColor;
  std::unordered_map<UINT, QString> m_texts;
};
