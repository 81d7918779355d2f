// CLinePropertyPanel: the properties dialog's panel for line thickness (a row of cells showing
// pen strokes of each thickness) and the start, end and style lists below it.
//
// Rules:
// - Line-end codes are 16 none, 17 square, 18 circle, 19 diamond and 20 arrow, listed as entries
//   0 to 4; 255 (a group that disagrees) selects no entry. Dash styles 0 to 4 are the entries of
//   the style list; 5 selects none. A thickness that is no cell leaves the cells unselected.
// - The setters select without reporting; clicks and list choices report through the notifier.
// - Hiding a list keeps the others where they are; the labels follow the shown flags on repaint.
#pragma once

#include <vector>

#include "dialogs/property_panel.h"
#include "platform/ui/controls/combo_box.h"

// What the dialog hands the line panel.
struct CLinePanelOptions {
  bool showLineEnds = true;
  bool showLineStyle = true;
  bool showThicknessLabel = true;
  LONG startCap = 16;
  LONG endCap = 16;
  LONG thickness = 1;
  LONG dashStyle = 0;
};

class CLinePropertyPanel : public CPropertyPanel {
 public:
  static constexpr UINT kStartListId = 102;
  static constexpr UINT kEndListId = 103;
  static constexpr UINT kStyleListId = 104;
  static constexpr int kListWidth = 75;
  static constexpr int kListDroppedHeight = 150;
  static constexpr int kFirstLineEnd = 16;
  static constexpr int kListEntries = 5;
  // Which control ShowControl shows or hides.
  enum Control { kThicknessLabel = 0, kStartList = 1, kStyleList = 2, kEndList = 3 };

  CLinePropertyPanel(const CLinePanelOptions& options, IChangeNotifier* notifier, const QString& title, int cellWidth,
                     int cellHeight, int cellCount);

  void SetLabelsAndWidths(const QString& startText, const QString& endText, const QString& styleText,
                          const QString& thicknessText, int panelWidth, const int* thicknesses, int count);
  void SetWidth(LONG thickness);
  void SetStartCap(LONG code);
  void SetEndCap(LONG code);
  void SetDashStyle(LONG style);
  void ShowControl(int which, bool hide);

  int CreatePanel(HWND parent, const RECT& rect, const QString& text, DWORD style, DWORD exStyle, int extraHeight,
                  bool keepHeight) override;
  void DrawCell(HDC dc, const RECT& cell, bool selected, int index) override;
  void OnCellSelected(int index) override;
  void PaintExtras(HDC dc) override;

  const CLinePanelOptions& Options() const { return m_options; }
  CComboBox& StartList() { return m_start; }
  CComboBox& EndList() { return m_end; }
  CComboBox& StyleList() { return m_style; }
  int StartX() const { return m_startX; }
  int EndX() const { return m_endX; }
  int StyleX() const { return m_styleX; }
  int ListTop() const;
  int LabelsTop() const;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;
  void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) override;

 private:
  int IndexOfThickness(LONG thickness) const;
  void MakeList(CComboBox& list, UINT id, const wchar_t* text, int x, int entry);

  CLinePanelOptions m_options;
  std::vector<int> m_thicknesses;
  QString m_startText, m_endText, m_styleText, m_thicknessText;
  CComboBox m_start, m_end, m_style;
  int m_startX = 0, m_styleX = 0, m_endX = 0;
};
