// The window-control family through the hub: a movie's commands become the requests program code
// hears, the program's answers and notices become the exact XML set on the movie, subscriptions
// act for their own movie, and the component offers its two interfaces over one set of signals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/flash/flash_hub_fixture.h"

namespace {

using Texts = std::vector<std::string>;
namespace wc = flash::window_control;

// Runs the window-control messages both ways between movies and program code. The fixture
// registers two movies and connects a recorder to each message that travels to the program; these
// Text overloads turn the arguments into words, giving lines such as "onMove 1 120 45" in
// requests. In the other direction the tests call the host component and compare the XML that
// appears in a movie's variables. Notices such as onSelected reach a movie only after it has
// subscribed, while answers such as sendZoomRatio need no subscription.
std::string Text(int value) { return std::to_string(value); }
// Without this overload a bool would convert to int and be recorded as 1 or 0.
std::string Text(bool value) { return value ? "true" : "false"; }
std::string Text(const QString& value) { return value.toStdString(); }

class WindowControlTest : public FlashHubTest {
 protected:
  WindowControlTest() {
    // Two interfaces of the same family: tests use host to connect handlers and send answers, and
    // lib to raise requests without a movie.
    host = Component<IWindowControlHostComponent>(flash::kWindowControlHostGuid);
    lib = Component<IWindowControlLibComponent>(flash::kWindowControlLibGuid);
    Movie(1).Register(QStringLiteral("WindowListener"), QStringLiteral("win"), QStringLiteral("state"));
    // The lower-case listener name registers as well as the other one, and the statistics later
    // show it as written here.
    Movie(2).Register(QStringLiteral("windowlistener"), QStringLiteral("win"), QStringLiteral("state"));
    // The index sequence covers the whole message table, so a message added to it is recorded
    // without a change here.
    RecordRequests(std::make_index_sequence<wc::kMessageCount>{});
  }

  // Every request of a movie, as "name movie arguments…", heard as program code hears it.
  template <size_t... I>
  void RecordRequests(std::index_sequence<I...>) {
    // Connects to the family's signals directly and not through the host interface, so the
    // recorder hears a request whether it was raised by a movie or through lib.
    auto& family = hub->Registry<CWindowControlFamily>().Signals();
    (
        [&] {
          // Decided at compile time for each index: messages that go to the movie get no recorder,
          // and the lambda body is dropped for them.
          if constexpr (CWindowControlFamily::kMessages[I].direction == flash::FlashDirection::kToProgram) {
            family.template At<I>().Connect([this](int movieId, const auto&... values) {
              // The name comes from the message table and not from the command, so "<ONMOVE>" is
              // recorded as "onMove".
              std::string line = std::string(CWindowControlFamily::kMessages[I].name) + ' ' + Text(movieId);
              ((line += ' ' + Text(values)), ...);
              requests.push_back(line);
            });
          }
        }(),
        ...);
  }

