// The update check's progress window.
#include "services/kinto_progress_dialog.h"

#include "dialogs/translated_text.h"
#include "platform/win/resources.h"

const CRuntimeClass CKintoProgressDialog::classCKintoProgressDialog{
    "CKintoProgressDialog", static_cast<int>(sizeof(CKintoProgressDialog)), nullptr};

namespace {
// The constant exists for its initializer, which registers the class when the program loads.
[[maybe_unused]] const bool g_registered = CRuntimeClass::Register(&CKintoProgressDialog::classCKintoProgressDialog);
}  // namespace

CKintoProgressDialog::CKintoProgressDialog(CWnd* parent) : CDialog(kTemplateId, parent) {}

CKintoProgressDialog::~CKintoProgressDialog() = default;

platform::ui::CDialogTemplate CKintoProgressDialog::Template() {
  platform::ui::CDialogTemplate t;
  // WS_VISIBLE is left out, so the window stays hidden after Create and ShowProgress can centre it
  // before showing it.
  t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
  t.cx = 229;
  t.cy = 58;
  t.caption = u"MULTILANG:Title";
  t.fontFace = u"MS Shell Dlg";
  t.pointSize = 8;
  t.items = {
      {.id = kMessageId,
       .className = u"STATIC",
       .text = u"MULTILANG:progressmessage",
       .style = WS_CHILD | WS_VISIBLE | SS_LEFT,
       .x = 10,
       .y = 7,
       .cx = 200,
       .cy = 13},
      {.id = kProgressId,
       .className = u"msctls_progress32",
       .text = u"",
       .style = WS_CHILD | WS_VISIBLE | WS_BORDER,
       .x = 9,
       .y = 22,
       .cx = 211,
       .cy = 14},
  };
  return t;
}

void CKintoProgressDialog::RegisterTemplate() {
  HMODULE module = GetModuleHandleW(nullptr);
  // Each Create comes through here, so a template already present under this id is left as it is.
  if (FindResourceW(module, MAKEINTRESOURCEW(kTemplateId), RT_DIALOG)) return;
  platform::RegisterResource(module, RT_DIALOG, MAKEINTRESOURCEW(kTemplateId), Template().Serialize());
}

BOOL CKintoProgressDialog::Create() {
  // CDialog::Create looks the template up by its id, so it has to be registered by then.
  RegisterTemplate();
  return CDialog::Create(kTemplateId, m_pParentWnd);
}

void CKintoProgressDialog::DoDataExchange() {
  m_progress.SubclassDlgItem(kProgressId, this);
  m_message.SubclassDlgItem(kMessageId, this);
}

BOOL CKintoProgressDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // Binds both members to their controls; the calls on m_message and m_progress below need those
  // windows.
  DoDataExchange();
  SetWindowText(TranslatedText("Pagora Interactive Viewer"));
  // Any mode other than kDownloadingInstaller gets the text about checking.
  m_message.SetWindowText(m_mode == kDownloadingInstaller ? TranslatedText("Please wait...")
                                                          : TranslatedText("Checking for updates.  Please wait..."));
  m_progress.SetRange32(1, 5);
  m_progress.SetPos(1);
  return TRUE;
}

// Only stores the mode. OnInitDialog picks the message once, so a call after Create leaves the
// shown text unchanged.
void CKintoProgressDialog::SetMode(int mode) { m_mode = mode; }
