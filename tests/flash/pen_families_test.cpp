// The pen tray and pen position families over the test's hub: what a subscribed movie receives
// for each host message (exact XML), which subscriptions serve which movie, and the movies' two
// answers as the page object hears them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/flash/flash_hub_fixture.h"

namespace {

// Drives the pen tray and pen position host components against two recording movies and compares,
// string for string, what each movie is given. The fixture registers the movies' objects and
// fetches both components. A test then lets a movie send a command, which changes its
// subscriptions or raises an answer, and sends a round of host messages through SendTools or
// SendStroke. Both helpers empty the recorded variables first, so a comparison sees the last round
// only, while subscriptions carry over until the test ends.
const std::string kBoard = "<id>%1</id><pid>0</pid><bid>1</bid><tid>%2</tid>";
// Only id and tid vary: Board(4, 1) gives id 4, pid 0, bid 1, tid 1. The CBoardIDData literals
// sent below must therefore keep 0 and 1 as their second and third values.
std::string Board(int id, int tid) { return QString::fromStdString(kBoard).arg(id).arg(tid).toStdString(); }
const std::string kRed = "<color><r>255</r><g>0</g><b>0</b></color>";

class PenFamiliesTest : public FlashHubTest {
 protected:
  // The base constructor has already installed the broker and built the hub, which registration
  // and component lookup depend on. The usage log is emptied last, so events recorded during
  // registration cannot show up in a test's expected log.
  PenFamiliesTest() {
    // Movie 1 has two pen tray objects and a pen position object, movie 2 one of each.
    Movie(1).Register(QStringLiteral("PenTrayListener"), QStringLiteral("tray"), QStringLiteral("tool"));
    // The lower-case type must work like PenTrayListener: the expected lists below give tray2 the
    // same messages as tray.
    Movie(1).Register(QStringLiteral("pentraylistener"), QStringLiteral("tray2"), QStringLiteral("tool"));
    Movie(1).Register(QStringLiteral("XYListener"), QStringLiteral("pen"), QStringLiteral("xy"));
    Movie(2).Register(QStringLiteral("PenTrayListener"), QStringLiteral("tray"), QStringLiteral("tool"));
    Movie(2).Register(QStringLiteral("XYListener"), QStringLiteral("pen"), QStringLiteral("xy"));
    // Component returns null when the guid cannot be bound, so the tests assert these pointers
    // before using them.
    tray = Component<IPenTrayHostComponent>(flash::kPenTrayHostGuid);
    pen = Component<IPenHostComponent>(flash::kPenHostGuid);
    stats.events.clear();
  }

  // One of each tool message for both movies; what each movie got.
  void SendTools() {
    // Cleared at the start, not the end, so the caller can still read the round's strings after
    // the call returns.
    for (auto& [id, movie] : movies) movie->variables.clear();
    for (int id : {1, 2}) {
      // The calls' order is the order of the strings in the expected lists. Ids 4, 6 and 5 differ,
      // so a message carrying another one's data would be noticed.
      tray->SendPenSelect(id, CRGBColour{255, 0, 0}, 5, CRGBColour{255, 0, 0}, 255, CBoardIDData{4, 0, 1, 4});
      tray->SendEraser(id, CBoardIDData{6, 0, 1, 1});
      tray->SendNoTool(id, CBoardIDData{5, 0, 1, 0});
    }
  }
  void SendStroke(int id) {
    for (auto& [movieId, movie] : movies) movie->variables.clear();
    pen->SendPenDown(id, 0.5f, 2.0f, 0.0f, CRGBColour{0, 0, 255}, 3, CBoardIDData{1, 0, 1, 3});
    pen->SendPenMove(id, 12.5f, 3.0f, 0.0f, CBoardIDData{2, 0, 1, 3});
    // The coordinates are exact in a float, so the five decimals are exact too. The large y must
    // be written out as 1000000.00000, without an exponent, and the negative x must keep its sign.
    pen->SendPenUp(id, -1.25f, 1e6f, 0.0f, CBoardIDData{3, 0, 1, 3});
  }

