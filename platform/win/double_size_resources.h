// The resource type of the program's pictures drawn at twice their size, beside their "PNG"
// resources of the same number: a screen of more than one device pixel per unit shows a "PNG"
// picture with its pixels doubled, the double-size one sharp.
//
// Rules: a double-size picture is the same artwork as the "PNG" one, drawn (not scaled) at twice
// its width and height; a number without one has only its "PNG" picture.
#pragma once

#include "platform/win/types.h"

inline constexpr WCHAR kDoubleSizePngType[] = u"PNG2X";
