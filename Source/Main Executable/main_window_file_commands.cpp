// The main window's document commands: New, opening a file by its type, Save and Save As in the
// three formats, Import through the converters, the automatic export, the close, and the reports
// and services the document asks of its host.
//
// Rules: a document is made anew for every attempt and becomes current only through SetDocument;
// a failed open leaves the current one. Every failure of a write is said and answered as one:
// nothing reads a failed save as done. A save writes beside the target and renames over it, so
// a failed one leaves the old file whole. Links that the document hands over are opened only as
// what they classify as: web and mail addresses only when they are such addresses, programs and
// scripts only after the person agrees. UI thread only.
#include <QDateTime>
#include <QFileInfo>
#include <QScopeGuard>

#include "Source/Main Executable/app_settings.h"
#include "Source/Main Executable/command_line.h"
#include "Source/Main Executable/document_commands.h"
#include "Source/Main Executable/document_pdf.h"
#include "Source/Main Executable/frame_view_requests.h"
#include "Source/Main Executable/main_window.h"
#include "Source/Main Executable/menu_bar.h"
#include "annotations/annotation.h"
#include "annotations/annotation_utils.h"
#include "annotations/media/flash_annotation.h"
#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "core/lang/gui_lang.h"
#include "core/lang/resource_manager.h"
#include "core/ui/message_box.h"
#include "dialogs/kavra_file_dialog.h"
#include "dialogs/progress_wnd.h"
#include "dialogs/save_as_image_files.h"
#include "dialogs/timed_save.h"
#include "document/auto_export.h"
#include "document/attachment_files.h"
#include "document/legacy_import.h"
#include "document/pagora_document.h"
#include "exchange/interfaces/converter_ui.h"
#include "exchange/interfaces/document_exports.h"
#include "platform/com/unknown.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"

