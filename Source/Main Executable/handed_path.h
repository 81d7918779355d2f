// The path one viewer hands the running viewer to open (running_viewer.h), as the running viewer
// reads it from the WM_COPYDATA that carries it.
//
// Rules: the data comes from another program, so a path is taken only whole: under our tag, as
// UTF-16 text of whole characters without a null among them, at most kMaxHandedPathCharacters
// long, absolute (the sender's working folder is not ours), and a file name this system can
// spell (it encodes to the file system's bytes and decodes back to itself). No windows here.
#pragma once

#include <QString>

#include "platform/ui/ipc.h"

// The tag of a WM_COPYDATA that holds a path to open.
inline constexpr ULONG_PTR kHandedPathTag = 0x5047464F;
inline constexpr int kMaxHandedPathCharacters = 4096;

// The path the data holds; empty unless it is one as the rules say.
QString HandedPath(const COPYDATASTRUCT* data);
