// The injection family: a movie puts a text, typed content or a picture of its own display on
// its page ("OnInjectText", "OnInjectXML", "OnInjectScreenCapture"), each at a point of its own.
// A movie subscribes with "register" of type "InjectorEventListener"; its event turns each
// message into a send on the lib interface, and the page's Flash layer, connected on the host
// side, makes and places the object. Nothing goes back to the movie.
//
// Rules: the pattern's (flash_family.h) hold. Coordinates and capture edges are read as the C
// library's atoi reads them (leading decimal digits after an optional sign, else 0), and a missing
// one counts as 0; a message without its text (or content), or with an empty one, is dropped; a content without its
// "type" attribute goes on with an empty type, which the layer makes nothing of.
#pragma once

#include <array>

#include "flash/components/flash_family.h"
#include "flash/interfaces/injection_components.h"

class CInjectionEvent;

struct CInjectionFamily {
  using Signals = flash::CInjectionSignals;
  using Event = CInjectionEvent;
  using Component = flash::CFlashFamilyComponent<CInjectionFamily, IInjectionHostComponent, IInjectionLibComponent>;
  using Lib = IInjectionLibComponent;

  static inline const QString kLibGuid = flash::kInjectionLibGuid;
  static inline const QString kRegisterType = QStringLiteral("InjectorEventListener");
  static inline const std::pair<QString, QString> kInterfaces[] = {
      {flash::kInjectionHostGuid, QStringLiteral("iinjectionhostcomponents")},
      {flash::kInjectionLibGuid, QStringLiteral("iinjectionlibcomponents")},
  };
  static constexpr bool kLibFirst = false;

  // Missing coordinates count as 0, which the table's parts cannot say: each is read by hand.
  static constexpr std::array<flash::CFlashMessageSpec, 3> kMessages = {{
      {"OnInjectText", flash::FlashDirection::kToProgram, {{flash::FlashPayload::kByHandler}}},
      {"OnInjectXML", flash::FlashDirection::kToProgram, {{flash::FlashPayload::kByHandler}}},
      {"OnInjectScreenCapture", flash::FlashDirection::kToProgram, {{flash::FlashPayload::kByHandler}}},
  }};
};
static_assert(flash::CheckFamilyTable<CInjectionFamily>());

using CInjectionComponent = CInjectionFamily::Component;

class CInjectionEvent final : public flash::CFlashFamilyEvent<CInjectionFamily, CInjectionEvent> {
 public:
  using CFlashFamilyEvent::CFlashFamilyEvent;

  void ReadMessage(flash::FlashMessageTag<flash::injection::kInjectText>, const TiXmlElement& root,
                   IInjectionLibComponent& lib);
  void ReadMessage(flash::FlashMessageTag<flash::injection::kInjectXml>, const TiXmlElement& root,
                   IInjectionLibComponent& lib);
  void ReadMessage(flash::FlashMessageTag<flash::injection::kInjectScreenCapture>, const TiXmlElement& root,
                   IInjectionLibComponent& lib);
};

namespace flash {
// The number at the start of the text as atoi reads it: blanks, an optional sign, then decimal
// digits; 0 when there are none (or the number does not fit).
int LeadingNumber(const std::string& text);
}  // namespace flash
