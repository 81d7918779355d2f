// The gallery's prompts of one text.
#include "gallery/pane/dialogs/gallery_one_field_dlg.h"

#include "core/ui/dialog_layout.h"
#include "dialogs/translated_text.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/static.h"
#include "platform/win/window_constants.h"

using platform::ui::CDialogTemplate;

// Builds a modal prompt with one label and one edit from a layout that supplies texts, ids and
// length limit. The text travels both ways through m_text: it is shown when the dialog opens and
// replaced only on OK, so after Cancel it still holds the initial text.
CGalleryOneFieldDlg::CGalleryOneFieldDlg(const CGalleryOneFieldLayout& layout, CWnd* parent)
    : CDialog(Template(layout), parent), m_layout(layout) {}

// Runs while the base is being constructed, before m_layout is set, and so works from the layout
// passed in.
CDialogTemplate CGalleryOneFieldDlg::Template(const CGalleryOneFieldLayout& layout) {
  CDialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS | DS_CENTER;
  t.cx = 186;
  t.cy = 62;
  t.caption = QString::fromLatin1(layout.caption).toStdU16String();
  t.fontFace = u"MS Shell Dlg";
  const DWORD child = WS_CHILD | WS_VISIBLE;
  t.items = {
      {.id = static_cast<WORD>(layout.labelId),
       .className = u"STATIC",
       .text = QString::fromLatin1(layout.label).toStdU16String(),
       .style = child | SS_LEFT,
       .x = 7,
       .y = 7,
       .cx = 172,
       .cy = 8},
      {.id = static_cast<WORD>(layout.editId),
       .className = u"EDIT",
       .style = child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
       .x = 7,
       .y = 18,
       .cx = 172,
       .cy = 14},
      {.id = IDOK,
       .className = u"BUTTON",
       .text = u"OK",
       .style = child | WS_TABSTOP | BS_DEFPUSHBUTTON,
       .x = 75,
       .y = 41,
       .cx = 50,
       .cy = 14},
      {.id = IDCANCEL,
       .className = u"BUTTON",
       .text = u"Cancel",
       .style = child | WS_TABSTOP,
       .x = 129,
       .y = 41,
       .cx = 50,
       .cy = 14},
  };
  return t;
}

BOOL CGalleryOneFieldDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The template carries the untranslated texts; caption, label and buttons are replaced before
  // the dialog is shown.
  SetWindowText(TranslatedText(m_layout.caption));
  SetDlgItemText(m_layout.labelId, TranslatedText(m_layout.label));
  LayoutDialogButtons(false, m_hWnd, IDOK, TranslatedText("OK"), IDCANCEL, TranslatedText("Cancel"), 0, QString(), 0,
                      QString());
  HWND edit = ::GetDlgItem(m_hWnd, m_layout.editId);
  // With a limit of zero or less nothing is sent and the edit keeps its default limit.
  if (m_layout.limit > 0) ::SendMessageW(edit, EM_LIMITTEXT, static_cast<WPARAM>(m_layout.limit), 0);
  ::SetWindowTextW(edit, reinterpret_cast<LPCWSTR>(m_text.utf16()));
  ::SetFocus(edit);
  ::SendMessageW(edit, EM_SETSEL, 0, -1);
  // FALSE tells the dialog manager that the focus is already set; on TRUE it would choose the
  // control itself. The whole text is selected, so typing replaces it.
  return FALSE;
}

void CGalleryOneFieldDlg::OnOK() {
  // Read before the base ends the dialog, while the edit still exists.
  m_text = GetDlgItemText(m_layout.editId);
  CDialog::OnOK();
}
