// CPropertyPanel: the base of the properties dialog's panels, a child window with a title, a
// separator line and a row (or grid) of selectable cells, each cell painted by the derived panel.
//
// Rules:
// - Cell i sits in column i mod columns and row i div columns, starting at (edge + 10,
//   edge + 15 + grid offset); edge is SM_CXEDGE, read once at construction.
// - A click on a cell selects it and reports it (OnCellSelected); the setters of the derived
//   panels select without reporting. The selected cell changes only through SelectCell.
// - A panel that paints itself (the custom-paint flag) replaces the title, separator, extras and
//   cells with PaintAll.
// - Derived panels report through the dialog's IChangeNotifier, which outlives them. UI thread.
#pragma once

#include <QString>

#include "dialogs/change_notifier.h"
#include "platform/ui/wnd.h"

class ZDGraphicsContext;

class CPropertyPanel : public CWnd {
 public:
  static constexpr DWORD kDefaultStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  static constexpr int kLeftMargin = 10;
  static constexpr int kTitleHeight = 15;

  CPropertyPanel(IChangeNotifier* notifier, const QString& title, int cellWidth, int cellHeight, int cellCount);
  ~CPropertyPanel() override;

  // Makes the window as a child of the parent and answers its height: the rectangle's own with
  // keepHeight, else the cells' rows, the edges, the title and the extra height. A style of 0
  // stands for kDefaultStyle; the extended style is not used.
  virtual int CreatePanel(HWND parent, const RECT& rect, const QString& text, DWORD style, DWORD exStyle,
                          int extraHeight, bool keepHeight);
  // The whole panel, for panels with the custom-paint flag.
  virtual void PaintAll(HDC) {}
  virtual void DrawCell(HDC dc, const RECT& cell, bool selected, int index) = 0;
  // The user picked the cell.
  virtual void OnCellSelected(int index) = 0;
  // Labels painted after the title and before the cells.
  virtual void PaintExtras(HDC) {}

  // Ignores -1, an index at or past the count and the cell already selected; otherwise repaints
  // the old and the new cell and, when report is true, reports the new one.
  void SelectCell(int index, bool report);
  int GetSelectedCell() const { return m_selected; }
  int GetCellCount() const { return m_cellCount; }
  CRect CellRect(int index) const;
  // The cell a click at the client point picks, -1 for none. The column and row are divided
  // toward zero, so a point less than a cell left of or above the grid still maps to the first.
  int CellFromPoint(CPoint point) const;
  const QString& Title() const { return m_title; }

 protected:
  void OnPaint() override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnDestroy() override;

  // The cell's frame in cell-local coordinates: a 3-pixel highlight frame when selected.
  static void DrawCellBackground(ZDGraphicsContext* context, int width, int height, bool selected);
  // The title and the separator to the right edge; answers where the title text ends.
  int PaintTitle(HDC dc, const QString& title, const RECT& titleRect);
  void PaintSeparator(HDC dc, int left, int y);

  IChangeNotifier* m_notifier = nullptr;
  QString m_title;
  int m_cellCount = 0;
  int m_rows = 1;
  int m_columns = 7;
  int m_cellWidth = 0;
  int m_cellHeight = 0;
  int m_edge = 0;
  int m_selected = -1;
  int m_gridOffset = 0;  // the extra vertical offset of the grid
  bool m_customPaint = false;
  HFONT m_font = nullptr;  // the stock DEFAULT_GUI_FONT
};
