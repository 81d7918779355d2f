// CFontPreviewCombo: the owner-drawn drop-down list of installed font faces in the "Fonts"
// toolbar. Each row shows its face name in the user interface's font, with a small TrueType
// mark before TrueType faces; the drop-down list widens itself to the widest face.
//
// Rules: the first CreateOrMove creates and fills the list (every installed face, sorted, item
// data = font type × 65536 + character set); later calls only move it. The combo box remembers
// the last row the user picked (0 at first) and returns to it when the focus leaves without a
// new pick, so a row the owner selects for show gives way again. The drop-down list is never
// narrower than the widest face measured + 35 pixels. A face whose measuring font cannot be
// made keeps the default row height and is not measured. UI thread only.
#pragma once

#include "platform/ui/controls/combo_box.h"

class ZDImage;

class CFontPreviewCombo : public CComboBox {
 public:
  static constexpr UINT kControlId = 149;
  static constexpr int kDropDownSlack = 35;

  CFontPreviewCombo();
  ~CFontPreviewCombo() override;

  void CreateOrMove(const RECT& rect, CWnd* parent);

  void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
  void DrawItem(LPDRAWITEMSTRUCT dis) override;

  int WidestFace() const { return m_widestFace; }
  int RememberedRow() const { return m_rememberedRow; }
  bool IsFilled() const { return m_listFilled; }

 protected:
  BOOL OnReflectedCommand(WORD code) override;

 private:
  HBITMAP m_trueTypeMark = nullptr;
  int m_widestFace = 0;
  int m_rememberedRow = 0;
  int m_measuringHeight = 16;
  bool m_listFilled = false;
  bool m_created = false;
};
