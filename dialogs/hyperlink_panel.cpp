// The panel base of the Insert Link dialog.
#include "dialogs/hyperlink_panel.h"

#include "dialogs/insert_hyperlink.h"

// A panel without an owner drops the request.
void CHyperlinkCWndAbstract::UpdateOwnerOk() {
  if (m_owner) m_owner->EnableOkFor(this);
}

void CHyperlinkCWndAbstract::Accept() {
  if (m_owner) m_owner->OnOK();
}

BOOL CHyperlinkCWndAbstract::CreatePanel(CWnd* dialog, const RECT& rect, const QString& name) {
  // Keeps the UTF-16 text alive until CreateEx returns, since the title goes in as a bare pointer.
  const std::u16string title = name.toStdU16String();
  return CreateEx(0, nullptr, reinterpret_cast<LPCWSTR>(title.c_str()), kPanelStyle, rect, dialog, 0);
}
