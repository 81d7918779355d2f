// The pen position family: a subscribed movie hears a pen stroke drawn over its object:
// "OnPenDown" (board, x, y, z and the pen's stroke), "OnPenMove" and "OnPenUp" (board, x, y, z),
// positions in the movie's coordinates with five decimals. The movie answers "EventConsumed"
// (the stroke is the movie's, not ink) and "OnSmoothInk" (send smoothed moves). A movie registers
// with "register" of type "XYListener" and asks for each pen message with "OnSubscribe".
//
// Rules: the family is its table; the subscriptions and the routing are the pattern's
// (flash_family.h), whose rules hold. The two answers are true only for the text "true" (in any
// letter case); an answer without text is dropped. Positions are written in the C locale.
#pragma once

#include <array>

#include "flash/components/flash_family.h"
#include "flash/interfaces/pen_components.h"

class CPenXYEvent;

struct CPenFamily {
  using Signals = flash::CPenSignals;
  using Event = CPenXYEvent;
  using Component = flash::CFlashFamilyComponent<CPenFamily, IPenHostComponent, IPenLibComponent>;
  using Lib = IPenLibComponent;

  static inline const QString kLibGuid = flash::kPenLibGuid;
  static inline const QString kRegisterType = QStringLiteral("XYListener");
  static inline const std::pair<QString, QString> kInterfaces[] = {
      {flash::kPenHostGuid, QStringLiteral("ipenhostcomponents")},
      {flash::kPenLibGuid, QStringLiteral("ipenlibcomponents")},
  };
  // Its events connect to the subscription messages first, then to the movies' commands.
  static constexpr bool kLibFirst = true;

  static constexpr std::array<flash::CFlashMessageSpec, 7> kMessages = {{
      {"OnPenDown", flash::FlashDirection::kToMovie, {{flash::FlashPayload::kByHandler}}, true},
      {"OnPenMove", flash::FlashDirection::kToMovie, {{flash::FlashPayload::kByHandler}}, true},
      {"OnPenUp", flash::FlashDirection::kToMovie, {{flash::FlashPayload::kByHandler}}, true},
      {"OnSubscribe", flash::FlashDirection::kSubscription, {{flash::FlashPayload::kRootText}}},
      {"OnUnsubscribe", flash::FlashDirection::kSubscription, {{flash::FlashPayload::kRootText}}},
      {"EventConsumed", flash::FlashDirection::kToProgram, {{flash::FlashPayload::kByHandler}}},
      {"OnSmoothInk", flash::FlashDirection::kToProgram, {{flash::FlashPayload::kByHandler}}},
  }};
};
static_assert(flash::CheckFamilyTable<CPenFamily>());

using CPenComponent = CPenFamily::Component;

class CPenXYEvent final : public flash::CFlashFamilyEvent<CPenFamily, CPenXYEvent> {
 public:
  using CFlashFamilyEvent::CFlashFamilyEvent;

  void WriteMessage(flash::FlashMessageTag<flash::pen::kPenDown>, IKAVRAXMLWriter& writer, float x, float y, float z,
                    const CRGBColour& colour, int thickness, const CBoardIDData& board);
  template <size_t I>
  requires(I == flash::pen::kPenMove ||
           I == flash::pen::kPenUp) void WriteMessage(flash::FlashMessageTag<I>, IKAVRAXMLWriter& writer, float x,
                                                      float y, float z, const CBoardIDData& board) {
    SendPenMessage(CPenFamily::kMessages[I].name, writer, x, y, z, board, nullptr);
  }

  void ReadMessage(flash::FlashMessageTag<flash::pen::kEventConsumed>, const TiXmlElement& root, IPenLibComponent& lib);
  void ReadMessage(flash::FlashMessageTag<flash::pen::kSmoothInk>, const TiXmlElement& root, IPenLibComponent& lib);

 private:
  struct Stroke {
    const CRGBColour& colour;
    int thickness;
  };
  // The message's element: the board, "x", "y" and "z", then the stroke when there is one.
  static void SendPenMessage(std::string_view name, IKAVRAXMLWriter& writer, float x, float y, float z,
                             const CBoardIDData& board, const Stroke* stroke);
};
