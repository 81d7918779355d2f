// The scripting and injection families on the hub: a movie's commands (XML in) and what reaches
// the script service and the injection host (calls out), with the real script engine.
#include <gtest/gtest.h>

#include <QStringList>

#include "flash/components/injection_event.h"
#include "flash/components/scripting_event.h"
#include "flash/script/page_navigator.h"
#include "flash/script/script_service.h"
#include "tests/flash/flash_hub_fixture.h"

namespace {

// Sends a movie's XML commands through the hub and compares what comes out at the other end:
// callbacks of the injection host, or scripts run by CScriptService and the page signals they
// raise on CPageNavigator. Each SetUp first connects recorders that append a line per callback to
// log, then registers movie 1 as a listener under an object name. A test then calls Command and
// checks the recorded lines, so an empty log means the command was dropped on the way.
class InjectionFamilyTest : public FlashHubTest {
 protected:
  void SetUp() override {
    IInjectionHostComponent* host = Component<IInjectionHostComponent>(flash::kInjectionHostGuid);
    // A fatal failure in SetUp keeps the test body from running, so the tests need no null check
    // of their own.
    ASSERT_NE(host, nullptr);
    host->ConnectInjectText([this](int movie, int x, int y, const QString& text) {
      log << QStringLiteral("%1 text %2 %3 %4").arg(movie).arg(x).arg(y).arg(text);
    });
    host->ConnectInjectXml([this](int movie, int x, int y, const QString& type, const QString& content) {
      // The brackets make an empty type visible as "[]". Passing type and content in one arg call
      // fills both places at once, so a "%5" inside type would not be replaced by content.
      log << QStringLiteral("%1 xml %2 %3 [%4] %5").arg(movie).arg(x).arg(y).arg(type, content);
    });
    host->ConnectInjectScreenCapture([this](int movie, int x, int y, const RECT& area) {
      log << QStringLiteral("%1 capture %2 %3 %4 %5 %6 %7")
                 .arg(movie)
                 .arg(x)
                 .arg(y)
                 .arg(area.left)
                 .arg(area.top)
                 .arg(area.right)
                 .arg(area.bottom);
    });
    // The second argument is the object name that Command must address. The recorders above are
    // connected before any command can arrive.
    Movie(1).Register(QStringLiteral("InjectorEventListener"), QStringLiteral("injector"), QStringLiteral("in"));
  }
  QStringList log;
};

TEST_F(InjectionFamilyTest, EachMessageReachesTheHostWithItsNumbersReadAsAtoiDoes) {
  // Numbers are optional and text is not: a missing or digitless number reads as 0 ("a1" gives 0),
  // trailing letters are cut ("12ab" gives 12), and a number too large for int gives 0 here. A
  // message without text or with an empty xmltext makes no call, while a screen capture needs no
  // child at all.
  struct Case {
    const char* xml;
    const char* call;  // empty: nothing reaches the host
  } cases[] = {
      {"<OnInjectText><x>12ab</x><y>-3</y><text>Grüße ✓</text></OnInjectText>", "1 text 12 -3 Grüße ✓"},
      {"<oninjecttext><text>at the origin</text></oninjecttext>", "1 text 0 0 at the origin"},
      {"<OnInjectText><x>a1</x><y> +7</y><text>t</text></OnInjectText>", "1 text 0 7 t"},
      {"<OnInjectText><x>99999999999</x><text>t</text></OnInjectText>", "1 text 0 0 t"},
      {"<OnInjectText><x>1</x><y>2</y></OnInjectText>", ""},
      {"<OnInjectXML><x>5</x><y>6</y><xmltext type=\"SVG\">&lt;rect/&gt;</xmltext></OnInjectXML>",
       "1 xml 5 6 [SVG] <rect/>"},
      {"<OnInjectXML><xmltext>no type</xmltext></OnInjectXML>", "1 xml 0 0 [] no type"},
      {"<OnInjectXML><x>1</x><xmltext type=\"file\"/></OnInjectXML>", ""},
      {"<OnInjectScreenCapture><x>1</x><y>2</y><capturearea left=\"10\" right=\"30\" bottom=\"40x\"/>"
       "</OnInjectScreenCapture>",
       "1 capture 1 2 10 0 30 40"},
      {"<OnInjectScreenCapture/>", "1 capture 0 0 0 0 0 0"},
      {"<OnInjectSomethingElse><text>t</text></OnInjectSomethingElse>", ""},
      {"<OnInjectText><text>unclosed", ""},
  };
  for (const Case& c : cases) {
    // Without the clear, a case that expects no call would see the line of the case before it.
    log.clear();
    // The listener was registered as "injector", so each case also depends on object names
    // matching without case.
    Movie(1).Command(QStringLiteral("INJECTOR"), QString::fromUtf8(c.xml));
    // Joining with '|' makes a second, unexpected call show up as a mismatch too.
    EXPECT_EQ(log.join('|'), QString::fromUtf8(c.call)) << c.xml;
  }
}

TEST_F(InjectionFamilyTest, OnlyTheSubscribingMovieUnderItsObjectNameIsHeard) {
  const QString text = QStringLiteral("<OnInjectText><text>t</text></OnInjectText>");
  // Movie 2 has registered no listener, so the right object name alone is not enough.
  Movie(2).Command(QStringLiteral("injector"), text);
  Movie(1).Command(QStringLiteral("other"), text);
  EXPECT_TRUE(log.isEmpty());
  Movie(1).Release();
  Movie(1).Command(QStringLiteral("injector"), text);
  EXPECT_TRUE(log.isEmpty()) << "the movie's container has gone";
}

// The script service and the navigator in the hub's broker; the script request runs at once, as
// the view runs it when its lock is free.
class ScriptingFamilyTest : public FlashHubTest {
 protected:
  void SetUp() override {
    broker.RegisterComponent(&scripts);
    broker.RegisterComponent(&navigator);
    // An execute only raises this request; nothing runs until the handler calls RunScript. Doing
    // so inside the handler means the page signals are already in log when Command returns.
    scripts.ConnectScriptRequest([this](const QString& script) {
      requested << script;
      scripts.RunScript(script);
    });
    navigator.ConnectNextPage([this] { log << "next"; });
    navigator.ConnectDisplayPage([this](tagPAGEID page) { log << page.id; });
    Movie(1).Register(QStringLiteral("ScriptingListener"), QStringLiteral("scripts"), QStringLiteral("v"));
  }
  // Uses "Scripts" for the object registered as "scripts", so every command here relies on
  // matching without case.
  void Command(int movie, const char* xml) { Movie(movie).Command(QStringLiteral("Scripts"), QString::fromUtf8(xml)); }

