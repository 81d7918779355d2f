// The online-resources node and its fetch; see the header for the rules.
#include "gallery/tasks/gallery_online_resources.h"

#include <QStringList>
#include <QUrl>

#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "core/settings/settings_store.h"
#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_text.h"
#include "gallery/tasks/gallery_download.h"
#include "gallery/tasks/gallery_web_sources.h"
#include "platform/win/clock.h"
#include "platform/win/file_replacement.h"

namespace {

// Keeps a local HTML page ready for the view, built from a downloaded page and the links of an
// optional feed. GetDisplayUrl decides whether the written page is still current and otherwise
// starts Run on the task's thread. Run calls Fetch, which downloads, fills and hands the text to
// WritePage, then tells the observers that the address can be asked for again. The page state that
// both threads use is guarded by m_mutex, which is not held during downloads, file writes or the
// notification.
constexpr char16_t kCorporatePath[] = u"/NOSSL/products/onlineresources/pagora/corporate/index.htm";
constexpr char16_t kEducationPath[] = u"/NOSSL/products/onlineresources/pagora/education/index.htm";
constexpr char16_t kTeamContentKey[] = u"TeamContent";
constexpr char16_t kPageVersion[] = u"9.5";
constexpr char16_t kTempBase[] = u"PGRTemp";
// Native paths begin with "/".
constexpr char kFileUrlPrefix[] = "file://";

long long NowSeconds() { return platform::Clock().UnixTimeMilliseconds() / 1000; }

QString GallerySettingsKey() { return QString::fromUtf16(kGallerySettingsKey); }

QString FeedSetting() {
  return GetSettingString(0, GallerySettingsKey(), QString::fromUtf16(kOnlineResourcesSetting), QString());
}

bool HasEducationRecord() {
  QStringList records;
  EnumSettingSubkeys(0, GallerySettingsKey() + u'\\' + QString::fromUtf16(kTeamContentKey), records);
  for (const QString& record : records)
    if (record.compare(QString::fromUtf16(kGalleryEducationContentHost), Qt::CaseInsensitive) == 0) return true;
  return false;
}

CFilePath NewTempFile(const char16_t* extension) {
  return MakeUniqueTempPath(QString::fromUtf16(extension), QString::fromUtf16(kTempBase));
}

// Downloads the address into a new temporary file; an empty path when that failed.
CFilePath DownloadToTemp(const QString& address, const char16_t* extension, CGalleryProxyCredentials* credentials,
                         HRESULT& hr) {
  const CFilePath file = NewTempFile(extension);
  // Without a temporary path nothing is downloaded and the result is E_FAIL.
  hr = file.IsEmpty() ? E_FAIL : HttpDownloadFile(address, file, nullptr, credentials);
  if (FAILED(hr)) {
    DeleteFileForced(file);
    return CFilePath();
  }
  return file;
}

}  // namespace

QString GetOnlineResourcesPageUrl() {
  QString url = GetGalleryWebBase(kGalleryWebServiceBaseSetting, kGalleryWebServiceBase) +
                QString::fromUtf16(HasEducationRecord() ? kEducationPath : kCorporatePath);
  url.replace(QStringLiteral("%LANG%"), QString::fromUtf16(GetGalleryLanguage()));
  url.replace(QStringLiteral("%VER%"), QString::fromUtf16(kPageVersion));
  return url;
}

CGalleryOnlineResources::CGalleryOnlineResources(CGalleryOnlineResourcesServices services)
    : CGalleryObject{nullptr, kGalleryOnlineResourcesType}, m_services(std::move(services)) {}

// The order matters: a fetch still running could write the page again after its deletion, and it
// uses members that go away with the node.
CGalleryOnlineResources::~CGalleryOnlineResources() {
  Cancel();
  WaitWithMessageLoop();
  DeletePage();
}

QString CGalleryOnlineResources::GetDisplayUrl() {
  const QString feed = FeedSetting();
  std::lock_guard lock(m_mutex);
  // All four conditions must hold; the feed comparison notices a setting changed since the last
  // fetch.
  if (m_pageWritten && FileExists(m_pageFile) && NowSeconds() < m_refreshDue && feed == m_feedAddress)
    return m_displayAddress;
  // The blank address skips the waiting time, so a failure is retried at the next showing.
  // Otherwise 7 seconds must have passed since the last fetch ended: one that ended at 1000 with a
  // setting changed at 1003 still returns the old address, and a call at 1007 starts the new
  // fetch.
  if (!IsRunning() && (m_displayAddress == QString::fromUtf16(kOnlineResourcesBlank) ||
                       NowSeconds() - m_lastFetch >= kOnlineResourcesRetrySeconds)) {
    m_displayAddress.clear();
    ResetCancel();
    Start(false);
  }
  return m_displayAddress;
}

