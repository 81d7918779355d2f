// The family pattern on a probe family of the test's own, built as a family is meant to be
// built: a table plus one handler. It has what the message family lacks: a subscribable host
// message with attribute and child payload, an always-connected empty host message, the
// subscription pair, a typed lib message and one read by a handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/xml/xml_reader.h"
#include "tests/flash/flash_hub_fixture.h"

namespace {

// Made-up identifiers, used only to find the probe's interfaces; the same two constants fill the
// family's interface table below.
const QString kProbeHostGuid = QStringLiteral("{11111111-AAAA-4AAA-8AAA-AAAAAAAAAAAA}");
const QString kProbeLibGuid = QStringLiteral("{22222222-BBBB-4BBB-8BBB-BBBBBBBBBBBB}");

namespace probe {
// These values index both the signal list that follows and the kMessages table, so all three must
// keep the same order. A message inserted in one place has to be inserted in the others at the
// same position.
enum Message : size_t { kTick, kReset, kSubscribe, kUnsubscribe, kReport, kShape };
}
using CProbeSignals = flash::CFlashFamilySignals<
    flash::FlashMessage<flash::FlashDirection::kToMovie, void(int, int count, const QString& label)>,
    flash::FlashMessage<flash::FlashDirection::kToMovie, void(int)>,
    flash::FlashMessage<flash::FlashDirection::kSubscription, void(int, const QString&)>,
    flash::FlashMessage<flash::FlashDirection::kSubscription, void(int, const QString&)>,
    flash::FlashMessage<flash::FlashDirection::kToProgram, void(int, int x, bool on)>,
    flash::FlashMessage<flash::FlashDirection::kToProgram, void(int, int area)>>;
// Host: 2 emits, 2 × 4 connect operations, 2 × 5 for the pair; lib the reverse.
static_assert(CProbeSignals::kHostOperations == 20 && CProbeSignals::kLibOperations == 20);

// The program's side of the family. It emits the messages that go to movies and connects to those
// that come from them; the subscription pair can be both sent and listened to, which is why such a
// group counts five operations instead of four.
class IProbeHost : public flash::IFlashFamilyInterface<CProbeSignals, flash::FlashSide::kHost> {
 public:
  virtual void SendTick(int movieId, int count, QString label) { EmitMessage<probe::kTick>(movieId, count, label); }
  virtual void SendReset(int movieId) { EmitMessage<probe::kReset>(movieId); }
  PAGORA_FLASH_SUBSCRIPTION_GROUP(Subscribe, probe::kSubscribe)
  PAGORA_FLASH_SUBSCRIPTION_GROUP(Unsubscribe, probe::kUnsubscribe)
  PAGORA_FLASH_CONNECT_GROUP(Report, probe::kReport)
  PAGORA_FLASH_CONNECT_GROUP(Shape, probe::kShape)
};

// The mirror image, used on the movie's side: what the host emits is connected to here, and what
// the host connects to is emitted here. Event handlers receive this interface to pass on what they
// have read.
class IProbeLib : public flash::IFlashFamilyInterface<CProbeSignals, flash::FlashSide::kLib> {
 public:
  PAGORA_FLASH_CONNECT_GROUP(Tick, probe::kTick)
  PAGORA_FLASH_CONNECT_GROUP(Reset, probe::kReset)
  PAGORA_FLASH_SUBSCRIPTION_GROUP(Subscribe, probe::kSubscribe)
  PAGORA_FLASH_SUBSCRIPTION_GROUP(Unsubscribe, probe::kUnsubscribe)
  virtual void SendReport(int movieId, int x, bool on) { EmitMessage<probe::kReport>(movieId, x, on); }
  virtual void SendShape(int movieId, int area) { EmitMessage<probe::kShape>(movieId, area); }
};

// The destructors of the probe classes write here, so the order of teardown can be checked after
// the objects are gone. The log is shared by all tests in the process, and a test that reads it
// has to clear it first.
std::vector<std::string>& Teardown() {
  static std::vector<std::string> log;
  return log;
}

// Declared ahead because the family names both classes while both take the family as a template
// argument.
class CProbeEvent;
class CProbeComponent;

struct CProbeFamily {
  using Signals = CProbeSignals;
  using Event = CProbeEvent;
  using Component = CProbeComponent;
  using Lib = IProbeLib;
  static inline const QString kLibGuid = kProbeLibGuid;
  static inline const QString kRegisterType = QStringLiteral("ProbeListener");
  static inline const std::pair<QString, QString> kInterfaces[] = {{kProbeHostGuid, QStringLiteral("iprobehost")},
                                                                   {kProbeLibGuid, QStringLiteral("iprobelib")}};
  static constexpr bool kLibFirst = true;
  // One row per message, in the order of the enumeration. The payload entries follow the signal's
  // parameters after the movie id, which is not listed: a tick with count 3 and label "x" is
  // written as <OnTick count="3"><label>x</label></OnTick>. Of the two messages to movies, OnTick
  // carries the extra true and reaches a movie only after a subscription, while OnReset does
  // without one.
  static constexpr std::array<flash::CFlashMessageSpec, 6> kMessages = {{
      {"OnTick",
       flash::FlashDirection::kToMovie,
       {{flash::FlashPayload::kAttribute, "count"}, {flash::FlashPayload::kChildText, "label"}},
       true},
      {"OnReset", flash::FlashDirection::kToMovie, {}},
      {"OnSubscribe", flash::FlashDirection::kSubscription, {{flash::FlashPayload::kRootText}}},
      {"OnUnsubscribe", flash::FlashDirection::kSubscription, {{flash::FlashPayload::kRootText}}},
      {"report",
       flash::FlashDirection::kToProgram,
       {{flash::FlashPayload::kChildText, "x"}, {flash::FlashPayload::kAttribute, "on"}}},
      {"shape", flash::FlashDirection::kToProgram, {{flash::FlashPayload::kByHandler}}},
  }};
};
static_assert(flash::CheckFamilyTable<CProbeFamily>());

class CProbeComponent final : public flash::CFlashFamilyComponent<CProbeFamily, IProbeHost, IProbeLib> {
 public:
  ~CProbeComponent() { Teardown().push_back("component"); }
};

class CProbeEvent final : public flash::CFlashFamilyEvent<CProbeFamily, CProbeEvent> {
 public:
  using CFlashFamilyEvent::CFlashFamilyEvent;
  // MovieId() belongs to the base class, which is still intact while this destructor runs.
  ~CProbeEvent() { Teardown().push_back("event " + std::to_string(MovieId())); }

