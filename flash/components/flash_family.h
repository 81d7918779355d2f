// The pattern every Flash message family follows, built once: the family's table of messages,
// its component (one per process, reached through the service broker), its event (one per
// "register" of a movie object: the movie's agent inside the program) and its registry (signals,
// component and events together, owned by the communication hub).
//
// Adding a family:
//  1. In flash/interfaces/<family>_components.h: the GUID strings, an enum of the messages in
//     declaration order, the signals (CFlashFamilySignals of one FlashMessage per message), a
//     static_assert of the operation counts, and the host and lib interfaces, one line per
//     message (an emit operation, PAGORA_FLASH_CONNECT_GROUP or
//     PAGORA_FLASH_SUBSCRIPTION_GROUP).
//  2. In flash/components/<family>_event.h: the family's traits (as CMessageFamily in
//     message_event.h): Signals, Event, Component (CFlashFamilyComponent over the two
//     interfaces), Lib, kLibGuid, kRegisterType, kInterfaces, kLibFirst, and kMessages, the table
//     (name, direction, payload parts, subscribable), checked by
//     static_assert(flash::CheckFamilyTable<Family>()); and the event class, derived from
//     CFlashFamilyEvent<Family, Event>.
//  3. Payloads that are texts, numbers and booleans in the root's text, child elements,
//     attributes or CDATA need no code: the table's parts say where each argument stands, and the
//     pattern parses incoming XML and emits, and writes outgoing XML and sets it on the movie. A
//     message whose payload has another shape is marked FlashPayload::kByHandler and the event
//     defines ReadMessage(FlashMessageTag<I>, root, lib) for an incoming one or
//     WriteMessage(FlashMessageTag<I>, writer, arguments...) for an outgoing one (the whole
//     element). A family whose movies write its table's payloads more loosely than the pattern
//     reads them gives its event a static ReadTableValues(spec, root, values) of its own.
//  4. Add the family to the hub's list (CFlashCommunicationHub::Registries) in its place.
//
// Rules of the pattern: an event acts on a command only when the command is its object name
// (without regard to case) and the movie id is its own, and on a host message only for its own
// movie. Subscribable host messages are connected only while the movie has subscribed to them,
// once however often it asks; the subscription messages act for the sending movie only. An event
// keeps every index it connects, and Detach (its movie's container has gone) disconnects them all.
// Failures are silent: a component the broker does not know skips the step, bad XML or an unknown
// root name drops the command. UI thread only.
#pragma once

#include <tinyxml.h>

#include <QString>
#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/stats/stat_collector.h"
#include "core/xml/xml_writer.h"
#include "flash/components/flash_event.h"
#include "flash/components/flash_message_xml.h"
#include "flash/interfaces/flash_communication.h"
#include "flash/interfaces/flash_family_interface.h"

namespace flash {

// What the hub hands every registry and event: the broker the components are registered with
// (the one CComponentRef finds) and the usage-statistics collector.
struct CFlashHubServices {
  IServiceBroker* broker = nullptr;
  std::function<IStatCollector*()> stats;
};

// The usage event of the subscription commands ("register", "OnSubscribe", "OnUnsubscribe").
inline constexpr int kFlashUsageEvent = 15;
// The kept index of a subscribable message that is not connected.
inline constexpr int kNotSubscribed = -99;

// Where one part of a message's payload stands in its XML.
enum class FlashPayload {
  kRootText,    // the root element's text
  kChildText,   // the text of the child element of that name
  kAttribute,   // the root's attribute of that name
  kCData,       // the root's text, written as CDATA
  kFixedChild,  // a child element with a fixed text; takes no argument
  kByHandler,   // the whole payload is the event's own (ReadMessage or WriteMessage)
};

struct CFlashPayloadPart {
  constexpr CFlashPayloadPart() = default;
  constexpr CFlashPayloadPart(FlashPayload partForm, std::string_view partName = {}, std::string_view fixedValue = {})
      : form(partForm), name(partName), value(fixedValue) {}

  FlashPayload form = FlashPayload::kRootText;
  std::string_view name;
  std::string_view value;  // kFixedChild only
};

// One row of a family's table: the message's XML root name (or, for the debug family, its
// command name), its direction, its payload parts in writing order, and whether movies must
// subscribe to it.
struct CFlashMessageSpec {
  static constexpr size_t kMaxParts = 8;

