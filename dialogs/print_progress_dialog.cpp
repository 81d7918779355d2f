/*
 * Builds the template in code, creates the modeless window from it and then ties the two control
 * members to the new child windows, so that callers can drive bar and text directly.
 */
#include "dialogs/print_progress_dialog.h"

#include "dialogs/translated_text.h"

platform::ui::CDialogTemplate CPrintProgressDialog::Template() {
  platform::ui::CDialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  t.cx = 229;
  t.cy = 58;
  t.caption = u"MULTILANG:Printing";
  t.fontFace = u"MS Shell Dlg";
  t.pointSize = 8;
  t.items = {
      {.id = kProgressId,
       .className = u"msctls_progress32",
       .style = WS_CHILD | WS_VISIBLE,
       .x = 9,
       .y = 22,
       .cx = 211,
       .cy = 14},
      {.id = kTextId,
       .className = u"STATIC",
       .text = u"Page x of y",
       .style = WS_CHILD | WS_VISIBLE | SS_LEFT,
       .x = 10,
       .y = 7,
       .cx = 200,
       .cy = 13},
  };
  return t;
}

BOOL CPrintProgressDialog::Create() { return CreateIndirect(Template(), m_parent); }

BOOL CPrintProgressDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_progress.SubclassDlgItem(kProgressId, this);
  m_text.SubclassDlgItem(kTextId, this);
  // Replaces the untranslated caption key that the template carries.
  SetWindowText(TranslatedText("Printing"));
  // Position 1 is the low end of this range, so the bar starts empty.
  m_progress.SetRange32(1, 5);
  m_progress.SetPos(1);
  return TRUE;
}
