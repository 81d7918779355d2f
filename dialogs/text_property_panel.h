// CTextPropertyPanel: the properties dialog's font panel: face and size lists and three-state
// bold, italic and underline boxes. Every change reports the whole font (ANNPROP_FONT_INFO).
//
// Rules:
// - The font's mask says which members hold: bit 0 bold, 1 italic, 2 underline, 29 face (set
//   with 27, the character set), 31 size. Taking a font clears bit 30 (the colour) and bits 16
//   and 17, so a reported font never sets those members.
// - A face or size the lists lack leaves that list without selection; the font keeps its value
//   until the user picks an entry. A size selects the first entry that begins with its digits.
// - A box is ticked when its bit is set and the style is on; clicking toggles it (an
//   indeterminate box becomes ticked) and makes its bit valid. Nothing else reports.
#pragma once

#include <QString>

#include "annotations/font_info.h"
#include "dialogs/property_panel.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"

class CTextPropertyPanel : public CPropertyPanel {
 public:
  static constexpr UINT kFaceListId = 105;
  static constexpr UINT kSizeListId = 106;
  static constexpr UINT kBoldId = 107;
  static constexpr UINT kItalicId = 108;
  static constexpr UINT kUnderlineId = 109;
  static constexpr UINT kStyleGroupId = 110;
  static constexpr DWORD kMaskBold = 1u << 0;
  static constexpr DWORD kMaskItalic = 1u << 1;
  static constexpr DWORD kMaskUnderline = 1u << 2;
  static constexpr DWORD kMaskCharSet = 1u << 27;
  static constexpr DWORD kMaskFace = 1u << 29;
  static constexpr DWORD kMaskColor = 1u << 30;
  static constexpr DWORD kMaskSize = 1u << 31;

  CTextPropertyPanel(const CFontInfo& font, float zoom, IChangeNotifier* notifier, const QString& title);

  void SetLabels(const QString& faceLabel, const QString& sizeLabel, const QString& underlineText,
                 const QString& boldText, const QString& italicText, const QString& groupTitle, int panelWidth);
  void SetFont(const CFontInfo& font);
  const CFontInfo& Font() const { return m_info; }

  int CreatePanel(HWND parent, const RECT& rect, const QString& text, DWORD style, DWORD exStyle, int extraHeight,
                  bool keepHeight) override;
  void DrawCell(HDC, const RECT&, bool, int) override {}
  void OnCellSelected(int) override {}
  void PaintExtras(HDC dc) override;

  CComboBox& FaceList() { return m_faces; }
  CComboBox& SizeList() { return m_sizes; }
  CButton& BoldBox() { return m_bold; }
  CButton& ItalicBox() { return m_italic; }
  CButton& UnderlineBox() { return m_underline; }
  CButton& StyleGroup() { return m_group; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void TakeFont(const CFontInfo& font);
  void RefreshControls();
  void Report();
  void Toggle(CButton& box, DWORD bit, BYTE& style);

  CFontInfo m_info;
  float m_zoom = 1.0f;
  QString m_faceLabel, m_sizeLabel, m_underlineText, m_boldText, m_italicText, m_groupTitle;
  int m_x0 = kLeftMargin;
  int m_column = 0;
  CComboBox m_faces, m_sizes;
  CButton m_bold, m_italic, m_underline, m_group;
};
