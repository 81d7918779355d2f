// CMapiMail over the platform's MAPISendMail, and the main window's two mail commands.
#include "Source/Main Executable/mapi_mail.h"

#include <QFileInfo>
#include <memory>

#include "Source/Main Executable/app_settings.h"
#include "Source/Main Executable/main_window.h"
#include "core/lang/resource_manager.h"
#include "core/ui/message_box.h"
#include "document/pagora_document.h"
#include "platform/ui/dialog.h"
#include "platform/win/text.h"

namespace {

// Fills one MAPI message, hands it to the mail program, and builds the main window's mail commands
// on top of that. Each command creates a CMapiMail on the stack, gives it recipients or
// attachments and a subject, then calls Send. The message struct holds bare pointers, so the
// strings and descriptor arrays behind it stay in the object until the call is over. Mailing the
// open document first settles whether a usable file is on disk, since what gets attached is a file
// path.
QString Tr(const char* english) {
  IKavraResourceManager* manager = GetResourceManager();
  return manager ? manager->Translate(english) : QString::fromUtf8(english);
}

std::string Narrow(const QString& text) { return platform::Utf16ToAnsi(text.toStdU16String()); }

}  // namespace

CMapiMail::CMapiMail(HWND owner) : m_owner(owner) {}

LPSTR CMapiMail::Keep(const QString& text) {
  // Each text gets its own heap string, because growing m_texts then moves only the unique_ptrs.
  // Strings stored directly in the vector could move with their characters and leave earlier
  // pointers dangling.
  m_texts.push_back(std::make_unique<std::string>(Narrow(text)));
  return m_texts.back()->data();
}

void CMapiMail::SetSubject(const std::string& subject) {
  m_subject = subject;
  // Taken after the assignment, which may have moved the buffer m_subject held.
  m_message.lpszSubject = m_subject.data();
}

void CMapiMail::SetRecipients(const QString* names, const QString* addresses, int count) {
  if (!names || !addresses || count <= 0 || !m_recipients.empty()) return;
  for (int i = 0; i < count; ++i) {
    MapiRecipDesc recipient;
    recipient.ulRecipClass = MAPI_TO;
    recipient.lpszName = Keep(names[i]);
    recipient.lpszAddress = Keep(addresses[i]);
    m_recipients.push_back(recipient);
  }
  // Set after the loop: push_back may reallocate the vector, so an address taken earlier could go
  // stale.
  m_message.nRecipCount = static_cast<ULONG>(m_recipients.size());
  m_message.lpRecips = m_recipients.data();
}

void CMapiMail::SetAttachments(const QString* fileNames, const QString* paths, int count) {
  if (!fileNames || !paths || count <= 0 || !m_files.empty()) return;
  for (int i = 0; i < count; ++i) {
    MapiFileDesc file;
    // -1 tells MAPI that the attachment has no given position in the message text.
    file.nPosition = static_cast<ULONG>(-1);
    file.lpszPathName = Keep(paths[i]);
    file.lpszFileName = Keep(fileNames[i]);
    m_files.push_back(file);
  }
  m_message.nFileCount = static_cast<ULONG>(m_files.size());
  m_message.lpFiles = m_files.data();
}

void CMapiMail::Send() {
  const QString general = Tr("There was an error when connecting to the mail system.");
  const auto fail = [this, &general](const QString& detail) {
    ShowErrorMessageBox(m_owner, kViewerName, general + detail, Tr("OK"));
  };
  const LPMAPISENDMAIL send = platform::mail::FindMapiSendMail();
  if (!send) {
    fail(Tr("\nUnable to load MAPI32.DLL"));
    return;
  }
  ULONG result = SUCCESS_SUCCESS;
  try {
    // Session 0 with MAPI_LOGON_UI lets the mail system log on for this call, asking the person if
    // it must.
    result = send(0, reinterpret_cast<ULONG_PTR>(m_owner), &m_message, MAPI_LOGON_UI | MAPI_DIALOG, 0);
  } catch (...) {
    fail(Tr("\nUnable to connect to MAPI32.DLL"));
    return;
  }
  ::ReleaseCapture();
  if (result == SUCCESS_SUCCESS || result == MAPI_USER_ABORT || result == MAPI_E_LOGIN_FAILURE) return;
  fail(Tr("MAPI error returned was %1.").arg(result));
}

bool IsMailAvailable() { return platform::mail::MailSystemPresent(); }

// ---- the main window's mail commands ------------------------------------------------------------------

void CMainWindow::OnSubmitFeatureRequest() {
  CMapiMail mail(m_hWnd);
  mail.SetRecipients(&kFeatureRequestName, &kFeatureRequestAddress, 1);
  mail.SetSubject(Narrow(Tr("Feature Request")));
  mail.Send();
}

void CMainWindow::MailDocument(const QString& path, const QString& fileName) {
  CMapiMail mail(m_hWnd);
  mail.SetAttachments(&fileName, &path, 1);
  mail.SetSubject(Narrow(Tr("KAVRA Pagora Document")));
  mail.Send();
}

// The saved document goes. A changed one is not saved behind the teacher's back: asked as a close
// asks, it is saved, sent as it was last saved, or not sent. An untitled one has no saved version:
// it is saved first (which asks for a name) or not sent.
void CMainWindow::OnMailRecipient() {
  if (!m_document) return;
  // Runs before IsModified, so the check sees the document after text editing has ended.
  if (m_view) m_view->EndTextEditing();
  QString path;
  m_document->GetFilePath(&path);
  const bool hasSavedVersion = !path.isEmpty() && !m_mustSaveAs && QFileInfo::exists(path);
  if (!hasSavedVersion || m_document->IsModified()) {
    QString name;
    m_document->GetDisplayName(&name);
    const QString lastSaved = hasSavedVersion ? Tr("Send Last Saved") : QString();
    const QString question = hasSavedVersion
                                 ? Tr("Do you want to save the changes to %1 before sending it?").arg(name)
                                 : Tr("%1 must be saved before it can be sent. Do you want to save it?").arg(name);
    const int answer = ShowCustomMessageBox(m_hWnd, platform::WStr(kViewerName), platform::WStr(question),
                                            kMessageBoxQuestionIcon, Tr("Save"), lastSaved, Tr("Cancel"), QString());
    // IDYES goes on only if OnFileSave reports success. IDNO goes on only with a saved version and
    // mails the file as it is on disk; without one it ends the command like a cancel.
    if (answer == IDYES) {
      if (!OnFileSave()) return;
    } else if (answer != IDNO || !hasSavedVersion) {
      return;
    }
  }
  // Read again, because the save may have given the document its first path or a new one.
  m_document->GetFilePath(&path);
  MailDocument(path, QFileInfo(path).fileName());
}