  constexpr CFlashMessageSpec(std::string_view messageName, FlashDirection messageDirection,
                              std::initializer_list<CFlashPayloadPart> payload, bool isSubscribable = false)
      : name(messageName), direction(messageDirection), subscribable(isSubscribable) {
    for (const CFlashPayloadPart& part : payload) parts[partCount++] = part;
  }

  constexpr bool ByHandler() const {
    for (size_t i = 0; i < partCount; ++i)
      if (parts[i].form == FlashPayload::kByHandler) return true;
    return false;
  }
  // The parts that stand for an argument.
  constexpr size_t ArgumentCount() const {
    size_t count = 0;
    for (size_t i = 0; i < partCount; ++i) count += parts[i].form == FlashPayload::kFixedChild ? 0 : 1;
    return count;
  }

  std::string_view name;
  FlashDirection direction;
  bool subscribable;
  std::array<CFlashPayloadPart, kMaxParts> parts{};
  size_t partCount = 0;
};

template <size_t I>
using FlashMessageTag = std::integral_constant<size_t, I>;

namespace detail {
template <class Signature>
struct FlashSignature;
template <class... Args>
struct FlashSignature<void(int, Args...)> {
  static constexpr size_t kArguments = sizeof...(Args);
  using Values = std::tuple<std::decay_t<Args>...>;
};

template <class Family, size_t I>
using SignatureOf = typename Family::Signals::template MessageAt<I>::SignatureType;

template <class Family, size_t... I>
constexpr bool CheckFamilyTableAt(std::index_sequence<I...>) {
  constexpr auto& table = Family::kMessages;
  int subscriptions = 0;
  bool subscribable = false;
  for (const CFlashMessageSpec& spec : table) {
    if (spec.direction == FlashDirection::kSubscription) ++subscriptions;
    if (spec.subscribable) {
      subscribable = true;
      if (spec.direction != FlashDirection::kToMovie) return false;
    }
  }
  // Subscribable messages need the pair of subscription messages, and the pair a subscribable
  // message.
  if (subscriptions != (subscribable ? 2 : 0)) return false;
  return ((table[I].direction == Family::Signals::template MessageAt<I>::kDirection &&
           (table[I].ByHandler() || table[I].ArgumentCount() == FlashSignature<SignatureOf<Family, I>>::kArguments)) &&
          ...);
}
}  // namespace detail

// The family's table agrees with its signals: one row per signal, the same directions, one
// payload part per argument, subscriptions only for host messages and with the subscription
// pair.
template <class Family>
constexpr bool CheckFamilyTable() {
  return Family::kMessages.size() == Family::Signals::kCount &&
         detail::CheckFamilyTableAt<Family>(std::make_index_sequence<Family::Signals::kCount>{});
}

// The family's component: both interfaces over the registry's signals. Its table holds
// ("IGeneric", the null GUID) first, then the family's pairs in order.
template <class Family, class... Interfaces>
class CFlashFamilyComponent : public Interfaces... {
 public:
  using Signals = typename Family::Signals;

  CFlashFamilyComponent() {
    this->AddInterface(QStringLiteral("IGeneric"), kNullComponentGuid);
    for (const auto& [guid, name] : Family::kInterfaces) this->AddInterface(name, guid);
  }
  CFlashFamilyComponent(const CFlashFamilyComponent&) = delete;
  CFlashFamilyComponent& operator=(const CFlashFamilyComponent&) = delete;

  void SetSignals(Signals* familySignals) { m_signals = familySignals; }
  Signals& FamilySignals(std::type_identity<Signals>) override { return *m_signals; }

 private:
  Signals* m_signals = nullptr;
};

// Reads the texts of a table row's argument parts, in order; false when one is missing.
bool ReadFlashPayloadTexts(const CFlashMessageSpec& spec, const TiXmlElement& root, std::vector<QString>& texts);
// Writes the element of a table row with its parts, the arguments' texts in order.
void WriteFlashTableMessage(const CFlashMessageSpec& spec, IKAVRAXMLWriter& writer,
                            std::initializer_list<std::string> arguments);

// The event of one "register": object name, variable name, version and movie id.
template <class Family, class Derived>
class CFlashFamilyEvent : public IFlashEvent {
 public:
  using Signals = typename Family::Signals;
  using Lib = typename Family::Lib;
  static constexpr size_t kCount = Signals::kCount;

