// Online resources: the feed reader's rules (version, items without a title, repeated links, links
// that are no web addresses, the ttl clamps), the page's markers (the subtitle's count, the list,
// the hidden section, entities), and the node fetching page and feed from a web server of the
// test's own on 127.0.0.1 (a written page shown as a file URL, a failed page as "about:blank",
// a bad feed as the no-links page).
#include "gallery/tasks/gallery_online_resources.h"

#include <gtest/gtest.h>

#include <QUrl>
#include <vector>

#include "core/files/file_system.h"
#include "core/settings/settings_store.h"
#include "gallery/store/gallery_model.h"
#include "gallery/tasks/gallery_online_resources_page.h"
#include "gallery/tasks/gallery_web_sources.h"
#include "platform/net/wininet.h"
#include "support/local_http_server.h"

namespace {

using testing_support::CLocalHttpServer;

// Bounds the waits of the internet calls, so that a server that does not answer fails a test
// instead of hanging it.
constexpr int kTimeLimitMs = 5000;
// Must equal the path the node asks for below the service's base address, or the server's page is
// not the one fetched.
constexpr char kPagePath[] = "/NOSSL/products/onlineresources/pagora/corporate/index.htm";

// The channel text goes in as it is, so callers can nest items, a ttl or broken structure in it.
std::string Feed(const std::string& channel, const char* version = "2.0") {
  return std::string("<rss version=\"") + version + "\"><channel>" + channel + "</channel></rss>";
}
// Nothing is escaped here: a title or link with & or < would make the feed itself malformed.
std::string Item(const std::string& title, const std::string& link) {
  return "<item><title>" + title + "</title><link>" + link + "</link></item>";
}

TEST(OnlineResourcesFeedTest, ItemsNeedATitleAndAWebLink) {
  COnlineResourcesFeed feed;
  ASSERT_EQ(ReadOnlineResourcesFeed(Feed(Item("Maths", "http://a.example/m") + "<item><link>http://x</link></item>" +
                                         Item("Again", "http://a.example/m") + Item("Run", "javascript:alert(1)") +
                                         Item("Disk", "file:///etc/passwd") + Item("Secure", " HTTPS://b.example/ ")),
                                    feed),
            S_OK);
  // Six items go in and three remain: the one without a title and the javascript: and file: links
  // are dropped, while the second link to the same address is kept.
  ASSERT_EQ(feed.items.size(), 3u);
  EXPECT_EQ(feed.items[0].title, "Maths");
  EXPECT_EQ(feed.items[1].title, "Again");
  EXPECT_EQ(feed.items[1].link, "http://a.example/m");
  // The spaces around the link are trimmed and the scheme is recognised in either case, but the
  // address keeps the spelling of the feed.
  EXPECT_EQ(feed.items[2].link, "HTTPS://b.example/");
  // A feed without a ttl gets the upper bound, one day.
  EXPECT_EQ(feed.ttlSeconds, 86400);

  // Items outside a channel, or deeper than the channel's children, do not count.
  ASSERT_EQ(ReadOnlineResourcesFeed("<rss version=\"2.0\">" + Item("Loose", "http://l") + "<channel><group>" +
                                        Item("Deep", "http://d") + "</group></channel></rss>",
                                    feed),
            S_OK);
  // The same feed object held three items from the first read, so this also shows that each read
  // starts by dropping the old ones.
  EXPECT_TRUE(feed.items.empty());

  for (const char* bad : {"1.0", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(ReadOnlineResourcesFeed(Feed(Item("A", "http://a"), bad), feed), E_INVALIDARG);
    // The item itself is well formed; the version alone makes the reader refuse the feed, and
    // nothing of it is handed over.
    EXPECT_TRUE(feed.items.empty());
  }
  // The version is right here, but the elements are never closed, so the document is refused as a
  // whole.
  EXPECT_EQ(ReadOnlineResourcesFeed("<rss version=\"2.0\"><channel>", feed), E_INVALIDARG);
}

TEST(OnlineResourcesFeedTest, TheTtlIsClamped) {
  const struct {
    const char* ttl;
    int seconds;
  } cases[] = {{"0", 60}, {"-5", 60}, {"5000", 86400}, {" 30", 1800}, {"abc", 60}, {"99999999999999999999", 86400}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ttl);
    COnlineResourcesFeed feed;
    ASSERT_EQ(ReadOnlineResourcesFeed(Feed(std::string("<ttl>") + c.ttl + "</ttl>"), feed), S_OK);
    EXPECT_EQ(feed.ttlSeconds, c.seconds);
  }
}

// The 2 in the subtitle marker is the number of items the page already has; the links are added to
// it. The start and end markers enclose the section that is hidden when there are no links.
const std::string kPage =
    "<html><head><title>x</title></head><body>"
    "<h2><!-- INSERT_SUBTITLE_HERE 2 --></h2>"
    "<p>Mine: <!-- INSERT_MYRESOURCES_COUNT_HERE --></p>"
    "<!-- MYRESOURCES_START -->Section<!-- INSERT_MYRESOURCES_HERE --><!-- MYRESOURCES_END -->"
    "</body></html>";

TEST(OnlineResourcesPageTest, TheMarkersAreFilled) {
  std::string page = kPage;
  FillOnlineResourcesPage(page,
                          {{"http://a.example/?x=1&y=\"2\"", "Fish <&> Chips"}, {"http://b", "B"}, {"http://c", "C"}},
                          COnlineResourcesTexts{});
  // The marker's 2 plus the three links.
  EXPECT_NE(page.find("<h2>5 items</h2>"), std::string::npos) << page;
  EXPECT_NE(page.find("Mine: 3</p>"), std::string::npos) << page;
  // Address and title are both escaped, so quotes cannot end the href attribute and angle brackets
  // in a title are shown as text.
  EXPECT_NE(page.find("<ul>\r\n<li><a href=\"http://a.example/?x=1&amp;y=&quot;2&quot;\" target=\"_blank\">Fish "
                      "&lt;&amp;&gt; Chips</a></li>\r\n"),
            std::string::npos)
      << page;
  // The policy goes directly after the head tag because a browser applies such a meta element only
  // to what follows it.
  EXPECT_NE(page.find("<head><meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'none';"),
            std::string::npos)
      << page;
}

TEST(OnlineResourcesPageTest, WithoutItemsTheSectionIsHidden) {
  std::string page = kPage;
  COnlineResourcesTexts texts;
  // The angle brackets show that this text is escaped like the titles.
  texts.noLinks = QStringLiteral("Ask <admin>");
  FillOnlineResourcesPage(page, {}, texts);
  EXPECT_NE(page.find("<h2>2 items</h2>"), std::string::npos) << page;
  // The start marker turns into the opening of an HTML comment and the end marker into its close,
  // so the section lies in one comment. The text between must hold no "-->" of its own, which
  // escaping > ensures. The count is left empty, not 0.
  EXPECT_NE(page.find("Mine: </p><!-- Section"
                      "Ask &lt;admin&gt; -->"),
            std::string::npos)
      << page;

  // A marker without its end, or without a number for the subtitle, leaves the page as it was.
  std::string plain = "<p><!-- INSERT_SUBTITLE_HERE --> <!-- INSERT_MYRESOURCES_HERE unfinished</p>";
  const std::string before = plain;
  FillOnlineResourcesPage(plain, {}, texts);
  // Compares the end of the page alone, which allows for text put in front of it, such as the
  // policy.
  EXPECT_EQ(plain.substr(plain.size() - before.size()), before);
}

class OnlineResourcesNodeTest : public ::testing::Test {
 protected:
  // Points the service's base address at the test's own server and gives it a good page; a test
  // that needs another answer replaces it for the same path.
  OnlineResourcesNodeTest() {
    SetSettingString(0, Key(), QString::fromUtf16(kGalleryWebServiceBaseSetting),
                     QString::fromUtf8(server.Address("")));
    server.Answer(kPagePath, 200, QByteArray::fromStdString(kPage));
  }
  // The settings outlive the fixture, so both are deleted, or a later test would read the address
  // of a server that is gone.
  ~OnlineResourcesNodeTest() override {
    DeleteSetting(0, Key(), QString::fromUtf16(kGalleryWebServiceBaseSetting));
    DeleteSetting(0, Key(), QString::fromUtf16(kOnlineResourcesSetting));
  }
  static QString Key() { return QString::fromUtf16(kGallerySettingsKey); }
  // The feed has a setting separate from the base address; a test that does not call this has no
  // feed address set.
  void SetFeed(const QByteArray& path) {
    SetSettingString(0, Key(), QString::fromUtf16(kOnlineResourcesSetting), QString::fromUtf8(server.Address(path)));
  }
  // Shows the node: starts the fetch, waits for it and shows it again.
  QString Show(CGalleryOnlineResources& node) {
    // An empty address means that a fetch has been started and there is nothing to show yet. This
    // holds for a new node and after a failed page, but not while a written page is still current.
    EXPECT_TRUE(node.GetDisplayUrl().isEmpty());
    node.WaitWithMessageLoop();
    return node.GetDisplayUrl();
  }
  static QByteArray PageOf(const QString& url) {
    QByteArray bytes;
    ReadWholeFile(CFilePath(QUrl(url).toLocalFile()), bytes);
    return bytes;
  }

