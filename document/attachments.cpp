// The attachments model, its controller and the undo step of attachment changes.
#include "document/attachments.h"

#include "core/files/file_system.h"
#include "core/files/links.h"
#include "core/win/file_queries.h"
#include "core/xml/xml_writer.h"
#include "document/document_services.h"
#include "document/temp_file_manager.h"
#include "document/undo_kinds.h"

namespace {

// These values must match what the services' two confirm calls return. In CheckName any answer
// other than the two kinds of no means overwrite, while attaching a program file needs exactly
// kAnswerYes.
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 2;
constexpr int kAnswerNoToAll = 3;
constexpr int kAnswerYesToAll = 7;

// The text after the last separator of either kind (stored paths may use "\").
QString FileNameOf(const QString& path) {
  // lastIndexOf gives -1 when nothing is found, so the maximum is the later separator. In
  // "C:\docs/a.txt" these are 2 and 7, and the result is "a.txt". A path ending in a separator
  // gives empty text.
  const int cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
  return cut < 0 ? path : path.mid(cut + 1);
}

}  // namespace

// --- model ---

CAttachmentsModel::CAttachmentsModel(const CFolderPath& workingFolder) : m_files(workingFolder) {}

// This also succeeds for a removed attachment: m_files keeps its info after the name has left
// m_names.
HRESULT CAttachmentsModel::GetAttachmentInfo(const QString& name, IPublicAttachmentInfo** info) {
  *info = m_files.Find(name);
  return *info ? S_OK : E_FAIL;
}

void CAttachmentsModel::OpenAttachmentStream(CComPtr<IStream>* stream, const QString& name) {
  *stream = nullptr;
  if (IPublicAttachmentInfo* info = m_files.Find(name)) info->OpenStream(stream);
}

// Searches m_names rather than all stored infos, so removed attachments do not count as taken
// names. A negative kind matches every kind; the first match in list order wins, ignoring case.
QString CAttachmentsModel::FindDisplayName(const QString& displayName, int kind) {
  for (const QString& name : m_names) {
    IPublicAttachmentInfo* info = m_files.Find(name);
    if (!info || (kind >= 0 && info->GetKind() != kind)) continue;
    QString shown;
    info->GetName(&shown);
    if (shown.compare(displayName, Qt::CaseInsensitive) == 0) return name;
  }
  return QString();
}

void CAttachmentsModel::FindByDisplayName(QString* name, const QString& displayName) {
  *name = FindDisplayName(displayName, -1);
}

void CAttachmentsModel::FindByDisplayNameAndKind(QString* name, const QString& displayName, int kind) {
  *name = FindDisplayName(displayName, kind);
}

// An empty list answers true.
bool CAttachmentsModel::AreAllFileLinks() {
  for (const QString& name : m_names) {
    IPublicAttachmentInfo* info = m_files.Find(name);
    if (!info || info->GetKind() != kAttachmentFileLink) return false;
  }
  return true;
}

// Creating the file and info is not enough: an attachment belongs to the document only once its
// name is in m_names. Undo steps and change notices are left to the controller.
QString CAttachmentsModel::AddAttachment(int kind, const QString& displayName, const QString& pathOrAddress) {
  QString name;
  switch (kind) {
    case kAttachmentFileCopy: name = m_files.AddFileCopy(displayName, CFilePath(pathOrAddress)); break;
    case kAttachmentFileLink: name = m_files.AddFileLink(displayName, CFilePath(pathOrAddress)); break;
    case kAttachmentWebLink: name = m_files.AddWebLink(displayName, pathOrAddress); break;
    default: return QString();
  }
  if (!name.isEmpty()) m_names.push_back(name);
  return name;
}

// Only the name goes; the info and file stay in m_files, so that SetNames can bring the attachment
// back on undo.
HRESULT CAttachmentsModel::RemoveName(const QString& name) {
  const auto found = std::find(m_names.begin(), m_names.end(), name);
  if (found == m_names.end()) return E_INVALIDARG;
  m_names.erase(found);
  return S_OK;
}