  CFlashFamilyEvent(const CFlashHubServices& services, int movieId, QString objectName, QString variableName,
                    QString version)
      : IFlashEvent(std::move(objectName), std::move(variableName), std::move(version)),
        m_services(services),
        m_movieId(movieId) {
    m_subscribed.fill(kNotSubscribed);
    if (Family::kLibFirst) {
      ConnectLibHandlers();
      ConnectCommandHandler();
    } else {
      ConnectCommandHandler();
      ConnectLibHandlers();
    }
  }

  int MovieId() const { return m_movieId; }
  // The kept index of a subscribable message, kNotSubscribed while it is not connected.
  int SubscriptionIndex(size_t message) const { return m_subscribed[message]; }

  // The incoming half: a command of the movie under the event's object name.
  void OnFlashCommand(const int& movieId, const QString& command, const QString& arguments) {
    if (movieId != m_movieId || command.compare(ObjectName(), Qt::CaseInsensitive) != 0) return;
    CComponentRef<Lib> libRef;
    Lib* lib = libRef.Bind(Family::kLibGuid) ? libRef.Get() : nullptr;
    if (!lib) return;
    TiXmlDocument document;
    const TiXmlElement* root = ParseFlashArgument(arguments, document);
    if (!root) return;
    DispatchIncoming(*root, *lib, std::make_index_sequence<kCount>{});
  }

