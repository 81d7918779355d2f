// ClassifyDataObject: whether clipboard or drag data holds content the program can paste.
//
// Rules: true for the program's own private content or files of accepted kinds; the out flag
// tells whether it is private content. The clipboard subsystem implements it.
#pragma once

#include "platform/win/types.h"

struct IDataObject;

bool ClassifyDataObject(IDataObject* dataObject, bool* isPrivate, DWORD flags);
