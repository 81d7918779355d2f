// The window-control family: a movie registered with "register" of type "WindowListener" asks
// for window behaviour of its page object (move, resize, drag, close, title, border, transparency,
// protection) and for the page's bounds and zoom; the program answers and notifies.
//
// Rules: the family is its table plus three handlers. Incoming payloads are read leniently, as
// movies have always sent them (flash_lenient_payload.h). The desktop
// bounds and the zoom ratio are written by their handlers; every number in the C locale. The
// pattern's rules (flash_family.h) hold otherwise.
#pragma once

#include <array>

#include "flash/components/flash_family.h"
#include "flash/components/flash_lenient_payload.h"
#include "flash/interfaces/window_control_components.h"

class CWindowControlEvent;

struct CWindowControlFamily {
  using Signals = flash::CWindowControlSignals;
  using Event = CWindowControlEvent;
  using Component =
      flash::CFlashFamilyComponent<CWindowControlFamily, IWindowControlHostComponent, IWindowControlLibComponent>;
  using Lib = IWindowControlLibComponent;

  static inline const QString kLibGuid = flash::kWindowControlLibGuid;
  static inline const QString kRegisterType = QStringLiteral("WindowListener");
  static inline const std::pair<QString, QString> kInterfaces[] = {
      {flash::kWindowControlHostGuid, QStringLiteral("iwindowcontrolhostcomponents")},
      {flash::kWindowControlLibGuid, QStringLiteral("iwindowcontrollibcomponents")},
  };
  // Its events connect to the communication component first.
  static constexpr bool kLibFirst = false;

  using P = flash::FlashPayload;
  static constexpr auto kIn = flash::FlashDirection::kToProgram;
  static constexpr auto kOut = flash::FlashDirection::kToMovie;
  static constexpr auto kSub = flash::FlashDirection::kSubscription;
  static constexpr std::array<flash::CFlashMessageSpec, 31> kMessages = {{
      {"OnSubscribe", kSub, {{P::kRootText}}},
      {"OnUnsubscribe", kSub, {{P::kRootText}}},
      {"sendDesktopBounds", kOut, {{P::kByHandler}}},
      {"sendZoomRatio", kOut, {{P::kFixedChild, "id", "32"}, {P::kChildText, "zoomratio"}}},
      {"onEnter", kOut, {{P::kFixedChild, "id", "23"}}, true},
      {"onLeave", kOut, {{P::kFixedChild, "id", "24"}}, true},
      // Both selection notices carry 29; movies tell them apart by the root name.
      {"onSelected", kOut, {{P::kFixedChild, "id", "29"}}, true},
      {"onUnselected", kOut, {{P::kFixedChild, "id", "29"}}, true},
      {"onMove", kIn, {{P::kChildText, "x"}, {P::kChildText, "y"}}},
      {"onDragStart", kIn, {}},
      {"onDragStop", kIn, {}},
      {"onSetSize", kIn, {{P::kChildText, "width"}, {P::kChildText, "height"}}},
      {"onDragResizeStart", kIn, {}},
      {"onDragResizeStop", kIn, {}},
      {"showTitleBar", kIn, {{P::kRootText}}},
      {"setTitle", kIn, {{P::kRootText}}},
      {"showOptions", kIn, {{P::kRootText}}},
      {"showBorder", kIn, {{P::kRootText}}},
      {"onClose", kIn, {}},
      {"onMinimize", kIn, {}},
      {"onMaximize", kIn, {}},
      {"onActivate", kIn, {}},
      {"onDeactivate", kIn, {}},
      {"onNormal", kIn, {}},
      {"getDesktopBounds", kIn, {}},
      {"getZoomRatio", kIn, {}},
      {"onFullScreen", kIn, {{P::kRootText}}},
      {"iconify", kIn, {{P::kRootText}}},
      {"onTransparent", kIn, {{P::kChildText, "transparent"}, {P::kChildText, "clickthrough"}}},
      {"onTransparentColor",
       kIn,
       {{P::kChildText, "r"}, {P::kChildText, "g"}, {P::kChildText, "b"}, {P::kChildText, "clickthrough"}}},
      {"onProtected",
       kIn,
       {{P::kChildText, "x"},
        {P::kChildText, "y"},
        {P::kChildText, "width"},
        {P::kChildText, "height"},
        {P::kChildText, "protected"}}},
  }};
};
static_assert(flash::CheckFamilyTable<CWindowControlFamily>());

using CWindowControlComponent = CWindowControlFamily::Component;

class CWindowControlEvent final : public flash::CFlashFamilyEvent<CWindowControlFamily, CWindowControlEvent> {
 public:
  using CFlashFamilyEvent::CFlashFamilyEvent;

  // The lenient reading of an incoming payload (see the rules above).
  template <class Values>
  static bool ReadTableValues(const flash::CFlashMessageSpec& spec, const TiXmlElement& root, Values& values) {
    return flash::ReadLenientTableValues(spec, root, values);
  }

  // The desktop rectangle as x, y, right, bottom; the movie's rectangle as its four edges.
  void WriteMessage(flash::FlashMessageTag<flash::window_control::kSendDesktopBounds>, IKAVRAXMLWriter& writer,
                    const Gdiplus::RectF& desktop, const Gdiplus::RectF& movie);
  // The ratio with six decimals.
  void WriteMessage(flash::FlashMessageTag<flash::window_control::kSendZoomRatio>, IKAVRAXMLWriter& writer,
                    float ratio);
};
