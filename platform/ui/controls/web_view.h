// The web browser control and the control-site services that host it: a read-only view of local
// HTML pages (files and the program's resources), created through CWnd::CreateControl with the
// browser control's class identity and driven through its automation interface, IWebBrowser2.
//
// Rules:
// - The view never reaches the network. A local page (a path, a "file:" or "qrc:" address, or a
//   link relative to the shown page) is shown in the view; any other address, navigated to or
//   clicked, is handed to the outside opener (the owner installs one that opens it with the
//   user's programs; this layer stands below the shell) and the view stays where it was. Without
//   an opener such an address is refused.
// - The automation object outlives nothing: once its window is gone every call answers E_FAIL.
#pragma once

#include <QString>
#include <functional>

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

inline constexpr CLSID CLSID_WebBrowser = platform::MakeGuid("{8856F961-340A-11D0-A96B-00C04FD705A2}");
// The class name of the control's window.
inline constexpr const char16_t* kWebBrowserClass = u"PagoraWebBrowser";

struct IWebBrowser2 : IUnknown {
  using Base = IUnknown;
  static constexpr IID kIID = platform::MakeGuid("{D30C1661-CDAF-11D0-8A3E-00C04FC9E26E}");
  // Shows a local page; a web address goes to the user's browser (S_FALSE: not shown here).
  // E_INVALIDARG for an empty address, E_FAIL for a local file that cannot be read.
  virtual HRESULT Navigate(BSTR url) = 0;
  virtual HRESULT GoBack() = 0;
  virtual HRESULT GoForward() = 0;
  virtual HRESULT Refresh() = 0;
  virtual HRESULT Stop() = 0;
  // The address of the shown page (the caller frees it); empty before the first page.
  virtual HRESULT get_LocationURL(BSTR* url) = 0;
};
inline constexpr IID IID_IWebBrowser2 = IWebBrowser2::kIID;

// Opens an address outside the view; answers true when it was opened.
using WebOutsideOpener = std::function<bool(const QString& address)>;
// Installs the opener every web browser control uses (an empty one refuses every address).
void SetWebOutsideOpener(WebOutsideOpener opener);
