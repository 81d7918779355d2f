// The pen tray family's two interfaces and the two values it shares with the pen position family:
// the program tells a subscribed movie which tool the page uses (a pen with its colours, width
// and opacity, the eraser, or no drawing tool); a movie can only ask for those messages, never
// change the tool.
//
// Rules: every message carries the movie id first and acts for that movie's subscriptions only.
// The four numbers of a board id are set by the senders and carried unchanged. Colours are 0 to
// 255 per component, taken from a 0x00BBGGRR colour.
#pragma once

#include <QString>

#include "flash/interfaces/flash_family_interface.h"

struct IKAVRAXMLWriter;

// A colour as the movies read it: red, green and blue in that order.
struct CRGBColour {
  int r = 0;
  int g = 0;
  int b = 0;

  // Element "color" holding "r", "g" and "b" as decimal text.
  void WriteXml(IKAVRAXMLWriter& writer) const;
  friend bool operator==(const CRGBColour&, const CRGBColour&) = default;
};

// What every pen and tool message begins with: its message code, a fixed identifier, the board
// and the tool code of the contact.
struct CBoardIDData {
  int id = 0;
  int pid = 0;
  int bid = 0;
  int tid = 0;

  // Elements "id", "pid", "bid" and "tid", in this order, as decimal text.
  void WriteXml(IKAVRAXMLWriter& writer) const;
  friend bool operator==(const CBoardIDData&, const CBoardIDData&) = default;
};

namespace flash {
inline const QString kPenTrayHostGuid = QStringLiteral("{2EFDFD40-536B-4ff0-AB5F-95092B7559DB}");
inline const QString kPenTrayLibGuid = QStringLiteral("{BE606A91-B868-4614-A3E4-BAE6B1A733B9}");

// The message codes of a board id (the pen position family's are 1 to 3).
enum BoardMessage : int { kBoardPenDown = 1, kBoardPenMove, kBoardPenUp, kBoardPenSelect, kBoardNoTool, kBoardEraser };
// The fixed identifier and the board every message names.
inline constexpr int kBoardPid = 0;
inline constexpr int kBoardBid = 1;

namespace pentray {
enum Message : size_t { kPenSelect, kNoTool, kEraser, kSubscribe, kUnsubscribe };
}
using CPenTraySignals = CFlashFamilySignals<
    FlashMessage<FlashDirection::kToMovie, void(int movieId, const CRGBColour& strokeColour, int thickness,
                                                const CRGBColour& fillColour, int opacity, const CBoardIDData& board)>,
    FlashMessage<FlashDirection::kToMovie, void(int movieId, const CBoardIDData& board)>,
    FlashMessage<FlashDirection::kToMovie, void(int movieId, const CBoardIDData& board)>,
    FlashMessage<FlashDirection::kSubscription, void(int movieId, const QString& messageName)>,
    FlashMessage<FlashDirection::kSubscription, void(int movieId, const QString& messageName)>>;
static_assert(CPenTraySignals::kHostOperations == 13 && CPenTraySignals::kLibOperations == 22);
}  // namespace flash

class IPenTrayHostComponent : public flash::IFlashFamilyInterface<flash::CPenTraySignals, flash::FlashSide::kHost> {
 public:
  virtual void SendPenSelect(int movieId, CRGBColour strokeColour, int thickness, CRGBColour fillColour, int opacity,
                             CBoardIDData board) {
    EmitMessage<flash::pentray::kPenSelect>(movieId, strokeColour, thickness, fillColour, opacity, board);
  }
  virtual void SendNoTool(int movieId, CBoardIDData board) { EmitMessage<flash::pentray::kNoTool>(movieId, board); }
  virtual void SendEraser(int movieId, CBoardIDData board) { EmitMessage<flash::pentray::kEraser>(movieId, board); }
  PAGORA_FLASH_SUBSCRIPTION_GROUP(Subscribe, flash::pentray::kSubscribe)
  PAGORA_FLASH_SUBSCRIPTION_GROUP(Unsubscribe, flash::pentray::kUnsubscribe)
};

class IPenTrayLibComponent : public flash::IFlashFamilyInterface<flash::CPenTraySignals, flash::FlashSide::kLib> {
 public:
  PAGORA_FLASH_CONNECT_GROUP(PenSelect, flash::pentray::kPenSelect)
  PAGORA_FLASH_CONNECT_GROUP(NoTool, flash::pentray::kNoTool)
  PAGORA_FLASH_CONNECT_GROUP(Eraser, flash::pentray::kEraser)
  PAGORA_FLASH_SUBSCRIPTION_GROUP(Subscribe, flash::pentray::kSubscribe)
  PAGORA_FLASH_SUBSCRIPTION_GROUP(Unsubscribe, flash::pentray::kUnsubscribe)
};
