// CKintoProgressDialog: the small modeless window the update check shows while it fetches the
// manifest (mode 0, "Checking for updates.  Please wait...") or downloads the installer (mode
// 1, "Please wait..."), with a bar the transfer moves.
//
// Rules: set the mode before the window is created; the window is made from dialog template
// 30126 (RegisterTemplate puts it among the program's resources, Create does so itself) with the
// parent as owner. It handles no messages of its own. Its run-time class is known by name
// ("CKintoProgressDialog") but cannot be created from it. UI thread only.
#pragma once

#include "platform/ui/controls/progress.h"
#include "platform/ui/controls/static.h"
#include "platform/ui/dialog.h"
#include "platform/ui/runtime_class.h"

class CKintoProgressDialog : public CDialog {
 public:
  static constexpr UINT kTemplateId = 30126;
  static constexpr UINT kMessageId = 1617;
  static constexpr UINT kProgressId = 1618;
  static constexpr int kFetchingManifest = 0;
  static constexpr int kDownloadingInstaller = 1;

  static const CRuntimeClass classCKintoProgressDialog;
  virtual const CRuntimeClass* GetRuntimeClass() const { return &classCKintoProgressDialog; }

  explicit CKintoProgressDialog(CWnd* parent = nullptr);
  ~CKintoProgressDialog() override;

  // The template: 229 x 58 dialog units, MS Shell Dlg 8, the message text and the bar; its two
  // "MULTILANG:" placeholders are replaced when the dialog initialises.
  static platform::ui::CDialogTemplate Template();
  static void RegisterTemplate();
  // Modeless, from template 30126.
  BOOL Create();

  // Binds the bar (1618) and the message text (1617) to their members.
  virtual void DoDataExchange();
  BOOL OnInitDialog() override;
  virtual void SetMode(int mode);
  int Mode() const { return m_mode; }

  CProgressCtrl m_progress;
  CStatic m_message;

 private:
  int m_mode = kFetchingManifest;
};
