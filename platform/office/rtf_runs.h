// RtfToRuns: the text of an RTF text as runs of one font size each, which is all the
// presentation server keeps of formatted text.
//
// Rules: groups of the header (font, colour and style tables, "\*" destinations, pictures) are
// left out; "\par" and "\line" end a paragraph with "\r" (but for the text's last one); "\'hh"
// is a Windows-1252 character and "\uN" a UTF-16 unit (its one fallback character skipped); "\fsN" (half points) starts
// a new run when the size changes; the default size is 12 points. Malformed input gives what could be read, never more
// than the text holds; nesting deeper than 64 groups is read as flat.
#pragma once

#include <QString>
#include <vector>

#include "platform/office/presentation_model.h"

namespace platform::office {

std::vector<TextRun> RtfToRuns(const QString& rtf);

}  // namespace platform::office
