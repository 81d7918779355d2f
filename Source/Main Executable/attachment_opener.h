// CAttachmentOpener: opens an attachment with the desktop's programs, as the attachments pane
// and page links to attachments do.
//
// Rules:
// - A web address is opened only when it is one (http, https, ftp) or a mail address (mailto);
//   any other text stored as an address ("file:" names included) is refused, so that an
//   attachment can never start a program by its address.
// - A kept file is opened from a read-only copy in the scratch folder, never in place, so the
//   attachment itself is never changed; two opens make two copies.
// - A program or a script (a kept file or a shortcut's target) is started only when the host's
//   question says yes.
// - Failures are reported through the host and answer E_FAIL; a refused program answers S_FALSE.
//   UI thread only.
#pragma once

#include <QString>

#include "platform/com/hresult.h"
#include "platform/win/types.h"

struct IPublicAttachmentInfo;
class CFilePath;

struct IAttachmentOpenHost {
  virtual ~IAttachmentOpenHost() = default;
  virtual HWND GetOwnerWindow() = 0;
  // Whether the program or script of that name may be started.
  virtual bool ConfirmOpenProgram(const QString& name) = 0;
  // The shell could not open it (its ShellExecute result), or the address is not one to open.
  virtual void ReportOpenFailed(const QString& name, INT_PTR result) = 0;
  virtual void ReportAddressRefused(const QString& name) = 0;
};

// Whether the address is a web or mail address that may be handed to the desktop.
bool IsOpenableAddress(const QString& address);
// Whether the file would run as a program or a script when opened.
bool IsProgramOrScript(const CFilePath& path);

class CAttachmentOpener {
 public:
  explicit CAttachmentOpener(IAttachmentOpenHost* host) : m_host(host) {}
  HRESULT Open(IPublicAttachmentInfo* attachment);

 private:
  HRESULT OpenAddress(const QString& name, const QString& address);
  HRESULT OpenFile(const QString& name, const CFilePath& path, INT show);

  IAttachmentOpenHost* m_host;
};
