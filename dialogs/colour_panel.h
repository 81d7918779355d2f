// CColourPanel: the properties dialog's colour panel, one grid of the 40 standard colours for the
// outline or, when the object has both, an outline grid and a fill grid side by side; each grid
// has a "More..." cell that opens the colour chooser, and the fill grid a "No Fill" cell.
//
// Rules:
// - Cell codes: 0 to 39 the standard colours, -2 "More..." (the custom colour, one value for
//   both grids), -3 "No Fill", -1 no cell. -1 as a colour is no fill; -2 is no single colour
//   (a group that disagrees) and selects nothing.
// - The mouse decides the active grid; a click picks the active grid's pointed cell and reports
//   ANNPROP_FILL_COLOR for the fill grid (or when the object has no outline colour), else
//   ANNPROP_COLOR. The setters select without reporting. A cancelled chooser changes nothing.
// - The chooser's custom colours belong to the application settings. The panel paints itself.
#pragma once

#include "dialogs/property_panel.h"

class CColourPanel : public CPropertyPanel {
 public:
  static constexpr int kNoCell = -1;
  static constexpr int kMoreCell = -2;
  static constexpr int kNoFillCell = -3;
  static constexpr DWORD kHasOutline = 1;
  static constexpr DWORD kHasFill = 2;
  enum Grid { kOutline = 0, kFill = 1 };

  CColourPanel(IChangeNotifier* notifier, const QString& title, int cellWidth, int cellHeight, DWORD colourFlags);
  ~CColourPanel() override;

  void SetColours(COLORREF outline, const QString& moreText, const QString& noFillText, const QString& outlineTitle,
                  const QString& fillTitle, COLORREF fill, COLORREF* customColours);
  void SetOutlineColor(COLORREF colour);
  void SetFillColor(COLORREF colour);
  int IndexOfColour(COLORREF colour) const;
  COLORREF ColourOfCell(int code) const;

  int CreatePanel(HWND parent, const RECT& rect, const QString& text, DWORD style, DWORD exStyle, int extraHeight,
                  bool keepHeight) override;
  void PaintAll(HDC dc) override;
  void DrawCell(HDC, const RECT&, bool, int) override {}
  void OnCellSelected(int index) override;

  bool HasTwoGrids() const { return (m_flags & (kHasOutline | kHasFill)) == (kHasOutline | kHasFill); }
  COLORREF CurrentColour(int grid) const { return m_current[grid]; }
  int PointedCell(int grid) const { return m_pointed[grid]; }
  int ActiveGrid() const { return m_active; }
  COLORREF CustomColour() const { return m_custom; }
  // The rectangle of a cell of a grid (codes -2 and -3 included); empty for cells it lacks.
  CRect GridCellRect(int grid, int code) const;
  CSize PanelSize() const { return m_size; }

 protected:
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonDown(UINT flags, CPoint point) override;

 private:
  void Layout(HDC dc);
  void SetGridColour(int grid, COLORREF colour);
  void InvalidateCell(int grid, int code);
  void DrawGridCell(HDC dc, int grid, int code);
  int CellAt(int grid, CPoint point) const;

  DWORD m_flags = 0;
  COLORREF m_current[2] = {static_cast<COLORREF>(-1), static_cast<COLORREF>(-1)};
  int m_pointed[2] = {kNoCell, kNoCell};
  int m_active = kOutline;
  COLORREF m_custom = 0;
  QString m_outlineTitle, m_fillTitle, m_moreText, m_noFillText;
  COLORREF* m_customColours = nullptr;
  COLORREF m_highlight = 0, m_highlightText = 0, m_buttonText = 0, m_buttonFace = 0, m_blend = 0;
  HFONT m_underlined = nullptr;
  CRect m_grid[2], m_title[2], m_more[2], m_noFill;
  CSize m_size;
};
