// CHyperlinkCWnd: the Insert Link dialog's web page panel: an address box with its label and a
// hint. The link is the typed text normalised (trimmed, "\" as "/", "http://" put before a text
// without a scheme that looks like an address); a text that does not normalise is refused.
#pragma once

#include "dialogs/hyperlink_panel.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/static.h"

class CHyperlinkCWnd : public CHyperlinkCWndAbstract {
 public:
  static constexpr UINT kLabelId = 30535;
  static constexpr UINT kEditId = 30537;
  static constexpr UINT kHintId = 30536;

  QString GetLink() override;
  QString GetDisplayName() override { return GetLink(); }
  void SetLink(const QString& link) override;
  bool IsValid() override;
  void ShowInvalidMessage() override;
  void SetFocusToInput() override { m_edit.SetFocus(); }
  void Commit() override;

  CEdit& Edit() { return m_edit; }

 protected:
  int OnCreate(LPCREATESTRUCTW cs) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  CStatic m_label, m_hint;
  CEdit m_edit;
  QString m_address;
};
