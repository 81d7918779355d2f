// The view's page work for the script services: page moves, inserted, deleted, cleared and
// renamed pages, each as the view's own command does it.
#include "document/page_controller.h"
#include "document/page_list.h"
#include "document/pagora_document.h"
#include "document/ui_state.h"
#include "view/whiteboard_view.h"

namespace {

// Carries out the script services' page requests on the view's document. Moves go through the
// document's UI state, clearing goes to the host, and a rename goes to the page's controller. The
// current page is looked up by name for each request, and an empty name stands for no document or
// no UI state.
IDocumentUIState* UIStateOf(CPagoraDocument* document) { return document ? document->GetUIState() : nullptr; }

QString CurrentPage(CPagoraDocument* document) {
  QString current;
  if (IDocumentUIState* ui = UIStateOf(document)) ui->GetCurrentPageName(&current);
  return current;
}

}  // namespace

void CWhiteboardView::OnDisplayPage(const tagPAGEID& page) {
  IDocumentUIState* ui = UIStateOf(m_document);
  // A script may name a page that is gone or was never there; the request is then dropped before
  // the text editor is closed.
  if (!ui || !m_document->GetPageListModel()->ContainsPage(page.id)) return;
  FinishTextEditing();
  ui->SetCurrentPage(page.id, true);
}

tagPAGEID CWhiteboardView::GetCurrentPageId() const { return tagPAGEID{CurrentPage(m_document)}; }

void CWhiteboardView::OnNextPage() {
  // The edited text is written back while its page is still the current one.
  FinishTextEditing();
  if (IDocumentUIState* ui = UIStateOf(m_document)) ui->NextPage();
}

void CWhiteboardView::OnPreviousPage() {
  FinishTextEditing();
  if (IDocumentUIState* ui = UIStateOf(m_document)) ui->PreviousPage();
}

void CWhiteboardView::OnFirstPage() {
  FinishTextEditing();
  if (IDocumentUIState* ui = UIStateOf(m_document)) ui->FirstPage();
}

void CWhiteboardView::OnLastPage() {
  FinishTextEditing();
  if (IDocumentUIState* ui = UIStateOf(m_document)) ui->LastPage();
}

void CWhiteboardView::OnClearPage() { m_host->ClearCurrentPage(); }

void CWhiteboardView::OnSetPageName(const QString& name) {
  const QString current = CurrentPage(m_document);
  // A name here also proves that m_document is set, so the lines below use it unchecked.
  if (current.isEmpty()) return;
  INotePageController* page = m_document->GetPageListController()->GetPageController(current);
  INotePageModel* model = m_document->GetPageListModel()->GetPageModel(current);
  // An unchanged title returns early, so it leaves no empty undo step.
  if (!page || !model || model->GetPageTitle() == name) return;
  // The undo record has to hold the old title, so it is taken before the new one is set.
  page->RecordPageName();
  page->SetPageTitle(name);
}

QString CWhiteboardView::GetCurrentPageName() const {
  const QString current = CurrentPage(m_document);
  INotePageModel* model = current.isEmpty() ? nullptr : m_document->GetPageListModel()->GetPageModel(current);
  return model ? model->GetPageTitle() : QString();
}
