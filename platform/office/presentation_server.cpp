/*
 * Registers a server with COM and hands out application objects, each backed by a fresh record in
 * a list the server keeps. A client reaches one either by class, through Install, RegisterClass
 * and then the factory, or as the already running object that StartRunningApplication publishes.
 * Both routes go through NewApplication, and the two cookies remember what the destructor has to
 * withdraw.
 */
#include "platform/office/presentation_server.h"

#include "platform/com/class_factory.h"
#include "platform/win/errors.h"
#include "platform/win/registry.h"

namespace platform::office {

namespace {

// Makes applications for CoCreateInstance; holds no reference on the server, which revokes it
// before it goes.
class CApplicationFactory final : public CUnknownImpl<IClassFactory> {
 public:
  explicit CApplicationFactory(CPresentationServer* server) : m_server(server) {}
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // The new object carries one reference and QueryInterface adds the caller's, so Release leaves
    // the caller's alone, or destroys the object when the interface is refused.
    IDispatch* application = CreateApplicationObject(*m_server, m_server->NewApplication());
    const HRESULT hr = application->QueryInterface(riid, ppv);
    application->Release();
    return hr;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  CPresentationServer* m_server;
};

LPCWSTR Wide(const std::u16string& text) { return reinterpret_cast<LPCWSTR>(text.c_str()); }

}  // namespace

std::vector<QString> DefaultPresentationProgIds() {
  std::vector<QString> ids{QStringLiteral("PowerPoint.Application")};
  for (int version = 7; version <= 11; ++version)
    ids.push_back(QStringLiteral("PowerPoint.Application.%1").arg(version));
  return ids;
}

CPresentationServer::CPresentationServer(IPresentationFileWriter* writer) : m_writer(writer) {}

CPresentationServer::~CPresentationServer() {
  RevokeClass();
  if (m_runningCookie) RevokeActiveObject(m_runningCookie, nullptr);
}

bool CPresentationServer::Install(const std::vector<QString>& progIds) {
  const std::u16string clsid = platform::FormatGuidW(kPresentationServerClsid);
  for (const QString& progId : progIds) {
    const std::u16string key = progId.toStdU16String() + u"\\CLSID";
    platform::CRegKey handle;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, Wide(key), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) !=
        ERROR_SUCCESS)
      return false;
    // REG_SZ sizes count bytes and include the terminator: a 38-character id gives (38 + 1) * 2 =
    // 78.
    const auto bytes = static_cast<DWORD>((clsid.size() + 1) * sizeof(char16_t));
    if (RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid.c_str()), bytes) !=
        ERROR_SUCCESS)
      return false;
  }
  return true;
}

void CPresentationServer::Uninstall(const std::vector<QString>& progIds) {
  for (const QString& progId : progIds) RegDeleteTreeW(HKEY_CLASSES_ROOT, Wide(progId.toStdU16String()));
}

HRESULT CPresentationServer::RegisterClass() {
  if (m_classCookie) return S_OK;
  auto* factory = new CApplicationFactory(this);
  const HRESULT hr =
      CoRegisterClassObject(kPresentationServerClsid, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &m_classCookie);
  // COM took its own reference on success; dropping ours leaves the factory's life to the
  // registration.
  factory->Release();
  return hr;
}

void CPresentationServer::RevokeClass() {
  if (m_classCookie) CoRevokeClassObject(m_classCookie);
  // Zero lets RegisterClass run again and turns a second revoke, such as the destructor's, into a
  // no-op.
  m_classCookie = 0;
}

HRESULT CPresentationServer::StartRunningApplication() {
  if (m_runningCookie) return S_OK;
  IDispatch* application = CreateApplicationObject(*this, NewApplication());
  // Flag 0 asks for a strong registration, which keeps the object alive after our Release until
  // the destructor revokes it.
  const HRESULT hr = RegisterActiveObject(application, kPresentationServerClsid, 0, &m_runningCookie);
  application->Release();
  return hr;
}

std::shared_ptr<Application> CPresentationServer::NewApplication() {
  m_applications.push_back(std::make_shared<Application>());
  return m_applications.back();
}

}  // namespace platform::office
