// The document's UI state: zoom, visible part, full screen, current page and the page moves.
#include "document/ui_state.h"

#include "document/page_list.h"
#include "document/page_model.h"
#include "document/pagora_document.h"
#include "document/undo_kinds.h"

// Keeps the view state of one document and turns page moves into changes of the current page. The
// page is held by name, so its index is looked up in the page list when a move needs it.
// ShowPageAt turns an index into a name, and SetCurrentPage stores it, has the page left written
// and announces the change. Setters store the new value before calling the observer, so an
// observer reading the state back gets the new one.
void CDocumentUIState::SetZoom(int zoom) {
  m_zoom = zoom;
  if (m_zoomObserver) m_zoomObserver->OnZoomChanged(zoom);
}

void CDocumentUIState::SetVisibleRect(const RECT& rect) {
  // An unchanged rectangle is not reported again. An announced page change empties m_visible, so
  // the next non-empty rectangle counts as new even if it equals the one before the change.
  if (rect.left == m_visible.left && rect.top == m_visible.top && rect.right == m_visible.right &&
      rect.bottom == m_visible.bottom) {
    return;
  }
  m_visible = rect;
  if (m_visiblePartObserver) m_visiblePartObserver->OnVisiblePartChanged(rect.left, rect.top, rect.right, rect.bottom);
}

void CDocumentUIState::SetCurrentPage(const QString& pageName, bool announce) {
  const QString previous = m_currentPage;
  m_currentPage = pageName;
  // The page left goes to the working folder with what was done on it: after a crash the folder
  // holds everything up to the last page change. A page that is gone (deleted) has no file to write.
  if (m_document && !previous.isEmpty() && previous != pageName &&
      m_document->GetPageListModel()->IndexOfPage(previous) >= 0) {
    m_document->WritePageToWorkingFolder(previous);
  }
  if (announce) AnnouncePageChange(pageName, previous);
}

int CDocumentUIState::PageCount() { return m_document ? m_document->GetPageListModel()->GetPageCount() : 0; }

void CDocumentUIState::ShowPageAt(int index) {
  QString name;
  if (!m_document || FAILED(m_document->GetPageListModel()->GetPageNameAt(index, &name))) return;
  SetCurrentPage(name, true);
}

void CDocumentUIState::NextPage() {
  if (!m_document) return;
  const int index = GetCurrentPageIndex();
  const int count = PageCount();
  // With 3 pages, index 1 gives 2 != 3 and shows page 2; index 2 gives 3 == 3 and goes on to the
  // append. A current page missing from a non-empty list has index -1, so the move lands on page
  // 0.
  if (index + 1 != count) {
    ShowPageAt(index + 1);
    return;
  }
  INotePageModel* last = m_document->GetPageListModel()->GetPageModel(m_currentPage);
  if (!last || last->IsBlank(true)) return;
  IPageListController* pages = m_document->GetPageListController();
  // Recorded before AddPage, because the record has to capture the page list without the new page.
  pages->RecordPageListUndo(UNDO_ADD_PAGE);
  const QString added = pages->AddPage(count);
  if (!added.isEmpty()) SetCurrentPage(added, true);
}

void CDocumentUIState::PreviousPage() {
  const int index = GetCurrentPageIndex();
  // Both the first page (0) and a page not in the list (-1) stay where they are.
  if (index >= 1) ShowPageAt(index - 1);
}

void CDocumentUIState::FirstPage() { ShowPageAt(0); }

void CDocumentUIState::LastPage() {
  const int count = PageCount();
  if (count > 0) ShowPageAt(count - 1);
}

int CDocumentUIState::GetCurrentPageIndex() {
  return m_document ? m_document->GetPageListModel()->IndexOfPage(m_currentPage) : -1;
}

void CDocumentUIState::SetFullScreen(bool fullScreen) {
  if (fullScreen == m_fullScreen) return;
  m_fullScreen = fullScreen;
  if (m_fullScreenObserver) m_fullScreenObserver->OnFullScreenChanged(fullScreen);
}

void CDocumentUIState::AnnouncePageChange(const QString& newPage, const QString& previousPage) {
  // Without an observer the visible rectangle is kept as well.
  if (!m_currentPageObserver) return;
  // The new page is shown from its top: the old visible part means nothing there.
  m_visible = RECT{0, 0, 0, 0};
  m_currentPageObserver->OnCurrentPageChanged(newPage, previousPage);
}

int CDocumentUIState::FinishTextEditing() {
  return m_textEditingObserver ? m_textEditingObserver->OnFinishTextEditing() : 0;
}

void CDocumentUIState::Attach(IPagoraDocument* document, int zoom) {
  m_toggle = m_hasRecognizer = false;
  m_visible = RECT{0, 0, 0, 0};
  m_initialized = true;
  m_document = document;
  m_zoom = zoom;
  QString first;
  if (document) document->GetPageListModel()->GetPageNameAt(0, &first);
  // Assigned directly, not through SetCurrentPage: m_document is already the new document, and the
  // old page name would be looked up in it.
  m_currentPage = first;
  // Reaches an observer only if SetObservers ran before; with a null document both names are
  // empty.
  AnnouncePageChange(first, QString());
}

void CDocumentUIState::SetObservers(IZoomChangedNotifier* zoom, IVisiblePartOfDocumentChangedNotifier* visiblePart,
                                    ICurrentPageChangedNotifier* currentPage, IFullScreenChangedNotifier* fullScreen,
                                    IWhiteboardActivatedObserver* activation, IFinishTextEditingNotifier* textEditing) {
  m_zoomObserver = zoom;
  m_visiblePartObserver = visiblePart;
  m_currentPageObserver = currentPage;
  m_fullScreenObserver = fullScreen;
  m_activationObserver = activation;
  m_textEditingObserver = textEditing;
}

void CDocumentUIState::NotifyWhiteboardActivated() {
  if (m_activationObserver) m_activationObserver->OnWhiteboardActivated();
}
