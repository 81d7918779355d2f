// Page pictures: their names and their export through the page model's own picture save.
#include "exchange/page_image_export.h"

#include "core/files/file_system.h"
#include "document/pagora_document.h"

namespace {

// The width of a page in page units; a picture's height keeps the page's proportion to it.
constexpr int kPageUnitsWide = 800;

bool MakeUsable(const CFolderPath& folder) {
  if (folder.IsEmpty()) return false;
  return folder.IsExistingAbsolutePath() || CreateFolderTree(folder);
}

}  // namespace

int PageImageHeight(LONG pageHeight, int width) {
  return static_cast<int>(static_cast<long long>(pageHeight) * width / kPageUnitsWide);
}

HRESULT MakePageImageFileNames(IPagoraDocument* document, const QString& extension, const CFolderPath& folder,
                               std::vector<QString>* names, bool* anyExists, const QString& baseName) {
  if (!document || !names || !anyExists) return E_INVALIDARG;
  QString base = baseName;
  if (base.isEmpty()) document->GetDisplayName(&base);
  if (!MakeUsable(folder)) return E_FAIL;
  const int pages = document->GetPageListModel()->GetPageCount();
  for (int page = 1; page <= pages; ++page) {
    // Joined, not formatted: a base name may hold "%" signs of its own.
    const CFilePath path = folder.Combine(base + u'_' + QString::number(page) + extension);
    names->push_back(path.ToString());
    if (!*anyExists) *anyExists = FileExists(path);
  }
  return S_OK;
}

HRESULT ExportPagesAsImages(IPagoraDocument* document, const std::vector<QString>& names, int width) {
  if (!document) return E_INVALIDARG;
  IPageListModel* list = document->GetPageListModel();
  std::vector<QString> pages;
  list->CopyPageNames(&pages);
  for (size_t i = 0; i < pages.size(); ++i) {
    if (i >= names.size()) return E_INVALIDARG;
    INotePageModel* page = list->GetPageModel(pages[i]);
    if (!page) return E_FAIL;
    const int height = PageImageHeight(page->GetPageHeight(), width);
    const HRESULT hr = page->ExportPageImage(CFilePath(names[i]), width, height, false);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}
