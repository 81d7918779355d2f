/*
 * Prepares attachments for another program in two steps: FilesOf turns them into paths and
 * MakeFileList packs the paths into a data object. An attachment that yields no path is skipped
 * without an error, so the list can be shorter than the selection. An empty list gives no data
 * object, which callers have to expect.
 */
#include "Source/Main Executable/attachment_transfer.h"

#include "core/files/file_system.h"
#include "core/files/path.h"
#include "core/files/temp_files.h"
#include "document/attachment_files.h"
#include "platform/win/global_memory.h"

std::vector<QString> CAttachmentTransfer::FilesOf(const std::vector<IPublicAttachmentInfo*>& attachments,
                                                  bool copyOut) {
  std::vector<QString> paths;
  for (IPublicAttachmentInfo* attachment : attachments) {
    if (!attachment || attachment->GetKind() == kAttachmentWebLink) continue;
    // A shortcut's file is the link; other programs want what it points to.
    CFilePath file;
    if (attachment->GetKind() == kAttachmentFileLink) {
      QString target;
      attachment->GetTarget(&target);
      file = CFilePath(target);
    } else {
      attachment->GetFilePath(&file);
    }
    // Covers a shortcut without a target as well as a kept file without a path.
    if (file.IsEmpty()) continue;
    if (copyOut && attachment->GetKind() == kAttachmentFileCopy) {
      // The copy keeps the attachment's shown name where the scratch folder has it free.
      QString name;
      attachment->GetName(&name);
      const CFilePath shown(name);
      // The extension comes from the stored file, not from the shown name, so the copy keeps its
      // file type even if the name says otherwise.
      const CFilePath copy =
          MakeUniqueTempPath(file.GetExtension(), shown.GetTitle().isEmpty() ? file.GetTitle() : shown.GetTitle());
      // One failed copy drops that attachment and the rest still go out.
      if (copy.IsEmpty() || !CopyFilePath(file, copy, false)) continue;
      file = copy;
    }
    paths.push_back(file.ToString());
  }
  return paths;
}

IDataObject* CAttachmentTransfer::MakeFileList(const std::vector<QString>& paths) {
  if (paths.empty()) return nullptr;
  HGLOBAL block = CreateDropFilesBlock(paths);
  if (!block) return nullptr;
  auto* data = new CGlobalDataObject();
  const void* bytes = GlobalLock(block);
  data->SetBytes(CF_HDROP, bytes, GlobalSize(block));
  GlobalUnlock(block);
  // The block was made here and stays this function's to free, after the unlock; the caller
  // receives just the data object.
  GlobalFree(block);
  return data;
}