  IPenTrayHostComponent* tray = nullptr;
  IPenHostComponent* pen = nullptr;
};

// The steps build on each other: each starts with the subscriptions its predecessors left, so
// moving or removing one changes what the later ones must expect.
TEST_F(PenFamiliesTest, ToolMessagesReachTheSubscriptionsOfTheirMovieOnly) {
  ASSERT_TRUE(tray && pen);
  const std::string select = "<OnPenSelect>" + Board(4, 4) + "<stroke>" + kRed + "<thickness>5</thickness></stroke>" +
                             "<fill>" + kRed + "<opacity>255</opacity></fill></OnPenSelect>";
  const std::string eraser = "<OnEraser>" + Board(6, 1) + "</OnEraser>";
  const std::string noTool = "<OnNoTool>" + Board(5, 0) + "</OnNoTool>";
  // A step with movie 0 sends no command. The lists movie1 and movie2 hold the expected settings
  // in order of arrival, written as object:variable=value, and log holds the usage events of the
  // command alone.
  struct Step {
    const char* name;
    int movie;
    const char* object;
    const char* xml;
    std::vector<std::string> movie1, movie2, log;
  };
  // The log shows the request, not its effect: unsubscribing OnEraser through the pen object is
  // logged, yet both tray objects go on receiving eraser messages. Names are logged as the movie
  // spelled them, hence onpenselect. An unknown root or broken XML changes neither the log nor the
  // subscriptions.
  const Step steps[] = {
      {"nothing asked for", 0, "", "", {}, {}, {}},
      // Asked through one object, every pen tray object of the movie subscribes.
      {"lower-case names",
       1,
       "tray",
       "<onsubscribe>onpenselect</onsubscribe>",
       {"tray:tool=" + select, "tray2:tool=" + select},
       {},
       {"15,iss,1,S,onpenselect"}},
      {"a second message",
       1,
       "TRAY2",
       "<OnSubscribe>OnEraser</OnSubscribe>",
       {"tray:tool=" + select, "tray2:tool=" + select, "tray:tool=" + eraser, "tray2:tool=" + eraser},
       {},
       {"15,iss,1,S,OnEraser"}},
      {"the other movie",
       2,
       "tray",
       "<OnSubscribe>OnNoTool</OnSubscribe>",
       {"tray:tool=" + select, "tray2:tool=" + select, "tray:tool=" + eraser, "tray2:tool=" + eraser},
       {"tray:tool=" + noTool},
       {"15,iss,2,S,OnNoTool"}},
      {"the pen position object is no pen tray object",
       1,
       "pen",
       "<OnUnsubscribe>OnEraser</OnUnsubscribe>",
       {"tray:tool=" + select, "tray2:tool=" + select, "tray:tool=" + eraser, "tray2:tool=" + eraser},
       {"tray:tool=" + noTool},
       {"15,iss,1,U,OnEraser"}},
      {"unsubscribed",
       1,
       "tray",
       "<OnUnsubscribe>OnEraser</OnUnsubscribe>",
       {"tray:tool=" + select, "tray2:tool=" + select},
       {"tray:tool=" + noTool},
       {"15,iss,1,U,OnEraser"}},
      {"an unknown root",
       1,
       "tray",
       "<OnSelect>OnNoTool</OnSelect>",
       {"tray:tool=" + select, "tray2:tool=" + select},
       {"tray:tool=" + noTool},
       {}},
      {"not XML",
       1,
       "tray",
       "<OnSubscribe>OnNoTool",
       {"tray:tool=" + select, "tray2:tool=" + select},
       {"tray:tool=" + noTool},
       {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    stats.events.clear();
    // Movie creates a movie for a number it does not know, so calling it with 0 would add a third
    // one to the map.
    if (step.movie) Movie(step.movie).Command(QString::fromUtf8(step.object), QString::fromUtf8(step.xml));
    EXPECT_EQ(stats.events, step.log);
    SendTools();
    EXPECT_EQ(Movie(1).variables, step.movie1);
    EXPECT_EQ(Movie(2).variables, step.movie2);
  }
}

// The subscriptions grow during the test: with OnPenMove alone a whole stroke yields one string,
// later it yields three. These arrive in the order sent (down, move, up), not in the order
// subscribed.
TEST_F(PenFamiliesTest, PenMessagesCarryFiveDecimalsAndOnlyTheSubscribedKinds) {
  ASSERT_TRUE(pen);
  Movie(1).Command(QStringLiteral("pen"), QStringLiteral("<OnSubscribe>OnPenMove</OnSubscribe>"));
  SendStroke(1);
  EXPECT_EQ(Movie(1).variables, (std::vector<std::string>{"pen:xy=<OnPenMove>" + Board(2, 3) +
                                                          "<x>12.50000</x><y>3.00000</y><z>0.00000</z></OnPenMove>"}));

  Movie(1).Command(QStringLiteral("pen"), QStringLiteral("<OnSubscribe>OnPenDown</OnSubscribe>"));
  // The lower-case request is still answered with the root spelled OnPenUp.
  Movie(1).Command(QStringLiteral("pen"), QStringLiteral("<OnSubscribe>onpenup</OnSubscribe>"));
  SendStroke(1);
  // The stroke follows the position on a pen down only.
  EXPECT_EQ(Movie(1).variables,
            (std::vector<std::string>{
                "pen:xy=<OnPenDown>" + Board(1, 3) +
                    "<x>0.50000</x><y>2.00000</y><z>0.00000</z><stroke><color><r>0</r><g>0</g><b>255</b></color>"
                    "<thickness>3</thickness></stroke></OnPenDown>",
                "pen:xy=<OnPenMove>" + Board(2, 3) + "<x>12.50000</x><y>3.00000</y><z>0.00000</z></OnPenMove>",
                "pen:xy=<OnPenUp>" + Board(3, 3) + "<x>-1.25000</x><y>1000000.00000</y><z>0.00000</z></OnPenUp>"}));
  // Movie 2 registered the same object and type but never subscribed, so it gets nothing from
  // movie 1's stroke nor from one addressed to itself.
  EXPECT_TRUE(Movie(2).variables.empty());
  SendStroke(2);
  EXPECT_TRUE(Movie(2).variables.empty());
}

TEST_F(PenFamiliesTest, TheMoviesAnswersReachTheHostSide) {
  ASSERT_TRUE(pen);
  std::vector<std::string> heard;
  pen->ConnectEventConsumed([&](int id, bool consumed) {
    heard.push_back("consumed " + std::to_string(id) + (consumed ? " true" : " false"));
  });
  pen->ConnectSmoothInk(
      [&](int id, bool on) { heard.push_back("smooth " + std::to_string(id) + (on ? " true" : " false")); });
  struct Case {
    int movie;
    const char* object;
    const char* xml;
    std::vector<std::string> heard, log;
  };
  // The values true and TRUE arrive as true, while 1 and yes arrive as false. An empty element
  // raises no answer, and neither does one sent through the pen tray object. Smooth ink answers
  // are logged with 1 or 0; consumed events leave no log entry.
  const Case cases[] = {
      {1, "pen", "<EventConsumed>TRUE</EventConsumed>", {"consumed 1 true"}, {}},
      {2, "PEN", "<eventconsumed>1</eventconsumed>", {"consumed 2 false"}, {}},
      {1, "pen", "<EventConsumed/>", {}, {}},
      {1, "tray", "<EventConsumed>true</EventConsumed>", {}, {}},
      {1, "pen", "<OnSmoothInk>true</OnSmoothInk>", {"smooth 1 true"}, {"15,isb,1,SmoothInk,1"}},
      {2, "pen", "<OnSmoothInk>yes</OnSmoothInk>", {"smooth 2 false"}, {"15,isb,2,SmoothInk,0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    heard.clear();
    stats.events.clear();
    Movie(c.movie).Command(QString::fromUtf8(c.object), QString::fromUtf8(c.xml));
    EXPECT_EQ(heard, c.heard);
    EXPECT_EQ(stats.events, c.log);
  }
}

}  // namespace
