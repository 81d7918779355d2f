// What the main window does for its view beyond commands: the pieces that do not need the window,
// kept apart so they can be tried alone — the clipboard's picture as a file, the converter
// program a media file goes to, and how a link target the document hands over is read.
//
// Rules: a link target is read without touching the disk; the clipboard is opened only for the
// moment its picture is copied out; a converter runs from an argument vector (program, input,
// output), never through a shell, and succeeded only when it ends with status 0 and its output
// exists and is not empty. UI thread only.
#pragma once

#include <QString>

#include "core/files/path.h"
#include "platform/win/types.h"

class CAppSettings;

// The clipboard's device-independent bitmap saved as a PNG file in the scratch folder; empty
// when the clipboard holds none, or one that cannot be read.
CFilePath SaveClipboardBitmap(HWND owner);

// The converter program for the source's type: the sound converter for a sound type its mask
// names, the video converter for a video type its mask names; empty for any other file.
QString ChooseMediaConverter(const CAppSettings& settings, const CFilePath& source);
// Runs the converter from the source to the destination within the time limit.
bool RunMediaConverter(const QString& program, const CFilePath& source, const CFilePath& destination,
                       DWORD timeLimitMs);

// What a link target the document hands to the main window names.
enum class CLinkTargetKind {
  Address,     // a web or mail address
  Attachment,  // "attachments/" and the stored file's name
  File,        // any other text: a path
};
CLinkTargetKind ClassifyOpenTarget(const QString& target);
// The attachments model's key of an attachment target ("attachments/name", whatever the case of
// the prefix); empty when no name follows the prefix.
QString AttachmentKeyOfTarget(const QString& target);
// Whether a linked file is opened as a document of the viewer itself.
bool IsViewerDocumentFile(const CFilePath& file);
