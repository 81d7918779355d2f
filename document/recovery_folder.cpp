// The working folder's writer: page files, manifest, metadata and preview of the open document.
#include "document/recovery_folder.h"

#include <algorithm>
#include <iterator>

#include "core/files/file_system.h"
#include "core/xml/xml_writer.h"
#include "document/attachment_files.h"
#include "document/attachments.h"
#include "document/interfaces/temp_file_manager_ex.h"
#include "document/manifest.h"
#include "document/pagora_document.h"
#include "document/recovery.h"
#include "platform/com/com_ptr.h"

namespace {

constexpr int kMaxPageFileNumber = 99999;
// What ::WritePackageFiles writes besides the pages.
constexpr const char* kPackageFileNames[] = {"imsmanifest.xml", "metadata.xml", "preview.png"};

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

std::string CRecoveryFolder::PageText(const QString& pageName, HRESULT* hr) {
  CComPtr<IKAVRAXMLWriter> writer;
  *hr = CreateXmlStringWriter(&writer);
  if (FAILED(*hr)) return {};
  *hr = m_document->GetNotePageListModel()->WritePages(writer, pageName, 0, nullptr);
  return FAILED(*hr) ? std::string() : writer->GetString();
}

HRESULT CRecoveryFolder::WritePage(const QString& pageName) {
  CPageListModel* pages = m_document ? m_document->GetNotePageListModel() : nullptr;
  // Written for a name the list does not hold, the file would be empty.
  if (!pages || !pages->ContainsPage(pageName)) return E_INVALIDARG;
  HRESULT hr = S_OK;
  const std::string text = PageText(pageName, &hr);
  if (FAILED(hr)) return hr;
  if (IsWrittenFrom(pageName, text)) return S_FALSE;
  ClearSavedMarkOfChanges();
  // The text reaches the file only as a whole: a temporary file beside it is flushed and renamed
  // over it, so a write that fails or is cut off leaves the page's last whole file.
  hr = WriteBufferToFile(m_folder.Combine(pageName), text.data(), static_cast<DWORD>(text.size()));
  if (FAILED(hr)) return hr;
  NoteWritten(pageName, text);
  return S_FALSE;
}

bool CRecoveryFolder::IsWrittenFrom(const QString& name, std::string_view source) const {
  const auto found = m_written.constFind(name);
  if (found == m_written.constEnd() || found->size != source.size()) return false;
  CFileStamp stamp;
  if (!GetFileStamp(m_folder.Combine(name), &stamp) || !(stamp == found->stamp)) return false;
  return found->hash == std::hash<std::string_view>()(source);
}

void CRecoveryFolder::NoteWritten(const QString& name, std::string_view source) {
  CWrittenFile written;
  written.hash = std::hash<std::string_view>()(source);
  written.size = source.size();
  // Without a stamp the next write cannot be spared.
  if (GetFileStamp(m_folder.Combine(name), &written.stamp)) {
    m_written.insert(name, written);
  } else {
    m_written.remove(name);
  }
}

HRESULT CRecoveryFolder::GatherPackageContents(CWorkingFolderFiles* files, CPackageContents* contents) {
  CPageListModel* pages = m_document->GetNotePageListModel();
  for (const QString& name : pages->GetOrder()) contents->pages.push_back(m_folder.Combine(name).ToString());
  // A manifest without pages would replace the one that lists the document's last pages.
  if (contents->pages.empty()) return E_UNEXPECTED;
  // Pages that did not read stay listed, after the others, so no later save or crash copy loses them.
  for (const QString& name : m_document->GetUnreadablePages()) {
    if (FileExists(m_folder.Combine(name))) contents->pages.push_back(m_folder.Combine(name).ToString());
  }
  ListAttachments(m_document->GetAttachmentsModel(), contents, &files->attachmentCopies);
  if (auto* manager = dynamic_cast<ITempFileManagerEx*>(m_document->GetTempFileManager())) {
    manager->CollectReferencedFiles(pages, &files->referencedFiles, &files->flashFolders);
  }
  contents->referencedFiles = files->referencedFiles;
  return S_OK;
}

HRESULT CRecoveryFolder::WritePackageFiles(CWorkingFolderFiles* files) {
  if (!m_document) return E_INVALIDARG;
  CWorkingFolderFiles own;
  if (!files) files = &own;
  CPackageContents contents;
  const HRESULT hr = GatherPackageContents(files, &contents);
  if (FAILED(hr)) return hr;
  return WriteGatheredPackageFiles(contents, PackageSource(contents));
}

HRESULT CRecoveryFolder::WriteGatheredPackageFiles(const CPackageContents& contents, const std::string& source) {
  ClearSavedMarkOfChanges();
  CPageListModel* pages = m_document->GetNotePageListModel();
  const HRESULT hr = ::WritePackageFiles(m_folder, contents, pages->GetPageModel(pages->GetOrder().front()));
  for (const char* name : kPackageFileNames) {
    if (SUCCEEDED(hr) && !source.empty()) {
      NoteWritten(QString::fromLatin1(name), source);
    } else {
      m_written.remove(QString::fromLatin1(name));
    }
  }
  return hr;
}

HRESULT CRecoveryFolder::WritePackageFilesIfChanged() {
  CWorkingFolderFiles files;
  CPackageContents contents;
  HRESULT hr = GatherPackageContents(&files, &contents);
  if (FAILED(hr)) return hr;
  const std::string source = PackageSource(contents);
  const bool unchanged =
      !source.empty() && std::all_of(std::begin(kPackageFileNames), std::end(kPackageFileNames), [&](const char* name) {
        return IsWrittenFrom(QString::fromLatin1(name), source);
      });
  return unchanged ? S_OK : WriteGatheredPackageFiles(contents, source);
}

std::string CRecoveryFolder::PackageSource(const CPackageContents& contents) const {
  // The preview is drawn from the first page: from the file this folder wrote for it, which is
  // what a save packs. A first page this folder never wrote gives no source, so no write is spared.
  CPageListModel* pages = m_document->GetNotePageListModel();
  const auto first = m_written.constFind(pages->GetOrder().front());
  if (first == m_written.constEnd()) return {};
  QString text = pages->GetOrder().front() + u'\n' + QString::number(first->hash) + u' ' +
                 QString::number(first->size) + u' ' + QString::number(first->stamp.inode) + u' ' +
                 QString::number(first->stamp.changedNs) + u'\n';
  auto add = [&text](const QString& line) { text += line + u'\n'; };
  for (const QString& page : contents.pages) add(page);
  add(QString());
  for (const QString& reference : contents.attachmentReferences) add(reference);
  add(QString());
  for (const QString& description : contents.attachmentDescriptions) add(description);
  add(QString());
  for (const CFilePath& file : contents.referencedFiles) add(file.ToString());
  return text.toStdString();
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
  hr = WritePackageFilesIfChanged();
  return FAILED(hr) ? hr : S_OK;
}
