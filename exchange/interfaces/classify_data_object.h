// ClassifyDataObject: what kind of content clipboard or drag data holds, for the drop targets.
//
// Rules: answers one of the DROPKIND_ codes of exchange/clipboard_formats.h (0 for nothing the
// program can paste); the out flag tells whether it is this process's private content. The
// sound mask is the sound converter's format mask. The clipboard subsystem implements it.
#pragma once

#include "platform/win/types.h"

struct IDataObject;

int ClassifyDataObject(IDataObject* dataObject, bool* isPrivate, DWORD soundMask);
