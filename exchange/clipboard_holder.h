// The data object the program last put on the clipboard, and what becomes of it when the
// program or its document goes: SetClipboardDataObject and RenderClipboardOnExit.
//
// Rules: the holder keeps one reference of its own beside the clipboard's. The program's data
// objects let the holder go as soon as only the holder is left (ReleaseClipboardHolderIfLast
// from their Release), so another program taking the clipboard ends the object.
#pragma once

#include "platform/com/data_object.h"
#include "platform/ui/winuser.h"

// Empties the clipboard, holds the object and puts it on the clipboard; OleSetClipboard's answer.
HRESULT SetClipboardDataObject(IDataObject* object);
// Puts the held object's text formats on the clipboard as plain data, so that they outlive it.
void RenderClipboardOnExit(HWND window);
// The held object, borrowed; null when none.
IDataObject* ClipboardHolder();
// Called by a data object whose count has just dropped to one: lets the holder's reference go
// when it is that last one (true: the object is gone).
bool ReleaseClipboardHolderIfLast(IDataObject* object, ULONG count);
