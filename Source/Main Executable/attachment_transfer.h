// CAttachmentTransfer: attachments handed to other programs as files, on the clipboard (Copy,
// Cut) and in drags out of the attachments list.
//
// Rules:
// - Other programs get a CF_HDROP file list, which reaches them as text/uri-list.
// - For a cut, kept files are copied out to the scratch folder first and the list names the
//   copies: the attachments' own files go with the attachments, and a program that pastes
//   later must still find the files. A shortcut names its target, which stays where it is.
// - Web addresses have no file and are left out. UI thread only.
#pragma once

#include <QString>
#include <vector>

#include "platform/com/data_object.h"

struct IPublicAttachmentInfo;

class CAttachmentTransfer {
 public:
  // The files of the attachments for another program; copies in the scratch folder when
  // copyOut is set (a cut). An attachment whose file cannot be copied is left out.
  static std::vector<QString> FilesOf(const std::vector<IPublicAttachmentInfo*>& attachments, bool copyOut);
  // A data object offering the paths as CF_HDROP (one reference for the caller); null for none.
  static IDataObject* MakeFileList(const std::vector<QString>& paths);
};
