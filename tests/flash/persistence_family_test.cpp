// The persistence family through the hub: a movie's state with its resources rebuilt and
// confined, and the state handed back as exact XML (a page object keeping the state through a
// save is the container's test).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/flash/flash_hub_fixture.h"

namespace {

using Texts = std::vector<std::string>;
// The leading blank lets this follow an element name directly. The expected strings repeat the
// declaration on each resource, so each one can be parsed without a parent that declares the
// prefix.
const std::string kXlink = " xmlns:xlink=\"http://www.w3.org/1999/xlink\"";

class PersistenceTest : public FlashHubTest {
 protected:
  // Both movies use the same object and variable names, so only the movie id tells them apart and
  // a message sent to the wrong one shows.
  PersistenceTest() {
    host = Component<IPersistenceHostComponent>(flash::kPersistenceHostGuid);
    Movie(1).Register(QStringLiteral("PersistenceListener"), QStringLiteral("PersistenceDispatch"),
                      QStringLiteral("state"));
    Movie(2).Register(QStringLiteral("PersistenceListener"), QStringLiteral("PersistenceDispatch"),
                      QStringLiteral("state"));
  }
  IPersistenceHostComponent* host = nullptr;
};

TEST_F(PersistenceTest, AMoviesStateArrivesWithItsResourcesRebuiltAndConfined) {
  Texts heard;
  const int index = host->ConnectMovieSetState([&](int id, const QString& state, const QString& resources) {
    heard.push_back(std::to_string(id) + " [" + state.toStdString() + "] " + resources.toStdString());
  });
  struct Case {
    const char* xml;
    Texts heard;
  };
  // The state is the text before the first child: text after a resource does not count, and
  // without leading text the handler is not called at all. Resources are rebuilt from id, type and
  // href, so the extra attribute, the content and the other element vanish, a missing type becomes
  // empty, and a capitalised Resource comes out in lower case. A resource without an href is
  // dropped.
  const Case cases[] = {
      {"<OnSetState>score=3 日本<resource id=\"a\" type=\"image\" xlink:href=\"resources\\a.png\" "
       "extra=\"x\">t</resource>"
       "<other id=\"o\"/><Resource id=\"b\" xlink:href=\"resources/b.png\"/></OnSetState>",
       {"1 [score=3 日本] <resource" + kXlink + " id=\"a\" type=\"image\" xlink:href=\"resources\\a.png\"/><resource" +
        kXlink + " id=\"b\" type=\"\" xlink:href=\"resources/b.png\"/>"}},
      // Hrefs outside the movie's files are dropped; the state still goes on.
      {"<onsetstate>s<resource id=\"c\" xlink:href=\"/etc/passwd\"/><resource id=\"d\" "
       "xlink:href=\"resources/../../x\"/>"
       "<resource id=\"e\" xlink:href=\"C:\\x.png\"/><resource id=\"f\"/></onsetstate>",
       {"1 [s] "}},
      {"<OnSetState>only</OnSetState>", {"1 [only] "}},
      {"<OnSetState><resource id=\"a\" xlink:href=\"resources/a.png\"/>late text</OnSetState>", {}},
      {"<OnSetState/>", {}},
      {"<OnWriteState/>", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    heard.clear();
    // The object was registered as PersistenceDispatch; the command must find it in lower case
    // too.
    Movie(1).Command(QStringLiteral("persistencedispatch"), QString::fromUtf8(c.xml));
    EXPECT_EQ(heard, c.heard);
  }
  // The handler holds a reference to the local list, so it must be disconnected before the test
  // returns.
  host->DisconnectMovieSetState(index);
}

TEST_F(PersistenceTest, TheProgramsMessagesAreExactXmlOnTheirMovieOnly) {
  const std::string path = "PersistenceDispatch:state=";
  const std::string resource = "<resource" + kXlink + " id=\"a\" type=\"image\" xlink:href=\"resources\\a.png\"/>";
  struct Case {
    const char* what;
    // Wrapped in a function so that the message goes out after both movies' variables have been
    // emptied.
    std::function<void()> send;
    Texts set;
  };
  // A CDATA section cannot contain its own end marker, so such a state is split: the first section
  // ends after the two brackets and the second starts with the greater-than sign. Resources that
  // do not parse are left out whole, while the state is still sent.
  const Case cases[] = {
      {"state",
       [&] { host->OnSetState(1, QStringLiteral("a]]>b 日本"), QString::fromStdString(resource)); },
       {path + "<OnSetState><![CDATA[a]]]]><![CDATA[>b 日本]]>" + resource + "</OnSetState>"}},
      {"broken resources",
       [&] { host->OnSetState(1, QStringLiteral("s"), QStringLiteral("<resource id=")); },
       {path + "<OnSetState><![CDATA[s]]></OnSetState>"}},
      // A null cut the resources' check short, so that what followed went in unchecked.
      {"characters XML cannot hold",
       [&] {
         // The length 6 is given because the literal holds a null after the a, where a search for
         // its end would stop. The null and character 1 are dropped and the tab stays.
         host->OnSetState(1, QString::fromUtf8("a\0b\x01\tc", 6),
                          QString::fromStdString(resource) + QChar(0) + QStringLiteral("<bad"));
       },
       {path + "<OnSetState><![CDATA[ab\tc]]></OnSetState>"}},
      {"resources that close the element they stand in",
       [&] { host->OnSetState(1, QStringLiteral("s"), QString::fromStdString(resource + "</r><r>")); },
       {path + "<OnSetState><![CDATA[s]]></OnSetState>"}},
      {"write", [&] { host->OnWriteState(1); }, {path + "<OnWriteState/>"}},
      {"restore", [&] { host->OnRestoreInitial(1); }, {path + "<OnRestoreInitial/>"}},
      {"other movie", [&] { host->OnWriteState(3); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int id : {1, 2}) Movie(id).variables.clear();
    c.send();
    EXPECT_EQ(Movie(1).variables, c.set);
    EXPECT_TRUE(Movie(2).variables.empty());
  }
}

}  // namespace
