// The font face list of the "Fonts" toolbar: filling, measuring, drawing and its memory.
#include "view/font_preview_combo.h"

#include <memory>

#include "core/lang/gui_lang.h"
#include "core/ui/window_helpers.h"
#include "core/win/font_helpers.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_image.h"
#include "dialogs/preview_images.h"
#include "platform/ui/app.h"
#include "platform/ui/resources.h"
#include "platform/win/gdi.h"

namespace {

// Fills a combo box with font faces, measures each row in its own face and paints rows through an
// off-screen bitmap. Creation fills the list first and measures afterwards; the widest extent
// found then sets the drop-down width. Notifications keep the remembered row in step with the
// user's picks.
constexpr WORD kTrueTypeMarkResource = 441;
constexpr BYTE kAntialiasedQuality = 4;  // ANTIALIASED_QUALITY
constexpr UINT kStyle = WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_SORT | CBS_HASSTRINGS;

}  // namespace

CFontPreviewCombo::CFontPreviewCombo() = default;

CFontPreviewCombo::~CFontPreviewCombo() {
  if (m_trueTypeMark) ::DeleteObject(m_trueTypeMark);
}

void CFontPreviewCombo::CreateOrMove(const RECT& rect, CWnd* parent) {
  if (!m_created && !m_hWnd) {
    // A failed creation leaves both flags false and the list unfilled.
    if (!Create(kStyle, rect, parent, kControlId)) return;
    FillFontComboBox(m_hWnd);
    m_listFilled = true;
    m_created = true;
    // Rows added while filling were not measured yet: each is now, for its height and the widest face.
    for (int row = 0; row < GetCount(); ++row) {
      MEASUREITEMSTRUCT mis;
      mis.CtlType = ODT_COMBOBOX;
      mis.CtlID = kControlId;
      mis.itemID = static_cast<UINT>(row);
      // Starts from the current height, so a row that MeasureItem gives up on is set back to the
      // same value.
      mis.itemHeight = static_cast<UINT>(GetItemHeight(row));
      MeasureItem(&mis);
      SetItemHeight(row, mis.itemHeight);
    }
    return;
  }
  // A combo box's rectangle is as high as its drop-down list: moving it sets both.
  MoveWindow(&rect, TRUE);
}

void CFontPreviewCombo::MeasureItem(LPMEASUREITEMSTRUCT mis) {
  // Measure requests that arrive while the list is still filling are ignored here; CreateOrMove
  // measures those rows once the flag is set.
  if (!m_listFilled || !mis) return;
  const QString face = GetLBText(static_cast<int>(mis->itemID));
  LOGFONTW description{};
  description.lfHeight = m_measuringHeight;
  description.lfWeight = FW_NORMAL;
  description.lfCharSet = DEFAULT_CHARSET;
  description.lfQuality = kAntialiasedQuality;
  // The name is cut to 31 characters; the zeroed structure supplies the terminator.
  const int n = std::min<int>(static_cast<int>(face.size()), LF_FACESIZE - 1);
  std::copy_n(reinterpret_cast<const WCHAR*>(face.utf16()), n, description.lfFaceName);
  HFONT font = ::CreateFontIndirectW(&description);
  if (!font) return;
  HDC dc = ::GetDC(m_hWnd);
  // The old font is kept so that it can be selected back before the new one is deleted, as GDI
  // requires.
  HGDIOBJ old = ::SelectObject(dc, font);
  TEXTMETRICW metrics{};
  if (::GetTextMetricsW(dc, &metrics)) mis->itemHeight = static_cast<UINT>(metrics.tmHeight);
  SIZE extent{0, 0};
  ::GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(face.utf16()), static_cast<int>(face.size()), &extent);
  m_widestFace = std::max<int>(m_widestFace, extent.cx);
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  ::DeleteObject(font);
}

void CFontPreviewCombo::DrawItem(LPDRAWITEMSTRUCT dis) {
  // Item -1 means there is no row to draw, as in an empty combo box.
  if (!dis || static_cast<int>(dis->itemID) == -1) return;
  // Loaded at the first draw and kept for later ones until the destructor deletes it.
  if (!m_trueTypeMark) m_trueTypeMark = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kTrueTypeMarkResource));
  const QString face = GetLBText(static_cast<int>(dis->itemID));
  // The upper half of the item data is the font type; the shift drops the character set.
  const DWORD fontType = static_cast<DWORD>(GetItemData(static_cast<int>(dis->itemID)) >> 16);
  IGUILang* lang = GetGUILang();
  QString uiFace;
  int uiSize = 8;
  GetDefaultUIFont(false, lang && lang->IsEastAsian(), uiFace, uiSize);
  std::unique_ptr<ZDBitmap> mark(m_trueTypeMark ? new ZDBitmap(m_trueTypeMark) : nullptr);
  std::unique_ptr<ZDBitmap> row(RenderFontItem(dis->rcItem, face, fontType, (dis->itemState & ODS_SELECTED) != 0,
                                               mark.get(), uiFace, static_cast<float>(uiSize)));
  std::unique_ptr<ZDGraphicsContext> context(CreateGraphicsFromHDC(dis->hDC));
  if (context && row) context->DrawImageAtI(row.get(), dis->rcItem.left, dis->rcItem.top);
}

BOOL CFontPreviewCombo::OnReflectedCommand(WORD code) {
  switch (code) {
    // Set at each opening, so a widest face of 200 pixels gives 235.
    case CBN_DROPDOWN: SetDroppedWidth(static_cast<UINT>(m_widestFace + kDropDownSlack)); break;
    // GetCurSel gives -1 when nothing is selected, which is stored as row 0.
    case CBN_SELCHANGE: m_rememberedRow = std::max(GetCurSel(), 0); break;
    // SetCurSel sends no CBN_SELCHANGE, so restoring the row does not count as a pick.
    case CBN_KILLFOCUS: SetCurSel(m_rememberedRow); break;
    default: break;
  }
  // The owner sees every notification too (it applies the face).
  return FALSE;
}
