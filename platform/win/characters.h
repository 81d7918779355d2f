// Character classes in the manner of IsCharAlpha: by the Unicode category of the character.
#pragma once

#include "platform/win/types.h"

BOOL IsCharAlphaW(WCHAR c);
BOOL IsCharAlphaNumericW(WCHAR c);