// Only the first file copy whose display name equals the file name of path is compared. Find
// cannot give null here, since FindDisplayName returns only names that have an info.
QString CAttachmentsModel::FindIdenticalFile(const CFilePath& path) {
  const QString name = FindDisplayName(path.GetName(), kAttachmentFileCopy);
  if (name.isEmpty()) return QString();
  CFilePath existing;
  m_files.Find(name)->GetFilePath(&existing);
  // Equal size and checksum are only a hint: a different file of the same name must not vanish.
  return FilesHaveSameContent(existing, path) ? name : QString();
}

QString CAttachmentsModel::AddExistingFile(const CFilePath& path, const QString& displayName) {
  if (!FileExists(path)) return QString();
  const QString name = m_files.RegisterExistingFile(path, displayName);
  if (!name.isEmpty()) m_names.push_back(name);
  return name;
}

// --- controller ---

void CAttachmentsController::EndBatch() {
  // Answers given for all files hold for one batch only. A zero m_pending is also how AddFile
  // recognises a lone add.
  m_pending = 0;
  m_yesToAll = m_noToAll = false;
}

// Returns how many files were not added. With three files of which one is declined, m_pending goes
// from 3 to 1 and 1 is returned.
int CAttachmentsController::AddAttachments(const std::vector<CFilePath>& files, bool asLinks) {
  // Recorded before the first change, because the record copies the list of names when it is
  // constructed.
  RecordUndo(UNDO_ADD_ATTACHMENT);
  const int count = static_cast<int>(files.size());
  m_pending = count;
  for (const CFilePath& file : files) {
    // The files left over stay in m_pending and so count as not added.
    if (m_noToAll) break;
    if (asLinks) {
      AddFileLink(file);
    } else {
      // Passing true skips the search for an identical file; a taken name is still asked about in
      // CheckName.
      AddFile(file, true);
    }
  }
  const int notAdded = m_pending;
  // Nothing was added, so the step recorded above would undo nothing. It is still on top because
  // web links inside a batch record no step of their own.
  if (notAdded == count) delete m_services->DropTopUndo();
  EndBatch();
  return notAdded;
}

void CAttachmentsController::AddAttachment(QString* name, const CFilePath& file, bool alwaysAdd) {
  RecordUndo(UNDO_ADD_ATTACHMENT);
  *name = AddFile(file, alwaysAdd);
  // A successful lone add has taken m_pending from 0 to -1 in AddChecked; this puts it back to 0
  // for the next one.
  EndBatch();
}

QString CAttachmentsController::AddChecked(int kind, const QString& displayName, const QString& pathOrAddress) {
  const QString name = m_model->AddAttachment(kind, displayName, pathOrAddress);
  if (name.isEmpty()) {
    m_services->ReportCannotAddAttachment();
  } else {
    // Counted down only on success, which is what makes the remainder in AddAttachments the number
    // not added.
    --m_pending;
  }
  m_services->OnAttachmentsChanged();
  return name;
}

