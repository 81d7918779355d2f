// The host's rewrite of a Flash 8 (AVM1) movie: one DoAction added to its first frame that
// registers, for the page, the callbacks the player has no other way to offer: setting a variable
// by path ("hub:inbox" or "_level0.hub.inbox") and the timeline controls (play, stop, rewind,
// step forward and back, and whether the movie loops). The movie knows nothing of it.
//
// Looping: the player has no switch for it, so a second DoAction, just before the root
// timeline's last ShowFrame, stops the movie there while the variable kLoopVariable holds
// "false" (set by the loop callback, or as a flash variable from the start); a movie that jumps
// back by its own script still does, as it would in any player.
//
// Rules: only a movie our reader accepted is rewritten, and only an AVM1 one of version 6 or
// later (strings are UTF-8 from version 6; ActionScript 3 movies cannot run AVM1 actions). The
// actions go after a leading FileAttributes tag (which must stay first) and before everything
// else; the header's length is made to match. Anything else is answered unchanged.
#pragma once

#include <QByteArray>
#include <QString>

#include "flash/player/swf_movie.h"

namespace flash {

// The names the callbacks are registered under.
inline const QString kSetVariableCallback = QStringLiteral("pagora_set");
inline const QString kPlayCallback = QStringLiteral("pagora_play");
inline const QString kStopCallback = QStringLiteral("pagora_stop");
inline const QString kRewindCallback = QStringLiteral("pagora_rewind");
inline const QString kForwardCallback = QStringLiteral("pagora_forward");
inline const QString kBackCallback = QStringLiteral("pagora_back");
// loop("true" or "false"): whether the movie starts again after its last frame.
inline const QString kLoopCallback = QStringLiteral("pagora_loop");
// The root timeline's variable the loop test reads; "false" stops the movie at its last frame.
inline const QString kLoopVariable = QStringLiteral("pagora_loop");

// Whether the movie takes the rewrite.
bool TakesHostCallbacks(const SwfMovie& movie);
// The movie's bytes with the callbacks added, or its bytes unchanged when it does not take them.
QByteArray AddHostCallbacks(const SwfMovie& movie);

}  // namespace flash
