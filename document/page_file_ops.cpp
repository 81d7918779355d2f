// The page operations that go through the page file: a page model loaded from a page record or
// an SVG root, written as a page file, a gallery item or an image, and drawn into a rectangle; the
// page list's pages from readers, and the page list controller's insertion of read pages.
//
// Rules: a page whose load fails never stays half inserted: the controller discards it (order and
// entry), and it is not reported as added, so no page file is written for it. The record's
// objects move into the page (the page registers each and holds its own reference).
#include <tinyxml.h>

#include "annotations/annotation.h"
#include "core/zd/zd_graphics.h"
#include "dialogs/interfaces/load_save_progress.h"
#include "document/document_services.h"
#include "document/page_list.h"
#include "document/page_preview.h"
#include "document/page_svg_file.h"

HRESULT CNotePageModel::LoadFromSnapshot(CPageSvgContent& record) {
  for (IAnnotation4Base* object : record.objects) {
    const LONG id = RegisterAnnotation(object);
    InsertAnnotationId(id, -1);
  }
  SetPageTitle(record.title);
  SetBackgroundColor(record.backgroundColor);
  SetMinimumHeight(record.height);
  SetScreenShade(record.shadeLeft, record.shadeTop, record.shadeRight, record.shadeBottom, record.shadeType, false);
  SnapGuides().CopyFrom(record.snapGuides);
  SetBackgroundPattern(record.nonRepeatingBackground);
  SetRepeatingPattern(record.repeatingBackground);
  return S_OK;
}

void CNotePageModel::SaveToSnapshot(CPageSvgContent& record) {
  CollectAnnotations(&record.objects);
  record.pageName = GetPageName();
  record.title = GetPageTitle();
  record.backgroundColor = GetBackgroundColor();
  record.height = GetPageHeight();
  record.shadeType = GetScreenShade(&record.shadeLeft, &record.shadeTop, &record.shadeRight, &record.shadeBottom);
  record.snapGuides.CopyFrom(SnapGuides());
  record.SetNonRepeatingBackground(GetBackgroundPattern());
  record.SetRepeatingBackground(GetRepeatingPattern());
}

HRESULT CNotePageModel::CreateSnapshot(CPageSvgContent** record) {
  *record = new CPageSvgContent(m_services ? m_services->GetTempFileManager() : nullptr);
  SaveToSnapshot(**record);
  return S_OK;
}

HRESULT CNotePageModel::WritePage(IKAVRAXMLWriter* writer, int mode, int pageIndex) {
  CPageSvgContent record(m_services ? m_services->GetTempFileManager() : nullptr);
  SaveToSnapshot(record);
  return record.Write(writer, mode, pageIndex);
}

HRESULT CNotePageModel::ExportAsGalleryItem(const CFilePath& package) {
  CPageSvgContent record(m_services ? m_services->GetTempFileManager() : nullptr);
  SaveToSnapshot(record);
  return record.ExportAsGalleryItem(package);
}

HRESULT CNotePageModel::ExportPageImage(const CFilePath& path, int maxWidth, int maxHeight, bool lowQuality) {
  return ::ExportPageImage(this, path, maxWidth, maxHeight, lowQuality);
}

void CNotePageModel::DrawPage(ZDGraphicsContext* context, LONG x, LONG y, LONG width, LONG height) {
  CSaveTransform keep(context);
  context->TranslateTransform(static_cast<float>(x), static_cast<float>(y));
  DrawPageModel(context, this, width, height, false);
}

HRESULT CNotePageController::LoadFromSnapshot(CPageSvgContent& record) {
  const HRESULT hr = m_model->LoadFromSnapshot(record);
  if (SUCCEEDED(hr)) RedrawPage();
  return hr;
}

HRESULT CNotePageController::LoadFromSvg(const TiXmlElement* root) {
  if (!root) return E_INVALIDARG;
  CPageSvgContent record(m_services ? m_services->GetTempFileManager() : nullptr);
  const HRESULT hr = record.ReadRoot(root);
  return SUCCEEDED(hr) ? LoadFromSnapshot(record) : hr;
}

HRESULT CPageListModel::AddPageFromReader(int index, CPageSvgContent& record, QString* name) {
  if (name->isEmpty()) *name = record.pageName;
  if (name->isEmpty() && m_services) m_services->GetNextPageFileName(name);
  if (name->isEmpty() || m_pages.count(*name)) return E_INVALIDARG;
  Entry entry;
  entry.model = std::make_unique<CNotePageModel>(m_services, *name, QString());
  entry.controller = std::make_unique<CNotePageController>(m_services, entry.model.get());
  const HRESULT hr = entry.controller->LoadFromSnapshot(record);
  m_pages.emplace(*name, std::move(entry));
  if (index < 0 || index > GetPageCount()) index = GetPageCount();
  m_order.insert(m_order.begin() + index, *name);
  return hr;
}

HRESULT CPageListModel::AddPageFromSvg(const TiXmlElement* root, QString* name) {
  if (!root || name->isEmpty() || m_pages.count(*name)) return E_INVALIDARG;
  Entry entry;
  entry.model = std::make_unique<CNotePageModel>(m_services, *name, QString());
  entry.controller = std::make_unique<CNotePageController>(m_services, entry.model.get());
  const HRESULT hr = entry.controller->LoadFromSvg(root);
  m_pages.emplace(*name, std::move(entry));
  m_order.push_back(*name);
  return hr;
}

HRESULT CPageListModel::WritePages(IKAVRAXMLWriter* writer, const QString& name, int mode,
                                   ILoadSaveProgressNotify* progress) {
  for (size_t i = 0; i < m_order.size(); ++i) {
    if (name.isEmpty() || m_order[i] == name) {
      if (CNotePageModel* page = GetNotePageModel(m_order[i])) {
        page->WritePage(writer, mode, 1);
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