// m_pageFile keeps its path, so a later fetch writes to the same place.
void CGalleryOnlineResources::DeletePage() {
  std::lock_guard lock(m_mutex);
  if (!m_pageWritten) return;
  DeleteFileForced(m_pageFile);
  m_pageWritten = false;
  m_displayAddress.clear();
}

HRESULT CGalleryOnlineResources::Run() {
  {
    std::lock_guard lock(m_mutex);
    m_pageWritten = false;
    m_displayAddress.clear();
  }
  const HRESULT hr = Fetch();
  {
    std::lock_guard lock(m_mutex);
    if (FAILED(hr)) m_displayAddress = QString::fromUtf16(kOnlineResourcesBlank);
    m_lastFetch = NowSeconds();
  }
  // Sent after the lock is released, because an observer that calls GetDisplayUrl takes the same
  // non-recursive mutex.
  NotifyGalleryObservers(kGalleryEventOnlineResourcesFetched, CGalleryNodeList{this});
  return hr;
}

HRESULT CGalleryOnlineResources::Fetch() {
  const QString feedAddress = FeedSetting();
  {
    std::lock_guard lock(m_mutex);
    // Recorded before the downloads, so a setting changed while they run differs at the next
    // GetDisplayUrl.
    m_feedAddress = feedAddress;
    m_refreshDue = 0;
  }
  HRESULT hr = S_OK;
  const CFilePath downloaded = DownloadToTemp(GetOnlineResourcesPageUrl(), u".html", m_services.credentials, hr);
  if (FAILED(hr)) return hr;
  QByteArray bytes;
  ReadWholeFile(downloaded, bytes);
  DeleteFileForced(downloaded);
  std::string page = bytes.toStdString();

  COnlineResourcesFeed feed;
  // This due time stands unless a feed is read successfully; a feed with a "ttl" of 30 makes it
  // 1800 seconds instead. Feed failures do not end the fetch, unlike a failed page download.
  long long due = NowSeconds() + kOnlineResourcesFeedRetrySeconds;
  if (IsGalleryWebAddress(feedAddress)) {
    HRESULT feedResult = S_OK;
    const CFilePath feedFile = DownloadToTemp(feedAddress, u".xml", m_services.credentials, feedResult);
    if (SUCCEEDED(feedResult)) {
      QByteArray feedBytes;
      ReadWholeFile(feedFile, feedBytes);
      DeleteFileForced(feedFile);
      if (SUCCEEDED(ReadOnlineResourcesFeed(std::string_view(feedBytes.constData(), feedBytes.size()), feed)))
        due = NowSeconds() + feed.ttlSeconds;
    }
  }
  {
    std::lock_guard lock(m_mutex);
    m_refreshDue = due;
  }
  FillOnlineResourcesPage(page, feed.items, m_services.texts);
  return WritePage(page);
}

HRESULT CGalleryOnlineResources::WritePage(const std::string& page) {
  CFilePath file;
  {
    std::lock_guard lock(m_mutex);
    // One page file for the node's life, replaced in one step by each fetch.
    if (m_pageFile.IsEmpty()) m_pageFile = NewTempFile(u".html");
    // The path is copied so that the file can be written without holding the lock.
    file = m_pageFile;
  }
  platform::CFileReplacer writer;
  if (file.IsEmpty() || writer.Begin(file.FsPath()) != 0 || !writer.Write(page.data(), page.size()) ||
      writer.Commit() != 0)
    return E_FAIL;
  const QString url = QString::fromStdU16String(PathToFileUrl(
      std::u16string_view(reinterpret_cast<const char16_t*>(file.ToString().utf16()), file.ToString().size()),
      kFileUrlPrefix, u'%'));
  std::lock_guard lock(m_mutex);
  // Published only after the commit, so the view is not given the address of a half-written page.
  m_pageWritten = true;
  m_displayAddress = url;
  return S_OK;
}
