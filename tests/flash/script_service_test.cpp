// The script service on the real engine: the twelve functions against a navigator and a mutator
// whose handlers record what they are asked, document scopes, error records, the time budget,
// what a hostile script can reach; and the navigator's and mutator's own signals.
#include "flash/script/script_service.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringList>

#include "flash/script/document_mutator.h"
#include "flash/script/page_navigator.h"
#include "flash/script/service_broker.h"

namespace {

using namespace std::chrono_literals;

// The navigator and the mutator in the broker, with handlers that log each request and answer
// a current page ("page2", titled "Intro").
class CRecordedPages {
 public:
  // The handlers capture this, so the object must stay where it was built. They are connected in
  // any case; the two flags decide only which service scripts can find through the broker.
  explicit CRecordedPages(bool navigator = true, bool mutator = true) {
    m_navigator.ConnectDisplayPage([this](tagPAGEID page) { log << "display:" + page.id; });
    m_navigator.ConnectGetPageId([this] { return tagPAGEID{currentId}; });
    m_navigator.ConnectNextPage([this] { log << "next"; });
    m_navigator.ConnectPreviousPage([this] { log << "previous"; });
    m_navigator.ConnectFirstPage([this] { log << "first"; });
    m_navigator.ConnectLastPage([this] { log << "last"; });
    m_mutator.ConnectInsertPage([this] { log << "insert"; });
    m_mutator.ConnectDeletePage([this] { log << "delete"; });
    m_mutator.ConnectClearPage([this] { log << "clear"; });
    m_mutator.ConnectSetPageName([this](const QString& name) { log << "name:" + name; });
    m_mutator.ConnectGetPageName([this] { return currentName; });
    if (navigator) GetServiceBroker()->RegisterComponent(&m_navigator);
    if (mutator) GetServiceBroker()->RegisterComponent(&m_mutator);
  }
  // Takes both services out of the broker before the members are destroyed, so later scripts
  // cannot reach them. Tests use this by ending a block to continue without services.
  ~CRecordedPages() {
    GetServiceBroker()->UnregisterComponent(&m_navigator);
    GetServiceBroker()->UnregisterComponent(&m_mutator);
  }

  QStringList log;
  // Read at each request, so a test may change it at any time. An empty id stands for an unknown
  // page and makes getPageId fail.
  QString currentId = QStringLiteral("page2");
  QString currentName = QStringLiteral("Intro");

 private:
  CPageNavigator m_navigator;
  CDocumentMutator m_mutator;
};

class ScriptServiceTest : public ::testing::Test {
 protected:
  bool Run(const char* script) { return service.RunScript(QString::fromUtf8(script)); }

