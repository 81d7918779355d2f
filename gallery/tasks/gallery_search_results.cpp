// The search results node and task.
#include "gallery/tasks/gallery_search_results.h"

#include <new>

#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_folder.h"
#include "gallery/store/gallery_item.h"
#include "gallery/store/gallery_lock.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_node_operations.h"
#include "gallery/tasks/gallery_keyword_search.h"

// Runs one keyword search at a time on a worker thread and keeps what it found as a node. Restart
// clears the previous answer and starts the worker, Run fills the results and suggestions under
// the gallery lock, and m_complete hands them back to the reading thread.
CGallerySearchResults::CGallerySearchResults(CGallerySearchServices services)
    : CGalleryObject{nullptr, kGallerySearchResultsNode}, m_services(std::move(services)) {}

// Run uses this class's members, so the worker has to end here: the base destructor would join it
// only after they are destroyed.
CGallerySearchResults::~CGallerySearchResults() {
  Cancel();
  WaitWithMessageLoop();
}

HRESULT CGallerySearchResults::Restart(const std::u16string& text) {
  if (!m_complete.load()) return E_FAIL;
  m_complete.store(false);
  // A request left by an earlier Cancel would stop the new search too.
  ResetCancel();
  m_text = text;
  m_results.clear();
  m_suggestions.clear();
  if (IsEmptyGalleryText(m_text.c_str())) {
    m_complete.store(true);
    return E_FAIL;
  }
  const HRESULT hr = Start(false);
  // No worker will run to set the flag, and while it is false every later Restart fails.
  if (FAILED(hr)) m_complete.store(true);
  return hr;
}

HRESULT CGallerySearchResults::Run() {
  HRESULT hr = S_OK;
  {
    CGalleryLockHolder lock;
    if (!IsEmptyGalleryText(m_text.c_str())) {
      CGalleryKeywordSearchResult found;
      const std::vector<CGalleryFolder*> folders =
          m_services.topFolders ? m_services.topFolders() : std::vector<CGalleryFolder*>{};
      hr = RunGalleryKeywordSearch(
          m_text, folders, [this] { return IsCancelled(); }, found);
      if (SUCCEEDED(hr)) {
        for (CGalleryItem* item : found.items) m_results.push_back(item);
        for (CGalleryFolder* folder : found.folders) m_results.push_back(folder);
        SortUniqueGalleryNodes(m_results, nullptr);
        // isShown decides alone when it is given; otherwise a node without metadata stays.
        std::erase_if(m_results, [this](const CGalleryObject* node) {
          if (m_services.isShown) return !m_services.isShown(node);
          const CGalleryMetadata* metadata = CGalleryObject::GetMetadata(node);
          return metadata && !metadata->IsShownInLanguage();
        });
        m_suggestions = std::move(found.suggestions);
      }
    }
    // Set after a failed search too, or no other could start.
    m_complete.store(true);
  }
  NotifyGalleryObservers(kGalleryEventSearchFinished, {});
  return hr;
}

HRESULT CreateSearchResults(CGallerySearchServices services, CGallerySearchResults** out) {
  if (!out || *out) return E_INVALIDARG;
  *out = new (std::nothrow) CGallerySearchResults(std::move(services));
  return *out ? S_OK : E_OUTOFMEMORY;
}

void ReleaseSearchResults(CGallerySearchResults** results) {
  if (!results) return;
  // The destructor waits for a running search, dispatching events meanwhile, so this call can
  // block.
  delete *results;
  *results = nullptr;
}