  IWindowControlHostComponent* host = nullptr;
  IWindowControlLibComponent* lib = nullptr;
  Texts requests;
};

TEST_F(WindowControlTest, CommandsBecomeRequestsReadAsMoviesWriteThem) {
  // Command names match without case, child names do not. A number may start with a blank and a
  // plus sign (" +640" gives 640), and one too large stops at 2147483647. A flag is true only for
  // the word "true" in whatever case, so "1" is false. An empty flag still raises its request as
  // false, while an empty title raises none.
  struct Case {
    const char* xml;
    Texts heard;
  };
  const Case cases[] = {
      {"<ONMOVE><x>120</x><y>45</y></ONMOVE>", {"onMove 1 120 45"}},
      // Child names are exact; a missing number is 0, and so is one without digits.
      {"<onMove><X>120</X><y>45</y></onMove>", {"onMove 1 0 45"}},
      {"<onMove><x>-7px</x></onMove>", {"onMove 1 -7 0"}},
      {"<onSetSize><width/><height></height></onSetSize>", {"onSetSize 1 0 0"}},
      {"<onSetSize><width> +640</width><height>99999999999</height></onSetSize>", {"onSetSize 1 640 2147483647"}},
      {"<showBorder>TRUE</showBorder>", {"showBorder 1 true"}},
      {"<showBorder>1</showBorder>", {"showBorder 1 false"}},
      {"<showTitleBar/>", {"showTitleBar 1 false"}},
      {"<setTitle>Übung 日本語 &amp; more</setTitle>", {"setTitle 1 Übung 日本語 & more"}},
      {"<setTitle/>", {}},
      {"<onTransparent><transparent>true</transparent><clickthrough>True</clickthrough></onTransparent>",
       {"onTransparent 1 true true"}},
      {"<onTransparentColor><g>128</g><b>255</b><clickthrough>false</clickthrough></onTransparentColor>",
       {"onTransparentColor 1 0 128 255 false"}},
      {"<onProtected><x>10</x><y>20</y><width>300</width><height>200</height><protected>true</protected>"
       "</onProtected>",
       {"onProtected 1 10 20 300 200 true"}},
      {"<onDragStart/>", {"onDragStart 1"}},
      {"<onDragResizeStop/>", {"onDragResizeStop 1"}},
      {"<onclose/>", {"onClose 1"}},
      {"<iconify>true</iconify>", {"iconify 1 true"}},
      {"<onFullScreen>false</onFullScreen>", {"onFullScreen 1 false"}},
      {"<getDesktopBounds/>", {"getDesktopBounds 1"}},
      {"<getZoomRatio>ignored</getZoomRatio>", {"getZoomRatio 1"}},
      // Names of no command, host messages and bad XML do nothing.
      {"<onResize/>", {}},
      {"<sendZoomRatio><zoomratio>2</zoomratio></sendZoomRatio>", {}},
      {"<onMove><x>1</x>", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    requests.clear();
    // The object was registered as "win", so each case is also addressed in a different case.
    Movie(1).Command(QStringLiteral("WIN"), QString::fromUtf8(c.xml));
    EXPECT_EQ(requests, c.heard);
  }
  // Another object name, or a movie that registered none, reaches nothing.
  requests.clear();
  // Movie 1 has a listener, but under another object name; movie 3 has no listener at all.
  Movie(1).Command(QStringLiteral("pad"), QStringLiteral("<onClose/>"));
  Movie(3).Command(QStringLiteral("win"), QStringLiteral("<onClose/>"));
  EXPECT_TRUE(requests.empty());
}

TEST_F(WindowControlTest, AnswersAreWrittenAsExactXmlOnTheirMovieOnly) {
  struct Case {
    const char* what;
    // Deferred until the loop has emptied the movie's variables.
    std::function<void()> send;
    Texts set;
  };
  // Each variable is recorded as object name, colon, variable name, equals sign and value, the
  // names being those given at registration.
  const std::string path = "win:state=";
  // The id in the XML belongs to the kind of message and not to the movie: movie 1 gets 32 for a
  // zoom ratio. The desktop is written as position and size, but the movie as its four edges, so
  // left 100 and width 200 give right 300, and top 120 and height 80.25 give bottom 200.25. Bounds
  // have four decimals, the zoom ratio six.
  const Case cases[] = {
      {"zoom",
       [&] { host->SendZoomRatio(1, 1.5f); },
       {path + "<sendZoomRatio><id>32</id><zoomratio>1.500000</zoomratio></sendZoomRatio>"}},
      {"bounds",
       [&] { host->SendDesktopBounds(1, Gdiplus::RectF(0, 0, 675, 900.5f), Gdiplus::RectF(100, 120, 200, 80.25f)); },
       {path + "<sendDesktopBounds><id>22</id><desktop><x>0.0000</x><y>0.0000</y><width>675.0000</width>"
               "<height>900.5000</height></desktop><movie><left>100.0000</left><right>300.0000</right>"
               "<bottom>200.2500</bottom><top>120.0000</top></movie></sendDesktopBounds>"}},
      {"other movie", [&] { host->SendZoomRatio(3, 2); }, {}},
      // The notices go only to subscribers.
      {"unsubscribed", [&] { host->OnSelected(1); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Movie(1).variables.clear();
    c.send();
    EXPECT_EQ(Movie(1).variables, c.set);
  }
}

TEST_F(WindowControlTest, NumbersAreWrittenInTheCLocale) {
  // setlocale returns null when the locale is not installed, and the test is then skipped. German
  // writes a decimal comma, so formatting that followed the locale would give "0,750000".
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale";
  host->SendZoomRatio(1, 0.75f);
  // The locale holds for the whole process and is put back before anything else runs.
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(Movie(1).variables,
            (Texts{"win:state=<sendZoomRatio><id>32</id><zoomratio>0.750000</zoomratio></sendZoomRatio>"}));
}

TEST_F(WindowControlTest, SubscriptionsActForTheSendingMovieOnce) {
  // Raises all four notices for each movie and collects what was set, with the movie's id in
  // front. The order is fixed by the loop, movie 1 before 2 and enter, leave, selected, unselected
  // within each, and does not follow the order of subscription.
  const auto notices = [&] {
    Texts set;
    for (int id : {1, 2}) {
      Movie(id).variables.clear();
      host->OnEnter(id);
      host->OnLeave(id);
      host->OnSelected(id);
      host->OnUnselected(id);
      for (const std::string& line : Movie(id).variables) set.push_back(std::to_string(id) + " " + line);
    }
    return set;
  };
  const std::string path = " win:state=";
  // Subscribes to the same notice as the next line, differing only in case. The two count as one
  // subscription, so onSelected is set once per notice.
  Movie(1).Command(QStringLiteral("win"), QStringLiteral("<OnSubscribe>onselected</OnSubscribe>"));
  Movie(1).Command(QStringLiteral("win"), QStringLiteral("<OnSubscribe>onSelected</OnSubscribe>"));
  Movie(1).Command(QStringLiteral("win"), QStringLiteral("<OnSubscribe>onUnselected</OnSubscribe>"));
  Movie(2).Command(QStringLiteral("win"), QStringLiteral("<OnSubscribe>onEnter</OnSubscribe>"));
  // An answer that is always connected, and a name of no notice, change nothing.
  Movie(2).Command(QStringLiteral("win"), QStringLiteral("<OnSubscribe>sendZoomRatio</OnSubscribe>"));
  // An empty name is ignored altogether; unlike sendZoomRatio above, it leaves no entry in the
  // statistics.
  Movie(2).Command(QStringLiteral("win"), QStringLiteral("<OnSubscribe/>"));
  EXPECT_EQ(notices(), (Texts{"1" + path + "<onSelected><id>29</id></onSelected>",
                              "1" + path + "<onUnselected><id>29</id></onUnselected>",
                              "2" + path + "<onEnter><id>23</id></onEnter>"}));
  // The statistics record what was asked for and not what took effect: the repeated onSelected and
  // the sendZoomRatio request are both listed, spelled as the movie wrote them. Two registrations
  // and five subscriptions make seven entries.
  EXPECT_EQ(stats.events, (Texts{"15,isss,1,R,WindowListener,1.0", "15,isss,2,R,windowlistener,1.0",
                                 "15,iss,1,S,onselected", "15,iss,1,S,onSelected", "15,iss,1,S,onUnselected",
                                 "15,iss,2,S,onEnter", "15,iss,2,S,sendZoomRatio"}));

  // One unsubscription ends the one subscription; the other stays.
  Movie(1).Command(QStringLiteral("win"), QStringLiteral("<OnUnsubscribe>ONUNSELECTED</OnUnsubscribe>"));
  // Movie 2 never subscribed to onSelected, and its request must not end the subscription of movie
  // 1.
  Movie(2).Command(QStringLiteral("win"), QStringLiteral("<OnUnsubscribe>onSelected</OnUnsubscribe>"));
  EXPECT_EQ(notices(), (Texts{"1" + path + "<onSelected><id>29</id></onSelected>",
                              "2" + path + "<onEnter><id>23</id></onEnter>"}));
  // A subscription through the host interface reaches the listeners as one from the movie would.
  host->OnSubscribe(2, QStringLiteral("onLeave"));
  // onLeave joins the onEnter subscription of movie 2 and does not replace it.
  EXPECT_EQ(notices(),
            (Texts{"1" + path + "<onSelected><id>29</id></onSelected>", "2" + path + "<onEnter><id>23</id></onEnter>",
                   "2" + path + "<onLeave><id>24</id></onLeave>"}));
}

TEST_F(WindowControlTest, AGetZoomRatioIsAnsweredOnEveryListenerOfTheMovieBeforeTheCommandEnds) {
  Movie(1).Register(QStringLiteral("WindowListener"), QStringLiteral("second"), QStringLiteral("view"));
  // Answers from inside the request, so SendZoomRatio runs while the movie's command is still
  // being handled. The index returned is what the block, unblock and disconnect calls below need.
  const int index = host->ConnectGetZoomRatio([&](int movieId) { host->SendZoomRatio(movieId, 2); });
  const std::string answer = "<sendZoomRatio><id>32</id><zoomratio>2.000000</zoomratio></sendZoomRatio>";
  Movie(1).Command(QStringLiteral("second"), QStringLiteral("<getZoomRatio/>"));
  // The question was put to "second", yet both listeners of movie 1 are set, in the order they
  // were registered. The answer carries only a movie id and cannot single out the listener that
  // asked.
  EXPECT_EQ(Movie(1).variables, (Texts{"win:state=" + answer, "second:view=" + answer}));
  EXPECT_TRUE(Movie(2).variables.empty());

  Movie(1).variables.clear();
  // Blocking silences the handler but keeps its connection and index, so unblocking brings it back
  // without a new connect.
  host->BlockGetZoomRatio(index);
  Movie(1).Command(QStringLiteral("win"), QStringLiteral("<getZoomRatio/>"));
  EXPECT_TRUE(Movie(1).variables.empty());
  host->UnblockGetZoomRatio(index);
  Movie(1).Command(QStringLiteral("win"), QStringLiteral("<getZoomRatio/>"));
  // One answer for each of the movie's two listeners.
  EXPECT_EQ(Movie(1).variables.size(), 2u);
  host->DisconnectGetZoomRatio(index);
}

TEST_F(WindowControlTest, TheComponentOffersBothInterfacesOverOneSetOfSignals) {
  ASSERT_TRUE(host && lib);
  // Each interface can be reached from the other, and the component's table finds the GUID in
  // upper case too.
  EXPECT_NE(lib->QueryInterface(flash::kWindowControlHostGuid.toUpper()), nullptr);
  // Indexes count from 0; a disconnected handler hears nothing more.
  Texts heard;
  const int first = host->ConnectOnMove([&](int, int x, int) { heard.push_back("first " + std::to_string(x)); });
  const int second = host->ConnectOnMove([&](int, int x, int) { heard.push_back("second " + std::to_string(x)); });
  // Compared with first and not with a fixed number, since the fixture's recorder is already
  // connected to this signal.
  EXPECT_EQ(second, first + 1);
  host->DisconnectOnMove(first);
  // Raised through lib but heard by a handler connected through host, which works only if both
  // share the same signals.
  lib->OnMove(1, 5, 0);
  EXPECT_EQ(heard, (Texts{"second 5"}));
  host->DisconnectOnMove(second);
  // Requests no program code handles still reach whoever connects.
  requests.clear();
  // No handler was connected through host for these two requests; only the fixture's recorder
  // hears them. The clear above removes the onMove line it recorded earlier.
  lib->ShowOptions(2, true);
  lib->OnNormal(2);
  EXPECT_EQ(requests, (Texts{"showOptions 2 true", "onNormal 2"}));
}

}  // namespace
