// The gallery's text prompt.
#include "gallery/pane/gallery_prompt_dialog.h"

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/win/window_constants.h"

// Asks for one line of text: the template describes the controls, OnInitDialog fills the list and
// the edit field, and OnOK copies the text out before the dialog ends. An empty caption becomes
// "Value" in both the title bar and the group box.
platform::ui::CDialogTemplate CGalleryPromptDialog::MakeTemplate(const QString& caption) {
  const QString title = caption.isEmpty() ? QStringLiteral("Value") : caption;
  platform::ui::CDialogTemplate dialog;
  dialog.x = 100;
  dialog.y = 100;
  dialog.cx = 124;
  dialog.cy = 82;
  dialog.caption = title.toStdU16String();
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
  dialog.items = {
      {static_cast<WORD>(kGroupId), u"BUTTON", title.toStdU16String(), kChild | BS_GROUPBOX, 0, 7, 7, 110, 41},
      {static_cast<WORD>(kComboId), u"COMBOBOX", u"", kChild | WS_TABSTOP | CBS_DROPDOWN | WS_VSCROLL, 0, 19, 22, 86,
       137},
      {static_cast<WORD>(IDOK), u"BUTTON", u"OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 7, 61, 50, 14},
      {static_cast<WORD>(IDCANCEL), u"BUTTON", u"Cancel", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 67, 61, 50, 14},
  };
  return dialog;
}

// The template is needed for the base class, before the members exist, which is why MakeTemplate
// is static and takes the caption.
CGalleryPromptDialog::CGalleryPromptDialog(const QString& caption, QStringList choices, QString initialText)
    : CDialog(MakeTemplate(caption)), m_choices(std::move(choices)), m_initialText(std::move(initialText)) {}

BOOL CGalleryPromptDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  for (const QString& choice : m_choices)
    SendDlgItemMessageW(m_hWnd, kComboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice.utf16()));
  SetDlgItemText(kComboId, m_initialText);
  GotoDlgCtrl(GetDlgItem(kComboId));
  // FALSE tells the dialog manager to keep the focus set here.
  return FALSE;
}

void CGalleryPromptDialog::OnOK() {
  // Read first, while the combo box still exists.
  m_result = GetDlgItemText(kComboId).left(kMaxText);
  CDialog::OnOK();
}