QString CAttachmentsController::AddFile(const CFilePath& original, bool alwaysAdd) {
  if (!FileExists(original)) return QString();
  if (original.IsInternetShortcut()) {
    const QString address = ResolveInternetShortcut(original);
    // Inside a batch the batch's own undo step covers the link; alone it records its own.
    if (m_pending > 0) {
      return CheckName(original.GetName(), kAttachmentWebLink)
                 ? AddChecked(kAttachmentWebLink, original.GetName(), address)
                 : QString();
    }
    QString name;
    AddWebLink(&name, original.GetName(), address);
    return name;
  }
  CFilePath path = original;
  QString universal;
  // The universal name is used only when the call answers 0 with a non-empty text. Existence is
  // then tested again, since path may have changed.
  if (GetUniversalName(path.ToString(), universal) == 0 && !universal.isEmpty()) path = CFilePath(universal);
  if (!FileExists(path)) {
    m_services->ReportAttachmentMissing();
    return QString();
  }
  if (IsDirectoryPath(path)) return QString();
  if (path.IsShellLink()) {
    const CFilePath target = ResolveShellLink(path);
    // A link that does not resolve is kept as the file to attach; the test for program files below
    // then asks about it, as IsShellLink still holds.
    if (!target.IsEmpty()) {
      if (IsDirectoryPath(target)) return QString();
      path = target;
    }
  }
  if (IsExecutableFile(path) || path.IsShellLink()) {
    if (m_services->ConfirmAttachProgramFile(FileNameOf(path)) != kAnswerYes) return QString();
  }
  if (!alwaysAdd) {
    const QString identical = m_model->FindIdenticalFile(path);
    // The existing attachment's name is returned as if it had been added, but the list and
    // m_pending stay as they are.
    if (!identical.isEmpty()) return identical;
  }
  const QString displayName = FileNameOf(path);
  if (!CheckName(displayName, kAttachmentFileCopy)) return QString();
  return AddChecked(kAttachmentFileCopy, displayName, path);
}

QString CAttachmentsController::AddFileLink(const CFilePath& original) {
  // An Internet shortcut becomes a web link even when file links were asked for. The false has no
  // effect, as the shortcut branch of AddFile returns before reading it.
  if (original.IsInternetShortcut()) return AddFile(original, false);
  CFilePath path = original;
  if (path.IsShellLink()) path = ResolveShellLink(path);
  if (!FileExists(path)) {
    m_services->ReportAttachmentMissing();
    return QString();
  }
  const QString displayName = FileNameOf(path);
  if (!CheckName(displayName, kAttachmentFileLink)) return QString();
  return AddChecked(kAttachmentFileLink, displayName, path);
}

void CAttachmentsController::AddWebLink(QString* name, const QString& displayName, const QString& address) {
  name->clear();
  // A refused name leaves *name empty and records no undo step.
  if (!CheckName(displayName, kAttachmentWebLink)) return;
  RecordUndo(UNDO_ADD_ATTACHMENT);
  *name = m_model->AddAttachment(kAttachmentWebLink, displayName, address);
  if (name->isEmpty()) m_services->ReportCannotAddAttachment();
  m_services->OnAttachmentsChanged();
}

// Answers whether the add may go on, and has a side effect: agreeing to overwrite removes the
// existing attachment at once. Only attachments of the same kind collide, so a copy and a link may
// share a display name.
bool CAttachmentsController::CheckName(const QString& displayName, int kind) {
  QString existing;
  m_model->FindByDisplayNameAndKind(&existing, displayName, kind);
  if (!existing.isEmpty()) {
    if (m_yesToAll) {
      RemoveAttachment(existing);
    } else {
      // The current file is still counted in m_pending, so a value above 1 means that more files
      // follow and an answer for all of them makes sense.
      switch (m_services->ConfirmOverwriteAttachment(displayName, m_pending > 1)) {
        case kAnswerNo: return false;
        case kAnswerNoToAll: m_noToAll = true; return false;
        case kAnswerYesToAll:
          m_yesToAll = true;
          RemoveAttachment(existing);
          break;
        default: RemoveAttachment(existing); break;
      }
    }
  }
  // A name of exactly kMaxAttachmentDisplayName is accepted; size counts UTF-16 units.
  if (displayName.size() > kMaxAttachmentDisplayName) {
    m_services->ReportAttachmentNameTooLong();
    return false;
  }
  return true;
}

// Records no undo step itself; a caller that wants the removal undoable must call RecordUndo
// first.
HRESULT CAttachmentsController::RemoveAttachment(const QString& name) {
  const HRESULT removed = m_model->RemoveName(name);
  if (SUCCEEDED(removed)) m_services->OnAttachmentsChanged();
  return removed;
}

