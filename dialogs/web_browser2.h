// CWebBrowser2: the window wrapper of the web browser control, which the gallery's display window
// embeds to show item pages. Created dynamically by name or as a member; its pages are local
// (platform/ui/controls/web_view.h says what the control shows and what it hands on); web
// addresses open with the desktop's programs.
#pragma once

#include <QString>

#include "platform/ui/controls/web_view.h"
#include "platform/ui/runtime_class.h"
#include "platform/ui/wnd.h"

class CWebBrowser2 : public CWnd {
  DECLARE_DYNCREATE(CWebBrowser2)

 public:
  CWebBrowser2() = default;

  static const CLSID& GetClsid() { return CLSID_WebBrowser; }
  // The control in a child window of parent with these values; FALSE when it cannot be made.
  virtual BOOL Create(LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // The control's automation through the control-site services; each answers E_FAIL before
  // Create and after the window is gone.
  HRESULT Navigate(const QString& address);
  HRESULT GoBack();
  HRESULT GoForward();
  HRESULT Refresh();
  HRESULT Stop();
  QString GetLocationURL();

 private:
  using CWnd::Create;
  IWebBrowser2* Browser();
};