  // "shape" carries its payload as two attributes the program multiplies.
  void ReadMessage(flash::FlashMessageTag<probe::kShape>, const TiXmlElement& root, IProbeLib& lib) {
    int width = 0, height = 0;
    // Both attributes must be readable, otherwise nothing is sent; a width of 3 and a height of 4
    // report the area 12.
    if (SUCCEEDED(GetXmlIntAttribute(&root, "w", width)) && SUCCEEDED(GetXmlIntAttribute(&root, "h", height)))
      lib.SendShape(MovieId(), width * height);
  }
};

// Probe subscriptions of movies 1 (two objects) and 2, over the test's hub.
class FlashFamilyTest : public FlashHubTest {
 protected:
  // The listeners are added to the registry directly, without a register command. Their order
  // matters, since tests address events by position: 0 and 1 belong to movie 1, 2 belongs to movie
  // 2. The two recording movies are then brought up to receive what is set.
  FlashFamilyTest() {
    registry = std::make_unique<flash::CFlashListenerRegistry<CProbeFamily>>(services);
    registry->AddListener(1, QStringLiteral("probe"), QStringLiteral("in"), QStringLiteral("1"));
    registry->AddListener(1, QStringLiteral("other"), QStringLiteral("box"), QStringLiteral("1"));
    registry->AddListener(2, QStringLiteral("probe"), QStringLiteral("in"), QStringLiteral("1"));
    host = Component<IProbeHost>(kProbeHostGuid);
    Movie(1);
    Movie(2);
  }
  // Movies go first, then the registry, both while the base fixture with the services given to the
  // registry still exists.
  ~FlashFamilyTest() override {
    movies.clear();
    registry.reset();
  }

