// The gallery tree's "Online Resources" node (type 9) and the task that builds its page: the
// maker's page and the administrator's feed (the "OnlineResources" setting) downloaded, the page's
// markers filled with the feed's links, the result written to a local HTML file whose file URL the
// item view shows.
//
// Rules:
// - GetDisplayUrl runs on the UI thread, the fetch on the task's own thread; the display address,
//   the flags and the times they share are kept under the node's lock.
// - A page that cannot be downloaded leaves "about:blank"; a missing, unreachable or invalid feed
//   only leaves the page without links and due again after 1440 seconds; a valid feed makes the
//   page due after its time-to-live.
// - A fetch starts again when the page is due, the feed setting changed or the page file went;
//   after a failure at the next showing, otherwise not within kOnlineResourcesRetrySeconds of the
//   last fetch.
// - The page is the web service's, over https unless the key store names another base
//   (gallery_web_sources.h). It is shown with scripts off (kOnlineResourcesRunsScripts) and forbids
//   its own scripts; only http and https links from the feed become links.
#pragma once

#include <QString>
#include <mutex>

#include "core/files/path.h"
#include "gallery/store/gallery_object.h"
#include "gallery/tasks/gallery_online_resources_page.h"
#include "gallery/tasks/gallery_thread_base.h"

class CGalleryProxyCredentials;

inline constexpr int32_t kGalleryOnlineResourcesType = 9;
// The gallery event that announces the end of a fetch.
inline constexpr int kGalleryEventOnlineResourcesFetched = 10;
inline constexpr char16_t kOnlineResourcesSetting[] = u"OnlineResources";
inline constexpr char16_t kOnlineResourcesBlank[] = u"about:blank";
inline constexpr int kOnlineResourcesRetrySeconds = 7;
inline constexpr int kOnlineResourcesFeedRetrySeconds = 1440;
// The view shows the page with scripts off.
inline constexpr bool kOnlineResourcesRunsScripts = false;

// What the node works with; the texts are the display resources' translations.
struct CGalleryOnlineResourcesServices {
  CGalleryProxyCredentials* credentials = nullptr;  // not owned; null: no proxy challenge is answered
  COnlineResourcesTexts texts;
};

// The address of the page to fetch, "%LANG%" and "%VER%" filled: the corporate page, or the
// education one when a "TeamContent" collection record is named after the gallery content host.
QString GetOnlineResourcesPageUrl();

class CGalleryOnlineResources : public CGalleryThreadBase, public CGalleryObject {
 public:
  explicit CGalleryOnlineResources(CGalleryOnlineResourcesServices services);
  // Cancels and waits for a running fetch, then deletes the page.
  ~CGalleryOnlineResources() override;

  // What the view shows now: the page's file URL, "about:blank" after a failure, or empty while a
  // fetch runs (which this call may start).
  QString GetDisplayUrl();
  void DeletePage();
  HRESULT Run() override;

 private:
  HRESULT Fetch();
  // Writes the filled page to the page file (a new one when none is set); S_OK or E_FAIL.
  HRESULT WritePage(const std::string& page);

  CGalleryOnlineResourcesServices m_services;
  std::mutex m_mutex;
  CFilePath m_pageFile;
  QString m_feedAddress, m_displayAddress;
  bool m_pageWritten = false;
  long long m_refreshDue = 0, m_lastFetch = 0;
};