namespace {

// The English text is both the lookup key and the fallback: without a resource manager the caller
// gets it back untranslated. Changing a literal passed here therefore changes the key the
// translation is found by.
QString Tr(const char* english) {
  IKavraResourceManager* manager = GetResourceManager();
  return manager ? manager->Translate(english) : QString::fromUtf8(english);
}

// Names the remembered folder in the settings. SaveDocumentAs reads and stores under this same
// key, so a different text would lose the folder remembered so far.
const QString kLastUsedDocuments = QStringLiteral("Last Used VQK");

// Shows one to four buttons, where an empty text stands for a button that is not wanted, and
// returns the answer as a dialog ID. Callers compare it with IDYES, IDNO or IDCANCEL and not with
// the button's position.
int Custom(HWND owner, const QString& text, WORD icon, const QString& first, const QString& second = QString(),
           const QString& third = QString(), const QString& fourth = QString()) {
  return ShowCustomMessageBox(owner, platform::WStr(kViewerName), platform::WStr(text), icon, first, second, third,
                              fourth);
}
void Error(HWND owner, const QString& text, HRESULT code = 0) {
  ShowErrorMessageBox(owner, kViewerName, text, Tr("OK"), code);
}
void Warning(HWND owner, const QString& text, HRESULT code = 0) {
  ShowWarningMessageBox(owner, kViewerName, text, Tr("OK"), code);
}

// The suffix comes from Qt without its dot and only from the last dot on, so the dot is put back
// before comparing: "Lesson.old.PGR" gives ".PGR" and matches ".pgr". A name with no extension
// gives "." alone, which matches none of the lists used here.
bool HasExtension(const QString& path, std::initializer_list<const char*> extensions) {
  const QString extension = QFileInfo(path).suffix().prepend(u'.');
  for (const char* candidate : extensions)
    if (extension.compare(QLatin1String(candidate), Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool IsInsertableFile(const QString& path) {
  // Pictures and gallery files are a fixed list.
  if (HasExtension(path, {".bmp", ".jpg", ".jpeg", ".png", ".tiff", ".tif", ".gif", ".wmf", ".emf", ".dib",
                          ".galleryitem", ".vqi", ".vqt", ".gallery", ".vqc", ".xpf"}))
    return true;
  // Sounds and videos are not listed here, because the settings decide which of their extensions
  // can be converted. A type added there becomes insertable without a change to this method.
  const QString extension = QFileInfo(path).suffix().prepend(u'.');
  return AppSettings().IsConvertibleSoundExtension(extension) || AppSettings().IsConvertibleVideoExtension(extension);
}

// The converters' boxes as the frame shows them. Imports run no sound or video conversion, so
// there is no progress to show.
class CFrameConverterUi final : public IConverterUi {
 public:
  explicit CFrameConverterUi(HWND owner) : m_owner(owner) {}
  // The text arrives in English and is translated here, while the caption is shown as it came.
  // With lastError set, the thread's last Windows error is added to the box; otherwise code 0 is
  // passed.
  void ShowError(const QString& caption, const QString& text, bool lastError) override {
    ShowErrorMessageBox(m_owner, caption, Tr(text.toUtf8().constData()), Tr("OK"),
                        lastError ? HRESULT_FROM_WIN32(GetLastError()) : 0);
  }
  void ShowWarning(const QString& text) override { Warning(m_owner, Tr(text.toUtf8().constData())); }
  int RunProgress(CConvertFiles&) override { return IDNO; }

 private:
  HWND m_owner;
};

}  // namespace

// ---- New and opening by type ------------------------------------------------------------------------

void CMainWindow::OnFileNew() {
  // Read before the old document is replaced, because the last step compares it with the state
  // after SetDocument and turns full screen on again if the change of document ended it.
  const bool fullScreen = IsFullScreen();
  // A refused close ends the command before anything has been made or changed.
  if (!QueryCloseDocument()) return;
  // Runs while the old document is still the current one; after SetDocument it would be too late
  // for anything that needs that document.
  if (m_exchange.exports.renderClipboardOnExit) m_exchange.exports.renderClipboardOnExit(m_hWnd);
  IPagoraDocument* document =
      CreateNewDocument(Tr("Untitled"), this, AppSettings().videoPlayerMovie, AppSettings().videoPlayerSkin);
  // The question about older formats is asked anew for each document. ConfirmOlderFormat clears
  // this flag once it has asked.
  m_askOlderFormat = true;
  if (!document) return;
  const HRESULT hr = document->InitializeNew();
  if (FAILED(hr)) {
    Error(m_hWnd, Tr("Unable to create a new Pagora file."), hr);
    // Until SetDocument succeeds the new document belongs to this method, so each failure after
    // its creation has to delete it here.
    document->DeleteDocument();
    return;
  }
  // This failure is handled more harshly than the one above: a document that cannot be initialized
  // leaves the old one in use, but one that cannot be made current ends in ShutDown.
  if (FAILED(SetDocument(document))) {
    document->DeleteDocument();
    ShutDown();
    return;
  }
  if (fullScreen && !IsFullScreen()) {
    if (IDocumentUIState* state = UIState()) state->SetFullScreen(true);
  }
}

// Returns a document that is opened but not yet current: the caller passes it to SetDocument, or
// deletes it if that fails. Null does not always mean failure. It also comes back when the file is
// already open, went to the gallery, was inserted on the page or was imported, and in those cases
// there is nothing left for the caller to do. Failures to open are reported here, so callers need
// no message of their own.
IPagoraDocument* CMainWindow::CreateDocumentFromFile(const QString& path) {
  if (m_document && !path.isEmpty()) {
    QString current;
    m_document->GetFilePath(&current);
    // File names differ by case here: "First.pagora" is another lesson than "first.pagora".
    if (current == path) return nullptr;
  }
  // The program's own three extensions go straight to opening. For other files a route by type is
  // tried first, and one that achieves nothing falls through to the ordinary open below, which
  // then reports the failure.
  if (!path.isEmpty() && !HasExtension(path, {".pagora", ".vqk", ".pgr"})) {
    // A collection handed over by another start goes where it goes at a start: into the gallery,
    // not onto the page as a file.
    if (ClassifyStartFile(path) == CStartFileKind::GalleryCollection) {
      AddGalleryFile(path);
      return nullptr;
    }
    if (IsInsertableFile(path)) {
      // Needs a current document and a view to insert into. If either is absent, or no file was
      // inserted, the path is still tried as a document.
      if (m_document && m_view && m_view->InsertDroppedFiles({path}) > 0) return nullptr;
    } else if (HasExtension(path, {".ppt", ".flp"})) {
      // The import makes its result the current document itself, so null is returned to keep the
      // caller from setting one again. It also calls back into this method, but with a ".pagora"
      // path, which skips this whole branch, so the recursion ends after one step.
      if (SUCCEEDED(ImportConvertedFile(path))) return nullptr;
    }
  }

  IPagoraDocument* document =
      CreateNewDocument(Tr("Untitled"), this, AppSettings().videoPlayerMovie, AppSettings().videoPlayerSkin);
  m_askOlderFormat = true;
  if (!document) return nullptr;
  HRESULT hr = S_OK;
  if (path.isEmpty()) {
    hr = document->Open(path, nullptr, m_printMode == kPrintNone);
  } else {
    // The progress window lives only in this block, so it is destroyed before any of the message
    // boxes below appear.
    CProgressWnd progress(this);
    hr = document->Open(path, &progress, m_printMode == kPrintNone);
  }
  // STG_E_INCOMPLETE is a failure code although the document can be used. Without the reset to
  // S_OK below, the partly converted document would go down the failure path and be deleted.
  if (hr == STG_E_INCOMPLETE) {
    Warning(m_hWnd, Tr("Pagora software was unable to fully convert the file. The unconverted pages will be blank."),
            hr);
    hr = S_OK;
  }
  if (SUCCEEDED(hr)) {
    // Type 0 means that no timed save is set; RunAutoExport writes the same value to turn it off.
    if (document->GetAutoExportType() != 0) {
      Custom(m_hWnd,
             Tr("The file you are opening has the timed save feature turned on.  To change this setting select Timed "
                "Save from the File menu."),
             kMessageBoxInformationIcon, Tr("OK"));
    }
    return document;
  }
  // Only the last, general message carries the code. For the two causes named here the text
  // already says what happened.
  if (hr == STG_E_PATHNOTFOUND) {
    Warning(m_hWnd, Tr("The file %1 cannot be found.").arg(path));
  } else if (hr == STG_E_OLDFORMAT) {
    Warning(m_hWnd, Tr("Pagora software could not convert this file from an older file format."));
  } else {
    Warning(m_hWnd,
            Tr("Can't open the file. If it's from a newer version of Pagora software, try saving it as a version 9 "
               "document."),
            hr);
  }
  // Only the document made in this call is deleted; m_document has not been touched on this path.
  document->DeleteDocument();
  return nullptr;
}

// ---- Save and Save As ---------------------------------------------------------------------------------

bool CMainWindow::OnFileSave() {
  if (!m_document) return false;
  // An open text edit is ended before the path and format are looked at, so it is finished by the
  // time the document is written.
  if (m_view) m_view->EndTextEditing();
  QString path;
  m_document->GetFilePath(&path);
  HRESULT hr = S_OK;
  // A document without a path, such as a new or imported one, has nowhere to be written yet. The
  // m_mustSaveAs flag forces the same route even when there is a path, until a SaveDocument
  // succeeds and clears it.
  if (path.isEmpty() || m_mustSaveAs) {
    hr = SaveDocumentAs();
  } else if (m_document->IsReadOnly()) {
    Warning(m_hWnd, Tr("The file is read-only.  You will need to save it with a different name."));
    hr = SaveDocumentAs();
  } else {
    const int format = m_document->GetSaveFormat();
    // Formats 1 and 2 are the older ones and 0 is the latest. Cancel leaves before anything is
    // written, Yes switches the document to 0, and any other answer keeps the older format,
    // including the IDOK that means no question was asked.
    if (format == 1 || format == 2) {
      const int answer = AskSaveInLatestFormat(path);
      if (answer == IDCANCEL) return false;
      if (answer == IDYES) m_document->SetSaveFormat(0);
    }
    hr = SaveDocument(path);
  }
  // S_FALSE is how SaveDocumentAs reports a cancelled dialog. It counts as a success code, so
  // FAILED would let it through and the method would return true for a document that was not
  // written; this test has to come first.
  if (hr == S_FALSE) return false;
  // A write that failed is said here whichever road it took: a save that did not happen must
  // never pass for one.
  if (FAILED(hr)) {
    Error(m_hWnd, Tr("Unable to save the file."), hr);
    return false;
  }
  return true;
}

void CMainWindow::OnFileSaveAs() {
  const HRESULT hr = SaveDocumentAs();
  // A cancelled dialog gives S_FALSE, which is not a failure code, so it passes here without a
  // message.
  if (FAILED(hr)) Error(m_hWnd, Tr("Unable to save the file."), hr);
}

// Returns E_UNEXPECTED without a document, S_FALSE when no target was chosen, and otherwise the
// result of SaveDocument. It shows no error itself, because both of its callers do so; a box here
// would make a failed save appear twice.
HRESULT CMainWindow::SaveDocumentAs() {
  if (!m_document) return E_UNEXPECTED;
  if (m_view) m_view->EndTextEditing();
  QString path;
  m_document->GetFilePath(&path);
  // Only a converted document that has no path yet gets this notice. Once it has been saved under
  // a new name the path is set and the notice stays away.
  if (m_document->IsConvertedFromLegacy() && path.isEmpty()) {
    ShowInfoMessageBox(m_hWnd, kViewerName,
                       Tr("The file you are trying to save must be converted from its old file format to the new "
                          "Pagora file format.  Please specify a name for the converted file."),
                       Tr("OK"));
  }
  QString name;
  m_document->GetFileName(&name);
  CFileDialogFolders folders;
  folders.fileBuffer = name;
  // Supplies the folder the dialog starts in, from the one stored under this key at the end of an
  // earlier Save As.
  AppSettings().lastUsedFolders.ApplyToFileDialog(kLastUsedDocuments, folders);
  CSaveAsChoice choice;
  // The dialog starts on the document's present format, and the index it returns is mapped back to
  // a format below. The two mapping functions must stay each other's inverse, or an unchanged
  // choice would alter the format.
  choice.filterIndex = SaveAsFilterIndexOfFormat(m_document->GetSaveFormat());
  const auto run = m_exchange.exports.runSaveAsDialog;
  // A missing dialog hook is treated like Cancel, so the command ends quietly and the document
  // keeps its path and format.
  if (!run || run(this, folders.initialFolder, name, &choice) != IDOK) return S_FALSE;

  int format = SaveFormatOfFilterIndex(choice.filterIndex);
  // Declining the older format does not cancel the save. With format 2 chosen and No answered,
  // format becomes 0 and the file is still written, in the latest format.
  if (format != 0 && !ConfirmOlderFormat()) format = 0;
  // SaveDocument gets only a path, so the format has to be on the document before the call.
  m_document->SetSaveFormat(format);
  // The name may have been shortened here, so from this point on the target counts and not the
  // path chosen in the dialog.
  const QString target = LimitFileNameLength(choice.path);
  const HRESULT hr = SaveDocument(target);
  // The folder is remembered whether or not the write succeeded, so the next attempt starts where
  // the person last looked.
  folders.fileBuffer = target;
  AppSettings().lastUsedFolders.StoreFromFileDialog(kLastUsedDocuments, folders);
  return hr;
}

// Asks at most once until another document is created, and the flag is cleared before the answer
// is known. Later calls return true without a box. The same flag silences AskSaveInLatestFormat:
// after Save As in format 1 answered with Yes, a plain Save goes on writing format 1 without a
// question.
bool CMainWindow::ConfirmOlderFormat() {
  if (!m_askOlderFormat) return true;
  m_askOlderFormat = false;
  return Custom(m_hWnd,
                Tr("This Pagora file may contain features that are not compatible with older versions of the "
                   "software.\nAre you sure you want to save the document in the older format?"),
                kMessageBoxWarningIcon, Tr("Yes"), Tr("No")) == IDYES;
}

int CMainWindow::AskSaveInLatestFormat(const QString& path) {
  // IDOK stands for "not asked". It differs from both IDYES and IDCANCEL, so OnFileSave goes on in
  // the format the document already has. Unlike ConfirmOlderFormat this method leaves the flag
  // alone, so a file opened in an older format is asked about again at the next Save if the answer
  // was No.
  if (!m_askOlderFormat) return IDOK;
  const QString name = QFileInfo(path).fileName();
  // Both names go into one arg call, which fills the two places in a single pass. With two chained
  // calls, a file name containing "%2" would itself be replaced by the second.
  const int answer = Custom(m_hWnd,
                            Tr("Saving %1 in an older file format. Some formatting may be lost. Do you want to save "
                               "%2 in the latest format instead?")
                                .arg(name, name),
                            kMessageBoxWarningIcon, Tr("Yes"), Tr("No"), Tr("Cancel"));
  return answer;
}

// Each pointer in the result carries one COM reference that now belongs to the caller, and
// SaveDocument releases them after the dialog. Without a document or a page list the result is
// empty.
std::vector<IUnknown*> CMainWindow::CollectFlashObjectsToSave() {
  std::vector<IUnknown*> objects;
  IPageListModel* pages = m_document ? m_document->GetPageListModel() : nullptr;
  if (!pages) return objects;
  std::vector<QString> names;
  pages->CopyPageNames(&names);
  for (const QString& name : names) {
    INotePageModel* page = pages->GetPageModel(name);
    if (!page) continue;
    for (int i = 0; i < page->GetAnnotationCount(); ++i) {
      IAnnotation4Base* annotation = page->GetAnnotationAt(i);
      if (!annotation) continue;
      IFlashAnnotation* flash = nullptr;
      // The kind is tested first, so other annotations are not queried at all. A successful query
      // adds a reference of its own, apart from the one held on the annotation.
      if (annotation->GetKind() == 8 &&
          SUCCEEDED(annotation->QueryInterface(IFlashAnnotation::kIID, reinterpret_cast<void**>(&flash))) && flash) {
        // An object that is kept takes the reference from the query into the list. One that is not
        // kept must give it back here, or it would leak at every save.
        if (flash->HasPersistence()) {
          objects.push_back(flash);
        } else {
          flash->Release();
        }
      }
      // Gives back the reference from GetAnnotationAt. A Flash object in the list stays alive
      // through its own reference from the query.
      annotation->Release();
    }
  }
  return objects;
}

// Save and Save As meet here. The path is adopted, the document marked as saved and the recent
// list extended only after a successful write; after a failure the document keeps its old path and
// the m_mustSaveAs flag, so the next Save takes the same route again. The result is returned and
// not shown, since reporting is left to the callers.
HRESULT CMainWindow::SaveDocument(const QString& path) {
  if (!m_document) return E_UNEXPECTED;
  const HCURSOR cursor = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  IPageListModel* pages = m_document->GetPageListModel();
  IAttachmentsModel* attachments = m_document->GetAttachmentsModel();
  // The page and attachment counts are given to the progress window at the start; a model that is
  // absent counts as 0.
  auto progress = std::make_unique<CProgressWnd>(this, Tr("Saving Pagora File"), pages ? pages->GetPageCount() : 0,
                                                 attachments ? attachments->GetCount() : 0);
  std::vector<IUnknown*> flash = CollectFlashObjectsToSave();
  // Runs before the write and only when there is at least one object and a dialog to show. The
  // references are released after it in either case.
  if (!flash.empty() && m_exchange.exports.runFlashSaveDialog) m_exchange.exports.runFlashSaveDialog(this, flash);
  for (IUnknown* object : flash) object->Release();

  const HRESULT hr = m_document->Save(path, progress.get(), true);
  if (SUCCEEDED(hr)) {
    // AddCurrentToRecentFiles is handed no path, so the new one is set on the document before that
    // call.
    m_document->SetFilePath(path);
    m_document->MarkSaved();
    m_mustSaveAs = false;
    AddCurrentToRecentFiles();
  }
  // Read again after both outcomes, and before the title is rebuilt, so that a failed save does
  // not leave the window showing an outdated state.
  m_modifiedCache = m_document->IsModified();
  UpdateTitle();
  // Closes the progress window before the cursor is restored and before the caller can show its
  // error box.
  progress.reset();
  ::SetCursor(cursor);
  return hr;
}

// ---- Import ------------------------------------------------------------------------------------------

bool CMainWindow::OnFileImport() {
  const QString filter =
      QStringLiteral("%1|%2|").arg(Tr("All PowerPoint Files (*.ppt)|*.ppt"), Tr("All Boardmere Files (*.flp)|*.flp"));
  CKAVRAFileDialog dialog(TRUE, u"ppt", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, platform::WStr(filter), this,
                          CKAVRAFileDialog::OpenFileNameSize());
  // The file is chosen first, so cancelling this dialog leaves the current document open and
  // raises no question about its changes.
  if (dialog.DoModal() != IDOK) return false;
  // The import replaces the current document: its changes are asked about first.
  if (!QueryCloseDocument()) return false;
  return SUCCEEDED(ImportConvertedFile(dialog.GetPathName()));
}

// Converts the file into a temporary ".pagora" package, opens that and makes it the current
// document. It does not ask about unsaved changes, which OnFileImport does before calling. Nearly
// every step that fails gives plain E_FAIL, and the converter and the opening show their own
// messages.
HRESULT CMainWindow::ImportConvertedFile(const QString& path) {
  const CFilePath scratch = MakeUniqueTempPath(QStringLiteral(".pagora"), Tr("Untitled"));
  const auto convert = m_exchange.exports.convertFile;
  // With no temporary path or no converter hook there is nothing to run, and the current document
  // stays as it is.
  if (scratch.IsEmpty() || !convert) return E_FAIL;
  const CAppSettings& settings = AppSettings();
  CConverterPrograms programs;
  programs.boardmere = settings.otherVendorConverter;
  programs.legacy = settings.legacyConverter;
  programs.sound = settings.soundConverter;
  programs.video = settings.videoConverter;
  programs.powerPoint = settings.powerPointImporter;
  CFrameConverterUi ui(m_hWnd);
  if (FAILED(convert(&ui, programs, CFilePath(path), scratch))) return E_FAIL;
  // The scratch path ends in ".pagora", so the call goes straight to opening and does not come
  // back to the import.
  IPagoraDocument* document = CreateDocumentFromFile(scratch.ToString());
  if (!document) return E_FAIL;
  if (FAILED(SetDocument(document))) {
    document->DeleteDocument();
    ShutDown();
    return E_FAIL;
  }
  // The document now stands on a temporary file the person did not choose. Clearing the path makes
  // the next Save ask for a name and keeps it from writing into the scratch file, and marking it
  // modified makes it count as unsaved.
  document->SetModified(true);
  document->SetFilePath(QString());
  UpdateTitle();
  return S_OK;
}

// The legacy converter program writes the package the document then opens.
bool CMainWindow::ConvertFile(const CFilePath& source, const CFilePath& destination) {
  // Sounds and videos go to their converters (the view's sound import); everything else the
  // document hands over is a legacy lesson or gallery file for the legacy converter.
  if (!ChooseMediaConverter(AppSettings(), source).isEmpty()) return m_viewRequests->ConvertMediaFile(source, destination);
  // A converter named in the settings wins; the search for one runs only when that setting is
  // empty.
  const CFilePath converter =
      AppSettings().legacyConverter.isEmpty() ? FindLegacyConverter() : CFilePath(AppSettings().legacyConverter);
  if (converter.IsEmpty()) return false;
  // Both conditions are needed: a converter that reports success but leaves no file still counts
  // as failed, because the document opens the destination next.
  return RunLegacyConverter(converter, source, destination) == ConverterResult::Converted &&
         FileExists(destination);
}

// ---- the automatic export -------------------------------------------------------------------------------

namespace {

// The eight texts of the web lesson, translated.
std::vector<QString> HtmlExportTexts() {
  // The texts are handed to the exporter as a plain list without names, so their order is their
  // meaning. A text inserted or moved here would shift the ones after it.
  return {
      Tr("Page"),
      Tr("Normal View"),
      Tr("Slide Sorter View"),
      Tr("Attachments"),
      Tr("The Adobe SVG Viewer is not installed. Download now?"),
      Tr("To view this page you need an SVG viewer."),
      Tr("Click here for more information."),
      Tr("To view this page you need an SVG viewer. There is currently no Adobe SVG Viewer available for your "
         "browser."),
  };
}

HRESULT ExportWebPage(const CDocumentExports& exports, IPagoraDocument* document, const QString& target) {
  const auto exportHtml = exports.exportHtml;
  // A missing hook becomes a failure code, so that the callers report it like a failed export.
  if (!exportHtml) return E_NOTIMPL;
  IGUILang* language = GetGUILang();
  // Without a language object the page is exported left to right with language ID 0.
  return exportHtml(document, target, AppSettings().installFolder, HtmlExportTexts(),
                    language && language->IsRightToLeft(), language ? language->GetLanguageId() : 0);
}

// The presentation program and its macro support are there; what is missing is said.
bool PresentationProgramReady(const CDocumentExports& exports, HWND owner) {
  // The three checks treat a missing hook differently. Here it counts as "not installed" and stops
  // the export, while the two checks below are skipped when their hook is missing.
  if (!exports.isPowerPointInstalled || !exports.isPowerPointInstalled()) {
    Error(owner, Tr("You must install PowerPoint software before you can export this format."));
    return false;
  }
  if (exports.canImportPowerPoint && !exports.canImportPowerPoint()) {
    Error(owner, Tr("You must install Visual Basic for Applications before you can export this format."));
    return false;
  }
  if (exports.isPowerPointVbaEnabled && !exports.isPowerPointVbaEnabled()) {
    Error(owner, Tr("You must enable Visual Basic for Applications before you can export this format."));
    return false;
  }
  return true;
}

}  // namespace

// Does nothing unless the document has changed since the last mark, so an idle lesson is not
// exported again and again. The type selects the writer, each writer leaves its result in hr, and
// the common end turns the feature off on failure and sets the mark.
void CMainWindow::RunAutoExport() {
  if (!m_document || !m_document->HasChangedSinceMark()) return;
  const int type = m_document->GetAutoExportType();
  const int width = m_document->GetAutoExportImageWidth();
  QString target;
  m_document->GetAutoExportFolder(&target);
  // The stored target can be a file path, and the folder is the part before the name:
  // "C:/Out/lesson.html" gives "C:/Out".
  const QString folder = QFileInfo(target).absolutePath();
  HRESULT hr = S_OK;
  const CDocumentExports& exports = m_exchange.exports;
  switch (type) {
    case 1: hr = ExportWebPage(m_exchange.exports, m_document, target); break;
    case 2:
    case 3:
    case 6:
    case 7: {
      std::vector<QString> names;
      // The folder must already exist, as it is not created here. An empty target, a missing
      // folder or a missing hook all give E_FAIL, which switches the timed save off below.
      if (target.isEmpty() || !exports.makePageImageFileNames || !exports.exportPagesAsImages ||
          !QFileInfo(folder).isDir()) {
        hr = E_FAIL;
        break;
      }
      // The file names are worked out for all pages first, and the images are written only if that
      // succeeded.
      hr = exports.makePageImageFileNames(m_document, AutoExportImageExtension(type), CFolderPath(folder), &names);
      if (SUCCEEDED(hr)) hr = exports.exportPagesAsImages(m_document, names, width);
      break;
    }
    case 4: hr = target.isEmpty() ? E_FAIL : WriteDocumentPdf(m_document, target); break;
    case 5: {
      QString title;
      m_document->GetTitle(&title);
      const QString stamp = QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("MMM dd - HH:mm:ss"));
      hr = target.isEmpty() ? E_FAIL
                            : WriteDocumentPdf(m_document, folder + u'/' + QStringLiteral("%1 (%2).pdf").arg(title, stamp));
      break;
    }
    case 8:
      // The missing program has already been reported, so this leaves at once and passes by the
      // general warning. It also passes by the mark, so the document still counts as changed and
      // the timed save stays on.
      if (!PresentationProgramReady(m_exchange.exports, m_hWnd)) return;
      hr = exports.exportPowerPoint ? exports.exportPowerPoint(m_document, target) : E_NOTIMPL;
      break;
    // Writes a copy only: neither SetFilePath nor MarkSaved follows, so the document keeps its own
    // path, and its unsaved changes still count as unsaved.
    case 9: hr = target.isEmpty() ? E_FAIL : m_document->Save(target, nullptr, false); break;
    default: break;
  }
  if (FAILED(hr)) {
    // Off, so the message is shown once.
    m_document->SetAutoExportType(0);
    Warning(m_hWnd, Tr("Pagora software encountered a problem with autoexport. Check the path and autoexport settings."));
  }
  // This mark is what HasChangedSinceMark tests at the next run, and it is separate from
  // MarkSaved. It is also set after a failure, when the type has already been turned off.
  m_document->MarkUnchanged();
}

bool CMainWindow::CloseApplication(bool askFirst) {
  // Stops a second close that arrives while the first is still showing its question or exporting.
  if (m_closing) return false;
  m_closing = true;
  // A refused close has to clear the flag again, or every later attempt to close would be turned
  // away by the test above. After an accepted close it stays set.
  if (askFirst && !QueryCloseDocument()) {
    DrawMenuBar();
    m_closing = false;
    return false;
  }
  // The last export runs after the question, so a cancelled close exports nothing, and before
  // ShutDown, while the document is still there.
  if (m_document && m_document->GetAutoExportType() != 0) RunAutoExport();
  ShutDown();
  return true;
}

// ---- links ----------------------------------------------------------------------------------------------

HRESULT CMainWindow::ResolveLinkTargetPage(const QString& link, int currentPage, int* page) {
  IPageListModel* pages = m_document ? m_document->GetPageListModel() : nullptr;
  if (!pages) return S_FALSE;
  const int named = link.startsWith(QStringLiteral("page://")) ? pages->IndexOfPage(link.mid(7)) : -1;
  return ResolveNavigationLink(link, currentPage, pages->GetPageCount(), named, page);
}

// An agreement given earlier is used up by the next call, whether or not it was for this file, so
// it cannot carry over to another program. The names must match exactly; if they differ, the
// person is asked. The test for an empty name keeps a cleared agreement from matching an empty
// file name.
bool CMainWindow::ConfirmProgramOnce(const QString& fileName) {
  const bool approved = !m_approvedProgram.isEmpty() && m_approvedProgram == fileName;
  m_approvedProgram.clear();
  return approved || ConfirmOpenProgramFile(fileName) == IDYES;
}

int CMainWindow::OpenAttachment(const QString& target) {
  // An agreement the document asked for holds for this one open only.
  const auto forget = qScopeGuard([this] { m_approvedProgram.clear(); });
  return m_viewRequests->OpenLinkTarget(target);
}

// ---- the document's reports ----------------------------------------------------------------------------

int CMainWindow::ConfirmAttachProgramFile(const QString& fileName) {
  // The button's ID goes back unchanged, so the document decides what each answer means.
  return Custom(m_hWnd,
                Tr("The file '%1' you are attaching is a program file. Programs often need to be installed. If you "
                   "open this Pagora file on a different computer the attachment may not work.")
                    .arg(fileName),
                kMessageBoxQuestionIcon, Tr("Copy &Anyway"), Tr("Cancel"));
}

void CMainWindow::ReportAttachmentMissing() {
  Warning(m_hWnd, Tr("The file or shortcut you are trying to attach no longer exists."));
}

int CMainWindow::ConfirmOverwriteAttachment(const QString& displayName, bool showToAll) {
  const QString text =
      Tr("Your Pagora file already contains an attachment named '%1'.\n\nDo you want to overwrite it?\n")
          .arg(displayName);
  // With several files to go through, all four answers are passed on as they are. For a single
  // file, whatever is not Yes, including a closed box, comes back as IDCANCEL, so in that form the
  // caller does not see IDNO.
  if (showToAll)
    return Custom(m_hWnd, text, kMessageBoxWarningIcon, Tr("&Yes"), Tr("Yes to All"), Tr("No"), Tr("No to All"));
  return Custom(m_hWnd, text, kMessageBoxWarningIcon, Tr("Yes"), Tr("No")) == IDYES ? IDYES : IDCANCEL;
}

void CMainWindow::ReportAttachmentNameTooLong() {
  Error(m_hWnd, Tr("The attachment name is too long. Please use a shorter name."));
}

void CMainWindow::ReportReadError() {
  ShowWarningMessageBox(
      m_hWnd, QStringLiteral("KAVRA Pagora"),
      Tr("Pagora software encountered an error while reading the file. Some information may be lost."), Tr("OK"));
}

void CMainWindow::ReportCannotOpenFile(const QString& name, HRESULT code) {
  Error(m_hWnd, Tr("Unable to open file %1.").arg(name), code);
}

void CMainWindow::ReportCannotAddAttachment() {
  // Read before anything else, because the translation and the box may make Windows calls that
  // replace the thread's last error. If it is 0, E_FAIL is shown in its place, so the box still
  // carries a failure code.
  const DWORD error = GetLastError();
  Error(m_hWnd,
        Tr("Could not add the attachment into your Pagora file. We recommend that you save your changes and restart "
           "Pagora software. We apologize for any inconvenience."),
        error ? HRESULT_FROM_WIN32(error) : E_FAIL);
}

void CMainWindow::ReportCannotOpen(const QString& name) { Error(m_hWnd, Tr("Unable to open %1.").arg(name), E_FAIL); }

int CMainWindow::ReportLinkedFileMissing() {
  return Custom(m_hWnd, Tr("Cannot find the linked file."), kMessageBoxWarningIcon, Tr("OK"));
}

int CMainWindow::ReportLinkedPageMissing() {
  return Custom(m_hWnd, Tr("Cannot find the linked page."), kMessageBoxWarningIcon, Tr("OK"));
}

void CMainWindow::ReportLinkFileNotCopied() {
  Custom(m_hWnd,
         Tr("The file cannot be copied into the Attachments tab.") +
             Tr("You might not have permission to access the file or the file could be locked."),
         kMessageBoxWarningIcon, Tr("OK"));
}

// ---- Timed Saves and Export Image Files ---------------------------------------------------------

namespace {

// The image export dialog and the program check as the timed save wizard asks for them.
class CTimedSaveServices final : public ITimedSaveServices {
 public:
  // Keeps a reference to the exports and a plain pointer to the parent, so both must outlive this
  // object. In OnTimedSaves they belong to the main window, which does.
  CTimedSaveServices(const CDocumentExports& exports, CWnd* parent) : m_exports(exports), m_parent(parent) {}
  bool RunImageExport(const QString& extension, int width, const QString& folder, QString* chosenExtension,
                      int* chosenWidth, QString* chosenFolder) override {
    CSaveAsImageFiles dialog(extension, width, CFilePath(folder), m_parent);
    // The three results are written only after OK. After a cancel the wizard's values stay as they
    // were.
    if (dialog.DoModal() != IDOK) return false;
    *chosenExtension = dialog.GetImageType();
    *chosenWidth = dialog.GetImageSize();
    *chosenFolder = dialog.GetFolder().ToString();
    return true;
  }
  bool IsPresentationProgramInstalled() override {
    // A missing hook answers "not installed", in line with the first check of
    // PresentationProgramReady.
    const auto installed = m_exports.isPowerPointInstalled;
    return installed && installed();
  }

 private:
  const CDocumentExports& m_exports;
  CWnd* m_parent;
};

}  // namespace

// The wizard works on a copy of the document's four settings, and they are written back only when
// it is finished, so cancelling changes neither the document nor the running timer.
void CMainWindow::OnTimedSaves() {
  if (!m_document) return;
  CAutoExportSettings settings;
  settings.SetType(m_document->GetAutoExportType());
  settings.SetInterval(m_document->GetAutoExportInterval());
  settings.SetImageWidth(m_document->GetAutoExportImageWidth());
  QString path;
  m_document->GetAutoExportFolder(&path);
  settings.SetFolder(path);
  // Declared before the wizard, which holds a pointer to it. Locals are destroyed in reverse
  // order, so the services are still there when the wizard goes.
  CTimedSaveServices services(m_exchange.exports, this);
  CTimedSave wizard(settings, &services, this);
  // 1 is IDOK; any other result is treated as a cancel.
  if (wizard.DoModal() != 1) return;
  m_document->SetAutoExportType(wizard.GetExportType());
  m_document->SetAutoExportInterval(wizard.GetInterval());
  m_document->SetAutoExportFolder(wizard.GetDestination());
  m_document->SetAutoExportImageWidth(wizard.GetImageWidth());
  // The export timer follows the new interval.
  KillTimer(kAutoExportTimer);
  // The interval is in minutes and the timer wants milliseconds: 5 gives 300000. An interval of 0
  // starts no timer, and the old one has already been stopped.
  if (wizard.GetInterval() > 0) SetTimer(kAutoExportTimer, static_cast<UINT>(wizard.GetInterval()) * 60000u);
}

void CMainWindow::OnExportImageFiles() {
  if (!m_document) return;
  CAppSettings& settings = AppSettings();
  // The dialog starts with the last width used, or with 800 when no positive width has been
  // stored.
  CSaveAsImageFiles dialog(QStringLiteral(".png"), settings.imageWidth > 0 ? settings.imageWidth : 800,
                           CFilePath(settings.lastExportFolder), this);
  if (dialog.DoModal() != IDOK) return;
  // The choices are kept before the export runs, so they are offered again even if it fails.
  settings.imageWidth = dialog.GetImageSize();
  settings.lastExportFolder = dialog.GetFolder().ToString();
  const CDocumentExports& exports = m_exchange.exports;
  std::vector<QString> names;
  // Stays in place if either hook is missing, so the command ends with an error message and not in
  // silence.
  HRESULT hr = E_NOTIMPL;
  if (exports.makePageImageFileNames && exports.exportPagesAsImages) {
    hr = exports.makePageImageFileNames(m_document, dialog.GetImageType(), CFolderPath(dialog.GetFolder().ToString()),
                                        &names);
    if (SUCCEEDED(hr)) hr = exports.exportPagesAsImages(m_document, names, dialog.GetImageSize());
  }
  if (FAILED(hr)) Error(m_hWnd, Tr("Unable to save the file."), hr);
}

// ---- Export > Web Page, PDF and PowerPoint, and Save Page As Gallery Item -------------------------

namespace {

// What one export writes: the file type of its save dialog and its extension.
struct CExportFileType {
  // Pairs of description and pattern separated by "|" and closed by "||", as the MFC file dialog
  // expects. The whole text is one translation key, so a translation has to keep the separators
  // and the pattern.
  const char* filter;
  // Without a dot: the dialog appends it to a name typed without an extension, and the proposed
  // name adds its own dot.
  const char16_t* extension;
};
constexpr CExportFileType kWebPageFile{"Web Pages (*.html)|*.html||", u"html"};
constexpr CExportFileType kPdfFile{"PDF Files (*.pdf)|*.pdf||", u"pdf"};
constexpr CExportFileType kPresentationFile{"PowerPoint Presentations (*.pptx)|*.pptx||", u"pptx"};
constexpr CExportFileType kGalleryItemFile{"Gallery Items (*.galleryitem)|*.galleryitem||", u"galleryitem"};

// The file an export writes, chosen in its save dialog (named after the lesson, in the folder of
// the last export); empty when cancelled.
QString ChooseExportFile(CWnd* owner, IPagoraDocument* document, const CExportFileType& type) {
  QString title;
  document->GetTitle(&title);
  // A lesson titled "Fractions" is proposed as "Fractions.html" for the web page export.
  const QString proposed = title + u'.' + QString::fromUtf16(type.extension);
  CFileDialog dialog(FALSE, type.extension, platform::WStr(proposed), OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                     platform::WStr(Tr(type.filter)), owner);
  const QString folder = AppSettings().lastExportFolder;
  if (!folder.isEmpty()) dialog.m_ofn.lpstrInitialDir = platform::WStr(folder);
  // A cancel returns before the folder is stored, so the remembered one stays.
  if (dialog.DoModal() != IDOK) return QString();
  const QString path = dialog.GetPathName();
  // OnExportImageFiles uses the same setting, so all these exports start in the folder the last of
  // them used.
  AppSettings().lastExportFolder = QFileInfo(path).absolutePath();
  return path;
}

// A failure is said once: the presentation export has said its own already.
void ReportExportResult(const CDocumentExports& exports, HWND owner, HRESULT hr) {
  const auto needsMessage = exports.needsExportFailureMessage;
  // Without the hook every failure gets the message. With it, the hook decides from the code
  // whether a message is still due.
  if (FAILED(hr) && (!needsMessage || needsMessage(hr))) Error(owner, Tr("Unable to save the file."), hr);
}

}  // namespace

void CMainWindow::OnExportWebPage() {
  if (!m_document) return;
  const QString target = ChooseExportFile(this, m_document, kWebPageFile);
  if (!target.isEmpty())
    ReportExportResult(m_exchange.exports, m_hWnd, ExportWebPage(m_exchange.exports, m_document, target));
}

void CMainWindow::OnExportPdf() {
  if (!m_document) return;
  const QString target = ChooseExportFile(this, m_document, kPdfFile);
  if (!target.isEmpty()) ReportExportResult(m_exchange.exports, m_hWnd, WriteDocumentPdf(m_document, target));
}

void CMainWindow::OnExportPowerPoint() {
  // The program is checked before the file dialog, so nobody chooses a name for an export that
  // cannot run. The check shows its own message.
  if (!m_document || !PresentationProgramReady(m_exchange.exports, m_hWnd)) return;
  const QString target = ChooseExportFile(this, m_document, kPresentationFile);
  const auto exportPowerPoint = m_exchange.exports.exportPowerPoint;
  if (!target.isEmpty())
    ReportExportResult(m_exchange.exports, m_hWnd, exportPowerPoint ? exportPowerPoint(m_document, target) : E_NOTIMPL);
}

void CMainWindow::OnSavePageAsGalleryItem() {
  IDocumentUIState* state = UIState();
  if (!m_document || !state) return;
  // Ends an open text edit first, so the page is exported with that edit finished.
  if (m_view) m_view->EndTextEditing();
  QString page;
  // The page is fixed by name before the dialog opens, so the item comes from the page that was
  // current when the command was given.
  state->GetCurrentPageName(&page);
  const QString target = ChooseExportFile(this, m_document, kGalleryItemFile);
  const auto save = m_exchange.exports.savePageAsGalleryItem;
  // A missing hook is reported as a failed save through E_NOTIMPL, as in the PowerPoint export.
  if (!target.isEmpty())
    ReportExportResult(m_exchange.exports, m_hWnd, save ? save(m_document, page, target) : E_NOTIMPL);
}

// Disables a command while there is no document. The handlers still test m_document themselves, so
// they do not rely on this.
void CMainWindow::OnUpdateNeedsDocument(CCmdUI* ui) { ui->Enable(m_document != nullptr); }
