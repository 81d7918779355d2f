// The communication hub and component, the indexed signals, and the message and debug families,
// driven by recording movies: (command + XML in → call on the program's side) and (program's call
// → exact XML set on the movie).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "annotations/annotation_factory.h"
#include "annotations/media/flash_annotation.h"
#include "flash/interfaces/debug_message_components.h"
#include "flash/interfaces/message_components.h"
#include "tests/flash/flash_hub_fixture.h"

namespace {

using Texts = std::vector<std::string>;

// Puts the movie id before the text, as in "4 hello", so that a message reported for the wrong
// movie fails the comparison too.
std::string Heard(int movieId, const QString& text) { return std::to_string(movieId) + " " + text.toStdString(); }

TEST(IndexedSignal, IndexesStayValidAndBadOnesAreIgnored) {
  std::vector<int> calls;
  // Held by pointer so that the test can destroy the signal midway and look at what its slots
  // owned.
  auto signal = std::make_unique<CIndexedSignal<void(int)>>();
  EXPECT_EQ(signal->Connect([&](int v) { calls.push_back(v); }), 0);
  EXPECT_EQ(signal->Connect([&](int v) { calls.push_back(10 * v); }), 1);
  signal->Disconnect(0);
  // The three kinds of bad index: below the range, already disconnected, and beyond the last one
  // handed out. The surviving connection at index 1 must be unaffected by them.
  for (int bad : {-1, 0, 5}) {
    signal->Disconnect(bad);
    signal->Block(bad);
    signal->Unblock(bad);
  }
  // With slot 0 gone, only the slot that multiplies by ten answers: 1 gives 10, 2 falls into the
  // block and is dropped rather than delivered later, 3 gives 30.
  signal->Emit(1);
  signal->Block(1);
  signal->Emit(2);
  signal->Unblock(1);
  signal->Emit(3);
  EXPECT_EQ(calls, (std::vector<int>{10, 30}));
  // A new connection gets a new index, never a freed one.
  EXPECT_EQ(signal->Connect([&](int) {}), 2);
  // Two live connections, index 1 and index 2; the disconnected one is not counted, so the count
  // and the highest index may differ.
  EXPECT_EQ(signal->ConnectionCount(), 2u);

  // The signal ends its connections, and lets go of their slots, when it goes.
  auto held = std::make_shared<int>(0);
  // The slot captures a copy of the shared pointer, which makes the use count 2. It falls back to
  // 1 only if destroying the signal destroys the stored slot as well.
  signal->Connect([held](int) {});
  EXPECT_EQ(held.use_count(), 2);
  signal.reset();
  EXPECT_EQ(held.use_count(), 1);
}

// Each component is found in the broker by its GUID and asked for its interface table. The host
// and lib GUIDs of one family must answer with the same table, so a caller may start from either.
TEST_F(FlashHubTest, RegistersEveryComponentWithItsTableAndAnnouncesTheVersion) {
  struct Expected {
    QString guid;
    std::vector<std::pair<QString, QString>> table;
  };
  const QString null = flash::kNullComponentGuid;
  const std::pair<QString, QString> generic{null, QStringLiteral("IGeneric")};
  const std::pair<QString, QString> messageHost{flash::kMessageHostGuid, QStringLiteral("imessagehostcomponents")};
  const std::pair<QString, QString> messageLib{flash::kMessageLibGuid, QStringLiteral("imessagelibcomponents")};
  const std::pair<QString, QString> debugHost{flash::kDebugMessageHostGuid,
                                              QStringLiteral("idebugmessagehostcomponents")};
  const std::pair<QString, QString> debugLib{flash::kDebugMessageLibGuid, QStringLiteral("idebugmessagelibcomponents")};
  const Expected cases[] = {
      {flash::kFlashCommunicationGuid,
       {generic, {flash::kFlashCommunicationGuid, QStringLiteral("iflashcommunicationlibcomponents")}}},
      {flash::kMessageHostGuid, {generic, messageHost, messageLib}},
      {flash::kMessageLibGuid, {generic, messageHost, messageLib}},
      {flash::kDebugMessageHostGuid, {generic, debugHost, debugLib}},
      {flash::kDebugMessageLibGuid, {generic, debugHost, debugLib}},
  };
  for (const Expected& expected : cases) {
    SCOPED_TRACE(expected.guid.toStdString());
    IGeneric* component = broker.FindComponent(expected.guid);
    ASSERT_NE(component, nullptr);
    int count = component->Count();
    // The caller owns the array that ListInterfaces fills, so it has to be sized from Count()
    // beforehand.
    std::vector<std::pair<QString, QString>> table(static_cast<size_t>(count));
    component->ListInterfaces(&count, table.data());
    // Comparing whole vectors checks the order of the rows as well as their content; the generic
    // entry comes first.
    EXPECT_EQ(table, expected.table);
  }
  EXPECT_NE(Component<IMessageHostComponent>(flash::kMessageHostGuid), nullptr);
  EXPECT_NE(Component<IDebugMessageLibComponent>(flash::kDebugMessageLibGuid), nullptr);
  EXPECT_EQ(GetFlashLibraryVersion(), QStringLiteral("1.0.1"));

  // Before any registration the families hold no event and the debug family its one.
  EXPECT_TRUE(hub->Registry<CMessageFamily>().Events().empty());
  EXPECT_EQ(hub->Registry<CDebugMessageFamily>().Events().size(), 1u);
}

// Registration is driven as a movie would do it, by a command with XML. Logging and creation are
// separate outcomes: well-formed XML is logged even when its type is unknown, while XML that
// cannot be parsed leaves neither a log entry nor an event.
TEST_F(FlashHubTest, RegisterReadsItsXmlCreatesTheFamilysEventAndLogsTheUsage) {
  struct Case {
    const char* name;
    QString command;
    QString xml;
    size_t events;
    Texts log;
    // These defaults serve the cases that create an event; "no version" overrides the second with
    // an empty string. For cases without an event neither value is looked at.
    QString object = QStringLiteral("board");
    QString version = QStringLiteral("2");
  };
  // In the expected log, 4 is the movie id, followed by R, the type and the version. The type is
  // matched without regard to case but logged as the movie wrote it, so "messagelistener" creates
  // an event and stays in lower case in the log. The root element's name does not matter: both r
  // and x are accepted.
  const Case cases[] = {
      {"plain",
       "register",
       "<r version=\"2\"><object>board</object><type>MessageListener</type><variable>inbox</variable></r>",
       1,
       {"15,isss,4,R,MessageListener,2"}},
      {"command in capitals",
       "ReGISTER",
       "<x version=\"2\"><object>board</object><type>MessageListener</type><variable>inbox</variable></x>",
       1,
       {"15,isss,4,R,MessageListener,2"}},
      {"type and names in other case",
       "register",
       "<r version=\"2\"><OBJECT>board</OBJECT><type>messagelistener</type><Variable>inbox</Variable></r>",
       1,
       {"15,isss,4,R,messagelistener,2"}},
      {"no version",
       "register",
       "<r><object>board</object><type>MessageListener</type><variable>v</variable></r>",
       1,
       {"15,isss,4,R,MessageListener,"},
       "board",
       ""},
      {"the later element wins, an empty one keeps",
       "register",
       "<r version=\"2\"><object>a</object><object>board</object><object/><type>MessageListener</type></r>",
       1,
       {"15,isss,4,R,MessageListener,2"}},
      {"unknown type: logged, nothing made",
       "register",
       "<r version=\"2\"><object>board</object><type>NoSuchListener</type></r>",
       0,
       {"15,isss,4,R,NoSuchListener,2"}},
      {"no children: logged, nothing made", "register", "<r version=\"2\"/>", 0, {"15,isss,4,R,,2"}},
      {"Unicode type is kept whole",
       "register",
       "<r version=\"ü\"><type>Zeichen 日本</type></r>",
       0,
       {"15,isss,4,R,Zeichen 日本,ü"}},
      {"malformed", "register", "<r><type>MessageListener</r>", 0, {}},
      {"not XML", "register", "MessageListener", 0, {}},
      {"empty", "register", "", 0, {}},
      {"another command",
       "registered",
       "<r version=\"2\"><object>board</object><type>MessageListener</type></r>",
       0,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one hub and one usage recorder, so the log is emptied for each case.
    stats.events.clear();
    // Events pile up from case to case. The size is taken before the command, and the difference
    // is what this case created.
    const size_t before = hub->Registry<CMessageFamily>().Events().size();
    Movie(4).Command(c.command, c.xml);
    const auto& events = hub->Registry<CMessageFamily>().Events();
    // A fatal check, because the lines below call back(), which needs at least one event in the
    // list.
    ASSERT_EQ(events.size() - before, c.events);
    EXPECT_EQ(stats.events, c.log);
    if (c.events == 1) {
      // A new event is appended, so the last one belongs to this case.
      EXPECT_EQ(events.back()->ObjectName(), c.object);
      EXPECT_EQ(events.back()->Version(), c.version);
      EXPECT_EQ(events.back()->MovieId(), 4);
    }
  }
}

// Three subscriptions: movie 1 as "board" and "pad", movie 2 as "board", all of the message
// family; the program listens to what movies send.
class MessageFamilyTest : public FlashHubTest {
 protected:
  // The order of registration fixes the layout the tests rely on: two events for movie 1, then one
  // for movie 2. Movie 3 is brought up without registering, so that the tests have a movie with no
  // subscription. The listener connected at the end takes index 0 of the flash message signal.
  MessageFamilyTest() {
    Movie(1).Register(QStringLiteral("MessageListener"), QStringLiteral("board"), QStringLiteral("inbox"));
    Movie(1).Register(QStringLiteral("MessageListener"), QStringLiteral("pad"), QStringLiteral("box"));
    Movie(2).Register(QStringLiteral("MessageListener"), QStringLiteral("board"), QStringLiteral("inbox"));
    Movie(3);
    host = Component<IMessageHostComponent>(flash::kMessageHostGuid);
    host->ConnectFlashMessage([this](int movieId, const QString& text) { heard.push_back(Heard(movieId, text)); });
  }
  IMessageHostComponent* host = nullptr;
  Texts heard;
};

// The command names the registered object and the XML root names the message. Both are matched
// without regard to case, and the object must have been registered by the sending movie itself.
TEST_F(MessageFamilyTest, AMovieMessageReachesTheProgramOnlyThroughItsOwnSubscription) {
  struct Case {
    int movie;
    QString command;
    QString xml;
    Texts heard;
  };
  // "pad" shows the rule: sent by movie 1 it is heard, sent by movie 2 it is not, although an
  // object of that name exists. An empty message element still counts as a message and delivers an
  // empty text. Entities and CDATA are resolved before the program hears the text, so a&amp;b
  // arrives as a&b.
  const Case cases[] = {
      {1, "board", "<onSendFlashMessage>hello</onSendFlashMessage>", {"1 hello"}},
      {1, "BOARD", "<onSendFlashMessage>hello</onSendFlashMessage>", {"1 hello"}},
      {2, "board", "<ONSENDFLASHMESSAGE>x</ONSENDFLASHMESSAGE>", {"2 x"}},
      {3, "board", "<onSendFlashMessage>x</onSendFlashMessage>", {}},
      {2, "pad", "<onSendFlashMessage>x</onSendFlashMessage>", {}},
      {1, "pad", "<onSendFlashMessage/>", {"1 "}},
      {1, "board", "<onSendFlashMessage>Grüße ✓ 日本語 中文</onSendFlashMessage>", {"1 Grüße ✓ 日本語 中文"}},
      {1, "board", "<onSendFlashMessage><![CDATA[a<b>&c]]></onSendFlashMessage>", {"1 a<b>&c"}},
      {1, "board", "<onSendFlashMessage>a&amp;b</onSendFlashMessage>", {"1 a&b"}},
      // The program's own message name, other names and bad XML are no message.
      {1, "board", "<onSendHostMessage>x</onSendHostMessage>", {}},
      {1, "board", "<other>x</other>", {}},
      {1, "board", "<onSendFlashMessage>x", {}},
      {1, "board", "", {}},
      {1, "board", QString(2000, QLatin1Char('<')), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml.left(60).toStdString());
    heard.clear();
    Movie(c.movie).Command(c.command, c.xml);
    EXPECT_EQ(heard, c.heard);
  }
}

// Registrations are not merged. Movie 2 already has "board" from the fixture, so the second one,
// with its type in lower case, adds another event, and a single command is heard once for each of
// the two.
TEST_F(MessageFamilyTest, TwoRegistrationsOfOneObjectDeliverTwice) {
  Movie(2).Register(QStringLiteral("messagelistener"), QStringLiteral("board"), QStringLiteral("inbox"));
  Movie(2).Command(QStringLiteral("board"), QStringLiteral("<onSendFlashMessage>x</onSendFlashMessage>"));
  EXPECT_EQ(heard, (Texts{"2 x", "2 x"}));
}

TEST_F(MessageFamilyTest, AHostMessageIsSetAsXmlOnlyOnItsMoviesVariables) {
  struct Case {
    int movie;
    QString text;
    // Maps a movie id to the settings expected on it. An empty list is a check of its own: that
    // movie must have received nothing.
    std::map<int, Texts> set;
  };
  // The recording movie notes a setting as object:variable=XML. These prefixes hold the part that
  // is the same for each text sent to that object; the cases append the CDATA section and the
  // closing tag.
  const std::string board = "board:inbox=<onSendHostMessage><id>31</id>";
  const std::string pad = "pad:box=<onSendHostMessage><id>31</id>";
  // A message to movie 1 is set twice, once for each of its objects, and one to the unknown movie
  // 7 changes nothing. For the split, each "]]>" is cut after its two brackets: "a]]>b]]>" becomes
  // the sections "a]]", ">b]]" and ">", which a parser joins back to the original text. An empty
  // text still produces a message with an empty section.
  const Case cases[] = {
      {1,
       "hello",
       {{1, {board + "<![CDATA[hello]]></onSendHostMessage>", pad + "<![CDATA[hello]]></onSendHostMessage>"}},
        {2, {}},
        {3, {}}}},
      {2, "x", {{1, {}}, {2, {board + "<![CDATA[x]]></onSendHostMessage>"}}, {3, {}}}},
      {3, "x", {{1, {}}, {2, {}}, {3, {}}}},
      {7, "x", {{1, {}}, {2, {}}, {3, {}}}},
      // Markup and Unicode pass verbatim; "]]>" is split over two sections.
      {2, "<b>&amp; 日本語", {{1, {}}, {2, {board + "<![CDATA[<b>&amp; 日本語]]></onSendHostMessage>"}}, {3, {}}}},
      {2,
       "a]]>b]]>",
       {{1, {}}, {2, {board + "<![CDATA[a]]]]><![CDATA[>b]]]]><![CDATA[>]]></onSendHostMessage>"}}, {3, {}}}},
      {2, "", {{1, {}}, {2, {board + "<![CDATA[]]></onSendHostMessage>"}}, {3, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    // Earlier cases leave their settings on the movies, so all of them are emptied before the
    // send.
    for (auto& [id, movie] : movies) movie->variables.clear();
    host->SendHostMessage(c.movie, c.text);
    for (const auto& [id, expected] : c.set) EXPECT_EQ(Movie(id).variables, expected) << "movie " << id;
  }
}

TEST_F(MessageFamilyTest, TheFlashObjectsListenerDisconnectsByItsIndex) {
  const int index =
      host->ConnectFlashMessage([this](int, const QString& text) { heard.push_back("second " + text.toStdString()); });
  // The fixture's own listener already holds index 0.
  EXPECT_EQ(index, 1);
  // The block applies to this index alone. The fixture's listener still hears "a", and the blocked
  // one does not receive it after the unblock either.
  host->BlockFlashMessage(index);
  Movie(1).Command(QStringLiteral("board"), QStringLiteral("<onSendFlashMessage>a</onSendFlashMessage>"));
  host->UnblockFlashMessage(index);
  Movie(1).Command(QStringLiteral("board"), QStringLiteral("<onSendFlashMessage>b</onSendFlashMessage>"));
  host->DisconnectFlashMessage(index);
  // Disconnecting the same index twice must do nothing the second time; in particular it must not
  // hit the fixture's listener, which still hears "c".
  host->DisconnectFlashMessage(index);
  Movie(1).Command(QStringLiteral("board"), QStringLiteral("<onSendFlashMessage>c</onSendFlashMessage>"));
  // For "b" the two listeners answer in the order in which they connected.
  EXPECT_EQ(heard, (Texts{"1 a", "1 b", "second b", "1 c"}));
}

// The hub receives registrations through the same command signal that the communication component
// exposes, so blocking that connection also stops new events from being made.
TEST_F(FlashHubTest, BlockingTheHubsConnectionStopsRegistrationsUntilUnblocked) {
  auto* communication = Component<IFlashCommunicationComponent>(flash::kFlashCommunicationGuid);
  ASSERT_NE(communication, nullptr);
  const auto& events = hub->Registry<CMessageFamily>().Events();
  // The hub's handler is the first connection of the command signal.
  communication->BlockFlashCommand(0);
  Movie(1).Register(QStringLiteral("MessageListener"), QStringLiteral("board"), QStringLiteral("inbox"));
  EXPECT_TRUE(events.empty());
  communication->UnblockFlashCommand(0);
  Movie(1).Register(QStringLiteral("MessageListener"), QStringLiteral("board"), QStringLiteral("inbox"));
  // One and not two: the registration sent during the block was lost, not queued.
  EXPECT_EQ(events.size(), 1u);
}

// The debug family listens to the command name itself, so a movie need not register anything to be
// heard, and the text goes through as sent. That is why "<a>&amp; 日本" arrives whole, although it
// is not well-formed XML and its entity is left alone.
TEST_F(FlashHubTest, DebugCommandsOfAnyMovieReachTheirSignalsUnparsed) {
  auto* host = Component<IDebugMessageHostComponent>(flash::kDebugMessageHostGuid);
  ASSERT_NE(host, nullptr);
  Texts heard;
  host->ConnectAlert([&](int id, const QString& text) { heard.push_back("alert " + Heard(id, text)); });
  host->ConnectTrace([&](int id, const QString& text) { heard.push_back("trace " + Heard(id, text)); });
  host->ConnectWarn([&](int id, const QString& text) { heard.push_back("warn " + Heard(id, text)); });
  // An object registered under the name "alert" hears its command too.
  Movie(6).Register(QStringLiteral("MessageListener"), QStringLiteral("alert"), QStringLiteral("inbox"));
  auto* messages = Component<IMessageHostComponent>(flash::kMessageHostGuid);
  messages->ConnectFlashMessage([&](int id, const QString& text) { heard.push_back("message " + Heard(id, text)); });

  struct Case {
    int movie;
    QString command;
    QString text;
    Texts heard;
  };
  // Movie 6 covers a clash of names: its "alert" reaches the debug listener with the raw XML first
  // and then the message listener with the parsed text "t". Movie 5 sends the same command without
  // a registration and reaches only the debug listener.
  const Case cases[] = {
      {5, "TRACE", "any text", {"trace 5 any text"}},
      {5, "alert", "<a>&amp; 日本", {"alert 5 <a>&amp; 日本"}},
      {5, "Warn", "", {"warn 5 "}},
      {6,
       "alert",
       "<onSendFlashMessage>t</onSendFlashMessage>",
       {"alert 6 <onSendFlashMessage>t</onSendFlashMessage>", "message 6 t"}},
      {5, "log", "x", {}},
      {5, "register", "<r/>", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command.toStdString());
    heard.clear();
    Movie(c.movie).Command(c.command, c.text);
    EXPECT_EQ(heard, c.heard);
  }
}

TEST_F(FlashHubTest, DebugIndexesOutOfRangeAreIgnored) {
  auto* host = Component<IDebugMessageHostComponent>(flash::kDebugMessageHostGuid);
  ASSERT_NE(host, nullptr);
  Texts heard;
  // No listener is connected yet, so even 0 is out of range here. Each line takes another signal
  // and another operation.
  for (int bad : {0, -1, 99}) {
    EXPECT_NO_THROW(host->DisconnectAlert(bad));
    EXPECT_NO_THROW(host->BlockTrace(bad));
    EXPECT_NO_THROW(host->UnblockWarn(bad));
  }
  const int index = host->ConnectWarn([&](int, const QString& text) { heard.push_back(text.toStdString()); });
  // After the first disconnect the index was once valid but is no longer, a different case from
  // those in the loop. The warning sent afterwards must find nobody.
  host->DisconnectWarn(index);
  EXPECT_NO_THROW(host->DisconnectWarn(index));
  Movie(1).Command(QStringLiteral("warn"), QStringLiteral("x"));
  EXPECT_TRUE(heard.empty());
}

// Releasing a container must undo both sides of its subscriptions: the events that route what the
// movie sends, and their connections to the host message signal, which carry what the program
// sends. Either one left over would act for a movie that has gone.
TEST_F(MessageFamilyTest, AContainerThatGoesTakesItsMoviesListenersAndConnectionsAlong) {
  auto& registry = hub->Registry<CMessageFamily>();
  // Host messages need no subscribing in this family, so the signal holds one connection per
  // event: three at first, one after movie 1 and its two objects go.
  auto& hostSignal = registry.Signals().At<flash::messages::kHostMessage>();
  ASSERT_EQ(registry.Events().size(), 3u);
  EXPECT_EQ(hostSignal.ConnectionCount(), 3u);

  Movie(1).Release();
  EXPECT_EQ(registry.Events().size(), 1u);
  EXPECT_EQ(hostSignal.ConnectionCount(), 1u);
  Movie(1).Command(QStringLiteral("board"), QStringLiteral("<onSendFlashMessage>gone</onSendFlashMessage>"));
  Movie(2).Command(QStringLiteral("board"), QStringLiteral("<onSendFlashMessage>here</onSendFlashMessage>"));
  host->SendHostMessage(1, QStringLiteral("x"));
  // The command and the host message for movie 1 both come to nothing, while movie 2 goes on as
  // before.
  EXPECT_EQ(heard, (Texts{"2 here"}));
  EXPECT_TRUE(Movie(1).variables.empty());

  // Many movies opened and closed leave nothing behind.
  for (int id = 100; id < 150; ++id) {
    // This movie is local and not part of the fixture's map. It is released explicitly in each
    // round, and the counts after the loop must be back at movie 2's single event.
    CFlashRecordingMovie movie(id);
    movie.Register(QStringLiteral("MessageListener"), QStringLiteral("board"), QStringLiteral("inbox"));
    movie.Release();
  }
  EXPECT_EQ(registry.Events().size(), 1u);
  EXPECT_EQ(hostSignal.ConnectionCount(), 1u);
}

// The release happens while the event that is being released is still on the call stack. The event
// therefore has to survive until its handler returns, yet must take no further commands.
TEST_F(MessageFamilyTest, AMovieClosedByItsOwnMessageLeavesNothingRunningOnItsListeners) {
  // The program closes the movie while it handles the movie's message, inside the event's
  // handler; the next commands of every movie still route.
  host->ConnectFlashMessage([this](int movieId, const QString& text) {
    if (text == QLatin1String("close")) Movie(movieId).Release();
  });
  Movie(1).Command(QStringLiteral("board"), QStringLiteral("<onSendFlashMessage>close</onSendFlashMessage>"));
  // Closing by way of "board" also ends the movie's other object, so "late" goes unheard.
  Movie(1).Command(QStringLiteral("pad"), QStringLiteral("<onSendFlashMessage>late</onSendFlashMessage>"));
  Movie(2).Command(QStringLiteral("board"), QStringLiteral("<onSendFlashMessage>still</onSendFlashMessage>"));
  // A released movie id may register again and is then heard as usual.
  Movie(1).Register(QStringLiteral("MessageListener"), QStringLiteral("pad"), QStringLiteral("box"));
  Movie(1).Command(QStringLiteral("pad"), QStringLiteral("<onSendFlashMessage>again</onSendFlashMessage>"));
  EXPECT_EQ(heard, (Texts{"1 close", "2 still", "1 again"}));
  // Three events from the fixture, less the two of movie 1, plus its new "pad".
  EXPECT_EQ(hub->Registry<CMessageFamily>().Events().size(), 2u);
}

TEST_F(MessageFamilyTest, AFlashObjectThatGoesEndsItsMoviesSubscriptions) {
  IAnnotation4Base* made = CreateAnnotationOfKind(8, nullptr);
  auto* object = dynamic_cast<CoAnnotationFlash*>(made);
  ASSERT_NE(object, nullptr);
  // Read before the release, since the object must not be used once its reference has been given
  // up.
  const int movieId = object->GetMovieId();
  // A recording movie under the flash object's own id stands for its player, so the registration
  // belongs to that object.
  Movie(movieId).Register(QStringLiteral("MessageListener"), QStringLiteral("board"), QStringLiteral("inbox"));
  auto& events = hub->Registry<CMessageFamily>().Events();
  ASSERT_EQ(events.size(), 4u);
  // Nothing releases the recording movie here; it is the end of the flash object that must remove
  // the event.
  made->Release();
  EXPECT_EQ(events.size(), 3u);
  for (const auto& event : events) EXPECT_NE(event->MovieId(), movieId);
}

TEST_F(MessageFamilyTest, TheHubGoesWithItsEventsBeforeItsSignals) {
  // Under the sanitizers: no event handler runs or is touched after its event has gone.
  movies.clear();
  hub.reset();
  SUCCEED();
}

}  // namespace
