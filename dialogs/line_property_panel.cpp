// The line panel: thickness cells, the line-end and dash-style lists and their labels.
#include "dialogs/line_property_panel.h"

#include <algorithm>
#include <memory>

#include "annotations/annotation_factory.h"
#include "core/zd/zd_backing_store.h"
#include "dialogs/preview_images.h"

namespace {

// The entry of a code in a list of five, -1 when it is none of them.
int EntryOf(LONG code, LONG first) {
  // With a first code of 0, code 4 is entry 4 and code 5 gives -1, which a combo box takes as no
  // selection.
  const LONG entry = code - first;
  return entry >= 0 && entry < CLinePropertyPanel::kListEntries ? static_cast<int>(entry) : -1;
}

// Lets a unique_ptr hold an annotation, which is given back through Release and not deleted.
struct CReleaser {
  void operator()(IAnnotation4Base* annotation) const { annotation->Release(); }
};

}  // namespace

CLinePropertyPanel::CLinePropertyPanel(const CLinePanelOptions& options, IChangeNotifier* notifier,
                                       const QString& title, int cellWidth, int cellHeight, int cellCount)
    : CPropertyPanel(notifier, title, cellWidth, cellHeight, cellCount), m_options(options) {
  // The cells form a single row; ListTop and LabelsTop count on m_rows for the height above them.
  m_columns = cellCount;
  m_rows = 1;
}

// Has to run before CreatePanel, which places the lists at the x positions worked out here.
void CLinePropertyPanel::SetLabelsAndWidths(const QString& startText, const QString& endText, const QString& styleText,
                                            const QString& thicknessText, int panelWidth, const int* thicknesses,
                                            int count) {
  m_startText = startText;
  m_endText = endText;
  m_styleText = styleText;
  m_thicknessText = thicknessText;
  // A negative count is taken as an empty list.
  m_thicknesses.assign(thicknesses, thicknesses + std::max(count, 0));
  // Looks the thickness up in the list just stored, so it must follow the assignment.
  SelectCell(IndexOfThickness(m_options.thickness), false);

  m_gridOffset = 21;  // 15 x 1.4, room for the thickness label
  // With line ends and style both shown, a width of 300 makes three columns of 100: the start list
  // at x0, the style list at x0 + 100 and the end list at x0 + 200. With neither shown the column
  // is 0, which avoids a division by zero.
  const int columns = (m_options.showLineEnds ? 2 : 0) + (m_options.showLineStyle ? 1 : 0);
  const int column = columns ? panelWidth / columns : 0;
  const int x0 = m_edge + kLeftMargin;
  m_startX = x0;
  m_styleX = m_options.showLineEnds ? x0 + column : x0;
  m_endX = m_options.showLineEnds ? x0 + 2 * column : x0;
}

// Needs an exact match, answers the first of equal entries, and -1 when there is none.
int CLinePropertyPanel::IndexOfThickness(LONG thickness) const {
  const auto found = std::find(m_thicknesses.begin(), m_thicknesses.end(), thickness);
  return found == m_thicknesses.end() ? -1 : static_cast<int>(found - m_thicknesses.begin());
}

// Below the cells, edges and title the lists start after 51 pixels and the labels after 31, so a
// label has 20 pixels above its list. The 21 in both sums repeats m_gridOffset and has to change
// with it.
int CLinePropertyPanel::ListTop() const { return m_cellHeight * m_rows + 2 * m_edge + kTitleHeight + 21 + 15 + 15; }
int CLinePropertyPanel::LabelsTop() const { return m_cellHeight * m_rows + 2 * m_edge + kTitleHeight + 21 + 10; }

void CLinePropertyPanel::SetWidth(LONG thickness) { SelectCell(IndexOfThickness(thickness), false); }

// The code is stored even while the list has no window, and CreatePanel selects it later.
// SetCurSel sends no CBN_SELCHANGE, so a value set by the program is not reported to the notifier
// as a user's choice.
void CLinePropertyPanel::SetStartCap(LONG code) {
  m_options.startCap = code;
  if (m_start.m_hWnd) m_start.SetCurSel(EntryOf(code, kFirstLineEnd));
}

void CLinePropertyPanel::SetEndCap(LONG code) {
  m_options.endCap = code;
  if (m_end.m_hWnd) m_end.SetCurSel(EntryOf(code, kFirstLineEnd));
}

// Dash styles count from 0, so the code is the list entry itself.
void CLinePropertyPanel::SetDashStyle(LONG style) {
  m_options.dashStyle = style;
  if (m_style.m_hWnd) m_style.SetCurSel(EntryOf(style, 0));
}

