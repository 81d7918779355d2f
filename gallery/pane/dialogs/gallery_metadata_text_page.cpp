// The metadata editor's Title and Keywords pages.
#include "gallery/pane/dialogs/gallery_metadata_text_page.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "dialogs/translated_text.h"
#include "gallery/pane/dialogs/gallery_language_prompt_dlg.h"
#include "gallery/pane/dialogs/gallery_metadata_editor.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_multilingual_string.h"
#include "platform/ui/controls/button.h"
#include "platform/win/window_constants.h"

using platform::ui::CDialogTemplate;

namespace {

// Lists the (text, language) pairs of one multilingual string and lets the user add, remove and
// retype them. The page kind picks a table row, whose member pointer leads to the string in the
// editor's copy; changes go to that string first and then to the list. List row and text index are
// the same number throughout, so an open label edit, which remembers its row, has to end before
// rows are rebuilt or removed. Rows must stand in the order of EGalleryTextPage, as the kind is
// used as the index.
constexpr CGalleryTextPageRow kPages[] = {
    {15003, "Title", "Title", 15016, 15017, 15018, &CGalleryMetadata::title},
    {15004, "Keywords", "Keyword", 15019, 15020, 15021, &CGalleryMetadata::keywords},
};
// This checks the number of rows, 1 + 1 = 2, and not their order. A kind added after kKeywords has
// to take its place here.
static_assert(std::size(kPages) == static_cast<size_t>(EGalleryTextPage::kKeywords) + 1, "a row per page kind");

}  // namespace

// The table has static storage, so a page can keep the returned reference for its whole life.
const CGalleryTextPageRow& CGalleryMetadataTextPage::Row(EGalleryTextPage kind) {
  return kPages[static_cast<size_t>(kind)];
}

// The base is constructed before m_row is set, so its arguments have to look the row up
// themselves.
CGalleryMetadataTextPage::CGalleryMetadataTextPage(CGalleryMetadataEditor& editor, EGalleryTextPage kind)
    : CGalleryMetadataPage(editor, Template(Row(kind)), Row(kind).title), m_row(Row(kind)) {}

CDialogTemplate CGalleryMetadataTextPage::Template(const CGalleryTextPageRow& row) {
  CDialogTemplate t;
  t.style = WS_CHILD | DS_SETFONT | DS_FIXEDSYS;
  t.cx = 212;
  t.cy = 180;
  t.caption = QString::fromLatin1(row.title).toStdU16String();
  t.fontFace = u"MS Shell Dlg";
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  t.items = {
      {.id = static_cast<WORD>(row.listId),
       .className = u"SysListView32",
       .style = child | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS,
       .x = 7,
       .y = 7,
       .cx = 198,
       .cy = 146},
      {.id = static_cast<WORD>(row.addId),
       .className = u"BUTTON",
       .text = u"+",
       .style = child,
       .x = 133,
       .y = 159,
       .cx = 34,
       .cy = 14},
      {.id = static_cast<WORD>(row.removeId),
       .className = u"BUTTON",
       .text = u"-",
       .style = child,
       .x = 171,
       .y = 159,
       .cx = 34,
       .cy = 14},
  };
  return t;
}

BOOL CGalleryMetadataTextPage::OnInitDialog() {
  CGalleryMetadataPage::OnInitDialog();
  // The list needs its window before columns can be inserted, and the columns before Fill can set
  // the language in column 1.
  m_list.SubclassDlgItem(static_cast<UINT>(m_row.listId), this);
  m_list.InsertColumn(0, TranslatedText(m_row.column), LVCFMT_LEFT, kTextColumnWidth);
  m_list.InsertColumn(1, TranslatedText("Language"), LVCFMT_LEFT, kLanguageColumnWidth);
  Fill();
  return TRUE;
}

// Looked up at each use and not kept, so the page follows whichever copy the editor holds at the
// moment. Null without a copy.
CGalleryMultilingualString* CGalleryMetadataTextPage::Texts() const {
  CGalleryMetadata* copy = m_editor.GetCopy();
  return copy ? copy->*m_row.texts : nullptr;
}

// Rebuilding drops the selection, so the remove button starts disabled until OnNotify reports a
// selected row.
void CGalleryMetadataTextPage::Fill() {
  if (!m_hWnd) return;
  // The open edit belongs to a row number that may mean another text after the rebuild, so its
  // typing is dropped.
  m_labelEdit.End(false);
  m_list.DeleteAllItems();
  if (CGalleryMultilingualString* texts = Texts()) {
    for (int i = 0; i < texts->GetCount(); ++i) {
      m_list.InsertItem(i, QString::fromUtf16(texts->GetTextAt(i)));
      m_list.SetItemText(i, 1, QString::fromUtf16(texts->GetLanguageAt(i)));
    }
  }
  ::EnableWindow(::GetDlgItem(m_hWnd, m_row.addId), m_editor.IsEditable());
  ::EnableWindow(::GetDlgItem(m_hWnd, m_row.removeId), FALSE);
}

