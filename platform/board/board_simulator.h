// Simulated boards for tests: a script of events (pens down, moving and up, tool changes from
// the pen tray, the Print, Next, Previous and Clear buttons, boards coming and going) that every
// board connection receives as it would from a board.
#pragma once

#include <QString>
#include <vector>

#include "platform/board/kbsdk.h"

namespace platform::board {

// The pointer id of a board's pen (pens count from 1).
constexpr int PointerId(int board, int pen) { return board * kPointersPerBoard + pen; }

CBoardEvent PenDown(int pointerId, int x, int y, bool projected = true);
CBoardEvent PenMove(int pointerId, int x, int y, bool projected = true);
CBoardEvent PenUp(int pointerId, int x, int y, bool projected = true);
CBoardEvent ToolChange(int pointerId, const QString& xml);
CBoardEvent BoardObjects(const QString& xml);
CBoardEvent Button(CBoardEvent::Kind button, int board);  // kPrint, kNext, kPrevious, kClear
CBoardEvent Connection(int board, bool connected);

// Queues the script on every board connection; connection changes also change what
// KBSDKIsABoardConnected answers.
void SimulateBoardEvents(const std::vector<CBoardEvent>& script);
// Forgets the simulated boards' connections.
void ResetSimulatedBoards();

}  // namespace platform::board
