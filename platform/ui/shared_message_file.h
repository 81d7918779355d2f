// The file of registered message names that the user's running programs share (in the runtime
// folder, "messages"): one line per name, "NUMBER<tab>NAME", appended under a lock by the first
// program that registers the name, so every program gives one name the same number.
//
// Rules: the file is outside data (any program of the user may write it), so a line counts only
// when its number lies in the registered range (kFirstRegisteredMessage to 0xFFFF): a number
// below it would turn a name into a system message, one above it would end the handing out of
// numbers. Names compare without case. A name that cannot be one line that reads back as itself
// (a line break in it, a lone surrogate) is never written. Pure functions of the bytes: the
// caller reads, locks and writes the file.
#pragma once

#include <QByteArray>
#include <QString>

#include "platform/win/types.h"

namespace platform::ui {

struct CSharedMessageLookup {
  UINT id = 0;    // the name's number in the file; 0 when it has none
  UINT next = 0;  // the number a new name gets; 0 when the range is used up
};

CSharedMessageLookup LookUpSharedMessage(const QByteArray& content, const QString& name);

// The bytes to append to the file's content that give the name its number (its line, after a
// line break when the content's last line lacks one); empty when the name cannot be one line.
QByteArray SharedMessageEntry(const QByteArray& content, UINT id, const QString& name);

}  // namespace platform::ui
