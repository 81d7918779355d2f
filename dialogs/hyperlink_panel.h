// CHyperlinkCWndAbstract: one panel of the Insert Link dialog (web page, page in this file,
// current attachments, file on this computer). The dialog talks to its current panel only through
// this interface and never looks inside it.
//
// Rules: a panel starts empty; while it is empty the dialog's OK stays disabled. The empty flag
// changes only through the panel's own change notifications. UI thread only.
#pragma once

#include <QString>

#include "platform/ui/wnd.h"

class CInsertHyperlink;

class CHyperlinkCWndAbstract : public CWnd {
 public:
  static constexpr DWORD kPanelStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

  // The link the input describes; empty when there is none.
  virtual QString GetLink() = 0;
  virtual QString GetDisplayName() = 0;
  // Shows an existing link in the panel's controls.
  virtual void SetLink(const QString& link) = 0;
  virtual bool IsValid() = 0;
  virtual void ShowInvalidMessage() = 0;
  virtual void SetFocusToInput() = 0;
  // Takes over the input when the dialog closes with OK.
  virtual void Commit() = 0;

  bool IsEmpty() const { return m_empty; }
  // Asks the owner to enable or disable OK for this panel.
  void UpdateOwnerOk();
  // The owner's OK, as if it had been pressed.
  void Accept();
  void SetOwner(CInsertHyperlink* owner) { m_owner = owner; }
  void SetEmpty(bool empty) { m_empty = empty; }

  // Creates the hidden panel window with its name in the rectangle of the dialog.
  BOOL CreatePanel(CWnd* dialog, const RECT& rect, const QString& name);

 protected:
  CInsertHyperlink* m_owner = nullptr;
  bool m_empty = true;
};
