// The document object: life cycle, working folder, change tracking, link following and the
// services of its sub-objects.
#include "document/pagora_document.h"

#include <QAbstractEventDispatcher>
#include <QFileInfo>
#include <new>

#include "Source/Main Executable/interfaces/document_parent.h"
#include "annotations/annotation_base.h"
#include "annotations/annotation_utils.h"
#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "document/gallery_item.h"
#include "document/interfaces/temp_file_manager.h"
#include "document/recovery.h"
#include "document/temp_file_manager.h"

namespace {

// Long enough that a teacher writing a line is not interrupted by a write after each stroke.
constexpr int kIdleWriteDelayMs = 3000;

CFolderPath MakeNewWorkingFolder() {
  CFolderPath root;
  GetCrashRecoveryRoot(&root);
  // Other instances choose in the same root at the same time: the folder made is the one taken.
  return CreateUniqueNumberedFolder(root, QStringLiteral("PGIViewer"));
}

// The text after the last backslash (stored paths may use either separator), the whole text
// when there is none.
QString FileNamePart(const QString& path) {
  // The later of the two separators wins, so mixed paths work: in "C:\a/b.vqk" they stand at 2 and
  // 4, the cut is 4 and "b.vqk" remains. lastIndexOf answers -1 for an absent separator, so only a
  // path with neither gives a negative cut. A path that ends in a separator gives an empty name.
  const int cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
  return cut < 0 ? path : path.mid(cut + 1);
}

}  // namespace

CPagoraDocument::CPagoraDocument(const QString& defaultDisplayName, IDocumentParent* parent, const QString& mediaPath1,
                                 const QString& mediaPath2) {
  InitCommon(MakeNewWorkingFolder(), defaultDisplayName, parent, mediaPath1, mediaPath2);
}

CPagoraDocument::CPagoraDocument(const CFolderPath& workingFolder, const QString& defaultDisplayName,
                                 IDocumentParent* parent, const QString& mediaPath1, const QString& mediaPath2) {
  InitCommon(workingFolder, defaultDisplayName, parent, mediaPath1, mediaPath2);
}

// Shared by both constructors. The attachments objects, m_files and the UI state are not made
// here: they stay null until CreateSubObjects runs, so code that can be reached earlier has to
// test them.
void CPagoraDocument::InitCommon(const CFolderPath& workingFolder, const QString& defaultDisplayName,
                                 IDocumentParent* parent, const QString& mediaPath1, const QString& mediaPath2) {
  InstallPackagePreviewLoader();
  m_workingFolder = workingFolder;
  // Locked before the recovery folder object is made, so the folder is already held when work in
  // it starts.
  m_folderLock.Lock(m_workingFolder);
  m_defaultDisplayName = defaultDisplayName;
  m_parent = parent;
  m_mediaPath1 = mediaPath1;
  m_mediaPath2 = mediaPath2;
  m_serial = 0;
  m_changedByLoad = false;
  m_pageListModel = std::make_unique<CPageListModel>(this);
  // The controller is handed a plain pointer to the model, so the model is made first and, in the
  // destructor, released last.
  m_pageListController = std::make_unique<CPageListController>(this, m_pageListModel.get());
  m_recovery = std::make_unique<CRecoveryFolder>(this, m_workingFolder);
  m_modified = m_convertedFromLegacy = m_readOnly = false;
  m_saveFormat = 0;
  // -1 stands for no mark: it matches no undo count, so HasChangedSinceMark answers true until
  // MarkUnchanged has been called.
  m_changeMark = -1;
  // Starting a running QTimer restarts it, so a run of changes gives one write: with the default
  // 3000 ms, changes at 0, 1 and 2 seconds are written once, at about 5 seconds.
  m_idleWrite.setSingleShot(true);
  m_idleWrite.setInterval(kIdleWriteDelayMs);
  QObject::connect(&m_idleWrite, &QTimer::timeout, [this] { WriteCurrentPage(); });
  m_undo.SetChangeObserver([this] { ScheduleIdleWrite(); });
}

