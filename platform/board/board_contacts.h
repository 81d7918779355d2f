// The seam through which pen and touch contacts of the desktop reach the board connections.
//
// The window layer (or anything that reads a tablet or a touch screen) reports each contact on a
// window with FeedPointerContact, which lives in the platform library itself so that the window
// layer can call it without linking the devices; the board connections install themselves as
// its receiver. The connections attached to that window receive it as board
// events of the desktop board (board 1): a contact keeps one pointer id from its press to its
// release, and pens and touches that are down together get different ids. A contact on the
// window is projected (client pixels); a contact reported in board coordinates (0 to 4096 on
// both axes, as from a tablet not mapped to the screen) is not, and is clamped to that range.
#pragma once

#include <QPoint>
#include <functional>

#include "platform/win/types.h"

namespace platform::board {

constexpr int kDesktopBoard = 1;

struct CPointerContact {
  // kCancel ends the contact as kUp does, without finishing its stroke.
  enum class Phase { kDown, kMove, kUp, kHover, kCancel };
  long long id = 0;  // the source's own number of the contact (a Qt point id)
  Phase phase = Phase::kDown;
  QPoint point;
  bool boardCoordinates = false;
  int pressure = 0;  // 0 to 1023, the board's z
};

// Hands a contact to the receiver; nothing happens while there is none.
void FeedPointerContact(HWND window, const CPointerContact& contact);

// The receiver of the contacts (the board connections); an empty one removes it.
using PointerContactReceiver = std::function<void(HWND window, const CPointerContact& contact)>;
void SetPointerContactReceiver(PointerContactReceiver receiver);

}  // namespace platform::board
