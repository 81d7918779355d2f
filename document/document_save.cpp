// Saving a document: the checks of the target, the package and legacy writers, and putting the
// new file in place without ever losing the old one.
#include "core/files/file_system.h"
#include "core/xml/xml_writer.h"
#include "dialogs/interfaces/load_save_progress.h"
#include "document/auto_export.h"
#include "document/file_lock.h"
#include "document/legacy_xml_writer.h"
#include "document/manifest.h"
#include "document/package_writer.h"
#include "document/pagora_document.h"
#include "document/temp_file_manager.h"
#include "platform/com/com_ptr.h"

namespace {

// The package's entries: each file, then each Flash folder with its tree; answers where each
// addition ends among the entries (for the progress).
std::vector<CPackageEntrySource> ListAdditions(const CFolderPath& root, const std::vector<CFilePath>& files,
                                               const std::vector<CFolderPath>& folders, std::vector<size_t>* ends) {
  std::vector<CPackageEntrySource> entries = ListPackageEntries(root, files, {});
  for (size_t i = 1; i <= entries.size(); ++i) ends->push_back(i);
  for (const CFolderPath& folder : folders) {
    std::vector<CPackageEntrySource> tree = ListPackageEntries(root, {}, {folder});
    entries.insert(entries.end(), tree.begin(), tree.end());
    ends->push_back(entries.size());
  }
  return entries;
}

// Pages first, then attachments: each addition moves the position on by (pages + attachments) /
// additions, rounded.
class CSaveProgress {
 public:
  CSaveProgress(ILoadSaveProgressNotify* sink, int pages, int attachments, std::vector<size_t> ends)
      : m_sink(sink),
        m_pages(pages),
        m_ends(std::move(ends)),
        m_step(m_ends.empty() ? 0.0 : static_cast<double>(pages + attachments) / static_cast<double>(m_ends.size())) {}

  void OnEntriesWritten(size_t written) {
    while (m_next < m_ends.size() && m_ends[m_next] <= written) {
      ++m_next;
      m_total += m_step;
      if (!m_sink) continue;
      const int position = static_cast<int>(m_total + 0.5);
      if (position < m_pages) {
        m_sink->OnPageProgress(position);
      } else {
        m_sink->OnAttachmentProgress(position - m_pages);
      }
    }
  }

 private:
  ILoadSaveProgressNotify* m_sink;
  int m_pages;
  std::vector<size_t> m_ends;
  double m_step;
  double m_total = 0;
  size_t m_next = 0;
};

}  // namespace

HRESULT CPagoraDocument::Save(const QString& path, ILoadSaveProgressNotify* progress, bool clearUndo) {
  const QString targetText = path.isEmpty() ? m_filePath : path;
  if (targetText.isEmpty()) return E_INVALIDARG;
  const HRESULT hr = WriteTo(targetText, progress);
  if (FAILED(hr)) return hr;
  UnlockFile();
  if (clearUndo) m_undo.Clear();
  return S_OK;
}

HRESULT CPagoraDocument::SaveCopy(const QString& path) {
  if (path.isEmpty() || path == m_filePath) return E_INVALIDARG;
  return WriteTo(path, nullptr);
}

HRESULT CPagoraDocument::WriteTo(const QString& targetText, ILoadSaveProgressNotify* progress) {
  const CFilePath target(targetText);
  // File names differ by case on this system: only the same text is the document's own file.
  const bool ownFile = targetText == m_filePath;
  if (!IsFileWritable(target)) return E_ACCESSDENIED;
  // A document that opened read-only (another program had its file) is never written in its
  // place, whichever command asks: the other's work would be gone.
  if (ownFile && m_readOnly) return E_ACCESSDENIED;
  // Another holder has the file open, whoever's it is: it would be overwritten under it. Only the
  // document's own hold on it is no obstacle.
  const bool heldHere = ownFile && m_fileLock && m_fileLock->HoldsFile();
  if (!heldHere && FileExists(target) && IsFileLockedByOtherInstance(target)) return E_ACCESSDENIED;
  // The new file is written beside the target and renamed over it only once it is complete and on
  // disk: a failure at any point, a crash or a full disk leave the old file as it was.
  HRESULT hr = E_UNEXPECTED;
  switch (m_saveFormat) {
    case 0: hr = WritePackage(target, progress); break;
    case 1: hr = WriteLegacyXml(target, progress); break;
    case 2: hr = WriteLegacyXml2(target, progress); break;
    default: return E_UNEXPECTED;
  }
  return hr;
}