CPagoraDocument::~CPagoraDocument() {
  // From here on the folder is no document to recover, however far its teardown gets.
  RemoveWorkingFolderManifest(m_workingFolder);
  // The observer goes before the timer is stopped and before the undo list is cleared: a change
  // reported by either step after it could otherwise start the idle write on a document being
  // taken apart.
  m_undo.SetChangeObserver(nullptr);
  m_idleWrite.stop();
  // The page controllers and models hold undo helpers that records point at: the records go first.
  m_undo.Clear();
  UnlockFile();
  // Each controller goes before the model it points at, and m_ownFiles before the attachments
  // controller it was given.
  m_pageListController.reset();
  m_pageListModel.reset();
  m_ownFiles.reset();
  m_attachmentsController.reset();
  m_attachmentsModel.reset();
  m_uiState.reset();
  // Empties the working folder. Its lock is let go only once the folder is gone, so no other
  // instance's recovery scan meets it half deleted.
  m_recovery.reset();
  if (!m_workingFolder.IsEmpty()) DeleteFolderTree(m_workingFolder);
  m_folderLock.Unlock();
}

IPagoraDocument* CreateNewDocument(const QString& defaultDisplayName, IDocumentParent* parent,
                                   const QString& mediaPath1, const QString& mediaPath2) {
  // Null comes back only when the memory for the object itself cannot be had; an exception thrown
  // inside the constructor still reaches the caller. The caller ends the document with
  // DeleteDocument.
  return new (std::nothrow) CPagoraDocument(defaultDisplayName, parent, mediaPath1, mediaPath2);
}

void CPagoraDocument::SetDocumentParent(IDocumentParent* parent) {
  // A parent given to the constructor counts as the first one. Passing null neither detaches the
  // parent nor uses up the chance to set one later.
  if (!m_parent) m_parent = parent;
}

void CPagoraDocument::GetNextPageFileName(QString* name) {
  if (m_recovery) {
    m_recovery->GetNextPageFileName(name);
  } else {
    name->clear();
  }
}

// The flag set through SetModified decides alone when it is true. Otherwise, while there is
// something to undo, the present change count is compared with the one MarkSaved stored: saved at
// 7 and now at 8 means modified.
bool CPagoraDocument::IsModified() {
  if (m_modified) return true;
  if (!m_undo.CanUndo()) return false;
  // m_savedChangeCount starts at 0, which could also be a real count, so m_everSaved tells a
  // document that was never saved from one saved at that count.
  return !m_everSaved || m_undo.GetChangeCount() != m_savedChangeCount;
}

void CPagoraDocument::MarkSaved() {
  m_everSaved = true;
  m_savedChangeCount = m_undo.GetChangeCount();
  // IsModified tests this flag first, so if it stayed set the count stored above would never be
  // looked at.
  m_modified = false;
  // Until the next change reaches it, the working folder holds nothing the saved file lacks.
  SetWorkingFolderSaved(m_workingFolder, true);
}

void CPagoraDocument::GetDisplayName(QString* name) {
  // The title comes from m_fileName, not m_filePath, so SetFileName alone is enough to change what
  // is displayed.
  const QString title = CFilePath(m_fileName).GetTitle();
  *name = title.isEmpty() ? m_defaultDisplayName : title;
}

