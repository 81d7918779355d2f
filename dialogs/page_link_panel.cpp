// The page link chooser of the Insert Link dialog.
#include "dialogs/page_link_panel.h"

#include <algorithm>

#include "annotations/annotation_utils.h"
#include "dialogs/translated_text.h"

namespace {

const QString kPagePrefix = u"page://"_qs;

}  // namespace

void CPageLinkThumbnail::DrawItem(LPDRAWITEMSTRUCT dis) {
  // An itemID of -1 means there is no item to draw, and without a source or an entry there is no
  // page to ask for.
  if (static_cast<int>(dis->itemID) == -1 || !m_source || !m_entry) return;
  CRect area(dis->rcItem);
  area.DeflateRect(1, 1);
  m_source->DrawThumbnailInRect(m_entry->pageName, dis->hDC, area, GetSysColor(COLOR_BTNSHADOW));
}

int CPageLinkCWnd::OnCreate(LPCREATESTRUCTW cs) {
  if (CHyperlinkCWndAbstract::OnCreate(cs) == -1) return -1;
  const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  CRect client;
  GetClientRect(&client);
  client.DeflateRect(2, 2);
  const int half = client.Width() / 2;
  const std::u16string preview = TranslatedText("Page Preview:").toStdU16String();
  const CRect label(client.left + half + 5, client.top, 2 * half + 5, 25);
  m_previewLabel.Create(reinterpret_cast<LPCWSTR>(preview.c_str()), WS_CHILD | WS_VISIBLE, label, this,
                        kPreviewLabelId);
  m_previewLabel.SetFont(font);
  m_preview.Create(u"Thumbnail Viewer", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW,
                   CRect(client.left + half + 5, label.top + 18, 2 * half + 5, client.bottom), this, kPreviewId);
  m_preview.SetSource(m_source);
  const std::u16string select = TranslatedText("Select a page:").toStdU16String();
  m_selectLabel.Create(reinterpret_cast<LPCWSTR>(select.c_str()), WS_CHILD | WS_VISIBLE, CRect(2, 2, half, 18), this,
                       kSelectLabelId);
  m_selectLabel.SetFont(font);
  m_tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                    TVS_SHOWSELALWAYS,
                CRect(2, 20, half, client.bottom), this, kTreeId);
  Fill();
  // The preview gets the default entry, so its entry pointer is set before a choice is made.
  // SetEmpty(true) then keeps GetLink from turning that default into a first-page link.
  m_preview.SetEntry(&m_default);
  SetEmpty(true);
  return 0;
}

// The tree item stores the bare address of its entry. Each entry is a separate heap object owned
// by m_entries, so the address stays valid when the vector grows.
HTREEITEM CPageLinkCWnd::Append(const QString& text, int kind, const QString& page, HTREEITEM parent) {
  m_entries.push_back(std::make_unique<CPageLinkEntry>(CPageLinkEntry{page, kind}));
  const HTREEITEM item = m_tree.InsertItem(text, 0, 0, parent, TVI_LAST);
  m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(m_entries.back().get()));
  return item;
}

// An index outside the page list gives an empty page name, which covers an empty document. With
// three pages and the second one current, currentIndex is 1, so Next leads to index 2 and Previous
// to index 0. On the last page Next stays on that page, and on the first page Previous does the
// same.
void CPageLinkCWnd::Fill() {
  const std::vector<QString> pages = m_source ? m_source->CopyPageNames() : std::vector<QString>();
  const int count = static_cast<int>(pages.size());
  const auto at = [&](int index) {
    return index >= 0 && index < count ? pages[static_cast<size_t>(index)] : QString();
  };
  const QString current = m_source ? m_source->CurrentPageName() : QString();
  const int index = static_cast<int>(std::find(pages.begin(), pages.end(), current) - pages.begin());
  const int currentIndex = index < count ? index : -1;
  Append(TranslatedText("First Page"), 2, at(0), TVI_ROOT);
  Append(TranslatedText("Last Page"), 3, at(count - 1), TVI_ROOT);
  Append(TranslatedText("Next Page"), 5, at(currentIndex + 1 < count ? currentIndex + 1 : currentIndex), TVI_ROOT);
  Append(TranslatedText("Previous Page"), 4, at(currentIndex > 0 ? currentIndex - 1 : currentIndex), TVI_ROOT);
  m_titles = Append(TranslatedText("Page Titles"), 4, at(0), TVI_ROOT);
  for (int i = 0; i < count; ++i) {
    const QString& name = pages[static_cast<size_t>(i)];
    Append(QString::number(i + 1) + u": "_qs + (m_source ? m_source->PageTitle(name) : QString()), 6, name, m_titles);
  }
  m_tree.Expand(m_titles, TVE_EXPAND);
}

