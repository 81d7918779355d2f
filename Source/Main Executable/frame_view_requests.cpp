// The main window's answers to what its view asks (CFrameViewRequests): the board's page buttons,
// the page the board asks for, the clipboard's picture, the media converter, and the link targets
// the document hands over (addresses, attachments, files).
#include "Source/Main Executable/frame_view_requests.h"

#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <utility>

#include "Source/Main Executable/app_settings.h"
#include "Source/Main Executable/attachment_opener.h"
#include "Source/Main Executable/main_window.h"
#include "Source/Main Executable/whiteboard_view_interface.h"
#include "annotations/annotation_base.h"
#include "annotations/annotation_utils.h"
#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "core/lang/resource_manager.h"
#include "core/ui/message_box.h"
#include "core/win/dib.h"
#include "document/attachment_files.h"
#include "document/attachments.h"
#include "document/page_controller.h"
#include "document/page_list.h"
#include "document/page_model.h"
#include "document/pagora_document.h"
#include "document/ui_state.h"
#include "document/undo_kinds.h"
#include "platform/com/data_object.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ole.h"
#include "platform/win/process.h"
#include "platform/win/text.h"

namespace {

QString Tr(const char* english) {
  IKavraResourceManager* manager = GetResourceManager();
  return manager ? manager->Translate(english) : QString::fromUtf8(english);
}

// Posted to the frame to open a document named by a link once the click that followed the link
// has been handled: opening it at once would delete the document and the page object that are
// still on the stack.
// Registered on first use: the table of registered names is not there before main runs.
UINT OpenLinkedDocumentMessage() {
  static const UINT message = ::RegisterWindowMessageW(u"PagoraOpenLinkedDocument");
  return message;
}

const QString kAttachmentsPrefix = QString::fromUtf16(kAttachmentNamePrefix);

// The page the view shows, its model and its controller; nulls without a document or a page.
struct CShownPage {
  QString name;
  INotePageModel* model = nullptr;
  INotePageController* controller = nullptr;
};

CShownPage ShownPage(CMainWindow& frame) {
  CShownPage page;
  IPagoraDocument* document = frame.GetDocument();
  if (!document || !document->GetPageListModel() || !document->GetPageListController()) return page;
  frame.GetCurrentPageName(&page.name);
  if (page.name.isEmpty()) return page;
  page.model = document->GetPageListModel()->GetPageModel(page.name);
  page.controller = document->GetPageListController()->GetPageController(page.name);
  return page;
}

// The frame's side of opening an attachment a page links to.
class CLinkedAttachmentHost final : public IAttachmentOpenHost {
 public:
  // askedAlready: the document asked before it handed the link over (it asks for program files).
  CLinkedAttachmentHost(CMainWindow* frame, bool askedAlready) : m_frame(frame), m_askedAlready(askedAlready) {}
  HWND GetOwnerWindow() override { return m_frame->GetSafeHwnd(); }
  bool ConfirmOpenProgram(const QString& name) override {
    return m_askedAlready || m_frame->ConfirmOpenProgramFile(name) == IDYES;
  }
  void ReportOpenFailed(const QString& name, INT_PTR result) override {
    const QString text =
        result == SE_ERR_NOASSOC
            ? Tr("The selected file (%1) could not be opened. There are no programs on this computer that can open "
                 "this type of file.")
                  .arg(name)
            : Tr("The selected file (%1) could not be opened.  The last error returned was %2.")
                  .arg(name)
                  .arg(static_cast<int>(result));
    ShowErrorMessageBox(GetOwnerWindow(), kViewerName, text, Tr("OK"));
  }
  void ReportAddressRefused(const QString& name) override { m_frame->ReportCannotOpen(name); }

 private:
  CMainWindow* m_frame;
  bool m_askedAlready;
};

INT_PTR OpenWithDesktop(HWND owner, const QString& target) {
  return reinterpret_cast<INT_PTR>(
      ShellExecuteW(owner, u"open", platform::WStr(target), nullptr, nullptr, SW_SHOWNORMAL));
}

}  // namespace

// ---- the pieces without the window --------------------------------------------------------------

