// CPagoraRichEditCtrl: the rich edit window of the in-place text editor. It keeps formatting
// shortcuts from the keyboard (the toolbar formats), shows the edit context menu, keeps the
// face of the input language while an input method composes, and hands its size requests and
// changes to its editor.
//
// Rules: Ctrl+2, Ctrl+5, Ctrl+J, Ctrl+B, Ctrl+I, Ctrl+U and Ctrl+Shift+L are swallowed; every
// other key goes to the control. The Western face remembered is the last face of an ANSI
// selection ("Arial" when none was seen). The keyboard layout's language is the user's default
// language here (the desktop's input method picks its own). UI thread only.
#pragma once

#include <QString>

#include "platform/ui/controls/rich_edit.h"

class CRichEditWrapper;

class CPagoraRichEditCtrl : public CRichEditCtrl {
 public:
  void SetOwner(CRichEditWrapper* owner) { m_owner = owner; }

  void RememberWesternFace();
  void RestoreWesternFace();
  // The face of the input language over the range, the selection kept.
  void ApplyImeFont(const CHARRANGE& range);
  const QString& WesternFace() const { return m_westernFace; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnReflectedCommand(WORD code) override;
  BOOL OnReflectedNotify(NMHDR* header, LRESULT* result) override;

 private:
  // True when the key is swallowed.
  bool SwallowsKey(UINT key) const;
  LRESULT OnKeyDownMessage(WPARAM wParam, LPARAM lParam);

  QString m_westernFace;
  CRichEditWrapper* m_owner = nullptr;
};