void CPagoraDocument::SetFilePath(const QString& path) {
  m_filePath = path;
  // The dot is looked for in the name only, so a folder such as "C:\a.b\" is not mistaken for the
  // start of an extension.
  const QString name = FileNamePart(path);
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0) {
    const QString extension = name.mid(dot);
    // The legacy viewer's extensions are saved in the legacy XML form (case-sensitive compare).
    if (extension == QLatin1String(".vqe") || extension == QLatin1String(".pgr")) {
      // The extension includes its dot, so cutting its length off the end leaves the bare path:
      // "C:\a\x.vqe" has 10 characters, 6 are kept and the result is "C:\a\x.vqk".
      m_filePath = path.left(path.size() - extension.size()) + QStringLiteral(".vqk");
    }
  }
  m_fileName = FileNamePart(m_filePath);
  const CFilePath file(m_filePath);
  // Tested on the path after any change of extension, so a write-protected "x.vqe" does not by
  // itself make the document read-only. A file that does not exist yet is not read-only either.
  m_readOnly = FileExists(file) && !IsFileWritable(file);
}

// Leaves m_filePath and the read-only flag as they are.
void CPagoraDocument::SetFileName(const QString& path) { m_fileName = FileNamePart(path); }

HRESULT CPagoraDocument::CreateSubObjects() {
  // The attachments controller serves as the sign that everything below was made, so a repeated
  // call keeps the existing objects and the pointers others hold to them.
  if (m_attachmentsController) return S_OK;
  m_attachmentsModel = std::make_unique<CAttachmentsModel>(m_workingFolder);
  m_attachmentsController = std::make_unique<CAttachmentsController>(this, m_attachmentsModel.get());
  // A working-folder service given from outside stays the document's.
  if (!m_files) {
    m_ownFiles =
        std::make_unique<CTempFileManager>(m_attachmentsController.get(), m_workingFolder, m_mediaPath1, m_mediaPath2);
    m_files = m_ownFiles.get();
  }
  m_uiState = std::make_unique<CDocumentUIState>();
  return S_OK;
}

HRESULT CPagoraDocument::InitializeNew() {
  const HRESULT hr = CreateSubObjects();
  if (FAILED(hr)) return hr;
  m_pageListController->AddPage(-1);
  m_readOnly = false;
  // Drops whatever adding the first page recorded, so the user cannot undo the document's only
  // page away and the new document does not count as modified.
  m_undo.Clear();
  return S_OK;
}

void CPagoraDocument::WritePageToWorkingFolder(const QString& pageName) {
  // The working folder is what a save packs and what a crash leaves behind; editing goes on
  // whatever the write answers.
  if (m_recovery) m_recovery->WritePageAndPackageFiles(pageName);
}

bool CPagoraDocument::HasChangedSinceMark() {
  QString page;
  GetCurrentPageName(&page);
  // The page is compared as well as the count, so turning to another page without editing is
  // enough. Without a parent both names are empty and only the count decides.
  return m_changeMark != m_undo.GetUndoCount() || page != m_markedPage;
}

void CPagoraDocument::MarkUnchanged() {
  m_changeMark = m_undo.GetUndoCount();
  GetCurrentPageName(&m_markedPage);
}

void CPagoraDocument::ScheduleIdleWrite() {
  // Without an event loop (a converter run) nothing would ever run the write.
  if (QAbstractEventDispatcher::instance()) m_idleWrite.start();
}

void CPagoraDocument::WriteCurrentPage() {
  QString current;
  GetCurrentPageName(&current);
  // The name is empty without a parent, and the page may have left the list since the timer was
  // started; the list check keeps either from being written.
  if (m_pageListModel && m_pageListModel->ContainsPage(current)) WritePageToWorkingFolder(current);
}

bool CPagoraDocument::SetAutoExportType(int type) {
  const bool changed = m_autoExport.type != type;
  m_autoExport.type = type;
  // Dropped even when the value is the same, so the next HasChangedSinceMark answers true.
  m_changeMark = -1;
  return changed;
}

bool CPagoraDocument::SetAutoExportInterval(int minutes) {
  const bool changed = m_autoExport.interval != minutes;
  m_autoExport.interval = minutes;
  m_changeMark = -1;
  return changed;
}

LONG CPagoraDocument::NotifyParent(LONG left, LONG top, LONG right, LONG bottom) {
  return m_parent ? m_parent->RedrawPageRect(left, top, right, bottom) : 0;
}

