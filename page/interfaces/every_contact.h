// The contact value that names every contact at once, for the calls that end contacts without a
// release (the page's CancelContact, the layers' OnContactCancelled). Real contacts are 16-bit
// (0 the mouse, others board pointers), so this value is none of them.
#pragma once

#include "platform/win/types.h"

constexpr LONG kEveryContact = -1;