void CAttachmentsController::RecordUndo(int kind) {
  m_services->AddUndoRecord(new CAttachmentsUndoRedo(kind, m_model, this));
}

// Swapping the list is enough, because the infos and files of removed attachments are still kept.
void CAttachmentsController::RestoreNames(const std::vector<QString>& names) {
  m_model->SetNames(names);
  m_services->OnAttachmentsChanged();
}

bool CAttachmentsController::AddLinkEntry(const AttachmentManifestEntry& entry) {
  const QString& address = entry.first;
  static const QString kFilePrefix = QStringLiteral("file://");
  if (address.startsWith(kFilePrefix)) {
    const QString rest = address.mid(kFilePrefix.size());
    return !m_model->AddAttachment(kAttachmentFileLink, FileNameOf(rest), rest).isEmpty();
  }
  return !m_model->AddAttachment(kAttachmentWebLink, entry.second, address).isEmpty();
}

// Fills the model directly, with no undo step and no change notice. Entries that cannot be added
// are passed over and the rest still load.
void CAttachmentsController::LoadFromManifest(const CFolderPath& folder,
                                              const std::vector<AttachmentManifestEntry>& entries) {
  const QString prefix = QString::fromUtf16(kAttachmentNamePrefix);
  CFolderPath own;
  m_model->GetAttachmentsFolder(&own);
  for (const AttachmentManifestEntry& entry : entries) {
    if (!entry.first.startsWith(prefix)) {
      AddLinkEntry(entry);
      continue;
    }
    // A package names only files it brought along: a plain name inside the attachments folder.
    // Anything else ("../x", an absolute path, a link out) would have the next save pack it.
    const QString name = entry.first.mid(prefix.size());
    const CFilePath file = ConfinedFileInFolder(folder, name, true);
    // Both folders are checked because the file is registered from folder, while the attachment
    // name refers to the model's own folder.
    if (file.IsEmpty() || ConfinedFileInFolder(own, name, true).IsEmpty()) continue;
    m_model->AddExistingFile(file, entry.second);
  }
}

void CAttachmentsController::AddLinksFromManifest(const std::vector<AttachmentManifestEntry>& entries) {
  const QString prefix = QString::fromUtf16(kAttachmentNamePrefix);
  bool added = false;
  for (const AttachmentManifestEntry& entry : entries) {
    if (entry.first.startsWith(prefix)) continue;
    // AddLinkEntry must stand first: with added on the left, || would skip the call once one link
    // had been added.
    added = AddLinkEntry(entry) || added;
  }
  if (added) m_services->OnAttachmentsChanged();
}

// The "files" element is written even when there are no attachments; names without an info are
// left out.
HRESULT CAttachmentsController::WriteLegacyAttachmentList(IKAVRAXMLWriter* writer, int mode) {
  writer->StartElement("files");
  std::vector<QString> names;
  m_model->GetNames(&names);
  for (const QString& name : names) {
    IPublicAttachmentInfo* info = nullptr;
    if (SUCCEEDED(m_model->GetAttachmentInfo(name, &info))) info->WriteLegacyXml(writer, mode);
  }
  return writer->EndElement("files");
}

// --- undo ---

CAttachmentsUndoRedo::CAttachmentsUndoRedo(int kind, IAttachmentsModelUndoRedoHelper* model,
                                           IAttachmentsControllerUndoRedoHelper* controller)
    : CUndoRedoRecord(kind), m_model(model), m_controller(controller) {
  // The list as it is now becomes the undo state, so the record must be made before the change.
  m_model->GetNames(&m_before);
}

void CAttachmentsUndoRedo::Undo() {
  // The changed list is captured here because it did not exist yet at construction. Redo therefore
  // relies on Undo having run first.
  m_model->GetNames(&m_after);
  m_controller->RestoreNames(m_before);
}

void CAttachmentsUndoRedo::Redo() { m_controller->RestoreNames(m_after); }