// --- links ---

void CPagoraDocument::ShowPageAt(int index) {
  QString name;
  // On an empty list the link to the last page asks for index -1; the screen changes only when the
  // model finds a name for the index.
  if (SUCCEEDED(m_pageListModel->GetPageNameAt(index, &name))) ShowPage(name);
}

// Answers 0 when the link was opened, the user declined to start a program, or the user agreed to
// remove the link; 1 when the target did not open and the link stays.
int CPagoraDocument::FollowFileLink(const QString& link, bool* remove) {
  static const QString kScheme = QStringLiteral("file://");
  const QString rest = link.mid(kScheme.size());
  QString target;
  CFilePath file;
  if (link.left(18).compare(QLatin1String("file://attachments"), Qt::CaseInsensitive) == 0) {
    target = rest;
    if (m_files) file = m_files->ResolveFileLink(link);
  } else {
    // A relative path is resolved against the process's current directory once, so the program
    // check and the opening use the same file.
    target = QFileInfo(rest).absoluteFilePath();
    file = CFilePath(target);
  }
  // Following a link to a program would start it: the user decides first.
  if (!file.IsEmpty() && IsExecutableFile(file)) {
    const int answer = m_parent ? m_parent->ConfirmOpenProgramFile(file.GetName()) : kAnswerWithoutParent;
    // Only 6 goes on. Without a parent the answer is 3, so no program is started.
    if (answer != 6) return 0;
  }
  if (OpenAttachment(target) == 0) return 0;
  // Any answer but 0 from OpenAttachment leads to this question. Without a parent it answers 3, so
  // the link is kept and the result is 1.
  if (ReportLinkedFileMissing() == 6) {
    *remove = true;
    return 0;
  }
  return 1;
}

int CPagoraDocument::FollowPageLink(const QString& pageName, bool* remove) {
  if (m_pageListModel->ContainsPage(pageName)) {
    ShowPage(pageName);
    return 0;
  }
  if (ReportLinkedPageMissing() == 6) {
    *remove = true;
    return 0;
  }
  return 1;
}

int CPagoraDocument::FollowLink(const QString& link, bool* remove) {
  *remove = false;
  BYTE kind = 0;
  // A link that cannot be classified is passed over: the result is 0 and the caller is not asked
  // to remove it.
  if (ClassifyLinkTarget(link, &kind)) return 0;
  QString current;
  GetCurrentPageName(&current);
  const int currentIndex = m_pageListModel->IndexOfPage(current);
  switch (kind) {
    case LINKKIND_WEB:
      if (OpenAttachment(link) == 1) {
        ReportCannotOpen(link);
        return 1;
      }
      return 0;
    case LINKKIND_FILE: return FollowFileLink(link, remove);
    case LINKKIND_FIRST_PAGE: ShowPageAt(0); return 0;
    case LINKKIND_LAST_PAGE: ShowPageAt(m_pageListModel->GetPageCount() - 1); return 0;
    case LINKKIND_PREVIOUS_PAGE:
      // The first page has index 0 and nothing before it, so the link does nothing there.
      if (currentIndex > 0) ShowPageAt(currentIndex - 1);
      return 0;
    case LINKKIND_NEXT_PAGE:
      // Without the lower bound, an index of -1 for a page not in the list would give -1 + 1 = 0
      // and jump to the first page. With 3 pages, index 2 fails the upper bound and stays.
      if (currentIndex >= 0 && currentIndex + 1 < m_pageListModel->GetPageCount()) ShowPageAt(currentIndex + 1);
      return 0;
    // The first seven characters are the link's prefix; the rest must be a page name as the page
    // list knows it.
    case LINKKIND_PAGE: return FollowPageLink(link.mid(7), remove);
    default: return 0;
  }
}

// --- notifiers ---