  // The outgoing half: a host message turned into XML set on the movie's variable.
  template <size_t I, class... Args>
  void OnHostMessage(int movieId, const Args&... arguments) {
    if (movieId != m_movieId) return;
    CComponentRef<IFlashCommunicationComponent> communicationRef;
    IFlashCommunicationComponent* communication =
        communicationRef.Bind(kFlashCommunicationGuid) ? communicationRef.Get() : nullptr;
    if (!communication) return;
    CComPtr<IKAVRAXMLWriter> writer;
    if (FAILED(CreateXmlStringWriter(&writer)) || !writer) return;
    if constexpr (requires(Derived & event) { event.WriteMessage(FlashMessageTag<I>{}, *writer, arguments...); }) {
      static_cast<Derived*>(this)->WriteMessage(FlashMessageTag<I>{}, *writer, arguments...);
    } else {
      static_assert(!Family::kMessages[I].ByHandler(), "a payload by handler needs the event's WriteMessage");
      WriteFlashTableMessage(Family::kMessages[I], *writer, {FlashValueText(arguments)...});
    }
    const std::string text = writer->GetString();
    communication->SetFlashVariable(m_movieId, GetTargetPath(),
                                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  }

  // A movie asks for a subscribable host message: connected once, for this movie only.
  void OnSubscribe(const int& movieId, const QString& messageName) {
    if (movieId != m_movieId) return;
    ForEachMessage([&]<size_t I>(FlashMessageTag<I>) {
      if constexpr (Family::kMessages[I].subscribable) {
        if (m_subscribed[I] != kNotSubscribed || !NameIs(I, messageName)) return;
        if (auto* signal = LibSignal<I>()) m_subscribed[I] = signal->Connect(HostSlot<I>());
      }
    });
  }
  void OnUnsubscribe(const int& movieId, const QString& messageName) {
    if (movieId != m_movieId) return;
    ForEachMessage([&]<size_t I>(FlashMessageTag<I>) {
      if constexpr (Family::kMessages[I].subscribable) {
        if (m_subscribed[I] != kNotSubscribed && NameIs(I, messageName))
          DisconnectAt(I, std::exchange(m_subscribed[I], kNotSubscribed));
      }
    });
  }

  // The movie's container has gone: every connection of the event ends.
  void Detach() {
    CComponentRef<IFlashCommunicationComponent> communicationRef;
    if (IFlashCommunicationComponent* communication =
            communicationRef.Bind(kFlashCommunicationGuid) ? communicationRef.Get() : nullptr)
      communication->DisconnectFlashCommand(std::exchange(m_commandIndex, -1));
    for (const auto& [message, index] : m_connections) DisconnectAt(message, index);
    m_connections.clear();
    for (size_t message = 0; message < kCount; ++message) {
      if (m_subscribed[message] != kNotSubscribed)
        DisconnectAt(message, std::exchange(m_subscribed[message], kNotSubscribed));
    }
  }

 protected:
  ~CFlashFamilyEvent() = default;

  const CFlashHubServices& Services() const { return m_services; }

  // The values of a table row's parts, read strictly (every part present, every text a value of
  // its type); a family that reads its movies' payloads its own way hides this with its own.
  template <class Values>
  static bool ReadTableValues(const CFlashMessageSpec& spec, const TiXmlElement& root, Values& values) {
    std::vector<QString> texts;
    if (!ReadFlashPayloadTexts(spec, root, texts) || texts.size() != std::tuple_size_v<Values>) return false;
    return std::apply(
        [&](auto&... value) {
          size_t next = 0;
          return (ReadFlashValue(texts[next++], value) && ...);
        },
        values);
  }

 private:
  template <class F>
  static void ForEachMessage(F&& f) {
    [&]<size_t... I>(std::index_sequence<I...>) { (f(FlashMessageTag<I>{}), ...); }
    (std::make_index_sequence<kCount>{});
  }

  static bool NameIs(size_t message, const QString& name) {
    return SameFlashName(Family::kMessages[message].name, name.toStdString());
  }

  // The lib interface's signal of message I; null when the broker does not know the interface.
  template <size_t I>
  CIndexedSignal<detail::SignatureOf<Family, I>>* LibSignal() {
    CComponentRef<Lib> libRef;
    Lib* lib = libRef.Bind(Family::kLibGuid) ? libRef.Get() : nullptr;
    return lib ? &lib->FamilySignals(std::type_identity<Signals>{}).template At<I>() : nullptr;
  }

  void DisconnectAt(size_t message, int index) {
    ForEachMessage([&]<size_t I>(FlashMessageTag<I>) {
      if (I != message) return;
      if (auto* signal = LibSignal<I>()) signal->Disconnect(index);
    });
  }

  template <size_t I>
  auto HostSlot() {
    return HostSlotFor<I>(static_cast<detail::SignatureOf<Family, I>*>(nullptr));
  }
  template <size_t I, class... Args>
  typename Signals::template SlotAt<I> HostSlotFor(void (*)(int, Args...)) {
    return [this](int movieId, Args... arguments) { this->template OnHostMessage<I>(movieId, arguments...); };
  }

  void ConnectCommandHandler() {
    CComponentRef<IFlashCommunicationComponent> communicationRef;
    if (IFlashCommunicationComponent* communication =
            communicationRef.Bind(kFlashCommunicationGuid) ? communicationRef.Get() : nullptr) {
      m_commandIndex =
          communication->ConnectFlashCommand([this](int movieId, const QString& command, const QString& arguments) {
            OnFlashCommand(movieId, command, arguments);
          });
    }
  }

  // The host messages that are always connected, and the subscription pair.
  void ConnectLibHandlers() {
    ForEachMessage([&]<size_t I>(FlashMessageTag<I>) {
      constexpr const CFlashMessageSpec& spec = Family::kMessages[I];
      auto* signal = LibSignal<I>();
      if (!signal) return;
      if constexpr (spec.direction == FlashDirection::kToMovie && !spec.subscribable) {
        m_connections.emplace_back(I, signal->Connect(HostSlot<I>()));
      } else if constexpr (spec.direction == FlashDirection::kSubscription) {
        // The first subscription message of the table is "OnSubscribe", the second "OnUnsubscribe".
        constexpr bool subscribe = IsFirstSubscription(I);
        m_connections.emplace_back(I, signal->Connect([this](int movieId, const QString& name) {
          subscribe ? OnSubscribe(movieId, name) : OnUnsubscribe(movieId, name);
        }));
      }
    });
  }

  template <size_t... I>
  void DispatchIncoming(const TiXmlElement& root, Lib& lib, std::index_sequence<I...>) {
    const std::string_view rootName = root.ValueStr();
    (void)((Family::kMessages[I].direction != FlashDirection::kToMovie &&
            SameFlashName(Family::kMessages[I].name, rootName) && (ReadIncoming<I>(root, lib), true)) ||
           ...);
  }

  template <size_t I>
  void ReadIncoming(const TiXmlElement& root, Lib& lib) {
    constexpr const CFlashMessageSpec& spec = Family::kMessages[I];
    auto& signal = lib.FamilySignals(std::type_identity<Signals>{}).template At<I>();
    (void)signal;
    if constexpr (spec.direction == FlashDirection::kToMovie) {
      // Host messages are never read from a movie (DispatchIncoming skips them).
      (void)root;
      (void)lib;
    } else if constexpr (requires(Derived & event) { event.ReadMessage(FlashMessageTag<I>{}, root, lib); }) {
      static_cast<Derived*>(this)->ReadMessage(FlashMessageTag<I>{}, root, lib);
    } else if constexpr (spec.direction == FlashDirection::kSubscription) {
      QString messageName;
      if (!ReadFlashTextChild(&root, messageName)) return;
      LogUsage(IsFirstSubscription(I) ? "S" : "U", messageName.toStdString());
      signal.Emit(m_movieId, messageName);
    } else {
      static_assert(!spec.ByHandler(), "a payload by handler needs the event's ReadMessage");
      typename detail::FlashSignature<detail::SignatureOf<Family, I>>::Values values;
      if (!Derived::ReadTableValues(spec, root, values)) return;
      std::apply([&](const auto&... value) { signal.Emit(m_movieId, value...); }, values);
    }
  }

  static constexpr bool IsFirstSubscription(size_t message) {
    for (size_t i = 0; i < message; ++i)
      if (Family::kMessages[i].direction == FlashDirection::kSubscription) return false;
    return true;
  }

  void LogUsage(const char* kind, const std::string& name) {
    if (IStatCollector* stats = m_services.stats ? m_services.stats() : nullptr)
      stats->Log(kFlashUsageEvent, "iss", m_movieId, kind, name);
  }

  const CFlashHubServices& m_services;
  int m_movieId;
  int m_commandIndex = -1;
  std::vector<std::pair<size_t, int>> m_connections;
  std::array<int, kCount> m_subscribed{};
};

// The family's signals, its component and its events, in this order (they go in the reverse
// order: the events first, the signals last).
template <class Family>
class CFlashListenerRegistry {
 public:
  using Event = typename Family::Event;

