// FrameToDib: one frame as a scanner delivers it through SANE (outside data: its parameters and
// bytes come from the device's driver) turned into the packed DIB the acquisition hands over.
//
// Rules: the result is a new movable block holding a BITMAPINFOHEADER and bottom-up 24-bit rows;
// null for parameters that are not gray or RGB at 1, 8 or 16 bits (RGB not at 1), for a line
// shorter than its pixels need, and for more than 100 million pixels. Lines beyond the bytes
// given are left out. 16-bit samples are in the machine's order and keep their high byte; a set
// bit of line art is black. It is part of the platform library, free of SANE, so it can be fuzzed.
#pragma once

#include <cstddef>

#include "platform/win/types.h"

namespace platform::twain {

// format: 0 gray, 1 RGB.
HGLOBAL FrameToDib(int format, int depth, int pixelsPerLine, int bytesPerLine, int lines, const BYTE* data,
                   size_t size);

}  // namespace platform::twain