void CPagoraDocument::OnNumberOfAttachmentsChanged() {
  if (m_parent) m_parent->OnAttachmentsChanged();
  // The manifest lists the attachments: a crash must find the new list.
  if (m_recovery) m_recovery->Refresh();
}

void CPagoraDocument::OnPageListChanged() {
  if (m_parent) m_parent->OnPageListChanged();
}

void CPagoraDocument::OnPageAdded(const QString& pageName) {
  // Written first, so the page's file is dealt with before the parent hears of the page and may
  // ask for it.
  WritePageToWorkingFolder(pageName);
  OnPageListChanged();
}

// --- services forwarded to the parent ---

void CPagoraDocument::GetCurrentPageName(QString* pageName) {
  // Cleared first, so without a parent callers get an empty name and not the old content of their
  // string.
  pageName->clear();
  if (m_parent) m_parent->GetCurrentPageName(pageName);
}

void CPagoraDocument::ShowPage(const QString& pageName) {
  // The document keeps no current page of its own; the parent holds it, and GetCurrentPageName
  // reads it back from there.
  if (m_parent) m_parent->SetCurrentPageName(pageName);
}

HRESULT CPagoraDocument::OpenDocumentFile(const CFilePath& path) {
  return m_parent ? m_parent->OpenDocumentFile(path) : E_UNEXPECTED;
}

HRESULT CPagoraDocument::OpenDocumentFiles(const std::vector<CFilePath>& paths) {
  return m_parent ? m_parent->OpenDocumentFiles(paths) : E_UNEXPECTED;
}

void CPagoraDocument::ReportCannotOpenFile(const QString& name, HRESULT code) {
  if (m_parent) m_parent->ReportCannotOpenFile(name, code);
}

int CPagoraDocument::ConfirmAttachProgramFile(const QString& fileName) {
  return m_parent ? m_parent->ConfirmAttachProgramFile(fileName) : kAnswerWithoutParent;
}

void CPagoraDocument::ReportAttachmentMissing() {
  if (m_parent) m_parent->ReportAttachmentMissing();
}

int CPagoraDocument::ConfirmOverwriteAttachment(const QString& displayName, bool showToAll) {
  return m_parent ? m_parent->ConfirmOverwriteAttachment(displayName, showToAll) : kAnswerWithoutParent;
}

void CPagoraDocument::ReportAttachmentNameTooLong() {
  if (m_parent) m_parent->ReportAttachmentNameTooLong();
}

void CPagoraDocument::ReportReadError() {
  if (m_parent) m_parent->ReportReadError();
}

void CPagoraDocument::NotifyFileInUse() {
  if (m_parent) m_parent->ReportFileNotWritable();
}

void CPagoraDocument::ReportCannotAddAttachment() {
  if (m_parent) m_parent->ReportCannotAddAttachment();
}

void CPagoraDocument::ReportCannotOpen(const QString& name) {
  if (m_parent) m_parent->ReportCannotOpen(name);
}

int CPagoraDocument::ReportLinkedFileMissing() {
  return m_parent ? m_parent->ReportLinkedFileMissing() : kAnswerWithoutParent;
}

int CPagoraDocument::ReportLinkedPageMissing() {
  return m_parent ? m_parent->ReportLinkedPageMissing() : kAnswerWithoutParent;
}

// Without a parent the answer is 1, which FollowLink and FollowFileLink take as not opened.
int CPagoraDocument::OpenAttachment(const QString& target) { return m_parent ? m_parent->OpenAttachment(target) : 1; }

void CPagoraDocument::OnPageThumbnailChanged(const QString& pageName) {
  // Only the page's name is passed on, not the new picture.
  if (m_parent) m_parent->SetPageTitle(pageName);
}

void CPagoraDocument::OnPageHeightChanged() {
  if (m_parent) m_parent->RelayoutView();
}

void CPagoraDocument::ForwardToView(LONG objectId) {
  if (m_parent) m_parent->ActivateContentById(objectId);
}
