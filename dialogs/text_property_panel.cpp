// The font panel: the lists and boxes over a copy of the font.
#include "dialogs/text_property_panel.h"

#include <algorithm>
#include <iterator>

#include "annotations/font_info_prop.h"
#include "core/ui/window_helpers.h"
#include "core/win/gdi_helpers.h"

namespace {

// The standard point sizes the list offers.
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// CBS_DROPDOWNLIST allows picking but not typing, so a selection is always a list entry. CBS_SORT
// is added for the faces alone: sorted as text, size 10 would come before 8.
constexpr DWORD kComboStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_HASSTRINGS;
// The height given to a drop-down combo box includes its opened list, not just the closed box.
constexpr int kDroppedHeight = 120;

// Members the panel never reports: the colour and the two further style members.
constexpr DWORD kNeverReported = CTextPropertyPanel::kMaskColor | (1u << 16) | (1u << 17);

}  // namespace

CTextPropertyPanel::CTextPropertyPanel(const CFontInfo& font, float zoom, IChangeNotifier* notifier,
                                       const QString& title)
    : CPropertyPanel(notifier, title, 0, 0, 0), m_zoom(zoom) {
  TakeFont(font);
}

// Only the validity bits are cleared; the values themselves, such as the colour, remain in the
// copy.
void CTextPropertyPanel::TakeFont(const CFontInfo& font) {
  m_info = font;
  m_info.mask &= ~kNeverReported;
}

// Call this before CreatePanel, which reads the texts and m_column; with m_column still 0 the size
// list would have no width. A panelWidth of 300 gives a column of 100, so the face list is 140
// wide and the size list starts 180 from m_x0 and is 50 wide.
void CTextPropertyPanel::SetLabels(const QString& faceLabel, const QString& sizeLabel, const QString& underlineText,
                                   const QString& boldText, const QString& italicText, const QString& groupTitle,
                                   int panelWidth) {
  m_faceLabel = faceLabel;
  m_sizeLabel = sizeLabel;
  m_underlineText = underlineText;
  m_boldText = boldText;
  m_italicText = italicText;
  m_groupTitle = groupTitle;
  m_info.mask &= ~kMaskColor;
  m_x0 = kLeftMargin;
  m_column = panelWidth / 3;
}

// Also works before the controls exist: the font is kept and CreatePanel shows it later.
void CTextPropertyPanel::SetFont(const CFontInfo& font) {
  TakeFont(font);
  RefreshControls();
}

// The panel window comes first because every control is its child. The lists are filled before
// RefreshControls, which searches them for the font's values. The extra height passed by the
// caller is ignored in favour of 95.
int CTextPropertyPanel::CreatePanel(HWND parent, const RECT& rect, const QString& text, DWORD style, DWORD exStyle, int,
                                    bool keepHeight) {
  const int height = CPropertyPanel::CreatePanel(parent, rect, text, style, exStyle, 15 + 80, keepHeight);
  if (!m_hWnd) return height;
  const HFONT font = m_font;
  const int top = static_cast<int>(15 * 2.8);  // 42
  const int faceRight = m_x0 + static_cast<int>(1.4 * m_column);
  m_faces.Create(kComboStyle | CBS_SORT, CRect(m_x0, top, faceRight, top + kDroppedHeight), this, kFaceListId);
  m_faces.SetWindowText(u"fontnamecombo"_qs);
  m_faces.SetFont(font);
  FillFontComboBox(m_faces);

  const int sizeLeft = m_x0 + static_cast<int>(1.8 * m_column);
  m_sizes.Create(kComboStyle, CRect(sizeLeft, top, sizeLeft + static_cast<int>(0.5 * m_column), top + kDroppedHeight),
                 this, kSizeListId);
  m_sizes.SetWindowText(u"fontsizecombo"_qs);
  m_sizes.SetFont(font);
  // The item data carries the size as a number, so OnCommand need not parse the entry's text.
  for (int size : kSizes) m_sizes.SetItemData(m_sizes.AddString(QString::number(size)), static_cast<DWORD_PTR>(size));

  HDC screen = GetDC(nullptr);
  int width = 0;
  for (const QString* label : {&m_boldText, &m_italicText, &m_underlineText})
    width = std::max(width, MeasureTextWidth(screen, *label, font));
  ReleaseDC(nullptr, screen);
  // All three boxes take the width of the widest label plus 20. For a label of 30 that is 50,
  // putting the boxes at 10, 70 and 130 from m_x0 and the group's right edge at 190, 10 past the
  // last box.
  width = std::max(width + 20, 20);
  const int boxTop = 30 + static_cast<int>(15 * 3.7);  // 85
  const struct {
    CButton* box;
    const QString* text;
    UINT id;
  } boxes[] = {{&m_bold, &m_boldText, kBoldId},
               {&m_italic, &m_italicText, kItalicId},
               {&m_underline, &m_underlineText, kUnderlineId}};
  int x = m_x0 + 10;
  for (const auto& b : boxes) {
    const std::u16string label = b.text->toStdU16String();
    // BS_3STATE does not change its own check on a click, so Toggle has to set it; with an
    // automatic style the two would cancel out.
    b.box->Create(reinterpret_cast<LPCWSTR>(label.c_str()), WS_CHILD | WS_VISIBLE | BS_3STATE,
                  CRect(x, boxTop, x + width, boxTop + 25), this, b.id);
    b.box->SetFont(font);
    x += width + 10;
  }
  const int groupTop = 30 + static_cast<int>(15 * 2.8);  // 72
  const std::u16string group = m_groupTitle.toStdU16String();
  m_group.Create(reinterpret_cast<LPCWSTR>(group.c_str()), WS_CHILD | WS_VISIBLE | BS_GROUPBOX,
                 CRect(m_x0, groupTop, x - 10 + 10, groupTop + 40), this, kStyleGroupId);
  m_group.SetFont(font);
  RefreshControls();
  return height;
}

