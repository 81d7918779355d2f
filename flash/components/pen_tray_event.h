// The pen tray family: a subscribed movie hears which tool the page uses: "OnPenSelect" (board,
// stroke colour and thickness, fill colour and opacity), "OnEraser" and "OnNoTool" (the board
// only). A movie registers with "register" of type "PenTrayListener" and then asks for each
// message with "OnSubscribe" naming it.
//
// Rules: the family is its table; the subscriptions and the routing are the pattern's
// (flash_family.h), whose rules hold. The three tool messages are written by the event (their
// payloads are the shared colour and board values); every leaf is a decimal integer.
#pragma once

#include <array>

#include "flash/components/flash_family.h"
#include "flash/interfaces/pen_tray_components.h"

class CPenTrayEvent;

// Element "stroke": the colour, then "thickness". Element "fill": the colour, then "opacity".
void WriteStrokeXml(IKAVRAXMLWriter& writer, const CRGBColour& colour, int thickness);
void WriteFillXml(IKAVRAXMLWriter& writer, const CRGBColour& colour, int opacity);

struct CPenTrayFamily {
  using Signals = flash::CPenTraySignals;
  using Event = CPenTrayEvent;
  using Component = flash::CFlashFamilyComponent<CPenTrayFamily, IPenTrayHostComponent, IPenTrayLibComponent>;
  using Lib = IPenTrayLibComponent;

  static inline const QString kLibGuid = flash::kPenTrayLibGuid;
  static inline const QString kRegisterType = QStringLiteral("PenTrayListener");
  static inline const std::pair<QString, QString> kInterfaces[] = {
      {flash::kPenTrayHostGuid, QStringLiteral("ipentrayhostcomponents")},
      {flash::kPenTrayLibGuid, QStringLiteral("ipentraylibcomponents")},
  };
  // Its events connect to the subscription messages first, then to the movies' commands.
  static constexpr bool kLibFirst = true;

  static constexpr std::array<flash::CFlashMessageSpec, 5> kMessages = {{
      {"OnPenSelect", flash::FlashDirection::kToMovie, {{flash::FlashPayload::kByHandler}}, true},
      {"OnNoTool", flash::FlashDirection::kToMovie, {{flash::FlashPayload::kByHandler}}, true},
      {"OnEraser", flash::FlashDirection::kToMovie, {{flash::FlashPayload::kByHandler}}, true},
      {"OnSubscribe", flash::FlashDirection::kSubscription, {{flash::FlashPayload::kRootText}}},
      {"OnUnsubscribe", flash::FlashDirection::kSubscription, {{flash::FlashPayload::kRootText}}},
  }};
};
static_assert(flash::CheckFamilyTable<CPenTrayFamily>());

using CPenTrayComponent = CPenTrayFamily::Component;

class CPenTrayEvent final : public flash::CFlashFamilyEvent<CPenTrayFamily, CPenTrayEvent> {
 public:
  using CFlashFamilyEvent::CFlashFamilyEvent;

  void WriteMessage(flash::FlashMessageTag<flash::pentray::kPenSelect>, IKAVRAXMLWriter& writer,
                    const CRGBColour& strokeColour, int thickness, const CRGBColour& fillColour, int opacity,
                    const CBoardIDData& board);
  // "OnNoTool" and "OnEraser": the board only.
  template <size_t I>
  requires(I == flash::pentray::kNoTool || I == flash::pentray::kEraser) void WriteMessage(flash::FlashMessageTag<I>,
                                                                                           IKAVRAXMLWriter& writer,
                                                                                           const CBoardIDData& board) {
    WriteBoardMessage(CPenTrayFamily::kMessages[I].name, writer, board);
  }

 private:
  static void WriteBoardMessage(std::string_view name, IKAVRAXMLWriter& writer, const CBoardIDData& board);
};