  // The short budget keeps the runaway tests quick. Each test gets a service of its own, so
  // neither scopes nor the last error pass from one test to the next.
  CScriptService service{300ms};
};

TEST_F(ScriptServiceTest, EachFunctionAsksItsServiceOrFailsTheScript) {
  ASSERT_TRUE(service.HasEngine());
  // A page function that fails ends its script, so the nextPage after displayPage(3) never reaches
  // the log. The function alert turns its argument into text: 42 is accepted, but an object whose
  // toString throws fails the script.
  struct Case {
    const char* script;
    bool ok;
    const char* log;  // the requests, joined by blanks
  } cases[] = {
      {"insertPage(); deletePage(); clearPage();", true, "insert delete clear"},
      {"nextPage(); previousPage(); firstPage(); lastPage();", true, "next previous first last"},
      {"displayPage('3');", true, "display:3"},
      // A number fails, even one that names a page; so does a missing argument.
      {"displayPage(3); nextPage();", false, ""},
      {"displayPage();", false, ""},
      {"displayPage(getPageId());", true, "display:page2"},
      {"setPageName('Grüße 日本'); setPageName('second', 'ignored');", true, "name:Grüße 日本 name:second"},
      {"setPageName(5);", false, ""},
      {"if (getPageName() === 'Intro') nextPage();", true, "next"},
      {"alert('shown to nobody'); alert(42); nextPage();", true, "next"},
      {"alert(); nextPage();", false, ""},
      {"alert({toString() { throw 1; }});", false, ""},
      // Extra arguments are ignored.
      {"nextPage(1, 2, 3);", true, "next"},
  };
  for (const Case& c : cases) {
    // A new recorder for each script, so the log holds that script's requests alone.
    CRecordedPages pages;
    EXPECT_EQ(Run(c.script), c.ok) << c.script;
    EXPECT_EQ(pages.log.join(' '), QString::fromUtf8(c.log)) << c.script;
  }
}

TEST_F(ScriptServiceTest, UnknownCurrentPageAndAbsentServices) {
  {
    CRecordedPages pages;
    pages.currentId.clear();
    pages.currentName = QStringLiteral("Ärger");
    // The failing getPageId stops the script before nextPage, which is why the log ends up with
    // first alone.
    EXPECT_FALSE(Run("getPageId(); nextPage();"));
    EXPECT_TRUE(Run("if (getPageName() === 'Ärger') firstPage();"));
    EXPECT_EQ(pages.log, QStringList{"first"});
  }
  // Nothing registered: the requests do nothing, getPageName is undefined, getPageId fails.
  EXPECT_TRUE(Run("nextPage(); insertPage(); var name = getPageName();"));
  // This relies on the variable of the script before it: with no document scope open, scripts
  // share one global. If name were not declared there, reading it would throw and the run would
  // fail.
  EXPECT_TRUE(Run("if (name !== undefined) throw new Error('a name');"));
  EXPECT_FALSE(Run("getPageId();"));
  // Unlike nextPage or insertPage, which quietly do nothing without a service, setPageName and
  // displayPage fail even with a valid string.
  EXPECT_FALSE(Run("setPageName('x');"));
  EXPECT_FALSE(Run("displayPage('page0');"));
}

TEST_F(ScriptServiceTest, TheFunctionsCannotBeReplacedOrDeleted) {
  CRecordedPages pages;
  // Outside strict mode, assigning to a read-only property or deleting a permanent one is silently
  // ignored, so the script succeeds and its last call still reaches the mutator. In strict mode
  // the assignment throws, and redefining the property throws in either mode.
  EXPECT_TRUE(Run("insertPage = function() {}; delete insertPage; insertPage();"));
  EXPECT_FALSE(Run("'use strict'; nextPage = function() {};"));
  EXPECT_FALSE(Run("Object.defineProperty(globalThis, 'firstPage', {value: function() {}});"));
  EXPECT_TRUE(Run("firstPage(); nextPage();"));
  EXPECT_EQ(pages.log, (QStringList{"insert", "first", "next"}));
}

TEST_F(ScriptServiceTest, AScriptFindsNoFilesProcessesOrNetwork) {
  CRecordedPages pages;
  // The names by which engines' shells, browsers and add-ons reach outside.
  const char* const kOutside[] = {"require", "load",      "read",       "readline",      "snarf",      "os",
                                  "print",   "system",    "run",        "quit",          "fetch",      "XMLHttpRequest",
                                  "File",    "WebSocket", "Worker",     "importScripts", "ctypes",     "Components",
                                  "process", "Deno",      "scriptArgs", "evaluate",      "setTimeout", "document"};
  for (const char* name : kOutside) {
    // Applying typeof to an undeclared name does not throw, so the script succeeds whether or not
    // the name exists. A name that does exist shows up as an insert in the log, which is compared
    // at the end.
    const QString probe = QStringLiteral("if (typeof %1 !== 'undefined') insertPage();").arg(QLatin1String(name));
    EXPECT_TRUE(service.RunScript(probe)) << name;
  }
  // What the global does hold, apart from the standard classes, is the twelve functions.
  EXPECT_TRUE(
      Run("var own = Object.getOwnPropertyNames(globalThis).filter(function(n) {"
          "  return typeof globalThis[n] === 'function' && !/^[A-Z]/.test(n); });"
          "setPageName(own.filter(function(n) { return /Page|alert/.test(n); }).sort().join(','));"));
  // The single entry also proves that no probe above called insertPage. The first filter still
  // lets standard functions such as parseInt through and the second drops them; sorting makes the
  // list independent of the order of definition.
  EXPECT_EQ(pages.log, QStringList{"name:alert,clearPage,deletePage,displayPage,firstPage,getPageId,getPageName,"
                                   "insertPage,lastPage,nextPage,previousPage,setPageName"});
}

TEST_F(ScriptServiceTest, AScopeKeepsItsDefinitionsAndNeverSeesAnothers) {
  CRecordedPages pages;
  // Opening a scope also selects it: the next scripts run there without a call to
  // SelectDocumentScope. The number 0 is not a valid scope.
  const int lesson = service.OpenDocumentScope();
  ASSERT_NE(lesson, 0);
  EXPECT_TRUE(Run("var counter = 41; function bump() { counter++; }"));
  EXPECT_TRUE(Run("bump(); setPageName(String(counter));"));

  const int other = service.OpenDocumentScope();
  ASSERT_NE(other, lesson);
  EXPECT_TRUE(Run("if (typeof bump !== 'undefined' || typeof counter !== 'undefined') insertPage();"));
  // Same name, different body: if the scopes were mixed up, the later bump would log a delete
  // instead of raising the counter.
  EXPECT_TRUE(Run("function bump() { deletePage(); }"));

  service.SelectDocumentScope(lesson);
  // The counter went from 41 to 42 before the other scope was opened, and counts on to 43 here.
  EXPECT_TRUE(Run("bump(); setPageName(String(counter));"));
  EXPECT_EQ(pages.log, (QStringList{"name:42", "name:43"}));

  // A closed scope's definitions are gone; its scripts would run in the scope of no document.
  service.CloseDocumentScope(lesson);
  EXPECT_FALSE(Run("bump();"));
  // Selecting a closed scope does not bring it back. Scripts still run, but counter is unknown to
  // them.
  service.SelectDocumentScope(lesson);
  EXPECT_TRUE(Run("if (typeof counter === 'undefined') firstPage();"));
  EXPECT_EQ(pages.log.last(), QStringLiteral("first"));
}

TEST_F(ScriptServiceTest, ErrorsGiveLineAndMessageAndAStoppedScriptKeepsThePreviousOnes) {
  CRecordedPages pages;
  // Lines count from 1, so the undefined function on the third line gives 3. Error objects are
  // reported by type and text, other thrown values with the prefix for uncaught exceptions.
  struct Case {
    const char* script;
    unsigned line;
    const char* message;
  } cases[] = {
      {"var a = 1;\nvar b = 2;\nundefinedFunction();", 3, "ReferenceError: undefinedFunction is not defined"},
      {"nextPage();\nvar = ;", 2, "SyntaxError: missing variable name"},
      {"throw new TypeError('from the lesson');", 1, "TypeError: from the lesson"},
      {"\n\nthrow 'plain';", 3, "uncaught exception: plain"},
  };
  for (const Case& c : cases) {
    // Reset for each script, so a value left by the one before cannot satisfy the check.
    unsigned line = 0;
    QString message;
    EXPECT_FALSE(service.RunScript(QString::fromUtf8(c.script), &line, &message)) << c.script;
    EXPECT_EQ(line, c.line) << c.script;
    EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.script;
  }
  // A page function that fails reports nothing: the last reported error is handed out again.
  unsigned line = 0;
  QString message;
  EXPECT_FALSE(service.RunScript(QStringLiteral("displayPage(3);"), &line, &message));
  EXPECT_EQ(line, 3u);
  EXPECT_EQ(message, QStringLiteral("uncaught exception: plain"));
  // Success leaves the outputs alone.
  line = 99;
  // The value 99 is one no script here reports, so any write to the output would show.
  EXPECT_TRUE(service.RunScript(QStringLiteral("nextPage();"), &line, &message));
  EXPECT_EQ(line, 99u);
}

TEST_F(ScriptServiceTest, RunawayScriptsStopWithinTheBudgetAndTheNextScriptRuns) {
  CRecordedPages pages;
  // The second script catches errors and continues from its finally block, so the stop must not be
  // something a script can catch. The third has no loop but queues a new promise job from each
  // job, so the budget has to cover jobs as well. The fourth keeps allocating but starts a new
  // array past 100000 elements, so time ends it, not memory.
  const char* const kRunaways[] = {
      "while (true) {}",
      "for (;;) { try { while (true) {} } catch (e) {} finally { continue; } }",
      "function again() { Promise.resolve().then(again); } again();",
      "var a = []; while (true) { a.push(a.length); if (a.length > 1e5) a = []; }",
  };
  for (const char* script : kRunaways) {
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(Run(script)) << script;
    // The budget is 0.3 s; a loaded machine under the sanitizers gets generous room.
    EXPECT_LT(clock.elapsed(), 5000) << script;
    // Run after each runaway on the same service: neither the spent budget nor jobs left in the
    // queue may affect the next script. Four scripts therefore leave four next entries.
    EXPECT_TRUE(Run("nextPage();")) << script;
  }
  EXPECT_EQ(pages.log, (QStringList{"next", "next", "next", "next"}));
  // Endless recursion ends with the engine's error, not a crash.
  unsigned line = 0;
  QString message;
  EXPECT_FALSE(service.RunScript(QStringLiteral("function f() { f(); } f();"), &line, &message));
  EXPECT_EQ(message, QStringLiteral("InternalError: too much recursion"));
}

TEST_F(ScriptServiceTest, PromiseJobsRunWithTheirScript) {
  CRecordedPages pages;
  EXPECT_TRUE(Run("Promise.resolve('page5').then(displayPage); nextPage();"));
  // The job runs after the script's own statements, so next comes first although displayPage is
  // named earlier. It has run by the time RunScript returns, since the log is read straight after.
  EXPECT_EQ(pages.log, (QStringList{"next", "display:page5"}));
}

TEST_F(ScriptServiceTest, ARequestReachesEveryConnectedHandler) {
  QStringList first;
  QStringList second;
  EXPECT_EQ(service.ConnectScriptRequest([&](const QString& s) { first << s; }), 0);
  EXPECT_EQ(service.ConnectScriptRequest([&](const QString& s) { second << s; }), 1);
  service.RequestScript(QStringLiteral("nextPage();"));
  service.DisconnectScriptRequest(0);
  // An index that was never handed out is ignored. Removing 0 does not disturb the second handler,
  // which still hears the last request.
  service.DisconnectScriptRequest(7);
  service.RequestScript(QStringLiteral("lastPage();"));
  EXPECT_EQ(first, QStringList{"nextPage();"});
  EXPECT_EQ(second, (QStringList{"nextPage();", "lastPage();"}));
}

TEST(PageNavigator, MovesNotifyAfterTheirHandlersAndTheLastProviderAnswers) {
  CPageNavigator navigator;
  QStringList log;
  // With no provider connected the page id is empty.
  EXPECT_TRUE(navigator.GetPageId().id.isEmpty());
  EXPECT_EQ(navigator.ConnectNextPage([&] { log << "next"; }), 0);
  navigator.ConnectNavigated([&] { log << "navigated"; });
  navigator.ConnectDisplayPage([&](tagPAGEID page) { log << page.id; });
  navigator.ConnectGetPageId([] { return tagPAGEID{QStringLiteral("page1")}; });
  EXPECT_EQ(navigator.ConnectGetPageId([] { return tagPAGEID{QStringLiteral("page4")}; }), 1);
  navigator.NextPage();
  navigator.DisplayPage(tagPAGEID{QStringLiteral("page3")});
  // No handler is connected for this move, and it adds nothing to the log, not even navigated.
  navigator.PreviousPage();
  EXPECT_EQ(log, (QStringList{"next", "navigated", "page3", "navigated"}));
  EXPECT_EQ(navigator.GetPageId().id, QStringLiteral("page4"));
  // Removing the latest provider hands the question back to the one before it, so the answer
  // changes from page4 to page1.
  navigator.Disconnect(NavigatorSignal::PageId, 1);
  navigator.Disconnect(NavigatorSignal::NextPage, 0);
  navigator.NextPage();
  EXPECT_EQ(navigator.GetPageId().id, QStringLiteral("page1"));
  EXPECT_EQ(log.last(), QStringLiteral("navigated"));
  EXPECT_EQ(log.count(QStringLiteral("next")), 1);
}

TEST(DocumentMutator, ChangesNotifyAfterTheirHandlersAndTheLastProviderAnswers) {
  CDocumentMutator mutator;
  QStringList log;
  EXPECT_TRUE(mutator.GetPageName().isEmpty());
  mutator.ClearPage();  // no handler: only the notification, which nobody hears
  mutator.ConnectSetPageName([&](const QString& name) { log << name; });
  mutator.ConnectDocumentChanged([&] { log << "changed"; });
  mutator.ConnectGetPageName([] { return QStringLiteral("first"); });
  mutator.ConnectGetPageName([] { return QStringLiteral("second"); });
  mutator.SetPageName(QStringLiteral("Intro"));
  // Nothing handles the insertion, yet the change is still announced: this is the second changed
  // in the log. The navigator's PreviousPage above stays silent in the same situation.
  mutator.InsertPage();
  EXPECT_EQ(log, (QStringList{"Intro", "changed", "changed"}));
  EXPECT_EQ(mutator.GetPageName(), QStringLiteral("second"));
  // With the listener gone, DeletePage adds nothing and the log stays at three entries. Removing
  // provider 1 brings back the name given by provider 0.
  mutator.Disconnect(MutatorSignal::DocumentChanged, 0);
  mutator.Disconnect(MutatorSignal::PageName, 1);
  mutator.DeletePage();
  EXPECT_EQ(log.size(), 3);
  EXPECT_EQ(mutator.GetPageName(), QStringLiteral("first"));
}

}  // namespace
