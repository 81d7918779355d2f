// The working folder's writer: page files, manifest, metadata and preview of the open document.
#include "document/recovery_folder.h"

#include "core/files/file_system.h"
#include "core/xml/xml_writer.h"
#include "document/attachment_files.h"
#include "document/attachments.h"
#include "document/manifest.h"
#include "document/pagora_document.h"
#include "document/recovery.h"
#include "document/temp_file_manager.h"
#include "platform/com/com_ptr.h"

namespace {

constexpr int kMaxPageFileNumber = 99999;

// What the manifest lists for each attachment, and the files of the copies, which a package
// carries; links are only listed. A copy whose file is gone is left out.
void ListAttachments(CAttachmentsModel* model, CPackageContents* contents, std::vector<CFilePath>* copies) {
  if (!model) return;
  std::vector<QString> names;
  model->GetNames(&names);
  for (const QString& name : names) {
    IPublicAttachmentInfo* info = nullptr;
    if (FAILED(model->GetAttachmentInfo(name, &info)) || !info) continue;
    QString displayName, target;
    info->GetName(&displayName);
    info->GetTarget(&target);
    QString reference = target;
    if (info->GetKind() == kAttachmentFileCopy) {
      CFilePath file;
      info->GetFilePath(&file);
      if (!FileExists(file)) continue;
      reference = QString::fromUtf16(kAttachmentNamePrefix) + file.GetName();
      copies->push_back(file);
    } else if (info->GetKind() == kAttachmentFileLink) {
      reference = QStringLiteral("file://") + target;
    }
    contents->attachmentReferences.push_back(reference);
    contents->attachmentDescriptions.push_back(displayName);
  }
}

}  // namespace

CRecoveryFolder::CRecoveryFolder(CPagoraDocument* document, const CFolderPath& folder)
    : m_folder(folder), m_document(document) {}

CRecoveryFolder::~CRecoveryFolder() { EmptyWorkingFolder(m_folder); }

void CRecoveryFolder::GetNextPageFileName(QString* name) {
  CPageListModel* pages = m_document ? m_document->GetNotePageListModel() : nullptr;
  for (int i = 0; i <= kMaxPageFileNumber; ++i) {
    const QString candidate = QStringLiteral("page%1.svg").arg(i);
    // A page of the list whose file is not written yet still holds its name.
    if (pages && pages->GetNotePageModel(candidate)) continue;
    if (FileExists(m_folder.Combine(candidate))) continue;
    *name = candidate;
    return;
  }
  name->clear();
}

HRESULT CRecoveryFolder::WritePage(const QString& pageName) {
  CPageListModel* pages = m_document ? m_document->GetNotePageListModel() : nullptr;
  // Written for a name the list does not hold, the file would be empty.
  if (!pages || !pages->ContainsPage(pageName)) return E_INVALIDARG;
  ClearSavedMarkOfChanges();
  CComPtr<IKAVRAXMLWriter> writer;
  HRESULT hr = CreateXmlStringWriter(&writer);
  if (FAILED(hr)) return hr;
  hr = pages->WritePages(writer, pageName, 0, nullptr);
  if (FAILED(hr)) return hr;
  // The text reaches the file only as a whole: a temporary file beside it is flushed and renamed
  // over it, so a write that fails or is cut off leaves the page's last whole file.
  const std::string text = writer->GetString();
  hr = WriteBufferToFile(m_folder.Combine(pageName), text.data(), static_cast<DWORD>(text.size()));
  return FAILED(hr) ? hr : S_FALSE;
}

HRESULT CRecoveryFolder::WritePackageFiles(CWorkingFolderFiles* files) {
  if (!m_document) return E_INVALIDARG;
  CWorkingFolderFiles own;
  if (!files) files = &own;
  CPageListModel* pages = m_document->GetNotePageListModel();
  CPackageContents contents;
  for (const QString& name : pages->GetOrder()) contents.pages.push_back(m_folder.Combine(name).ToString());
  // A manifest without pages would replace the one that lists the document's last pages.
  if (contents.pages.empty()) return E_UNEXPECTED;
  // Pages that did not read stay listed, after the others, so no later save or crash copy loses them.
  for (const QString& name : m_document->GetUnreadablePages()) {
    if (FileExists(m_folder.Combine(name))) contents.pages.push_back(m_folder.Combine(name).ToString());
  }
  ClearSavedMarkOfChanges();
  ListAttachments(m_document->GetAttachmentsModel(), &contents, &files->attachmentCopies);
  if (auto* manager = dynamic_cast<ITempFileManagerEx*>(m_document->GetTempFileManager())) {
    manager->CollectReferencedFiles(pages, &files->referencedFiles, &files->flashFolders);
  }
  contents.referencedFiles = files->referencedFiles;
  return ::WritePackageFiles(m_folder, contents, pages->GetPageModel(pages->GetOrder().front()));
}

void CRecoveryFolder::ClearSavedMarkOfChanges() {
  // The mark goes before the changes arrive: a crash in between leaves a folder that is offered.
  if (m_document->IsModified()) SetWorkingFolderSaved(m_folder, false);
}

HRESULT CRecoveryFolder::Refresh() {
  if (!m_document) return E_INVALIDARG;
  const HRESULT hr = WritePackageFiles();
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CRecoveryFolder::WritePageAndPackageFiles(const QString& pageName) {
  if (!m_document) return E_INVALIDARG;
  // The page first: a crash between the two leaves the manifest before it, which names only
  // pages that are whole on disk.
  HRESULT hr = WritePage(pageName);
  if (FAILED(hr)) return hr;
  hr = WritePackageFiles();
  return FAILED(hr) ? hr : S_OK;
}
