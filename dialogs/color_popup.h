// CColorPopup: the modal popup beside a toolbar button that offers the 40 standard colours, a
// "More..." cell that opens the colour chooser and, for fill colours, a "No Fill" cell; one grid,
// or two side by side (line colours left, fill colours right).
//
// Rules:
// - DoModal answers 1 when a colour was chosen (GetResultColor: the colour, -1 for No Fill;
//   IsResultFromFirstGrid: the line grid or the only one) and 2 when cancelled (a click outside,
//   the application deactivated, the chooser cancelled).
// - The popup holds the mouse capture from its start until it ends or the chooser opens, so the
//   first click anywhere reaches it; a click on the gap between cells keeps it open.
// - Colours are 0x00BBGGRR; -1 is no colour. The custom colours belong to the caller. UI thread.
#pragma once

#include <QString>

#include "platform/ui/dialog.h"

// The four translated texts the popup shows.
struct CColorPopupTexts {
  QString moreText;    // "More..."
  QString noFillText;  // "No Fill"
  QString lineHeader;  // "Outline Color"
  QString fillHeader;  // "Fill Color"
};

class CColorPopup : public CDialog {
 public:
  // Hover and selection codes besides the colour indexes.
  static constexpr int kNone = -1;
  static constexpr int kMoreCell = -2;
  static constexpr int kNoFillCell = -3;
  static constexpr COLORREF kNoColor = static_cast<COLORREF>(-1);

  // One grid.
  CColorPopup(CWnd* parent, CWnd* owner, int anchorX, int anchorY, COLORREF initialColor, COLORREF* customColors,
              bool noFillOffered, const CColorPopupTexts& texts, bool opensUpward);
  // The line grid and the fill grid.
  CColorPopup(CWnd* parent, CWnd* owner, int anchorX, int anchorY, COLORREF initialLineColor, COLORREF initialFillColor,
              COLORREF* customColors, bool noFillOffered, const CColorPopupTexts& texts, bool opensUpward);
  ~CColorPopup() override;

  COLORREF GetResultColor() const { return m_resultColor; }
  bool IsResultFromFirstGrid() const { return m_resultFirstGrid; }

  // The cell code of a colour: -3 for no colour when No Fill is offered, the standard index, else
  // -2 ("More..." shows the selection) when there is a "More..." text, else -1.
  int ColorIndex(COLORREF color) const;
  // Works out the window and cell rectangles from the anchor; moves the window when it exists.
  void Layout();
  // The cell under a client point: the colour index, -2, -3 or -1 (firstGrid tells which grid).
  int HitTest(CPoint point, bool* firstGrid) const;
  // The rectangle of a cell of a grid.
  CRect CellRect(int index, bool firstGrid) const;

  const CRect& WindowRect() const { return m_windowRect; }
  const CRect& FirstGridRect() const { return m_firstGrid; }
  const CRect& FillGridRect() const { return m_fillGrid; }
  const CRect& FirstMoreRect() const { return m_firstMore; }
  const CRect& FillMoreRect() const { return m_fillMore; }
  const CRect& NoFillRect() const { return m_noFill; }
  const CRect& LineHeaderRect() const { return m_lineHeader; }
  const CRect& FillHeaderRect() const { return m_fillHeader; }
  int GetHoverIndex() const { return m_hover; }
  int GetCellSize() const { return m_cellSize; }

  BOOL OnInitDialog() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnMouseLeave() override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnKillFocus(CWnd* next) override;
  void OnActivateApp(BOOL active, DWORD threadId) override;

 private:
  void Initialise(CWnd* parent, CWnd* owner, int anchorX, int anchorY, COLORREF* customColors, bool noFillOffered,
                  const CColorPopupTexts& texts, bool opensUpward);
  void SetHover(int index, bool firstGrid);
  void DrawCell(HDC dc, int index, bool firstGrid, int hover);
  void RunColorChooser();

  bool m_trackingLeave = false;
  bool m_opensUpward = false;
  CWnd* m_owner = nullptr;
  COLORREF* m_customColors = nullptr;
  CRect m_lineHeader, m_fillHeader;
  bool m_double = false;
  int m_colorCount = 40;
  COLORREF m_initialLine = kNoColor;
  COLORREF m_initialFill = kNoColor;
  COLORREF m_resultColor = kNoColor;
  bool m_resultFirstGrid = true;
  CColorPopupTexts m_texts;
  CRect m_fillMore, m_firstMore, m_noFill;
  bool m_noFillOffered = false;
  int m_columns = 8;
  int m_rows = 5;
  int m_cellSize = 18;
  int m_margin = 4;
  int m_hover = kNone;
  bool m_hoverFirstGrid = true;
  int m_selectedFirst = kNone;
  int m_selectedFill = kNone;
  CRect m_windowRect, m_firstGrid, m_fillGrid;
  CFont m_font, m_underlinedFont;
  HPALETTE m_palette = nullptr;
  bool m_inColorDialog = false;
  CPoint m_anchor;
  COLORREF m_highlight = 0, m_highlightText = 0, m_selectionFill = 0, m_buttonText = 0, m_buttonFace = 0;
};
