// The measures of the message pages, in pixels.
#pragma once

#include "gallery/display/gallery_display.h"

namespace gallery_layout {
inline constexpr CGalleryMargins kMessageMargins{11, 11, 5, 11};
inline constexpr float kLabelSuggestionGap = 5;
inline constexpr float kBodyLinkGap = 7;
}  // namespace gallery_layout