// True hides the control. The start and end lists share one flag: naming either shows or hides
// that list's window alone, but switches the labels of both in PaintExtras.
void CLinePropertyPanel::ShowControl(int which, bool hide) {
  const int show = hide ? SW_HIDE : SW_SHOW;
  switch (which) {
    case kThicknessLabel: m_options.showThicknessLabel = !hide; break;
    case kStartList:
    case kEndList: {
      CComboBox& list = which == kStartList ? m_start : m_end;
      if (list.m_hWnd) list.ShowWindow(show);
      m_options.showLineEnds = !hide;
      break;
    }
    case kStyleList:
      if (m_style.m_hWnd) m_style.ShowWindow(show);
      m_options.showLineStyle = !hide;
      break;
    default: return;
  }
  // The labels are painted and not windows of their own, so only a repaint makes the change
  // visible.
  if (m_hWnd) Invalidate();
}

void CLinePropertyPanel::MakeList(CComboBox& list, UINT id, const wchar_t* text, int x, int entry) {
  const int top = ListTop();
  // The height given to a drop-down list includes its opened part, hence kListDroppedHeight.
  list.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED,
              CRect(x, top, x + kListWidth, top + kListDroppedHeight), this, id);
  list.SetWindowText(QString::fromWCharArray(text));
  // The strings are empty because OnDrawItem paints the entries from their index; only their
  // number counts.
  for (int i = 0; i < kListEntries; ++i) list.AddString(QString());
  list.SetCurSel(entry);
}

int CLinePropertyPanel::CreatePanel(HWND parent, const RECT& rect, const QString& text, DWORD style, DWORD exStyle, int,
                                    bool keepHeight) {
  const bool anyShown = m_options.showLineEnds || m_options.showLineStyle || m_options.showThicknessLabel;
  // The caller's value in this place is ignored: the base gets 85 when a label or list is shown,
  // otherwise 0.
  const int height = CPropertyPanel::CreatePanel(parent, rect, text, style, exStyle, anyShown ? 85 : 0, keepHeight);
  // Without a panel window the lists would have no parent.
  if (!m_hWnd) return height;
  if (m_options.showLineEnds) {
    MakeList(m_start, kStartListId, L"linestart", m_startX, EntryOf(m_options.startCap, kFirstLineEnd));
    MakeList(m_end, kEndListId, L"lineend", m_endX, EntryOf(m_options.endCap, kFirstLineEnd));
  }
  if (m_options.showLineStyle) MakeList(m_style, kStyleListId, L"linestyle", m_styleX, EntryOf(m_options.dashStyle, 0));
  return height;
}

void CLinePropertyPanel::PaintExtras(HDC dc) {
  CDC cdc(dc);
  const HGDIOBJ previous = cdc.SelectObject(m_font);
  // Text is drawn on the button face colour so that it blends into the panel.
  cdc.SetBkColor(GetSysColor(COLOR_BTNFACE));
  if (m_options.showThicknessLabel) cdc.TextOut(kLeftMargin + m_edge, 22, m_thicknessText);
  const int y = LabelsTop();
  if (m_options.showLineEnds) {
    cdc.TextOut(m_startX, y, m_startText);
    cdc.TextOut(m_endX, y, m_endText);
  }
  if (m_options.showLineStyle) cdc.TextOut(m_styleX, y, m_styleText);
  // The device context is the caller's, so its earlier font is put back.
  cdc.SelectObject(previous);
}

void CLinePropertyPanel::DrawCell(HDC dc, const RECT& cell, bool selected, int index) {
  const int width = cell.right - cell.left, height = cell.bottom - cell.top;
  const RECT buffer{cell.left - 1, cell.top - 1, cell.right, cell.bottom};
  CSafeZDGraphicsAndHDCTranslator context(buffer, true, dc, nullptr);
  DrawCellBackground(&context, width, height, selected);
  LONG thickness = 1;
  // An index outside the list draws the first thickness, and an empty list draws 1.
  if (!m_thicknesses.empty())
    thickness = index >= 0 && index < static_cast<int>(m_thicknesses.size()) ? m_thicknesses[index] : m_thicknesses[0];
  // A temporary annotation draws the sample, so the cell shows the line as the annotation code
  // renders it. It is released when the function ends.
  std::unique_ptr<IAnnotation4Base, CReleaser> pen(CreateAnnotationOfKind(2, nullptr));
  if (!pen) return;
  pen->SetProperty(CLongProp(ANNPROP_LINE_WIDTH, thickness));
  pen->SetProperty(CColorProp(ANNPROP_COLOR, static_cast<LONG>(GetSysColor(COLOR_BTNTEXT))));
  // The content area is the cell less 6 pixels on each side (the buffer starts a pixel early).
  const float middle = 1 + width / 2.0f;
  // In a cell 40 wide and 60 high the line runs down x = 21 from y = 17 to y = 43.
  const float top = 1 + 6 + 10, bottom = 1 + static_cast<float>(height) - 6 - 12;
  pen->SetPoints({Gdiplus::PointF(middle, top), Gdiplus::PointF(middle, bottom)});
  const RECT clip{0, 0, width + 1, height + 1};
  pen->DrawClipped(&context, &clip, true, 1.0f);
}