CFilePath SaveClipboardBitmap(HWND owner) {
  if (!::IsClipboardFormatAvailable(CF_DIB) || !::OpenClipboard(owner)) return CFilePath();
  QImage picture;
  if (HANDLE data = ::GetClipboardData(CF_DIB)) {
    CGlobalLock lock(static_cast<HGLOBAL>(data));
    const BYTE* bytes = lock.Get();
    CPackedDibLayout layout;
    BITMAPFILEHEADER header;
    if (bytes && ReadPackedDibLayout(bytes, lock.Size(), &layout) && MakeBmpFileHeader(layout, &header)) {
      QByteArray file(reinterpret_cast<const char*>(&header), sizeof header);
      file.append(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(layout.TotalSize()));
      picture.loadFromData(file, "BMP");
    }
  }
  ::CloseClipboard();
  if (picture.isNull()) return CFilePath();
  const CFilePath png = MakeUniqueTempPath(QStringLiteral(".png"), QStringLiteral("Clipboard"));
  if (png.IsEmpty() || !picture.save(png.ToString(), "PNG")) return CFilePath();
  return png;
}

QString ChooseMediaConverter(const CAppSettings& settings, const CFilePath& source) {
  const QString extension = source.GetExtension();
  if (settings.IsConvertibleSoundExtension(extension)) return settings.soundConverter;
  if (settings.IsConvertibleVideoExtension(extension)) return settings.videoConverter;
  return QString();
}

bool RunMediaConverter(const QString& program, const CFilePath& source, const CFilePath& destination,
                       DWORD timeLimitMs) {
  if (program.isEmpty() || source.IsEmpty() || destination.IsEmpty()) return false;
  const platform::CProgramRun run = platform::RunProgram(
      {program.toStdU16String(), source.ToString().toStdU16String(), destination.ToString().toStdU16String()},
      timeLimitMs, 4096);
  if (!run.started || run.timedOut || run.exitCode != 0) return false;
  return QFileInfo(destination.ToString()).size() > 0;
}

CLinkTargetKind ClassifyOpenTarget(const QString& target) {
  BYTE kind = 0;
  if (!ClassifyLinkTarget(target, &kind) && kind == LINKKIND_WEB) return CLinkTargetKind::Address;
  if (target.left(11).compare(QLatin1String("attachments"), Qt::CaseInsensitive) == 0)
    return CLinkTargetKind::Attachment;
  return CLinkTargetKind::File;
}

QString AttachmentKeyOfTarget(const QString& target) {
  const QString name = target.mid(kAttachmentsPrefix.size());
  if (target.size() <= kAttachmentsPrefix.size() ||
      target.left(kAttachmentsPrefix.size()).compare(kAttachmentsPrefix, Qt::CaseInsensitive) != 0)
    return QString();
  return kAttachmentsPrefix + name;
}

