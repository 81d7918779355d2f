// The one search results node (type 5), which is also the search task: Restart starts a keyword
// search (gallery_keyword_search.h) on its own thread over the locally installed content, and
// gallery event 7 announces its end.
//
// Rules: the UI thread reads the results, the suggestions and the text only while IsComplete
// is true; the worker sets complete (atomic) after they are final. A search cannot restart while
// one runs. The body holds the gallery lock for the whole search and releases it before it
// notifies the observers.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_object.h"
#include "gallery/tasks/gallery_interface.h"
#include "gallery/tasks/gallery_thread_base.h"

struct CGalleryFolder;

struct CGallerySearchServices {
  // The top-level folders of every organization of My Content, the installed Gallery and each
  // installed data-file manifest, in that order.
  std::function<std::vector<CGalleryFolder*>()> topFolders;
  // Whether a found node is shown in the gallery language; empty: its metadata decides.
  std::function<bool(const CGalleryObject*)> isShown;
};

class CGallerySearchResults : public CGalleryObject, public CGalleryThreadBase {
 public:
  explicit CGallerySearchResults(CGallerySearchServices services);
  ~CGallerySearchResults() override;

  // E_FAIL while a search runs or for an empty text (then nothing runs); else Start's answer.
  HRESULT Restart(const std::u16string& text);
  bool IsComplete() const { return m_complete.load(); }
  const std::u16string& GetSearchText() const { return m_text; }
  const CGalleryNodeList& GetResults() const { return m_results; }
  const std::vector<std::u16string>& GetSuggestions() const { return m_suggestions; }
  bool HasResults() const { return !m_results.empty(); }
  HRESULT Run() override;

 private:
  CGallerySearchServices m_services;
  std::u16string m_text;
  CGalleryNodeList m_results;
  std::vector<std::u16string> m_suggestions;
  std::atomic<bool> m_complete = true;
};

// E_INVALIDARG unless out holds null; E_OUTOFMEMORY.
HRESULT CreateSearchResults(CGallerySearchServices services, CGallerySearchResults** out);
void ReleaseSearchResults(CGallerySearchResults** results);
