// The persistence family through the hub: a movie's state with its resources rebuilt and
// confined, the state handed back as exact XML, and a movie's page object keeping the state
// through a save of its page and handing it back when the movie registers again.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>
#include <string>
#include <vector>

#include "annotations/annotation_factory.h"
#include "annotations/media/flash_annotation.h"
#include "tests/flash/flash_hub_fixture.h"
#include "tests/support/environment.h"

namespace {

using Texts = std::vector<std::string>;
struct Released {
  void operator()(IAnnotation4Base* a) const {
    if (a) a->Release();
  }
};
using Object = std::unique_ptr<IAnnotation4Base, Released>;

const std::string kXlink = " xmlns:xlink=\"http://www.w3.org/1999/xlink\"";

class PersistenceTest : public FlashHubTest {
 protected:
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
    Movie(1).Command(QStringLiteral("persistencedispatch"), QString::fromUtf8(c.xml));
    EXPECT_EQ(heard, c.heard);
  }
  host->DisconnectMovieSetState(index);
}

TEST_F(PersistenceTest, TheProgramsMessagesAreExactXmlOnTheirMovieOnly) {
  const std::string path = "PersistenceDispatch:state=";
  const std::string resource = "<resource" + kXlink + " id=\"a\" type=\"image\" xlink:href=\"resources\\a.png\"/>";
  struct Case {
    const char* what;
    std::function<void()> send;
    Texts set;
  };
  const Case cases[] = {
      {"state",
       [&] { host->OnSetState(1, QStringLiteral("a]]>b 日本"), QString::fromStdString(resource)); },
       {path + "<OnSetState><![CDATA[a]]]]><![CDATA[>b 日本]]>" + resource + "</OnSetState>"}},
      {"broken resources",
       [&] { host->OnSetState(1, QStringLiteral("s"), QStringLiteral("<resource id=")); },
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

TEST_F(PersistenceTest, APageObjectKeepsTheStateThroughASaveAndHandsItBack) {
  const std::string folder = testing_support::MakeTempFolder("persist");
  QDir(QString::fromStdString(folder)).mkdir(QStringLiteral("resources"));
  QFile picture(QString::fromStdString(folder + "/resources/a.png"));
  ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
  picture.write("png");
  picture.close();
  const std::string outside = testing_support::MakeTempFolder("outside") + "/secret.txt";
  QFile secret(QString::fromStdString(outside));
  ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
  secret.close();
  ASSERT_TRUE(QFile::link(QString::fromStdString(outside), QString::fromStdString(folder + "/resources/link.txt")));
  const std::string element =
      "<flash x=\"10\" y=\"10\" width=\"100\" height=\"80\" xlink:href=\"" + folder + "/movie.swf\"/>";

  IAnnotation4Base* made = nullptr;
  ASSERT_EQ(ParseAnnotationFromSvgText(element, nullptr, &made), S_OK);
  Object first(made);
  const int firstId = dynamic_cast<CoAnnotationFlash*>(first.get())->GetMovieId();
  CFlashRecordingMovie& movie = Movie(firstId);
  movie.Register(QStringLiteral("PersistenceListener"), QStringLiteral("PersistenceDispatch"), QStringLiteral("v"));
  movie.Command(
      QStringLiteral("PersistenceDispatch"),
      QStringLiteral("<OnSetState>level=2 ü<resource id=\"pic\" type=\"image\" xlink:href=\"resources\\a.png\"/>"
                     "<resource id=\"out\" type=\"text\" xlink:href=\"resources\\link.txt\"/></OnSetState>"));
  std::string saved;
  ASSERT_EQ(WriteAnnotationToSvgString(first.get(), &saved, SVGMODE_DOCUMENT), S_OK);
  EXPECT_NE(saved.find("level=2 ü"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("link.txt"), std::string::npos) << "a link out of the resources folder is no resource";
  first.reset();

  // The page opened again: a new object, a new movie id, and the movie registering once more.
  ASSERT_EQ(ParseAnnotationFromSvgText(saved, nullptr, &made), S_OK);
  Object second(made);
  const int secondId = dynamic_cast<CoAnnotationFlash*>(second.get())->GetMovieId();
  ASSERT_NE(secondId, firstId);
  CFlashRecordingMovie& reopened = Movie(secondId);
  reopened.Register(QStringLiteral("PersistenceListener"), QStringLiteral("PersistenceDispatch"), QStringLiteral("v"));
  EXPECT_EQ(reopened.variables,
            (Texts{"PersistenceDispatch:v=<OnSetState><![CDATA[level=2 ü]]><resource id=\"pic\" type=\"image\" "
                   "xlink:href=\"resources\\a.png\"/></OnSetState>"}));
  // Another movie's registration hands nothing to this one.
  reopened.variables.clear();
  Movie(secondId + 100)
      .Register(QStringLiteral("PersistenceListener"), QStringLiteral("PersistenceDispatch"), QStringLiteral("v"));
  EXPECT_TRUE(reopened.variables.empty());
}

}  // namespace