bool IsViewerDocumentFile(const CFilePath& file) {
  const QString extension = file.GetExtension();
  for (const char* known : {".pagora", ".pgr", ".vqk"})
    if (extension.compare(QLatin1String(known), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// ---- the main window's answers ----------------------------------------------------------------------

namespace {

IDocumentUIState* UIStateOf(const CMainWindow& frame) {
  auto* document = dynamic_cast<CPagoraDocument*>(frame.GetDocument());
  return document ? document->GetUIState() : nullptr;
}

}  // namespace

void CFrameViewRequests::ShowNextPage() {
  if (IDocumentUIState* state = UIStateOf(m_frame)) state->NextPage();
}

void CFrameViewRequests::ShowPreviousPage() {
  if (IDocumentUIState* state = UIStateOf(m_frame)) state->PreviousPage();
}

bool CFrameViewRequests::ClearCurrentPage() {
  const CShownPage page = ShownPage(m_frame);
  // An empty page records no undo step that would change nothing.
  if (!page.model || !page.controller || page.model->GetAnnotationCount() == 0) return false;
  if (IWhiteboardView* view = m_frame.View()) view->EndTextEditing();
  page.controller->RecordPageState(UNDO_CLEAR_PAGE, false);
  page.controller->ClearPage();
  return true;
}

void CFrameViewRequests::InsertPageAfterCurrent() {
  IDocumentUIState* state = UIStateOf(m_frame);
  const CShownPage page = ShownPage(m_frame);
  if (!state || !page.model || page.model->IsBlank(true)) return;
  const QString added = m_frame.GetDocument()->GetPageListController()->AddPage(state->GetCurrentPageIndex() + 1);
  if (!added.isEmpty()) state->SetCurrentPage(added, true);
}

bool CFrameViewRequests::PasteClipboardBitmap() {
  const CShownPage page = ShownPage(m_frame);
  IWhiteboardView* view = m_frame.View();
  if (!page.controller || !view) return false;
  const CFilePath png = SaveClipboardBitmap(m_frame.GetSafeHwnd());
  if (png.IsEmpty()) return false;
  page.controller->RecordPageState(UNDO_PASTE, false);
  const bool pasted = view->InsertFilesOnCurrentPage({png.ToString()}) > 0;
  // The page keeps a copy in the working folder; the scratch file has done its part.
  DeleteFileForced(png);
  return pasted;
}

void CFrameViewRequests::StopLinkMarks() {
  if (m_frame.GetSafeHwnd()) m_frame.KillTimer(kLinkMarkTimer);
}

bool CFrameViewRequests::ConvertMediaFile(const CFilePath& source, const CFilePath& destination) {
  // A conversion is waited for: what the caller does next needs the converted file.
  constexpr DWORD kConversionTimeLimitMs = 10 * 60 * 1000;
  return RunMediaConverter(ChooseMediaConverter(AppSettings(), source), source, destination, kConversionTimeLimitMs);
}

int CFrameViewRequests::OpenLinkTarget(const QString& target) {
  switch (ClassifyOpenTarget(target)) {
    case CLinkTargetKind::Address:
      // Only web and mail addresses go to the desktop: no other scheme a page names may start a handler.
      if (!IsOpenableAddress(target)) return 1;
      return OpenWithDesktop(m_frame.GetSafeHwnd(), target.trimmed()) > 32 ? 0 : 1;
    case CLinkTargetKind::Attachment: return OpenLinkedAttachment(AttachmentKeyOfTarget(target));
    case CLinkTargetKind::File: return OpenLinkedFile(CFilePath(target));
  }
  return 1;
}

// 1 only when there is no such attachment: the document then offers to remove the link. An open
// the user declined or one already reported answers 0, so nothing more is said.
int CFrameViewRequests::OpenLinkedAttachment(const QString& key) {
  auto* document = dynamic_cast<CPagoraDocument*>(m_frame.GetDocument());
  IAttachmentsModel* attachments = document ? document->GetAttachmentsModel() : nullptr;
  IPublicAttachmentInfo* info = nullptr;
  if (key.isEmpty() || !attachments || FAILED(attachments->GetAttachmentInfo(key, &info)) || !info) return 1;
  CFilePath stored;
  info->GetFilePath(&stored);
  if (stored.IsEmpty() || !FileExists(stored)) return 1;
  // The document has asked about a kept program file before it handed the link over.
  CLinkedAttachmentHost host(&m_frame, info->GetKind() == kAttachmentFileCopy && IsExecutableFile(stored));
  CAttachmentOpener(&host).Open(info);
  return 0;
}

int CFrameViewRequests::OpenLinkedFile(const CFilePath& file) {
  if (file.IsEmpty() || !FileExists(file)) return 1;
  if (IsViewerDocumentFile(file)) {
    m_linkedDocument = file.ToString();
    m_frame.PostMessage(OpenLinkedDocumentMessage());
    return 0;
  }
  // A program or script starts only after a yes: the one the document just asked about, or one
  // asked here. A no answers 0, so the document adds no "cannot find" report.
  if (IsProgramOrScript(file) && !m_frame.ConfirmProgramOnce(file.GetName())) return 0;
  return OpenWithDesktop(m_frame.GetSafeHwnd(), file.ToString()) > 32 ? 0 : 1;
}

bool CFrameViewRequests::OnPostedMessage(UINT message) {
  if (message != OpenLinkedDocumentMessage()) return false;
  const QString path = std::exchange(m_linkedDocument, QString());
  if (!path.isEmpty()) m_frame.OpenDocument(path);
  return true;
}
