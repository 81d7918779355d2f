// The pen position family's two interfaces: the program passes a pen stroke over a Flash object
// to its subscribed movie (down, moves, up, in the movie's own coordinates), and the movie answers
// whether it consumed the pen input and whether it wants smoothed moves. The Flash page object
// listens to the two answers on the host side.
//
// Rules: every message carries the movie id first; a listener acts only for its own movie. z is
// always 0 as the program sends it. The colour and board values are the pen tray family's.
#pragma once

#include <QString>

#include "flash/interfaces/flash_family_interface.h"
#include "flash/interfaces/pen_tray_components.h"

namespace flash {
inline const QString kPenHostGuid = QStringLiteral("{9FC376F6-5354-4c02-BC1F-174E55CB6843}");
inline const QString kPenLibGuid = QStringLiteral("{1CE5FDF4-0C0C-495b-9F48-C7C29BD5E4EA}");

namespace pen {
enum Message : size_t { kPenDown, kPenMove, kPenUp, kSubscribe, kUnsubscribe, kEventConsumed, kSmoothInk };
}
using CPenSignals = CFlashFamilySignals<
    FlashMessage<FlashDirection::kToMovie, void(int movieId, float x, float y, float z, const CRGBColour& colour,
                                                int thickness, const CBoardIDData& board)>,
    FlashMessage<FlashDirection::kToMovie, void(int movieId, float x, float y, float z, const CBoardIDData& board)>,
    FlashMessage<FlashDirection::kToMovie, void(int movieId, float x, float y, float z, const CBoardIDData& board)>,
    FlashMessage<FlashDirection::kSubscription, void(int movieId, const QString& messageName)>,
    FlashMessage<FlashDirection::kSubscription, void(int movieId, const QString& messageName)>,
    FlashMessage<FlashDirection::kToProgram, void(int movieId, bool consumed)>,
    FlashMessage<FlashDirection::kToProgram, void(int movieId, bool on)>>;
static_assert(CPenSignals::kHostOperations == 21 && CPenSignals::kLibOperations == 24);
}  // namespace flash

class IPenHostComponent : public flash::IFlashFamilyInterface<flash::CPenSignals, flash::FlashSide::kHost> {
 public:
  virtual void SendPenDown(int movieId, float x, float y, float z, CRGBColour colour, int thickness,
                           CBoardIDData board) {
    EmitMessage<flash::pen::kPenDown>(movieId, x, y, z, colour, thickness, board);
  }
  virtual void SendPenMove(int movieId, float x, float y, float z, CBoardIDData board) {
    EmitMessage<flash::pen::kPenMove>(movieId, x, y, z, board);
  }
  virtual void SendPenUp(int movieId, float x, float y, float z, CBoardIDData board) {
    EmitMessage<flash::pen::kPenUp>(movieId, x, y, z, board);
  }
  PAGORA_FLASH_SUBSCRIPTION_GROUP(Subscribe, flash::pen::kSubscribe)
  PAGORA_FLASH_SUBSCRIPTION_GROUP(Unsubscribe, flash::pen::kUnsubscribe)
  PAGORA_FLASH_CONNECT_GROUP(EventConsumed, flash::pen::kEventConsumed)
  PAGORA_FLASH_CONNECT_GROUP(SmoothInk, flash::pen::kSmoothInk)
};

class IPenLibComponent : public flash::IFlashFamilyInterface<flash::CPenSignals, flash::FlashSide::kLib> {
 public:
  PAGORA_FLASH_CONNECT_GROUP(PenDown, flash::pen::kPenDown)
  PAGORA_FLASH_CONNECT_GROUP(PenMove, flash::pen::kPenMove)
  PAGORA_FLASH_CONNECT_GROUP(PenUp, flash::pen::kPenUp)
  PAGORA_FLASH_SUBSCRIPTION_GROUP(Subscribe, flash::pen::kSubscribe)
  PAGORA_FLASH_SUBSCRIPTION_GROUP(Unsubscribe, flash::pen::kUnsubscribe)
  virtual void EventConsumed(int movieId, bool consumed) { EmitMessage<flash::pen::kEventConsumed>(movieId, consumed); }
  virtual void SmoothInk(int movieId, bool on) { EmitMessage<flash::pen::kSmoothInk>(movieId, on); }
};
