// CSymbolGridPopup: the modal grid of characters from which the rich-text toolbar inserts a
// symbol. Cells are 32 x 24 pixels; any click ends the popup with 1.
//
// Rules: after DoModal the caller reads GetHoverIndex: the clicked symbol's index, or -1 for a
// click outside every symbol's cell (also on an empty cell past the last symbol). The popup holds
// the mouse capture while it runs. UI thread only.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/ui/dialog.h"

class CSymbolGridPopup : public CDialog {
 public:
  static constexpr int kCellWidth = 32;
  static constexpr int kCellHeight = 24;

  CSymbolGridPopup();

  void Setup(CWnd* parent, const QString& fontFace, int rows, int columns, const QStringList& symbols, CPoint origin);
  int GetHoverIndex() const { return m_hover; }
  bool WasClicked() const { return m_clicked; }
  const CRect& WindowRect() const { return m_windowRect; }
  // The symbol's index at a client point, -1 outside the symbols' cells.
  int IndexAt(CPoint point) const;

  BOOL OnInitDialog() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;

 private:
  bool m_clicked = false;
  CPoint m_origin;
  int m_rows = 0;
  int m_columns = 0;
  QStringList m_symbols;
  QString m_fontFace;
  int m_hover = -1;
  CRect m_windowRect;
};
