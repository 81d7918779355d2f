// The message family: a movie sends a text to the program ("onSendFlashMessage" with the text),
// the program sends a text to a movie ("onSendHostMessage" with the fixed message number 31 and
// the text in CDATA). A movie subscribes with "register" of type "MessageListener".
//
// Rules: the family is its table; every message is parsed and written by the pattern
// (flash_family.h), whose rules hold.
#pragma once

#include <array>

#include "flash/components/flash_family.h"
#include "flash/interfaces/message_components.h"

class CMessageEvent;

struct CMessageFamily {
  using Signals = flash::CMessageSignals;
  using Event = CMessageEvent;
  using Component = flash::CFlashFamilyComponent<CMessageFamily, IMessageHostComponent, IMessageLibComponent>;
  using Lib = IMessageLibComponent;

  static inline const QString kLibGuid = flash::kMessageLibGuid;
  static inline const QString kRegisterType = QStringLiteral("MessageListener");
  static inline const std::pair<QString, QString> kInterfaces[] = {
      {flash::kMessageHostGuid, QStringLiteral("imessagehostcomponents")},
      {flash::kMessageLibGuid, QStringLiteral("imessagelibcomponents")},
  };
  // Its events connect to the communication component first.
  static constexpr bool kLibFirst = false;

  static constexpr std::array<flash::CFlashMessageSpec, 2> kMessages = {{
      {"onSendHostMessage",
       flash::FlashDirection::kToMovie,
       {{flash::FlashPayload::kFixedChild, "id", "31"}, {flash::FlashPayload::kCData}}},
      {"onSendFlashMessage", flash::FlashDirection::kToProgram, {{flash::FlashPayload::kRootText}}},
  }};
};
static_assert(flash::CheckFamilyTable<CMessageFamily>());

using CMessageComponent = CMessageFamily::Component;

class CMessageEvent final : public flash::CFlashFamilyEvent<CMessageFamily, CMessageEvent> {
 public:
  using CFlashFamilyEvent::CFlashFamilyEvent;
};
