// CPageLinkCWnd: the Insert Link dialog's "Page in this File" panel: a tree of the four
// navigation links and the document's pages, with a preview of the page the chosen entry leads
// to (CPageLinkThumbnail).
//
// Rules:
// - Links: "firstPage();", "lastPage();", "previousPage();", "nextPage();" or "page://" + name.
// - "Page Titles" carries the previous-page kind but is no choice: while it is selected the panel
//   is empty. A walk for a link meets "Previous Page" before it.
// - The tree is filled once; the pages come from IPageLinkSource (the document's page list, its
//   current page and the page thumbnails).
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "dialogs/hyperlink_panel.h"
#include "platform/ui/controls/static.h"
#include "platform/ui/controls/tree_view.h"

// What the panel reads from the document.
struct IPageLinkSource {
  virtual std::vector<QString> CopyPageNames() = 0;
  virtual QString CurrentPageName() = 0;
  virtual QString PageTitle(const QString& name) = 0;
  // The page's thumbnail for the preview; false for an unknown page.
  virtual bool RenderThumbnail(const QString& name, int width, int height) = 0;
  virtual void DropThumbnail(const QString& name) = 0;
  virtual void DrawThumbnailInRect(const QString& name, HDC dc, const RECT& rect, COLORREF fill) = 0;

 protected:
  ~IPageLinkSource() = default;
};

// One entry of the tree: the page it leads to and its kind (2 first, 3 last, 4 previous, 5 next,
// 6 a named page).
struct CPageLinkEntry {
  QString pageName;
  int kind = 2;
};

class CPageLinkThumbnail : public CStatic {
 public:
  void SetSource(IPageLinkSource* source) { m_source = source; }
  void SetEntry(const CPageLinkEntry* entry) { m_entry = entry; }
  const CPageLinkEntry* Entry() const { return m_entry; }

 protected:
  void DrawItem(LPDRAWITEMSTRUCT dis) override;

 private:
  IPageLinkSource* m_source = nullptr;
  const CPageLinkEntry* m_entry = nullptr;
};

class CPageLinkCWnd : public CHyperlinkCWndAbstract {
 public:
  static constexpr UINT kTreeId = 30527;
  static constexpr UINT kPreviewId = 30528;
  static constexpr UINT kPreviewLabelId = 1560;
  static constexpr UINT kSelectLabelId = 1561;

  void SetSource(IPageLinkSource* source) { m_source = source; }

  QString GetLink() override;
  QString GetDisplayName() override;
  void SetLink(const QString& link) override;
  bool IsValid() override { return true; }
  void ShowInvalidMessage() override {}
  void SetFocusToInput() override { m_tree.SetFocus(); }
  void Commit() override {}

  CTreeCtrl& Tree() { return m_tree; }
  HTREEITEM TitlesItem() const { return m_titles; }

 protected:
  int OnCreate(LPCREATESTRUCTW cs) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void Fill();
  HTREEITEM Append(const QString& text, int kind, const QString& page, HTREEITEM parent);
  const CPageLinkEntry* EntryOf(HTREEITEM item) const;
  void OnSelectionChanged(HTREEITEM oldItem, HTREEITEM newItem);

  HTREEITEM m_titles = nullptr;
  CTreeCtrl m_tree;
  CPageLinkThumbnail m_preview;
  CStatic m_previewLabel, m_selectLabel;
  IPageLinkSource* m_source = nullptr;
  CPageLinkEntry m_default;
  std::vector<std::unique_ptr<CPageLinkEntry>> m_entries;
};