  CScriptService scripts;
  CPageNavigator navigator;
  QStringList requested;
  QStringList log;
};

TEST_F(ScriptingFamilyTest, LoadedFunctionsStayForLaterExecutesAndOnlyExecuteGoesThroughTheRequest) {
  // Defining the function calls nothing, so log stays empty until the execute below uses it.
  Command(1, "<loadscript>function go(page) { displayPage(page); nextPage(); }</loadscript>");
  EXPECT_TRUE(requested.isEmpty()) << "loadscript runs at once";
  // CDATA lets the script carry characters that XML would otherwise need escaped; the request
  // receives the bare script without the wrapper.
  Command(1, "<EXECUTE><![CDATA[go('page3.svg');]]></EXECUTE>");
  EXPECT_EQ(requested, QStringList{"go('page3.svg');"});
  EXPECT_EQ(log, (QStringList{"page3.svg", "next"}));
  // The same function from a link script of the lesson.
  EXPECT_TRUE(scripts.RunScript(QStringLiteral("go('page1.svg');")));
  // Two lines from the execute and two from the direct call, "page1.svg" and "next", make 4.
  EXPECT_EQ(log.size(), 4);
}

TEST_F(ScriptingFamilyTest, EmptyForeignOrUnknownCommandsDoNothing) {
  // In order: an execute with no script in both spellings, an unknown element, a script without
  // any element, and XML that is never closed.
  const char* const kNothing[] = {"<execute/>", "<execute></execute>", "<run>nextPage();</run>", "nextPage();",
                                  "<execute>nextPage();"};
  for (const char* xml : kNothing) Command(1, xml);
  // The command is well formed, but movie 2 never registered a listener.
  Command(2, "<execute>nextPage();</execute>");
  EXPECT_TRUE(log.isEmpty());
  EXPECT_TRUE(requested.isEmpty());

  // Without the scripting component the movie's scripts go nowhere.
  broker.UnregisterComponent(&hub->Registry<CScriptingFamily>().Component());
  Command(1, "<execute>nextPage();</execute>");
  EXPECT_TRUE(log.isEmpty());
}

TEST_F(ScriptingFamilyTest, TwoSubscriptionsOfOneMovieRunTheScriptOnceEach) {
  // The name differs only in case and the variable is "w" instead of "v", yet this adds a second
  // listener and does not replace the first. Each one raises its own request, so one command gives
  // "next" twice.
  Movie(1).Register(QStringLiteral("scriptinglistener"), QStringLiteral("SCRIPTS"), QStringLiteral("w"));
  Command(1, "<execute>nextPage();</execute>");
  EXPECT_EQ(log, (QStringList{"next", "next"}));
}

}  // namespace