  std::unique_ptr<flash::CFlashListenerRegistry<CProbeFamily>> registry;
  IProbeHost* host = nullptr;
};

TEST_F(FlashFamilyTest, SubscriptionsAreOnePerMessageAndActForTheSendingMovieOnly) {
  // The program sends the plain label "a&b 日本"; in the child element its ampersand must come out
  // escaped.
  const std::string tick = "<OnTick count=\"3\"><label>a&amp;b 日本</label></OnTick>";
  struct Step {
    const char* name;
    int movie;
    QString xml;
    std::vector<std::string> movie1;  // what one tick for each movie sets on them
    std::vector<std::string> movie2;
    std::vector<std::string> log;
  };
  // The steps build on one another and cannot be reordered. A command sent to "probe" subscribes
  // the movie's "other" object too, while movie 2 has to ask for itself. A name that cannot be
  // subscribed is still logged, whereas an empty one is not.
  const Step steps[] = {
      {"not subscribed", 1, "", {}, {}, {}},
      {"subscribed",
       1,
       "<OnSubscribe>OnTick</OnSubscribe>",
       {"probe:in=" + tick, "other:box=" + tick},
       {},
       {"15,iss,1,S,OnTick"}},
      {"asked again in other case: still one",
       1,
       "<onsubscribe>ontick</onsubscribe>",
       {"probe:in=" + tick, "other:box=" + tick},
       {},
       {"15,iss,1,S,ontick"}},
      {"a name that cannot be subscribed",
       1,
       "<OnSubscribe>OnReset</OnSubscribe>",
       {"probe:in=" + tick, "other:box=" + tick},
       {},
       {"15,iss,1,S,OnReset"}},
      {"no name", 1, "<OnSubscribe/>", {"probe:in=" + tick, "other:box=" + tick}, {}, {}},
      {"the other movie",
       2,
       "<OnSubscribe>OnTick</OnSubscribe>",
       {"probe:in=" + tick, "other:box=" + tick},
       {"probe:in=" + tick},
       {"15,iss,2,S,OnTick"}},
      {"unsubscribed", 1, "<OnUnsubscribe>OnTick</OnUnsubscribe>", {}, {"probe:in=" + tick}, {"15,iss,1,U,OnTick"}},
      {"unsubscribed again",
       1,
       "<OnUnsubscribe>OnTick</OnUnsubscribe>",
       {},
       {"probe:in=" + tick},
       {"15,iss,1,U,OnTick"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    stats.events.clear();
    // The first step has no XML and sends no command, which shows the state before any
    // subscription.
    if (!step.xml.isEmpty()) Movie(step.movie).Command(QStringLiteral("probe"), step.xml);
    EXPECT_EQ(stats.events, step.log);
    Movie(1).variables.clear();
    Movie(2).variables.clear();
    // Both movies get a tick in every step, so a subscription that leaked to the other movie, or
    // was made twice, would show in the recorded settings.
    host->SendTick(1, 3, QStringLiteral("a&b 日本"));
    host->SendTick(2, 3, QStringLiteral("a&b 日本"));
    EXPECT_EQ(Movie(1).variables, step.movie1);
    EXPECT_EQ(Movie(2).variables, step.movie2);
  }
  // The steps end with movie 1 unsubscribed and movie 2 still subscribed, and the events' stored
  // indexes must agree.
  EXPECT_EQ(registry->Events()[0]->SubscriptionIndex(probe::kTick), flash::kNotSubscribed);
  EXPECT_GE(registry->Events()[2]->SubscriptionIndex(probe::kTick), 0);
}

TEST_F(FlashFamilyTest, AlwaysConnectedHostMessagesNeedNoSubscription) {
  host->SendReset(2);
  EXPECT_TRUE(Movie(1).variables.empty());
  // With no payload the message is a single empty element, set on the addressed movie alone.
  EXPECT_EQ(Movie(2).variables, (std::vector<std::string>{"probe:in=<OnReset/>"}));
}

TEST_F(FlashFamilyTest, IncomingPayloadsAreReadFromTheTableOrByTheHandler) {
  std::vector<std::string> heard;
  host->ConnectReport([&](int id, int x, bool on) {
    heard.push_back("report " + std::to_string(id) + " " + std::to_string(x) + (on ? " on" : " off"));
  });
  host->ConnectShape(
      [&](int id, int area) { heard.push_back("shape " + std::to_string(id) + " " + std::to_string(area)); });
  struct Case {
    QString command;
    QString xml;
    std::vector<std::string> heard;
  };
  // Numbers may have blanks around them, and "0" reads as off. One value that is missing or
  // unreadable, such as "maybe" or "seven", drops the whole report instead of sending it with a
  // default.
  const Case cases[] = {
      {"probe", "<report on=\"true\"><x>7</x></report>", {"report 1 7 on"}},
      {"OTHER", "<REPORT on=\"0\"><X> -4 </X></REPORT>", {"report 1 -4 off"}},
      {"probe", "<report on=\"maybe\"><x>7</x></report>", {}},
      {"probe", "<report on=\"1\"><x>seven</x></report>", {}},
      {"probe", "<report on=\"1\"/>", {}},
      {"probe", "<shape w=\"3\" h=\"4\"/>", {"shape 1 12"}},
      {"probe", "<OnTick count=\"1\"><label>x</label></OnTick>", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml.toStdString());
    heard.clear();
    Movie(1).Command(c.command, c.xml);
    EXPECT_EQ(heard, c.heard);
  }
}

TEST_F(FlashFamilyTest, TheAttributeMapIsWrittenInItsOrderWithValuesRaw) {
  CProbeEvent& event = *registry->Events()[0];
  EXPECT_EQ(event.GetTargetPath(), QStringLiteral("probe:in"));
  // The three numbers come out as id, pid and bid; the id 4 is then replaced by the attribute set
  // below.
  event.SetIds(4, 0, 1);
  event.SetAttribute(QStringLiteral("tid"), QStringLiteral("<b/>"));
  event.SetAttribute(QStringLiteral("id"), QStringLiteral("-7"));
  CComPtr<IKAVRAXMLWriter> writer;
  ASSERT_EQ(CreateXmlStringWriter(&writer), S_OK);
  event.WriteAttributes(writer);
  // The order is the map's own and not that of the calls: tid was set before the new id but is
  // written last. Its value "<b/>" goes in as markup, unescaped.
  EXPECT_EQ(writer->GetString(), "<id>-7</id><pid>0</pid><bid>1</bid><tid><b/></tid>");
}

TEST_F(FlashFamilyTest, ReleasingAMovieEndsItsSubscriptionsAndTheEventsGoBeforeTheComponent) {
  Movie(1).Command(QStringLiteral("probe"), QStringLiteral("<OnSubscribe>OnTick</OnSubscribe>"));
  auto& tickSignal = registry->Signals().At<probe::kTick>();
  auto& subscribeSignal = registry->Signals().At<probe::kSubscribe>();
  // One command connected both of movie 1's events to the tick, whereas the subscribe signal has
  // had all three events connected since they were registered.
  EXPECT_EQ(tickSignal.ConnectionCount(), 2u);
  EXPECT_EQ(subscribeSignal.ConnectionCount(), 3u);

  // Entries from the fixtures of earlier tests may still be in the shared log.
  Teardown().clear();
  registry->ReleaseMovie(1);
  EXPECT_EQ(tickSignal.ConnectionCount(), 0u);
  EXPECT_EQ(subscribeSignal.ConnectionCount(), 1u);
  // The release must also have cut the command route, or this would connect the old events again.
  Movie(1).Command(QStringLiteral("probe"), QStringLiteral("<OnSubscribe>OnTick</OnSubscribe>"));
  EXPECT_EQ(tickSignal.ConnectionCount(), 0u);
  // The released events stay, inert, until the next registration.
  EXPECT_TRUE(Teardown().empty());
  // Adding a listener is the point at which released events are really destroyed.
  registry->AddListener(3, QStringLiteral("probe"), QStringLiteral("in"), QStringLiteral("1"));
  EXPECT_EQ(Teardown(), (std::vector<std::string>{"event 1", "event 1"}));

  Teardown().clear();
  registry.reset();
  // Events go in the order of their registration, then the component. The other way round, an
  // event could still reach for a component that no longer exists.
  EXPECT_EQ(Teardown(), (std::vector<std::string>{"event 2", "event 3", "component"}));
}

}  // namespace
