// The page operations that go through the page file: a page model loaded from a page record or
// an SVG root and written as a page file, the page list's pages from readers, and the page list
// controller's insertion of read pages.
//
// Rules: a page whose load fails never stays half inserted: the controller discards it (order and
// entry), and it is not reported as added, so no page file is written for it. The record's
// objects move into the page (the page registers each and holds its own reference).
#include <tinyxml.h>

#include "annotations/annotation.h"
#include "dialogs/interfaces/load_save_progress.h"
#include "document/document_services.h"
#include "document/page_list.h"
#include "document/page_svg_file.h"

namespace {

// Fills the page from the record; the record keeps its own references.
HRESULT LoadRecordIntoPage(CNotePageModel& page, CPageSvgContent& record) {
  page.RemoveUnlockedAnnotations();
  for (IAnnotation4Base* object : record.objects) {
    const LONG id = page.RegisterAnnotation(object);
    page.InsertAnnotationId(id, -1);
  }
  page.SetPageTitle(record.title);
  page.SetBackgroundColor(record.backgroundColor);
  page.SetMinimumHeight(record.height);
  page.SetScreenShade(record.shadeLeft, record.shadeTop, record.shadeRight, record.shadeBottom, record.shadeType,
                      false);
  page.SnapGuides().CopyFrom(record.snapGuides);
  page.SetBackgroundPattern(record.nonRepeatingBackground);
  page.SetRepeatingPattern(record.repeatingBackground);
  return S_OK;
}

// The page's state as a record (references added), for writing.
void FillRecordFromPage(CNotePageModel& page, CPageSvgContent& record) {
  page.CollectAnnotations(&record.objects);
  record.pageName = page.GetPageName();
  record.title = page.GetPageTitle();
  record.backgroundColor = page.GetBackgroundColor();
  record.height = page.GetPageHeight();
  record.shadeType = page.GetScreenShade(&record.shadeLeft, &record.shadeTop, &record.shadeRight, &record.shadeBottom);
  record.snapGuides.CopyFrom(page.SnapGuides());
  record.SetNonRepeatingBackground(page.GetBackgroundPattern());
  record.SetRepeatingBackground(page.GetRepeatingPattern());
}

}  // namespace

HRESULT CPageListModel::AddPageFromReader(int index, CPageSvgContent& record, QString* name) {
  if (name->isEmpty()) *name = record.pageName;
  if (name->isEmpty() && m_services) m_services->GetNextPageFileName(name);
  if (name->isEmpty() || m_pages.count(*name)) return E_INVALIDARG;
  Entry entry;
  entry.model = std::make_unique<CNotePageModel>(m_services, *name, QString());
  entry.controller = std::make_unique<CNotePageController>(m_services, entry.model.get());
  const HRESULT hr = LoadRecordIntoPage(*entry.model, record);
  m_pages.emplace(*name, std::move(entry));
  if (index < 0 || index > GetPageCount()) index = GetPageCount();
  m_order.insert(m_order.begin() + index, *name);
  return hr;
}

HRESULT CPageListModel::AddPageFromSvg(const TiXmlElement* root, QString* name) {
  if (!root || name->isEmpty() || m_pages.count(*name)) return E_INVALIDARG;
  CPageSvgContent record(m_services ? m_services->GetTempFileManager() : nullptr);
  HRESULT hr = record.ReadRoot(root);
  Entry entry;
  entry.model = std::make_unique<CNotePageModel>(m_services, *name, QString());
  entry.controller = std::make_unique<CNotePageController>(m_services, entry.model.get());
  if (SUCCEEDED(hr)) hr = LoadRecordIntoPage(*entry.model, record);
  m_pages.emplace(*name, std::move(entry));
  m_order.push_back(*name);
  return hr;
}

HRESULT CPageListModel::WritePages(IKAVRAXMLWriter* writer, const QString& name, int mode,
                                   ILoadSaveProgressNotify* progress) {
  for (size_t i = 0; i < m_order.size(); ++i) {
    if (name.isEmpty() || m_order[i] == name) {
      if (CNotePageModel* page = GetNotePageModel(m_order[i])) {
        CPageSvgContent record(m_services ? m_services->GetTempFileManager() : nullptr);
        FillRecordFromPage(*page, record);
        record.Write(writer, mode, 1);
      }
    }
    if (progress) progress->OnPageProgress(static_cast<int>(i));
  }
  return S_OK;
}

void CPageListModel::DiscardPage(const QString& name) {
  RemovePage(name);
  m_pages.erase(name);
}

HRESULT CPageListController::InsertPageFromReader(int index, CPageSvgContent& record, bool replaceBlank) {
  if (!m_model) return E_UNEXPECTED;
  const std::vector<QString> before = m_model->GetOrder();
  if (replaceBlank && m_services) {
    QString shown;
    m_services->GetCurrentPageName(&shown);
    CNotePageModel* page = m_model->GetNotePageModel(shown);
    if (page && page->IsBlank(true)) m_model->RemovePage(shown);
  }
  QString name;
  const HRESULT hr = m_model->AddPageFromReader(index, record, &name);
  if (FAILED(hr)) {
    // Nothing of the failed insertion stays: the new page goes and a blank page it replaced
    // comes back.
    if (!name.isEmpty() && m_model->ContainsPage(name)) m_model->DiscardPage(name);
    m_model->SetPageOrder(before);
    return hr;
  }
  NotifyPageAdded(name);
  Show(name);
  return hr;
}

HRESULT CPageListController::AddPageFromSvg(const TiXmlElement* root, QString* name) {
  if (!m_model) return E_UNEXPECTED;
  QString fresh;
  if (m_services) m_services->GetNextPageFileName(&fresh);
  const HRESULT hr = m_model->AddPageFromSvg(root, &fresh);
  if (FAILED(hr)) {
    if (m_model->ContainsPage(fresh)) m_model->DiscardPage(fresh);
    return hr;
  }
  *name = fresh;
  return hr;
}
