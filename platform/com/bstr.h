// BSTR: the counted UTF-16 text of automation interfaces. The pointer addresses the characters;
// their length in bytes sits in the 32 bits before them, and a null follows them. A null BSTR is
// the empty text.
#pragma once

#include "platform/com/guid.h"
#include "platform/win/types.h"

using BSTR = OLECHAR*;

// A new BSTR holding the text up to its null (null for a null text or when memory runs out).
BSTR SysAllocString(const OLECHAR* text);
// A new BSTR of length characters copied from text (uninitialised but null-terminated for null).
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
// The length in characters; 0 for null.
UINT SysStringLen(BSTR text);
