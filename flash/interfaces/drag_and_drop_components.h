// The drag-and-drop family's two interfaces: a movie on a page as an OLE drop target (told when a
// drag enters, moves over, leaves and drops, and saying which kinds of data it takes) and as a drag
// source (asking the program to drag data it supplies, or a rectangle of its picture).
//
// Rules: every handler receives the movie id of the message and acts only for its own movie. The
// four drop notifications reach only listeners whose movie subscribed to them. The operations are
// declared one line per message in the signals' order; the counts are checked below. Texts are
// Unicode both ways.
#pragma once

#include <QString>

#include "flash/interfaces/flash_family_interface.h"
#include "platform/win/types.h"

namespace flash {
inline const QString kDragAndDropHostGuid = QStringLiteral("{8C3EE321-B79C-45ad-ADE4-C04188647EF0}");
inline const QString kDragAndDropLibGuid = QStringLiteral("{2A6144C3-BE33-468e-B040-559B52EE5023}");

namespace drag_and_drop {
enum Message : size_t {
  kSubscribe,
  kUnsubscribe,
  kEnter,
  kDrop,
  kDoDragDrop,
  kDoDragScreenCapture,
  kLeave,
  kOver,
  kSupportedType,
  kMessageCount
};
using Subscription = FlashMessage<FlashDirection::kSubscription, void(int movieId, const QString& messageName)>;
using DataNotice = FlashMessage<FlashDirection::kToMovie, void(int movieId, const QString& data, const QString& type)>;
}  // namespace drag_and_drop

using CDragAndDropSignals = CFlashFamilySignals<
    drag_and_drop::Subscription, drag_and_drop::Subscription, drag_and_drop::DataNotice, drag_and_drop::DataNotice,
    FlashMessage<FlashDirection::kToProgram, void(int movieId, const QString& data, const QString& type)>,
    FlashMessage<FlashDirection::kToProgram, void(int movieId, const RECT& area)>,
    FlashMessage<FlashDirection::kToMovie, void(int movieId)>,
    FlashMessage<FlashDirection::kToMovie, void(int movieId, int x, int y)>,
    FlashMessage<FlashDirection::kToProgram, void(int movieId, const QString& types)>>;
static_assert(CDragAndDropSignals::kCount == drag_and_drop::kMessageCount);
static_assert(CDragAndDropSignals::kHostOperations == 26 && CDragAndDropSignals::kLibOperations == 29);
}  // namespace flash

// The program's side: the drop notifications it sends, the drags and the accepted types it hears.
class IDragAndDropHostComponent
    : public flash::IFlashFamilyInterface<flash::CDragAndDropSignals, flash::FlashSide::kHost> {
 public:
  PAGORA_FLASH_SUBSCRIPTION_GROUP(OnSubscribe, flash::drag_and_drop::kSubscribe)
  PAGORA_FLASH_SUBSCRIPTION_GROUP(OnUnsubscribe, flash::drag_and_drop::kUnsubscribe)
  // The data of an entering drag is empty; its type is the kind word of the dragged content.
  virtual void DragDropEnter(int movieId, QString data, QString type) {
    EmitMessage<flash::drag_and_drop::kEnter>(movieId, data, type);
  }
  // One per dropped item: its "dnddata" XML and its kind word.
  virtual void DragDropDrop(int movieId, QString data, QString type) {
    EmitMessage<flash::drag_and_drop::kDrop>(movieId, data, type);
  }
  PAGORA_FLASH_CONNECT_GROUP(DoDragDrop, flash::drag_and_drop::kDoDragDrop)
  PAGORA_FLASH_CONNECT_GROUP(DoDragScreenCapture, flash::drag_and_drop::kDoDragScreenCapture)
  // Also sent when a dropped item cannot be described to the movie.
  virtual void DragDropLeave(int movieId) { EmitMessage<flash::drag_and_drop::kLeave>(movieId); }
  // The pointer in the movie's own coordinates.
  virtual void DragDropOver(int movieId, int x, int y) { EmitMessage<flash::drag_and_drop::kOver>(movieId, x, y); }
  PAGORA_FLASH_CONNECT_GROUP(SupportedType, flash::drag_and_drop::kSupportedType)
};

// The listeners' side.
class IDragAndDropLibComponent
    : public flash::IFlashFamilyInterface<flash::CDragAndDropSignals, flash::FlashSide::kLib> {
 public:
  PAGORA_FLASH_SUBSCRIPTION_GROUP(OnSubscribe, flash::drag_and_drop::kSubscribe)
  PAGORA_FLASH_SUBSCRIPTION_GROUP(OnUnsubscribe, flash::drag_and_drop::kUnsubscribe)
  PAGORA_FLASH_CONNECT_GROUP(DragDropEnter, flash::drag_and_drop::kEnter)
  PAGORA_FLASH_CONNECT_GROUP(DragDropDrop, flash::drag_and_drop::kDrop)
  virtual void DoDragDrop(int movieId, QString data, QString type) {
    EmitMessage<flash::drag_and_drop::kDoDragDrop>(movieId, data, type);
  }
  virtual void DoDragScreenCapture(int movieId, RECT area) {
    EmitMessage<flash::drag_and_drop::kDoDragScreenCapture>(movieId, area);
  }
  PAGORA_FLASH_CONNECT_GROUP(DragDropLeave, flash::drag_and_drop::kLeave)
  PAGORA_FLASH_CONNECT_GROUP(DragDropOver, flash::drag_and_drop::kOver)
  virtual void SupportedType(int movieId, QString types) {
    EmitMessage<flash::drag_and_drop::kSupportedType>(movieId, types);
  }
};