HRESULT CPagoraDocument::WritePackage(const CFilePath& target, ILoadSaveProgressNotify* progress) {
  // The page on screen may hold changes its file does not have yet: without them the package
  // would be no save of the document.
  QString current;
  GetCurrentPageName(&current);
  HRESULT hr = S_OK;
  if (m_pageListModel->ContainsPage(current)) hr = m_recovery->WritePage(current);
  if (FAILED(hr)) return hr;
  CWorkingFolderFiles folderFiles;
  hr = m_recovery->WritePackageFiles(&folderFiles);
  if (FAILED(hr)) return hr;
  m_changedByLoad = false;

  CAutoExportSettings settings;
  settings.SetType(m_autoExport.type);
  settings.SetInterval(m_autoExport.interval);
  settings.SetImageWidth(m_autoExport.imageWidth);
  settings.SetFolder(m_autoExport.folder);
  hr = settings.WriteFile(m_workingFolder.Combine(QStringLiteral("settings.xml")));
  if (FAILED(hr)) return hr;

  std::vector<CFilePath> files = folderFiles.referencedFiles;
  for (const char* name : {"imsmanifest.xml", "metadata.xml", "settings.xml"}) {
    files.push_back(m_workingFolder.Combine(QString::fromLatin1(name)));
  }
  const CFilePath preview = m_workingFolder.Combine(QStringLiteral("preview.png"));
  if (FileExists(preview)) files.push_back(preview);
  for (const QString& name : m_pageListModel->GetOrder()) files.push_back(m_workingFolder.Combine(name));
  for (const QString& name : m_unreadablePages) {
    if (FileExists(m_workingFolder.Combine(name))) files.push_back(m_workingFolder.Combine(name));
  }
  files.insert(files.end(), folderFiles.attachmentCopies.begin(), folderFiles.attachmentCopies.end());

  std::vector<size_t> ends;
  const std::vector<CPackageEntrySource> entries =
      ListAdditions(m_workingFolder, files, folderFiles.flashFolders, &ends);
  const int attachments = m_attachmentsModel ? m_attachmentsModel->GetCount() : 0;
  CSaveProgress saveProgress(progress, m_pageListModel->GetPageCount(), attachments, std::move(ends));
  CPackageWriteOptions options;
  options.cache = &m_packageCache;
  options.progress = [&saveProgress](size_t written) { saveProgress.OnEntriesWritten(written); };
  // Every file must arrive: a package without one of its pages is no save of the document.
  return WritePackageFile(target, entries, options) ? S_OK : E_FAIL;
}

HRESULT CPagoraDocument::WriteLegacyXml(const CFilePath& target, ILoadSaveProgressNotify* progress) {
  return WriteLegacyDocument(target, 1, progress);
}

HRESULT CPagoraDocument::WriteLegacyXml2(const CFilePath& target, ILoadSaveProgressNotify* progress) {
  return WriteLegacyDocument(target, 2, progress);
}

HRESULT CPagoraDocument::WriteLegacyDocument(const CFilePath& target, int mode, ILoadSaveProgressNotify* progress) {
  CLegacyXmlContent content;
  content.writePages = [this, progress](IKAVRAXMLWriter* writer, int pageMode) {
    return m_pageListModel->WritePages(writer, QString(), pageMode, progress);
  };
  if (m_attachmentsController) {
    content.writeAttachments = [this](IKAVRAXMLWriter* writer, int listMode) {
      return m_attachmentsController->WriteLegacyAttachmentList(writer, listMode);
    };
  }
  CComPtr<IKAVRAXMLWriter> writer;
  HRESULT hr = CreateXmlStringWriter(&writer);
  if (SUCCEEDED(hr)) hr = ::WriteLegacyXml(writer, mode, content);
  if (FAILED(hr)) return hr;
  const std::string text = writer->GetString();
  CFileReplacement replacement;
  if (!replacement.Begin(target) || !replacement.Write(text.data(), text.size()) || !replacement.Commit()) {
    return E_FAIL;
  }
  return S_OK;
}

bool CPagoraDocument::LockFile(const QString& path) {
  if (m_changedByLoad) return true;
  m_fileLock.reset(CreateFileLock());
  // A lock that failed to take the file stays, holding nothing.
  return m_fileLock->Lock(path, kFileLockShareDenyWrite);
}

void CPagoraDocument::UnlockFile() {
  if (!m_fileLock) return;
  m_fileLock->Unlock();
  m_fileLock.reset();
}