void CGalleryMetadataTextPage::UpdateRemoveButton() {
  ::EnableWindow(::GetDlgItem(m_hWnd, m_row.removeId), m_editor.IsEditable() && m_list.GetSelectedCount() > 0);
}

BOOL CGalleryMetadataTextPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (code == BN_CLICKED && id == m_row.addId) {
    AddLanguage();
    return TRUE;
  }
  if (code == BN_CLICKED && id == m_row.removeId) {
    RemoveSelected();
    return TRUE;
  }
  return CGalleryMetadataPage::OnCommand(wParam, lParam);
}

BOOL CGalleryMetadataTextPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  // Sent for deselecting as well as selecting, so the button is also disabled when the last
  // selected row is released.
  if (header && static_cast<int>(header->idFrom) == m_row.listId && header->code == LVN_ITEMCHANGED) {
    UpdateRemoveButton();
    *result = 0;
    return TRUE;
  }
  return CGalleryMetadataPage::OnNotify(wParam, lParam, result);
}

void CGalleryMetadataTextPage::AddLanguage() {
  CGalleryMultilingualString* texts = Texts();
  if (!texts || !m_editor.IsEditable()) return;
  CGalleryLanguagePromptDlg prompt(QString::fromUtf16(GetGalleryLanguage()), this);
  // An empty language counts as a cancelled prompt.
  if (prompt.DoModal() != IDOK || prompt.GetLanguage().isEmpty()) return;
  if (FAILED(texts->Add(reinterpret_cast<const char16_t*>(prompt.GetLanguage().utf16()), u""))) return;
  // The new row must be in the list before its label can be edited.
  Fill();
  SetModified(TRUE);
  // The list takes the focus first; done after the edit has opened, this would pull the focus out
  // of it.
  m_list.SetFocus();
  BeginLabelEdit(m_list.GetItemCount() - 1);
}

void CGalleryMetadataTextPage::RemoveSelected() {
  CGalleryMultilingualString* texts = Texts();
  if (!texts || !m_editor.IsEditable()) return;
  // Were row 2 being edited while row 0 is removed, its text would move to index 1 and the edit
  // would write to the wrong place.
  m_labelEdit.End(false);
  std::vector<int> rows;
  // The search runs downwards from the row last found, so the indices come out ascending. They are
  // handed over in one call, because removing them singly would shift the later ones: with 0 and 2
  // selected, row 2 becomes row 1 after the first removal.
  for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED))
    rows.push_back(row);
  if (rows.empty()) return;
  texts->RemoveAtIndices(rows.data(), static_cast<int>(rows.size()));
  // A removal is a change to apply like any other.
  m_editor.MarkModified();
  SetModified(TRUE);
  Fill();
}

bool CGalleryMetadataTextPage::BeginLabelEdit(int row) {
  if (!m_editor.IsEditable() || row < 0 || row >= m_list.GetItemCount()) return false;
  RECT rect{};
  // LVM_GETITEMRECT reads from the left member which part of the item is wanted, and then
  // overwrites it with the result.
  rect.left = LVIR_BOUNDS;
  m_list.SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
  // The bounds span all columns; only the text column is to be covered.
  rect.right = rect.left + kTextColumnWidth;
  // Rows lower than 20 pixels get a taller edit: a row from 40 to 57 gives one from 40 to 60.
  rect.bottom = std::max(rect.bottom, rect.top + kLabelEditHeight);
  ::MapWindowPoints(m_list.m_hWnd, m_hWnd, reinterpret_cast<LPPOINT>(&rect), 2);
  const QString text = QString::fromUtf16(Texts()->GetTextAt(row));
  return m_labelEdit.Begin(this, kLabelEditId, rect, text,
                           [this, row](bool keep, const QString& typed) { EndLabelEdit(row, keep, typed); });
}

void CGalleryMetadataTextPage::EndLabelEdit(int row, bool keep, const QString& text) {
  CGalleryMultilingualString* texts = Texts();
  // An emptied label keeps the old text. The row is checked again because the texts may have
  // changed since the edit began.
  if (!keep || !texts || text.isEmpty() || row >= texts->GetCount()) return;
  texts->SetTextAt(row, reinterpret_cast<const char16_t*>(text.utf16()));
  // Only this cell is refreshed; Fill would call End on the very label edit that is reporting
  // here.
  m_list.SetItemText(row, 0, text);
  m_editor.MarkModified();
  SetModified(TRUE);
}

void CGalleryMetadataTextPage::OnOK() {
  // Typed text reaches the copy only through EndLabelEdit, so this has to precede Apply.
  m_labelEdit.End(true);
  m_editor.Apply();
}
