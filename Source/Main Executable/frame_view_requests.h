// CFrameViewRequests: what the main window does for its view beyond commands — the board's page
// buttons and new page, Clear Page, the clipboard's picture, the media converter, the link marks
// and the link targets the document hands over — and the pieces of it that need no window, kept
// apart so they can be tried alone (the clipboard's picture as a file, the converter program a
// media file goes to, how a link target is read).
//
// Rules: the window owns its requests and outlives them; they keep no state of the window's own
// but the linked document waiting to be opened. A link target is read without touching the disk;
// the clipboard is opened only for the moment its picture is copied out; a converter runs from an
// argument vector (program, input, output), never through a shell, and succeeded only when it
// ends with status 0 and its output exists and is not empty. UI thread only.
#pragma once

#include <QString>

#include "core/files/path.h"
#include "platform/win/types.h"

class CAppSettings;
class CMainWindow;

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

class CFrameViewRequests {
 public:
  explicit CFrameViewRequests(CMainWindow& frame) : m_frame(frame) {}
  CFrameViewRequests(const CFrameViewRequests&) = delete;
  CFrameViewRequests& operator=(const CFrameViewRequests&) = delete;

  // The board's page buttons.
  void ShowNextPage();
  void ShowPreviousPage();
  // False when the page holds nothing: an empty page records no undo step.
  bool ClearCurrentPage();
  // The board's new page: after the current one, unless that one is blank.
  void InsertPageAfterCurrent();
  // The clipboard's picture onto the current page as a Paste step; false when none landed.
  bool PasteClipboardBitmap();
  void StopLinkMarks();
  bool ConvertMediaFile(const CFilePath& source, const CFilePath& destination);
  // 0 handled, 1 nothing there to open.
  int OpenLinkTarget(const QString& target);
  // The posted opening of a linked document; false for any other message.
  bool OnPostedMessage(UINT message);

 private:
  int OpenLinkedAttachment(const QString& key);
  int OpenLinkedFile(const CFilePath& file);

  CMainWindow& m_frame;
  QString m_linkedDocument;
};
