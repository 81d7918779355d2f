// The web browser control: a QTextBrowser showing local pages, its automation object and the
// control-site services of CWnd (CreateControl, GetControlUnknown).
#include "platform/ui/controls/web_view.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

#include "platform/ui/controls/control_base.h"
#include "platform/win/text.h"

namespace platform::ui::detail {
namespace {

// A page the view may show itself; everything else belongs to the user's browser.
bool IsLocal(const QUrl& url) {
  // An address without a scheme, such as "page.html", counts as local.
  return url.isLocalFile() || url.scheme() == QLatin1String("qrc") || url.scheme().isEmpty();
}

// The address an outside caller gives: a plain path is a file.
QUrl AddressOf(const QString& text) {
  // Tested before the text is parsed as an address, so an absolute path becomes a file address
  // whatever characters it contains.
  if (QFileInfo(text).isAbsolute()) return QUrl::fromLocalFile(text);
  const QUrl url(text);
  // "C:/docs/a.html" parses with the one-letter scheme "c"; no real scheme is that short, so it is
  // taken as a path.
  return url.scheme().size() == 1 ? QUrl::fromLocalFile(text) : url;  // "C:/..." style paths
}

// The one opener shared by all web views, made on first use and empty until SetWebOutsideOpener
// fills it.
WebOutsideOpener& Opener() {
  static WebOutsideOpener opener;
  return opener;
}

HRESULT OpenOutside(const QUrl& url) {
  const WebOutsideOpener& opener = Opener();
  // The opener is tested first because calling an empty std::function throws.
  return opener && opener(url.toString()) ? S_FALSE : E_FAIL;
}

class CWebViewControl;

// Holds the window handle, not the control, and looks the control up on each call. A caller can
// therefore keep this object after the window is gone and gets E_FAIL.
class CWebAutomation final : public CUnknownImpl<IWebBrowser2> {
 public:
  explicit CWebAutomation(HWND window) : m_window(window) {}
  HRESULT Navigate(BSTR url) override;
  HRESULT GoBack() override;
  HRESULT GoForward() override;
  HRESULT Refresh() override;
  HRESULT Stop() override;
  HRESULT get_LocationURL(BSTR* url) override;

 private:
  CWebViewControl* Control() const;
  HWND m_window;
};

class CWebViewControl final : public CControlBase {
 public:
  CWebViewControl(CWindow* w, QWidget* parent) : CControlBase(w), m_automation(new CWebAutomation(w->handle)) {
    m_view = new QTextBrowser(parent);
    // With both switches off, the browser follows no link by itself, and a click reaches the
    // handler below, which decides where it goes.
    m_view->setOpenLinks(false);
    m_view->setOpenExternalLinks(false);
    QObject::connect(m_view, &QTextBrowser::anchorClicked, m_view, [this](const QUrl& link) {
      const QUrl target = m_view->source().resolved(link);
      if (IsLocal(target))
        Show(target);
      else
        OpenOutside(target);
    });
  }
  // Gives up the control's own reference; the object lives on while a caller holds another.
  ~CWebViewControl() override { m_automation->Release(); }
  QWidget* Widget() const override { return m_view; }
  std::vector<QWidget*> InputWidgets() override { return {m_view, m_view->viewport()}; }
  LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override { return Default(message, wParam, lParam); }

  IUnknown* Automation() const { return m_automation; }
  QTextBrowser* View() const { return m_view; }

  HRESULT Navigate(const QString& address) {
    if (address.trimmed().isEmpty()) return E_INVALIDARG;
    const QUrl url = AddressOf(address.trimmed());
    if (!IsLocal(url)) return OpenOutside(url);
    return Show(url);
  }

  // Checks files before the view is touched, so an unreadable one leaves the current page in
  // place. Other local addresses are passed on unchecked.
  HRESULT Show(const QUrl& url) {
    if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isReadable()) return E_FAIL;
    m_view->setSource(url);
    return S_OK;
  }

 private:
  QTextBrowser* m_view;
  CWebAutomation* m_automation;
};

// Null when the window is gone or hosts some other kind of control.
CWebViewControl* CWebAutomation::Control() const {
  CWindow* w = Find(m_window);
  return w ? dynamic_cast<CWebViewControl*>(w->control.get()) : nullptr;
}
HRESULT CWebAutomation::Navigate(BSTR url) {
  CWebViewControl* c = Control();
  // A null BSTR has length 0 and becomes an empty address, which Navigate answers with
  // E_INVALIDARG.
  return c ? c->Navigate(QString::fromUtf16(url ? url : u"", static_cast<qsizetype>(SysStringLen(url)))) : E_FAIL;
}
// Answers S_OK even without an earlier page, where backward() does nothing.
HRESULT CWebAutomation::GoBack() {
  CWebViewControl* c = Control();
  if (!c) return E_FAIL;
  c->View()->backward();
  return S_OK;
}
HRESULT CWebAutomation::GoForward() {
  CWebViewControl* c = Control();
  if (!c) return E_FAIL;
  c->View()->forward();
  return S_OK;
}
HRESULT CWebAutomation::Refresh() {
  CWebViewControl* c = Control();
  if (!c) return E_FAIL;
  c->View()->reload();
  return S_OK;
}
HRESULT CWebAutomation::Stop() { return Control() ? S_OK : E_FAIL; }  // local pages load at once
HRESULT CWebAutomation::get_LocationURL(BSTR* url) {
  if (!url) return E_POINTER;
  *url = nullptr;
  // The result is already null at this point, so a caller that frees it after a failure frees
  // nothing.
  CWebViewControl* c = Control();
  if (!c) return E_FAIL;
  const std::u16string text = c->View()->source().toString().toStdU16String();
  *url = SysAllocString(reinterpret_cast<const OLECHAR*>(text.c_str()));
  return S_OK;
}

}  // namespace

std::unique_ptr<CControlBase> MakeWebView(CWindow* w, QWidget* parent) {
  return std::make_unique<CWebViewControl>(w, parent);
}

// Returns the control's own pointer without adding a reference; a caller that keeps it must call
// AddRef.
IUnknown* WebViewAutomation(CWindow* w) {
  auto* control = w ? dynamic_cast<CWebViewControl*>(w->control.get()) : nullptr;
  return control ? control->Automation() : nullptr;
}

}  // namespace platform::ui::detail

// Replaces the opener for existing views as well, since they look it up at each use.
void SetWebOutsideOpener(WebOutsideOpener opener) { platform::ui::detail::Opener() = std::move(opener); }

BOOL CWnd::CreateControl(REFCLSID clsid, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // The one control this layer hosts; any other class is not registered here.
  if (clsid != CLSID_WebBrowser) return FALSE;
  return Create(kWebBrowserClass, windowName, style, rect, parent, id);
}

// Null if this window is not a web view. The pointer is borrowed, as from WebViewAutomation.
IUnknown* CWnd::GetControlUnknown() const {
  return platform::ui::detail::WebViewAutomation(platform::ui::detail::Find(m_hWnd));
}
