// The metadata editor's Properties page.
#include "gallery/pane/dialogs/gallery_metadata_properties_page.h"

#include "dialogs/translated_text.h"
#include "gallery/pane/dialogs/gallery_metadata_editor.h"
#include "gallery/pane/dialogs/gallery_node_preview.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_time.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/static.h"
#include "platform/win/window_constants.h"

using platform::ui::CDialogItem;
using platform::ui::CDialogTemplate;

namespace {

// Shows the copy's single-valued fields and notices when the user changes one. One table drives
// the page: the template, the translated labels, the filling and the lookup of a field's stored
// value all walk its rows, so a new field needs a row and its ids. Fill moves values from the copy
// to the controls, and OnCommand compares the controls with the copy to detect a change. A flag
// shared by the two keeps filling from counting as editing. The href row has a null getter,
// because its value is read from the item.
struct CField {
  int labelId;
  const char* label;
  bool translated;
  int editId;
  const char16_t* (CGalleryMetadata::*value)() const;
};
// The editable fields in page order; the href is the item's, not the metadata's.
constexpr CField kFields[] = {
    {CGalleryMetadataPropertiesPage::kIdentifierLabelId, "Identifier:", true,
     CGalleryMetadataPropertiesPage::kIdentifierId, &CGalleryMetadata::GetIdentifier},
    {CGalleryMetadataPropertiesPage::kFormatLabelId, "Format:", true, CGalleryMetadataPropertiesPage::kFormatId,
     &CGalleryMetadata::GetFormat},
    {CGalleryMetadataPropertiesPage::kVersionLabelId, "Version:", true, CGalleryMetadataPropertiesPage::kVersionId,
     &CGalleryMetadata::GetVersion},
    {CGalleryMetadataPropertiesPage::kSortKeyLabelId, "Sort Key:", false, CGalleryMetadataPropertiesPage::kSortKeyId,
     &CGalleryMetadata::GetSortKey},
    {CGalleryMetadataPropertiesPage::kHrefLabelId, "HREF:", true, CGalleryMetadataPropertiesPage::kHrefId, nullptr},
};
// Five rows start at 78, 97, 116, 135 and 154; the last edit ends at 168, inside the page's height
// of 180. A sixth row would need a taller page.
constexpr short kFieldTop = 78;
constexpr short kFieldStep = 19;

}  // namespace

CGalleryMetadataPropertiesPage::CGalleryMetadataPropertiesPage(CGalleryMetadataEditor& editor)
    : CGalleryMetadataPage(editor, Template(), "Properties") {}

CDialogTemplate CGalleryMetadataPropertiesPage::Template() {
  CDialogTemplate t;
  t.style = WS_CHILD | DS_SETFONT | DS_FIXEDSYS;
  t.cx = 212;
  t.cy = 180;
  t.caption = u"Properties";
  t.fontFace = u"MS Shell Dlg";
  const DWORD child = WS_CHILD | WS_VISIBLE;
  t.items = {
      {.id = kThumbnailId, .className = u"STATIC", .style = child | SS_LEFT, .x = 12, .y = 12, .cx = 56, .cy = 56},
      {.id = kCreatedId,
       .className = u"EDIT",
       .style = child | WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL,
       .x = 80,
       .y = 12,
       .cx = 125,
       .cy = 14},
  };
  short y = kFieldTop;
  for (const CField& f : kFields) {
    // The label is 8 units high beside an edit of 14, so an offset of 3 centres it.
    t.items.push_back(CDialogItem{.id = static_cast<WORD>(f.labelId),
                                  .className = u"STATIC",
                                  .text = QString::fromLatin1(f.label).toStdU16String(),
                                  .style = child | SS_LEFT,
                                  .x = 7,
                                  .y = static_cast<short>(y + 3),
                                  .cx = 50,
                                  .cy = 8});
    t.items.push_back(CDialogItem{.id = static_cast<WORD>(f.editId),
                                  .className = u"EDIT",
                                  .style = child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
                                  .x = 60,
                                  .y = y,
                                  .cx = 145,
                                  .cy = 14});
    y = static_cast<short>(y + kFieldStep);
  }
  return t;
}