void CTextPropertyPanel::RefreshControls() {
  // The face list stands for all the controls: without its window there is nothing to refresh yet.
  if (!m_faces.m_hWnd) return;
  m_faces.SetCurSel(-1);
  // FindString matches the start of an entry, so a longer name beginning with the face also
  // counts. A miss gives -1, which leaves the list unselected.
  if (m_info.mask & kMaskFace) m_faces.SetCurSel(m_faces.FindString(-1, m_info.faceName));
  m_sizes.SetCurSel(-1);
  // The list shows the zoomed size with its fraction cut off: 12 at zoom 1.5 selects 18, while 11
  // at 1.25 becomes 13 and finds no entry.
  if (m_info.mask & kMaskSize)
    m_sizes.SetCurSel(m_sizes.FindString(-1, QString::number(static_cast<int>(m_info.size * m_zoom))));
  // An invalid member shows as unticked, not as indeterminate.
  const auto tick = [this](CButton& box, DWORD bit, BYTE style) {
    box.SetCheck((m_info.mask & bit) && style ? BST_CHECKED : BST_UNCHECKED);
  };
  tick(m_bold, kMaskBold, m_info.bold);
  tick(m_italic, kMaskItalic, m_info.italic);
  tick(m_underline, kMaskUnderline, m_info.underline);
}

// The style argument refers to a member of m_info, so the caller's Report already carries the new
// value.
void CTextPropertyPanel::Toggle(CButton& box, DWORD bit, BYTE& style) {
  const bool ticked = box.GetCheck() != BST_CHECKED;
  box.SetCheck(ticked ? BST_CHECKED : BST_UNCHECKED);
  m_info.mask |= bit;
  style = ticked ? 1 : 0;
}

// Setting a selection or a check from code sends neither of these notifications, so
// RefreshControls cannot trigger a report. Handled changes fall through to the single Report at
// the end; the rest goes to the base class.
BOOL CTextPropertyPanel::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const WORD code = HIWORD(wParam);
  if (code == CBN_SELCHANGE && id == kFaceListId) {
    const int entry = m_faces.GetCurSel();
    if (entry < 0) return TRUE;
    m_info.faceName = m_faces.GetLBText(entry);
    // The item data is the font type x 65536 + the character set; the set goes with the face.
    m_info.charSet = static_cast<BYTE>(m_faces.GetItemData(entry) & 0xFF);
    m_info.mask |= kMaskFace | kMaskCharSet;
  } else if (code == CBN_SELCHANGE && id == kSizeListId) {
    const int entry = m_sizes.GetCurSel();
    if (entry < 0) return TRUE;
    const auto size = static_cast<int>(m_sizes.GetItemData(entry));
    // A failed GetItemData returns CB_ERR, which is not in kSizes and so never becomes the font's
    // size.
    if (std::find(std::begin(kSizes), std::end(kSizes), size) != std::end(kSizes))
      m_info.size = static_cast<float>(size);
    m_info.mask |= kMaskSize;
  } else if (code == BN_CLICKED && id == kBoldId) {
    Toggle(m_bold, kMaskBold, m_info.bold);
  } else if (code == BN_CLICKED && id == kItalicId) {
    Toggle(m_italic, kMaskItalic, m_info.italic);
  } else if (code == BN_CLICKED && id == kUnderlineId) {
    Toggle(m_underline, kMaskUnderline, m_info.underline);
  } else {
    return CPropertyPanel::OnCommand(wParam, lParam);
  }
  Report();
  return TRUE;
}

// Without a notifier the change still stands in m_info and can be read through Font.
void CTextPropertyPanel::Report() {
  if (m_notifier) m_notifier->OnChange(CFontInfoProp(m_info), true);
}

void CTextPropertyPanel::PaintExtras(HDC dc) {
  CDC cdc(dc);
  const HGDIOBJ previous = cdc.SelectObject(m_font);
  // TextOut fills the background behind the letters, so it is given the dialog's face colour. Each
  // label starts at the same x as its list, 20 above it.
  cdc.SetBkColor(GetSysColor(COLOR_BTNFACE));
  cdc.TextOut(m_x0, 22, m_faceLabel);
  cdc.TextOut(m_x0 + static_cast<int>(1.8 * m_column), 22, m_sizeLabel);
  cdc.SelectObject(previous);
}
