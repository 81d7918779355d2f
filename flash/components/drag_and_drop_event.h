// The drag-and-drop family: a movie registered with "register" of type "DragDropListener" takes
// drops (after subscribing to the notifications it wants), says which kinds of data it accepts,
// and starts drags of data or of a rectangle of its picture.
//
// Rules: the family is its table plus two handlers. The capture area's four coordinates are
// attributes of a "capturearea" child, each its leading decimal digits (0 when it has none or is
// missing); without the child nothing is sent. A drop's data goes into the movie as XML when it is
// well-formed XML (the program's "dnddata"), otherwise as escaped text, so the message always
// parses. The pattern's rules (flash_family.h) hold otherwise.
#pragma once

#include <array>

#include "flash/components/flash_family.h"
#include "flash/interfaces/drag_and_drop_components.h"

class CDragAndDropEvent;

struct CDragAndDropFamily {
  using Signals = flash::CDragAndDropSignals;
  using Event = CDragAndDropEvent;
  using Component =
      flash::CFlashFamilyComponent<CDragAndDropFamily, IDragAndDropHostComponent, IDragAndDropLibComponent>;
  using Lib = IDragAndDropLibComponent;

  static inline const QString kLibGuid = flash::kDragAndDropLibGuid;
  static inline const QString kRegisterType = QStringLiteral("DragDropListener");
  static inline const std::pair<QString, QString> kInterfaces[] = {
      {flash::kDragAndDropHostGuid, QStringLiteral("idraganddrophostcomponents")},
      {flash::kDragAndDropLibGuid, QStringLiteral("idraganddroplibcomponents")},
  };
  // Its events connect to the communication component first.
  static constexpr bool kLibFirst = false;

  using P = flash::FlashPayload;
  static constexpr auto kIn = flash::FlashDirection::kToProgram;
  static constexpr auto kOut = flash::FlashDirection::kToMovie;
  static constexpr auto kSub = flash::FlashDirection::kSubscription;
  static constexpr std::array<flash::CFlashMessageSpec, 9> kMessages = {{
      {"OnSubscribe", kSub, {{P::kRootText}}},
      {"OnUnsubscribe", kSub, {{P::kRootText}}},
      {"dragDropEnter",
       kOut,
       {{P::kFixedChild, "id", "25"}, {P::kChildText, "data"}, {P::kChildText, "dataType"}},
       true},
      {"dragDropDrop", kOut, {{P::kByHandler}}, true},
      {"doDragDrop", kIn, {{P::kChildText, "data"}, {P::kChildText, "dataType"}}},
      {"doDragScreenCapture", kIn, {{P::kByHandler}}},
      {"dragDropLeave", kOut, {{P::kFixedChild, "id", "26"}}, true},
      {"dragDropOver", kOut, {{P::kFixedChild, "id", "28"}, {P::kChildText, "x"}, {P::kChildText, "y"}}, true},
      {"SupportedType", kIn, {{P::kRootText}}},
  }};
};
static_assert(flash::CheckFamilyTable<CDragAndDropFamily>());

using CDragAndDropComponent = CDragAndDropFamily::Component;

class CDragAndDropEvent final : public flash::CFlashFamilyEvent<CDragAndDropFamily, CDragAndDropEvent> {
 public:
  using CFlashFamilyEvent::CFlashFamilyEvent;

  void ReadMessage(flash::FlashMessageTag<flash::drag_and_drop::kDoDragScreenCapture>, const TiXmlElement& root,
                   IDragAndDropLibComponent& lib);
  void WriteMessage(flash::FlashMessageTag<flash::drag_and_drop::kDrop>, IKAVRAXMLWriter& writer, const QString& data,
                    const QString& type);
};
