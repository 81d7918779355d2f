// Saving a document: the checks of the target, the package and legacy writers, and putting the
// new file in place without ever losing the old one.
#include <QFileInfo>

#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "dialogs/interfaces/load_save_progress.h"
#include "document/legacy_xml_writer.h"
#include "document/package_writer.h"
#include "document/pagora_document.h"

namespace {

// The package's entries by what the spec of a save lists: each file, then each Flash folder with
// its tree; answers where each addition ends among the entries (for the progress).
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
  const CFilePath target(targetText);
  const bool otherFile = !PathEqualsNoCase(targetText, m_filePath);
  if (!IsFileWritable(target)) return E_ACCESSDENIED;
  // Another program of ours holds the file open for writing: it would be overwritten under it.
  if (otherFile && FileExists(target) && IsFileLockedByOtherInstance(target)) return E_ACCESSDENIED;
  if (m_saveFormat < 0 || m_saveFormat > 2) return E_UNEXPECTED;

  // The new file is written beside the target and renamed over it only when it is complete and on
  // disk: a failure at any point, a crash or a full disk leaves the old file as it was.
  HRESULT hr = S_OK;
  if (m_saveFormat == 0) {
    hr = WritePackage(target, progress);
  } else {
    hr = WriteLegacyFile(target, m_saveFormat, progress);
  }
  if (FAILED(hr)) return hr;
  UnlockFile();
  if (clearUndo) m_undo.Clear();
  return S_OK;
}

HRESULT CPagoraDocument::WriteLegacyFile(const CFilePath& target, int mode, ILoadSaveProgressNotify* progress) {
  // The XML writer writes a file by name: a scratch file first, copied into the replacement.
  const CFilePath scratch = MakeUniqueTempPath(QStringLiteral(".~pgrsav"), QStringLiteral("PGRTemp"));
  HRESULT hr = mode == 1 ? WriteLegacyXml(scratch, progress) : WriteLegacyXml2(scratch, progress);
  QByteArray bytes;
  if (SUCCEEDED(hr) && ReadWholeFile(scratch, bytes) == 0) hr = E_FAIL;
  DeleteFileForced(scratch);
  if (FAILED(hr)) return hr;
  CFileReplacement replacement;
  if (!replacement.Begin(target)) return E_ACCESSDENIED;
  if (!replacement.Write(bytes.constData(), static_cast<size_t>(bytes.size()))) return E_FAIL;
  return replacement.Commit() ? S_OK : E_FAIL;
}

HRESULT CPagoraDocument::WriteLegacyXmlMode(const CFilePath& path, int mode, ILoadSaveProgressNotify* progress) {
  CLegacyXmlContent content;
  content.writePages = [this, progress](IKAVRAXMLWriter* writer, int pageMode) {
    return m_pageListModel->WritePages(writer, QString(), pageMode, progress);
  };
  if (m_attachmentsController) {
    content.writeAttachments = [this](IKAVRAXMLWriter* writer, int listMode) {
      return m_attachmentsController->WriteLegacyAttachmentList(writer, listMode);
    };
  }
  return WriteLegacyXmlFile(path, mode, content);
}

HRESULT CPagoraDocument::WriteLegacyXml(const CFilePath& path, ILoadSaveProgressNotify* progress) {
  return WriteLegacyXmlMode(path, 1, progress);
}

HRESULT CPagoraDocument::WriteLegacyXml2(const CFilePath& path, ILoadSaveProgressNotify* progress) {
  return WriteLegacyXmlMode(path, 2, progress);
}
