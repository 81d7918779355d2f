// The published half of the Flash message families: a family's messages as a list of types (the
// direction and the signature of each), their indexed signals, and the base of a family's two
// component interfaces, whose named operations forward to those signals.
//
// Rules: a family's host interface is the program's side (it emits the messages to movies and
// connects to the messages from movies), its lib interface the movies' side (the reverse); the
// two subscription messages ("OnSubscribe", "OnUnsubscribe") are emitted and connected on both,
// and a family of one interface (FlashSide::kBoth) sends and hears all its messages on it.
// The operations are written with the macros below, one line per message, and each checks at
// compile time that its message goes the way its interface allows. The number of operations on
// each interface follows from the list (kHostOperations, kLibOperations), which each family checks
// with static_assert. How a family is built on this: flash/components/flash_family.h.
#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "flash/interfaces/component_model.h"
#include "flash/interfaces/indexed_signal.h"

namespace flash {

enum class FlashDirection {
  kToMovie,       // a host message: the program sends, the movie's event turns it into XML
  kToProgram,     // a lib message: the movie's event delivers it, program code listens
  kSubscription,  // "OnSubscribe" / "OnUnsubscribe": both interfaces emit and connect
};

// One message of a family: its direction and its signature (the movie id first).
template <FlashDirection Direction, class Signature>
struct FlashMessage {
  static constexpr FlashDirection kDirection = Direction;
  using SignatureType = Signature;
};

// The indexed signals of a family, one per message, in the family's declaration order.
template <class... Messages>
class CFlashFamilySignals {
 public:
  static constexpr size_t kCount = sizeof...(Messages);
  template <size_t I>
  using MessageAt = std::tuple_element_t<I, std::tuple<Messages...>>;
  template <size_t I>
  using SlotAt = std::function<typename MessageAt<I>::SignatureType>;

  template <size_t I>
  CIndexedSignal<typename MessageAt<I>::SignatureType>& At() {
    return std::get<I>(m_signals);
  }
  template <size_t I>
  const CIndexedSignal<typename MessageAt<I>::SignatureType>& At() const {
    return std::get<I>(m_signals);
  }

  static constexpr int CountOf(FlashDirection direction) {
    return ((Messages::kDirection == direction ? 1 : 0) + ... + 0);
  }
  // A host message is one emit on the host side and four connect operations (connect,
  // disconnect, block, unblock) on the lib side, a lib message the reverse; a subscription
  // message is all five on both.
  static constexpr int kHostOperations = CountOf(FlashDirection::kToMovie) + 4 * CountOf(FlashDirection::kToProgram) +
                                         5 * CountOf(FlashDirection::kSubscription);
  static constexpr int kLibOperations = 4 * CountOf(FlashDirection::kToMovie) + CountOf(FlashDirection::kToProgram) +
                                        5 * CountOf(FlashDirection::kSubscription);

 private:
  std::tuple<CIndexedSignal<typename Messages::SignatureType>...> m_signals;
};

// kBoth: a family with a single interface, which sends and hears every message.
enum class FlashSide { kHost, kLib, kBoth };

// The base of a family interface. FamilySignals takes the signals' type as a tag, so that one
// object (a test's fake) can implement the interfaces of several families.
template <class Signals, FlashSide Side>
class IFlashFamilyInterface : public virtual IGenericBase {
 public:
  virtual Signals& FamilySignals(std::type_identity<Signals>) = 0;

 protected:
  template <size_t I>
  using Slot = typename Signals::template SlotAt<I>;

  static constexpr FlashDirection kSends =
      Side == FlashSide::kHost ? FlashDirection::kToMovie : FlashDirection::kToProgram;
  static constexpr FlashDirection kHears =
      Side == FlashSide::kHost ? FlashDirection::kToProgram : FlashDirection::kToMovie;
  template <size_t I>
  static constexpr FlashDirection kDirectionOf = Signals::template MessageAt<I>::kDirection;
  template <size_t I>
  static constexpr bool kEmits =
      Side == FlashSide::kBoth || kDirectionOf<I> == FlashDirection::kSubscription || kDirectionOf<I> == kSends;
  template <size_t I>
  static constexpr bool kConnects =
      Side == FlashSide::kBoth || kDirectionOf<I> == FlashDirection::kSubscription || kDirectionOf<I> == kHears;

  template <size_t I, class... Args>
  void EmitMessage(Args&&... args) {
    static_assert(kEmits<I>, "this interface does not send this message");
    Signal<I>().Emit(std::forward<Args>(args)...);
  }
  template <size_t I>
  int ConnectMessage(Slot<I> slot) {
    static_assert(kConnects<I>, "this interface does not listen to this message");
    return Signal<I>().Connect(std::move(slot));
  }
  template <size_t I>
  void DisconnectMessage(int index) {
    Signal<I>().Disconnect(index);
  }
  template <size_t I>
  void BlockMessage(int index) {
    Signal<I>().Block(index);
  }
  template <size_t I>
  void UnblockMessage(int index) {
    Signal<I>().Unblock(index);
  }

 private:
  template <size_t I>
  auto& Signal() {
    return FamilySignals(std::type_identity<Signals>{}).template At<I>();
  }
};

}  // namespace flash

// Connect<Name>, Disconnect<Name>, Block<Name> and Unblock<Name> of the message at Index.
#define PAGORA_FLASH_CONNECT_GROUP(Name, Index)                                                  \
  virtual int Connect##Name(Slot<Index> slot) { return ConnectMessage<Index>(std::move(slot)); } \
  virtual void Disconnect##Name(int index) { DisconnectMessage<Index>(index); }                  \
  virtual void Block##Name(int index) { BlockMessage<Index>(index); }                            \
  virtual void Unblock##Name(int index) { UnblockMessage<Index>(index); }

// A subscription message whole: its emit operation <Name> (movie id, message name) and its
// connect group.
#define PAGORA_FLASH_SUBSCRIPTION_GROUP(Name, Index)                                                \
  virtual void Name(int movieId, QString messageName) { EmitMessage<Index>(movieId, messageName); } \
  PAGORA_FLASH_CONNECT_GROUP(Name, Index)