  // Stays in force for the whole life of the fixture, and being declared before the server it ends
  // after it.
  platform::net::ScopedInternetTimeout m_limit{kTimeLimitMs};
  CLocalHttpServer server;
};

TEST_F(OnlineResourcesNodeTest, ThePageIsWrittenWithTheFeedsLinks) {
  // The ttl of 30 minutes keeps the page current, so showing it again at once in this test is not
  // yet due.
  server.Answer("/feed.xml", 200,
                QByteArray::fromStdString(Feed("<ttl>30</ttl>" + Item("Maths", "http://m.example/"))));
  SetFeed("/feed.xml");
  CGalleryOnlineResources node({});
  EXPECT_EQ(CGalleryObject::GetType(&node), kGalleryOnlineResourcesType);
  const QString url = Show(node);
  ASSERT_TRUE(url.startsWith(QStringLiteral("file:///"))) << url.toStdString();
  const QByteArray page = PageOf(url);
  EXPECT_TRUE(page.contains("<a href=\"http://m.example/\" target=\"_blank\">Maths</a>")) << page.constData();
  EXPECT_TRUE(page.contains("<h2>3 items</h2>"));
  // Shown again before it is due: the same page, nothing fetched.
  const size_t requests = server.Requests().size();
  EXPECT_EQ(node.GetDisplayUrl(), url);
  // An unchanged count means that neither the page nor the feed was requested again.
  EXPECT_EQ(server.Requests().size(), requests);
  const QString file = QUrl(url).toLocalFile();
  node.DeletePage();
  EXPECT_FALSE(FileExists(CFilePath(file)));
}

TEST_F(OnlineResourcesNodeTest, ABadFeedLeavesThePageWithoutLinks) {
  // The first path has no answer set on the server; the second is delivered, but with a version
  // that the feed reader refuses. Both must end in the same page.
  for (const char* feed : {"/missing.xml", "/old.xml"}) {
    SCOPED_TRACE(feed);
    server.Answer("/old.xml", 200, QByteArray::fromStdString(Feed(Item("A", "http://a"), "0.91")));
    SetFeed(feed);
    // A new node for each feed, since one that already has a page would show it again instead of
    // fetching.
    CGalleryOnlineResources node({});
    const QByteArray page = PageOf(Show(node));
    // The trailing "-->" is part of the check: the default text must stand inside the hidden
    // section.
    EXPECT_TRUE(page.contains("A system administrator can add links to this section. -->")) << page.constData();
  }
}

// What the view does at the end of a fetch: shows the node's address.
class CShowingObserver : public IGalleryObserver {
 public:
  HRESULT OnGalleryEvent(int event, const CGalleryNodeList& nodes) override {
    // The event number is checked before the cast, because the list holds plain gallery nodes and
    // the cast itself checks nothing.
    if (event == kGalleryEventOnlineResourcesFetched && nodes.size() == 1)
      shown.push_back(static_cast<CGalleryOnlineResources*>(nodes[0])->GetDisplayUrl());
    return S_OK;
  }
  std::vector<QString> shown;
};

TEST_F(OnlineResourcesNodeTest, AFailedPageShowsBlankAndIsFetchedAgainAtTheNextShowing) {
  // Replaces the good page set by the fixture.
  server.Answer(kPagePath, 404, "");
  CShowingObserver observer;
  AddGalleryObserver(&observer);
  CGalleryOnlineResources node({});
  EXPECT_TRUE(node.GetDisplayUrl().isEmpty());
  // The observer is called at the end of the fetch and asks for the address itself; that call gets
  // "about:blank", which the checks at the end look at.
  node.WaitWithMessageLoop();
  EXPECT_EQ(node.GetResult(), E_FAIL);
  // Within seconds of the failure: fetched again because the address is "about:blank".
  server.Answer(kPagePath, 200, QByteArray::fromStdString(kPage));
  EXPECT_TRUE(Show(node).startsWith(QStringLiteral("file:///")));
  // The observer is a local object, so it has to leave the list before the test returns.
  RemoveGalleryObserver(&observer);
  // One entry for each fetch: the failed one is announced as well as the successful one.
  ASSERT_EQ(observer.shown.size(), 2u);
  EXPECT_EQ(observer.shown[0], QStringLiteral("about:blank"));
  EXPECT_TRUE(observer.shown[1].startsWith(QStringLiteral("file:///")));
}

}  // namespace