void CLinePropertyPanel::OnCellSelected(int index) {
  // An index outside the cells or the thicknesses reports a width of 2.
  const LONG value =
      index >= 0 && index < m_columns && index < static_cast<int>(m_thicknesses.size()) ? m_thicknesses[index] : 2;
  if (m_notifier) m_notifier->OnChange(CLongProp(ANNPROP_LINE_WIDTH, value), true);
}

BOOL CLinePropertyPanel::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != CBN_SELCHANGE) return CPropertyPanel::OnCommand(wParam, lParam);
  const UINT id = LOWORD(wParam);
  CComboBox* list = id == kStartListId ? &m_start : id == kEndListId ? &m_end : id == kStyleListId ? &m_style : nullptr;
  // Commands from other controls, and from a list that was never created, go to the base panel.
  if (!list || !list->m_hWnd) return CPropertyPanel::OnCommand(wParam, lParam);
  const int entry = list->GetCurSel();
  // No entry is selected, so there is nothing to store or report.
  if (entry < 0) return TRUE;
  if (id == kStyleListId) {
    m_options.dashStyle = entry;
    if (m_notifier) m_notifier->OnChange(CDashStyleProp(ANNPROP_DASH_STYLE, entry), true);
  } else if (id == kStartListId) {
    // Reverses EntryOf: entry 2 is stored as kFirstLineEnd + 2. As in the other branches, the
    // option is set before the notifier runs, so a listener that calls back finds the new value.
    m_options.startCap = entry + kFirstLineEnd;
    if (m_notifier) m_notifier->OnChange(CLineCapProp(ANNPROP_START_CAP, entry + kFirstLineEnd), true);
  } else {
    m_options.endCap = entry + kFirstLineEnd;
    if (m_notifier) m_notifier->OnChange(CLineCapProp(ANNPROP_END_CAP, entry + kFirstLineEnd), true);
  }
  return TRUE;
}

void CLinePropertyPanel::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) {
  // The range test needs the end list's id to lie between those of the start and style lists;
  // OnDrawItem relies on the same order.
  if (id < static_cast<int>(kStartListId) || id > static_cast<int>(kStyleListId)) {
    CPropertyPanel::OnMeasureItem(id, mis);
    return;
  }
  mis->itemWidth = kListWidth;
  mis->itemHeight = 20;
}

void CLinePropertyPanel::OnDrawItem(int id, LPDRAWITEMSTRUCT dis) {
  if (id < static_cast<int>(kStartListId) || id > static_cast<int>(kStyleListId)) {
    CPropertyPanel::OnDrawItem(id, dis);
    return;
  }
  // An item id of -1 means that the list has no entry to draw.
  if (static_cast<int>(dis->itemID) == -1) return;
  const int entry = static_cast<int>(dis->itemID);
  const bool selected = (dis->itemState & ODS_SELECTED) != 0;
  const RECT& item = dis->rcItem;
  CSafeZDGraphicsAndHDCTranslator context(item, true, dis->hDC, nullptr);
  // The drawing helpers work from the item's own corner, so the rectangle starts at 0, 0.
  const RECT local{0, 0, item.right - item.left, item.bottom - item.top};
  // The entry serves directly as the GDI+ dash style, so the five entries run from solid (0) to
  // dash-dot-dot (4). The start list varies the first line end and holds the other at
  // kFirstLineEnd; the end list does the reverse.
  if (id == static_cast<int>(kStyleListId))
    DrawDashStyleItem(&context, local, static_cast<Gdiplus::DashStyle>(entry), selected, false, false, true);
  else if (id == static_cast<int>(kStartListId))
    DrawLineEndsItem(&context, local, entry + kFirstLineEnd, kFirstLineEnd, selected, false, false, true);
  else
    DrawLineEndsItem(&context, local, kFirstLineEnd, entry + kFirstLineEnd, selected, false, false, true);
}
