// CRichEditToolBar: the small floating "Fonts" tool window of the in-place text editor — a face
// list, a size list, Bold, Italic, Underline, text colour, left, centre and right alignment,
// bullets, subscript, superscript and a Symbols switch that opens a second row of eight
// symbol-group buttons. Every control acts on the editor's selection and most then give the
// keyboard focus back to the editor.
//
// Rules: a member of its editor, living and dying with it; Place binds it and creates, fills,
// places and shows the window (above the editor's box, on the screen). Its timer reads the
// selection's format back into the controls while the editor has the focus. Left and Right
// clear each other and Centre; Centre clears nothing; Subscript and Superscript clear each
// other. Closing it from its caption ends text editing instead of hiding it. The size list
// shows sizes as they look at the editor's scale (CFontSizeMap) and applies the real ones.
// UI thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "dialogs/text_color_button.h"
#include "dialogs/xp_toolbar_push_button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/static.h"
#include "platform/ui/wnd.h"
#include "platform/win/rich_edit_formats.h"
#include "view/font_preview_combo.h"
#include "view/font_size_map.h"

class CRichEditWrapper;

// One group of symbols: its grid and its characters.
struct CSymbolGroup {
  int rows;
  int columns;
  QStringList symbols;
};
// The eight groups, from their UTF-8 table.
const std::vector<CSymbolGroup>& SymbolGroups();

// The window's size at a horizontal DPI with a caption height: 440 + extra width by
// 28 + caption / 2 + 14.
CSize RichEditToolbarSize(int dpi, int captionHeight);

class CRichEditToolBar : public CWnd {
 public:
  static constexpr UINT kFontList = 149, kBold = 150, kItalic = 151, kUnderline = 152, kSizeList = 154;
  static constexpr UINT kLeft = 156, kCentre = 157, kRight = 158, kBullets = 159, kColour = 160;
  static constexpr UINT kSubscript = 161, kSuperscript = 162, kSymbols = 163, kFirstGroup = 164;
  static constexpr UINT_PTR kStateTimer = 1;
  static constexpr const char16_t* kSymbolFace = u"Lucida Sans Unicode";

  CRichEditToolBar();
  ~CRichEditToolBar() override;

  void Place(CWnd* view, const RECT& editorRect, CRichEditWrapper* owner, float scale);
  void CreateToolbar();
  void UpdateState();
  // The window and its controls go; the editor calls it before it goes itself.
  void Destroy();

  // The commands, by id (the message map's handlers).
  void OnBold() { ApplyEffect(m_bold, CFM_BOLD, CFE_BOLD); }
  void OnItalic() { ApplyEffect(m_italic, CFM_ITALIC, CFE_ITALIC); }
  void OnUnderline();
  void OnLeft();
  void OnCenter();
  void OnRight();
  void OnBullets();
  void OnColour();
  void OnSubscript();
  void OnSuperscript();
  void OnSymbols();
  // Inserts symbol `index` of group `group` at the selection in the symbol face; typing goes on
  // in the font before it. False for a cell outside the group.
  bool InsertSymbol(int group, int index);
  void OnFontChosen();
  void OnSizeChosen();

  CFontPreviewCombo& FontList() { return m_fontList; }
  CComboBox& SizeList() { return m_sizeList; }
  CXPToolbarPushButton& Button(UINT id);
  const CFontSizeMap* SizeMap() const { return m_sizeMap.get(); }
  bool HasSymbolRow() const { return m_groups[0].m_hWnd != nullptr; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnTimer(UINT_PTR id) override;
  void OnSysCommand(UINT id, LPARAM lParam) override;

 private:
  void CreateButton(CXPToolbarPushButton& button, UINT id, WORD icon, int left);
  void ApplyEffect(CXPToolbarPushButton& button, DWORD mask, DWORD effect);
  // The paragraph alignment (PFA_), read first so only the alignment changes.
  void SetAlignment(WORD alignment);
  void ShowSymbolRow();
  void HideSymbolRow();
  void OnSymbolGroup();
  void FocusEditor();

  std::unique_ptr<CFontSizeMap> m_sizeMap;
  CFontPreviewCombo m_fontList;
  CComboBox m_sizeList;
  CXPToolbarPushButton m_italic;
  CXPToolbarPushButton m_bold;
  CXPToolbarPushButton m_underline;
  CXPToolbarPushButton m_left;
  CXPToolbarPushButton m_centre;
  CXPToolbarPushButton m_right;
  CXPToolbarPushButton m_bullets;
  CXPToolbarPushButton m_subscript;
  CXPToolbarPushButton m_superscript;
  CXPToolbarPushButton m_symbols;
  CTextColorButton m_colour;
  CStatic m_separator;
  CXPToolbarPushButton m_groups[8];
  CRichEditWrapper* m_owner = nullptr;
};