BOOL CGalleryMetadataPropertiesPage::OnInitDialog() {
  CGalleryMetadataPage::OnInitDialog();
  for (const CField& f : kFields) {
    // The template holds the labels untranslated, so they are replaced here. A row not marked as
    // translated keeps its literal text.
    SetDlgItemText(f.labelId, f.translated ? TranslatedText(f.label) : QString::fromLatin1(f.label));
    ::SendMessageW(::GetDlgItem(m_hWnd, f.editId), EM_LIMITTEXT, kFieldLimit, 0);
  }
  // A Fill made before the window existed returned at once, so the values are loaded now.
  Fill();
  return TRUE;
}

// Fill and OnCommand both get the stored value from here, so what is shown and what an edit is
// compared with cannot drift apart.
QString CGalleryMetadataPropertiesPage::CopyValue(int id) const {
  const CGalleryMetadata* copy = m_editor.GetCopy();
  if (!copy) return {};
  if (id == kHrefId) {
    const CGalleryItem* item = m_editor.GetItem();
    return item ? QString::fromUtf16(item->GetHref()) : QString();
  }
  // Testing the getter first keeps the href row's null member pointer from being called.
  for (const CField& f : kFields)
    if (f.editId == id && f.value) return QString::fromUtf16((copy->*f.value)());
  return {};
}

void CGalleryMetadataPropertiesPage::Fill() {
  if (!m_hWnd) return;
  // Setting an edit's text sends EN_CHANGE at once, which OnCommand would take for typing. For a
  // node that is not an item, the href shows "Not Applicable" while CopyValue gives an empty text,
  // so without the flag merely filling the page could mark the editor modified.
  m_filling = true;
  const CGalleryMetadata* copy = m_editor.GetCopy();
  SetDlgItemText(kCreatedId,
                 copy ? QString::fromStdU16String(FormatGalleryTime(copy->GetCreationTime(), true)) : QString());
  const bool editable = m_editor.IsEditable();
  for (const CField& f : kFields) {
    HWND edit = ::GetDlgItem(m_hWnd, f.editId);
    // Only the href can fail to apply, namely when the node is not an item; its edit is then
    // disabled as well.
    const bool applies = f.editId != kHrefId || m_editor.GetItem();
    SetDlgItemText(f.editId, applies ? CopyValue(f.editId) : TranslatedText("Not Applicable"));
    ::SendMessageW(edit, EM_SETREADONLY, !editable, 0);
    ::EnableWindow(edit, applies);
  }
  m_filling = false;
  // The thumbnail is painted by the page and is no control's content, so a new node's picture
  // appears only after a repaint.
  Invalidate();
}

// EM_LIMITTEXT restricts typing but not text set by the program, so the length is cut again on
// reading.
QString CGalleryMetadataPropertiesPage::FieldText(int id) const { return GetDlgItemText(id).left(kFieldLimit); }

BOOL CGalleryMetadataPropertiesPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) == EN_CHANGE && id != kCreatedId) {
    // The comparison is made at every change, but a mark once set is not taken back here: typing a
    // letter and deleting it leaves the editor modified.
    if (!m_filling && m_editor.IsEditable() && FieldText(id) != CopyValue(id)) {
      m_editor.MarkModified();
      SetModified(TRUE);
    }
    return TRUE;
  }
  return CGalleryMetadataPage::OnCommand(wParam, lParam);
}

// This page's edits stay in the controls until now; the editor fetches them through FieldText.
void CGalleryMetadataPropertiesPage::OnOK() { m_editor.Apply(); }

void CGalleryMetadataPropertiesPage::OnPaint() {
  CPaintDC dc(this);
  CRect rect;
  ::GetWindowRect(::GetDlgItem(m_hWnd, kThumbnailId), &rect);
  // The static control only reserves the place. Its rectangle comes in screen coordinates, while
  // the paint context expects the page's own.
  ScreenToClient(&rect);
  CGalleryNodePreview::Draw(dc.GetSafeHdc(), rect, m_editor.GetThumbnail());
}
