// What the two DIB targets do with a packed DIB they hold: the work the program does with a
// picture from a file or from the clipboard.
#pragma once

#include "platform/win/global_memory.h"

namespace fuzz {

// Reads the DIB's header facts, makes a device-dependent bitmap from it (decoding its pixels) and
// a DIB back from that bitmap, converts it to 24 bits, and makes its palette; everything made is
// freed again. Checks that a DIB whose layout the helpers accept gives a bitmap of its size.
void ExerciseGlobalDib(HGLOBAL dib);

}  // namespace fuzz
