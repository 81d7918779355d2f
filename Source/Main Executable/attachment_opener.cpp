/*
 * Turns one attachment into a shell "open" request along a path picked by its kind. An address
 * must pass a scheme check, a linked file is handed over where it lies, and any other kind is
 * copied to a temporary file that is opened in its place. The host is optional: without one there
 * is no owner window and no report, and a program counts as refused because nobody can confirm it.
 */
#include "Source/Main Executable/attachment_opener.h"

#include "core/files/file_system.h"
#include "core/files/links.h"
#include "core/files/path.h"
#include "core/files/temp_files.h"
#include "document/attachment_files.h"
#include "platform/shell/shell_execute.h"
#include "platform/win/files.h"
#include "platform/win/window_constants.h"

namespace {

LPCWSTR Wide(const QString& text) { return reinterpret_cast<LPCWSTR>(text.utf16()); }

INT_PTR Execute(HWND owner, const QString& target, INT show) {
  // ShellExecuteW returns a number in the form of a handle: above 32 means success, anything else
  // is an error code, hence the cast.
  return reinterpret_cast<INT_PTR>(ShellExecuteW(owner, u"open", Wide(target), nullptr, nullptr, show));
}

}  // namespace

bool IsOpenableAddress(const QString& address) {
  // Blanks are trimmed here and again in OpenAddress, so the text that is checked is the text that
  // is opened.
  switch (GetUrlScheme(address.trimmed())) {
    case kUrlSchemeHttp:
    case kUrlSchemeHttps:
    case kUrlSchemeFtp:
    case kUrlSchemeMailto: return HasUrlSchemeAndTarget(address.trimmed());
    default: return false;
  }
}

bool IsProgramOrScript(const CFilePath& path) { return IsProgramOrScriptFile(path); }

HRESULT CAttachmentOpener::Open(IPublicAttachmentInfo* attachment) {
  if (!attachment) return E_POINTER;
  QString name, target;
  attachment->GetName(&name);
  attachment->GetTarget(&target);
  switch (attachment->GetKind()) {
    case kAttachmentWebLink: return OpenAddress(name, target);
    case kAttachmentFileLink: return OpenFile(name, CFilePath(target), SW_SHOWNORMAL);
    default: break;
  }
  // A kept file: a read-only copy in the scratch folder is what the program gets.
  CFilePath stored;
  attachment->GetFilePath(&stored);
  const CFilePath copy = MakeUniqueTempPath(stored.GetExtension(), stored.GetTitle());
  if (copy.IsEmpty() || !CopyFilePath(stored, copy, false)) {
    // No shell call has been made yet, so an empty temporary path and a failed copy are both
    // reported with a fixed code.
    if (m_host) m_host->ReportOpenFailed(name, SE_ERR_FNF);
    return E_FAIL;
  }
  SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_READONLY);
  // The copy keeps no execute bit: whether it is a program is judged by the kept file.
  if (IsProgramOrScript(stored) && !(m_host && m_host->ConfirmOpenProgram(name))) return S_FALSE;
  // SW_SHOWMAXIMIZED also tells OpenFile that the program question is already settled;
  // SW_SHOWNORMAL would make it judge the copy and possibly ask again.
  return OpenFile(name, copy, SW_SHOWMAXIMIZED);
}

HRESULT CAttachmentOpener::OpenAddress(const QString& name, const QString& address) {
  if (!IsOpenableAddress(address)) {
    if (m_host) m_host->ReportAddressRefused(name);
    return E_FAIL;
  }
  Execute(m_host ? m_host->GetOwnerWindow() : nullptr, address.trimmed(), SW_SHOWNORMAL);
  return S_OK;
}

HRESULT CAttachmentOpener::OpenFile(const QString& name, const CFilePath& path, INT show) {
  // Linked files arrive with SW_SHOWNORMAL and are judged here; kept files were judged in Open.
  if (show == SW_SHOWNORMAL && IsProgramOrScript(path) && !(m_host && m_host->ConfirmOpenProgram(name))) return S_FALSE;
  const INT_PTR result = Execute(m_host ? m_host->GetOwnerWindow() : nullptr, path.ToString(), show);
  if (result > 32) return S_OK;
  if (m_host) m_host->ReportOpenFailed(name, result);
  return E_FAIL;
}
