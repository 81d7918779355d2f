// CSideBar: the main window's side bar with its panes: the bar window (CDockedWnd), the page
// sorter, the attachments pane and the gallery pane. It hands the document and the document's
// notifications on to the panes and routes the Edit commands and the keys to the pane that holds
// the focus. The gallery pane is made later than the others (CreateGalleryPane), off the path of
// the frame's first paint, since making it starts the gallery.
//
// Rules:
// - The Edit commands (Delete, Clone Page, Cut, Copy, Paste, Select All) and their states come
//   here first; what the bar declines goes on to the view.
// - Keys come here only while the bar holds the focus (HasFocus); the table of side_bar_keys.h
//   says what each does.
// - Cut and Copy with the Page Sorter tab current act on a page only while the sorter itself
//   has the focus, so that the view's objects are cut and copied otherwise. UI thread only.
#pragma once

#include <QString>
#include <memory>

#include "Source/Main Executable/docked_wnd.h"
#include "Source/Main Executable/file_page_view.h"
#include "Source/Main Executable/page_sorter.h"
#include "Source/Main Executable/side_bar_keys.h"
#include "gallery/interfaces/gallery_side_pane.h"

struct IPagoraDocument;

class CSideBar final : public ISideBarPanes {
 public:
  // 0 when the bar cannot be made.
  int Create(CWnd* frame, IResizeNotify* notify);
  CDockedWnd& Bar() { return m_bar; }
  CPagoraSidePageSorter& Sorter() { return m_sorter; }
  CFilePageView& Attachments() { return m_attachments; }

  void SetDocument(IPagoraDocument* document);
  // Makes the gallery pane in the bar (once); false when it cannot be made.
  bool CreateGalleryPane(CGallerySidePaneHost host);
  IGallerySidePane* Gallery() const { return m_gallery.get(); }
  void OnPageListChanged() { m_sorter.OnPageListChanged(); }
  void OnCurrentPageChanged(const QString& newPage, const QString& previousPage);
  void OnAttachmentsChanged();
  void RedrawPage(const QString& page) { m_sorter.RedrawPage(page); }

  CSideBarFocus Focus() const;
  bool HasFocus() const;
  // A WM_KEYDOWN while the bar has the focus; true when the bar took it.
  bool OnKeyDown(UINT key);
  static bool IsEditCommand(UINT id);
  // True when the bar carried the Edit command out.
  bool RouteCommand(UINT id);
  // True when the bar answers the Edit command's state (then in *enabled).
  bool CommandState(UINT id, bool* enabled);

  // ISideBarPanes
  void CreatePanes(CWnd* bar) override;
  HWND GetPageSorterWindow() override { return m_sorter.GetSafeHwnd(); }
  HWND GetAttachmentsWindow() override { return m_attachments.GetSafeHwnd(); }
  void SortAttachmentsByName() override { m_attachments.List().SortByName(); }
  void FocusAttachments() override { m_attachments.FocusList(); }
  HWND GetGalleryWindow() override { return m_gallery ? m_gallery->GetWindow() : nullptr; }
  int OpenGalleryFile(const QString& path) override { return m_gallery ? m_gallery->SetPendingFile(path) : 0; }

 private:
  IDocumentUIState* UIState() const;

  IPagoraDocument* m_document = nullptr;
  CPagoraSidePageSorter m_sorter;
  CFilePageView m_attachments;
  // Declared after the bar's panes, before the bar: it goes first, while its parent still lives.
  std::unique_ptr<IGallerySidePane> m_gallery;
  CDockedWnd m_bar;
};
