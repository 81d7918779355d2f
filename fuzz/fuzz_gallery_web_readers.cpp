// Feeds texts to the gallery's readers of downloaded XML: the data-file catalogue
// "gallery_categories.xml" and the online-resources RSS feed, and fills a page with the links the
// feed gave.
//
// Checks the catalogue: a read that succeeds names only plain relative files, and every hash it
// keeps is 64 lower-case hexadecimal digits; a read that fails leaves nothing. The feed: every
// item listed has an http or https link, the ttl lies in 60 ... 86400 seconds, and a failed read
// leaves no items; the filled page keeps no raw "<" of a link or title.
#include <QString>
#include <string>

#include "fuzz/fuzz_support.h"
#include "gallery/tasks/gallery_data_catalogue.h"
#include "gallery/tasks/gallery_online_resources_page.h"

namespace {

bool IsHash(const QString& text) {
  if (text.size() != 64) return false;
  for (const QChar c : text)
    if (!c.isDigit() && (c < u'a' || c > u'f')) return false;
  return true;
}

void CheckCatalogue(std::string_view text) {
  CGalleryCatalogue catalogue;
  if (FAILED(ReadGalleryCatalogue(text, catalogue))) {
    fuzz::Check(catalogue.packages.empty() && catalogue.removals.empty(), "a failed read leaves nothing");
    return;
  }
  for (const CGalleryDataPackage& package : catalogue.packages) {
    for (const CGalleryDataFile& file : package.files) {
      fuzz::Check(IsPlainGalleryCatalogueName(file.name), "plain file names only");
      fuzz::Check(file.sha256.isEmpty() || IsHash(file.sha256), "hashes are 64 hex digits");
    }
    for (const auto& [language, name] : package.translationFiles)
      fuzz::Check(IsPlainGalleryCatalogueName(name), "plain translation names only");
  }
}

void CheckFeed(std::string_view text) {
  COnlineResourcesFeed feed;
  const HRESULT hr = ReadOnlineResourcesFeed(text, feed);
  if (FAILED(hr)) fuzz::Check(feed.items.empty(), "a failed read lists nothing");
  fuzz::Check(feed.ttlSeconds >= 60 && feed.ttlSeconds <= 86400, "the ttl is clamped");
  for (const COnlineResourcesItem& item : feed.items) {
    const QString link = QString::fromStdString(item.link).toLower();
    fuzz::Check(link.startsWith(QStringLiteral("http://")) || link.startsWith(QStringLiteral("https://")),
                "only web links");
  }
  std::string page = "<html><head></head><body><!-- INSERT_MYRESOURCES_HERE --> end of page</body></html>";
  FillOnlineResourcesPage(page, feed.items, COnlineResourcesTexts{});
  for (const COnlineResourcesItem& item : feed.items)
    if (item.title.find('<') != std::string::npos) fuzz::Check(page.find(item.title) == std::string::npos, "escaped");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::AsBytes(data, size);
  CheckCatalogue(text);
  CheckFeed(text);
  return 0;
}