const CPageLinkEntry* CPageLinkCWnd::EntryOf(HTREEITEM item) const {
  return item ? reinterpret_cast<const CPageLinkEntry*>(m_tree.GetItemData(item)) : nullptr;
}

// The old thumbnail is dropped before the new one is rendered. Two entries can lead to the same
// page, such as First Page and the first title, and the reverse order would drop the picture just
// made.
void CPageLinkCWnd::OnSelectionChanged(HTREEITEM oldItem, HTREEITEM newItem) {
  if (const CPageLinkEntry* old = EntryOf(oldItem); old && m_source) m_source->DropThumbnail(old->pageName);
  if (const CPageLinkEntry* entry = EntryOf(newItem)) {
    if (m_source && m_preview.m_hWnd) {
      CRect area;
      m_preview.GetClientRect(&area);
      area.DeflateRect(4, 4);
      m_source->RenderThumbnail(entry->pageName, area.Width(), area.Height());
    }
    SetEmpty(newItem == m_titles);
    m_preview.SetEntry(entry);
    m_preview.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
  // This comes last, once the empty state matches the new selection.
  UpdateOwnerOk();
}

BOOL CPageLinkCWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == kTreeId) {
    if (header->code == TVN_SELCHANGED) {
      const auto* change = reinterpret_cast<const NMTREEVIEWW*>(lParam);
      OnSelectionChanged(change->itemOld.hItem, change->itemNew.hItem);
      return TRUE;
    }
    if (header->code == NM_DBLCLK) {
      if (const CPageLinkEntry* entry = EntryOf(m_tree.GetSelectedItem())) m_preview.SetEntry(entry);
      m_preview.Invalidate();
      // A double click on the titles heading leaves the panel empty, so it does not accept the
      // dialog.
      if (!IsEmpty()) Accept();
      return TRUE;
    }
  }
  return CHyperlinkCWndAbstract::OnNotify(wParam, lParam, result);
}

// The link comes from the preview's entry, not from the tree's selection, so the preview entry
// must follow each selection change. The empty test comes first because the titles heading has
// kind 4 and would otherwise yield a previous-page link.
QString CPageLinkCWnd::GetLink() {
  const CPageLinkEntry* entry = m_preview.Entry();
  if (IsEmpty() || !entry) return QString();
  switch (entry->kind) {
    case 2: return u"firstPage();"_qs;
    case 3: return u"lastPage();"_qs;
    case 4: return u"previousPage();"_qs;
    case 5: return u"nextPage();"_qs;
    case 6: return kPagePrefix + entry->pageName;
    default: return QString();
  }
}

QString CPageLinkCWnd::GetDisplayName() {
  const HTREEITEM item = m_tree.GetSelectedItem();
  if (!item) return QString();
  const QString text = m_tree.GetItemText(item);
  const CPageLinkEntry* entry = EntryOf(item);
  if (!entry || entry->kind != 6) return text;
  // Only the first separator is cut, the one Fill put after the page number: "12: Part A: Intro"
  // gives "Part A: Intro".
  const qsizetype separator = text.indexOf(u": "_qs);
  return separator < 0 ? text : text.mid(separator + 2);
}

void CPageLinkCWnd::SetLink(const QString& link) {
  BYTE kind = 0;
  // The classifier answers true for a text that is no link it knows.
  if (ClassifyLinkTarget(link, &kind) || kind <= 1) return;
  const QString page = kind == 6 ? link.mid(kPagePrefix.size()) : QString();
  // Display order: an item's children before its next sibling.
  HTREEITEM item = m_tree.GetRootItem();
  // The step count is bounded by the number of items, so the walk ends even if the links between
  // items do not.
  for (UINT step = 0; item && step < m_tree.GetCount(); ++step) {
    const CPageLinkEntry* entry = EntryOf(item);
    if (entry && entry->kind == kind && (kind != 6 || entry->pageName == page)) {
      // Selecting the item makes the tree send TVN_SELCHANGED, and OnNotify then updates the
      // preview and the empty state.
      m_tree.SelectItem(item);
      return;
    }
    HTREEITEM next = m_tree.GetChildItem(item);
    // With no child to enter, the walk tries the item's next sibling, then that of its parent and
    // so on upwards. It ends when the root level has no further sibling.
    for (HTREEITEM up = item; !next && up; up = m_tree.GetParentItem(up)) next = m_tree.GetNextSiblingItem(up);
    item = next;
  }
}
