// The view's document as the content importer's destination.
#include "view/view_import_destination.h"

#include "annotations/annotation.h"
#include "document/page_svg_file.h"
#include "document/pagora_document.h"

QString CViewImportDestination::GetPageNameAt(int index) {
  QString name;
  if (FAILED(m_document->GetPageListModel()->GetPageNameAt(index, &name))) name.clear();
  return name;
}

bool CViewImportDestination::GetVisibleRect(RECT* rect) {
  IDocumentUIState* ui = m_document->GetUIState();
  if (!ui) return false;
  ui->GetVisibleRect(rect);
  return true;
}

void CViewImportDestination::RecordPageState(const QString& page, int undoKind) {
  if (INotePageController* controller = m_document->GetPageListController()->GetPageController(page))
    controller->RecordPageState(undoKind, false);
}

void CViewImportDestination::AddAnnotation(const QString& page, IAnnotation4Base* annotation) {
  INotePageController* controller = m_document->GetPageListController()->GetPageController(page);
  if (!controller || !annotation) return;
  controller->AddAnnotation(controller->RegisterAnnotation(annotation), -1);
}

void CViewImportDestination::RecordPageListUndo(int undoKind) {
  m_document->GetPageListController()->RecordPageListUndo(undoKind);
}

void CViewImportDestination::InsertPage(int index, std::unique_ptr<CPageSvgContent> page, bool) {
  QString name;
  if (!page || FAILED(m_document->GetNotePageListModel()->AddPageFromReader(index, *page, &name))) return;
  // As every new page: written to the working folder (what Save packs) and announced, so that
  // the page lists show it.
  m_document->OnPageAdded(name);
}

QString CViewImportDestination::GetCurrentPageName() {
  QString name;
  if (IDocumentUIState* ui = m_document->GetUIState()) ui->GetCurrentPageName(&name);
  return name;
}

void CViewImportDestination::ShowPage(const QString& page) {
  if (IDocumentUIState* ui = m_document->GetUIState()) ui->SetCurrentPage(page, true);
}

void CViewImportDestination::SetBackgroundPatternGroups(const QString& page, CPageSvgContent& record) {
  INotePageController* controller = m_document->GetPageListController()->GetPageController(page);
  if (!controller) return;
  // The page holds one background: the two groups joined into it, the repeating one copied down.
  record.ComposeBackground();
  if (record.nonRepeatingBackground) controller->SetBackgroundPattern(record.nonRepeatingBackground);
}

void CViewImportDestination::SavePageForRecovery(const QString& page) { m_document->WritePageToWorkingFolder(page); }