  explicit CFlashListenerRegistry(const CFlashHubServices& services) : m_services(services) {
    m_component.SetSignals(&m_signals);
    if (m_services.broker) m_services.broker->RegisterComponent(&m_component);
  }
  CFlashListenerRegistry(const CFlashListenerRegistry&) = delete;
  CFlashListenerRegistry& operator=(const CFlashListenerRegistry&) = delete;

  // The event of one "register" command.
  void AddListener(int movieId, QString objectName, QString variableName, QString version) {
    AddEvent(movieId, std::move(objectName), std::move(variableName), std::move(version));
  }
  // An event made with these arguments after the hub's services.
  template <class... Args>
  Event& AddEvent(Args&&... arguments) {
    m_released.clear();
    m_events.push_back(std::make_shared<Event>(m_services, std::forward<Args>(arguments)...));
    return *m_events.back();
  }
  // Ends the events of the movie and their connections. The events are kept, inert, until the
  // next registration: the release may come from inside one of their own handlers, while the
  // movie's message is being handled.
  void ReleaseMovie(int movieId) {
    if constexpr (requires(Event & event) { event.MovieId(); }) {
      std::erase_if(m_events, [&](std::shared_ptr<Event>& event) {
        if (event->MovieId() != movieId) return false;
        event->Detach();
        m_released.push_back(std::move(event));
        return true;
      });
    }
  }

  typename Family::Signals& Signals() { return m_signals; }
  typename Family::Component& Component() { return m_component; }
  const std::vector<std::shared_ptr<Event>>& Events() const { return m_events; }

 private:
  const CFlashHubServices& m_services;
  typename Family::Signals m_signals;
  typename Family::Component m_component;
  std::vector<std::shared_ptr<Event>> m_events;
  std::vector<std::shared_ptr<Event>> m_released;
};

}  // namespace flash
