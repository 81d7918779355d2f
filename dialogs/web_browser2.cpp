// The web browser control's window wrapper.
#include "dialogs/web_browser2.h"

#include "platform/shell/shell_execute.h"

IMPLEMENT_DYNCREATE(CWebBrowser2)

namespace {

// Web addresses of the pages open in the user's own browser.
bool OpenWithTheDesktop(const QString& address) {
  const std::u16string target = address.toStdU16String();
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, u"open", reinterpret_cast<LPCWSTR>(target.c_str()), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

}  // namespace

BOOL CWebBrowser2::Create(LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  SetWebOutsideOpener(&OpenWithTheDesktop);
  return CreateControl(GetClsid(), windowName, style, rect, parent, id);
}

IWebBrowser2* CWebBrowser2::Browser() {
  IUnknown* control = m_hWnd ? GetControlUnknown() : nullptr;
  if (!control) return nullptr;
  IWebBrowser2* browser = nullptr;
  if (FAILED(control->QueryInterface(IID_PPV_ARGS(&browser)))) return nullptr;
  browser->Release();  // the control keeps its own reference while the window lives
  return browser;
}

HRESULT CWebBrowser2::Navigate(const QString& address) {
  IWebBrowser2* browser = Browser();
  if (!browser) return E_FAIL;
  const std::u16string text = address.toStdU16String();
  BSTR url = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
  const HRESULT hr = browser->Navigate(url);
  SysFreeString(url);
  return hr;
}

HRESULT CWebBrowser2::GoBack() {
  IWebBrowser2* browser = Browser();
  return browser ? browser->GoBack() : E_FAIL;
}
HRESULT CWebBrowser2::GoForward() {
  IWebBrowser2* browser = Browser();
  return browser ? browser->GoForward() : E_FAIL;
}
HRESULT CWebBrowser2::Refresh() {
  IWebBrowser2* browser = Browser();
  return browser ? browser->Refresh() : E_FAIL;
}
HRESULT CWebBrowser2::Stop() {
  IWebBrowser2* browser = Browser();
  return browser ? browser->Stop() : E_FAIL;
}

QString CWebBrowser2::GetLocationURL() {
  IWebBrowser2* browser = Browser();
  BSTR url = nullptr;
  if (!browser || FAILED(browser->get_LocationURL(&url))) return QString();
  QString text = QString::fromUtf16(url, static_cast<qsizetype>(SysStringLen(url)));
  SysFreeString(url);
  return text;
}
