// The online-resources page's own parts: the administrator's RSS 2.0 feed read into links, and
// the downloaded page's placeholder comments filled with them.
//
// Rules:
// - The feed is read with the core's guarded XML reader; element names are matched literally.
//   Only items with a title and an http or https link are listed: a link of any other scheme
//   (javascript:, file:, data: ...) never becomes a link on the page.
// - The time-to-live is the channel's "ttl" in minutes, clamped to 1 ... 1440, in seconds; 1440
//   minutes without one.
// - The page is edited as narrow text; inserted texts are UTF-8 with & < > " ' as entities. A
//   page without the markers stays as it was. The filled page forbids scripts of its own (a
//   content-security rule at its head), and the view shows it with scripts off.
#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/hresult.h"

inline constexpr int kOnlineResourcesDefaultTtlSeconds = 1440 * 60;
inline constexpr int kOnlineResourcesMinTtlMinutes = 1;
inline constexpr int kOnlineResourcesMaxTtlMinutes = 1440;

struct COnlineResourcesItem {
  std::string link, title;
};

struct COnlineResourcesFeed {
  int ttlSeconds = kOnlineResourcesDefaultTtlSeconds;
  std::vector<COnlineResourcesItem> items;
};

// S_OK with the items in document order; E_INVALIDARG for text that is no XML or an "rss" element
// whose version is not "2.0" (the feed then counts as empty).
HRESULT ReadOnlineResourcesFeed(std::string_view text, COnlineResourcesFeed& feed);

// The display texts the page takes, translated by the caller ("%d" for the number).
struct COnlineResourcesTexts {
  QString noItems = QStringLiteral("0 items");
  QString oneItem = QStringLiteral("1 item");
  QString manyItems = QStringLiteral("%d items");
  QString noLinks = QStringLiteral("A system administrator can add links to this section.");
};

// Fills the markers of the page with the items (see the rules).
void FillOnlineResourcesPage(std::string& page, const std::vector<COnlineResourcesItem>& items,
                             const COnlineResourcesTexts& texts);
