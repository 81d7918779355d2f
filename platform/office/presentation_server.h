// CPresentationServer: our own presentation program as an automation server, standing in for the
// one the export was written against. It answers the dispatch ids of that program's object
// model (the table in presentation_objects.cpp), keeps what the calls build in the model of
// presentation_model.h, records every call, and saves a presentation through the file writer it
// is given.
//
// Rules: the program counts as installed when its ProgIDs name its class in the key store
// (Install); CoCreateInstance finds the class only while a server object has registered it
// (RegisterClass), so a program that is not installed, or not running its server, cannot be
// started: the callers' "not installed" paths stay reachable. Arguments must come with the types
// the table gives (DISP_E_TYPEMISMATCH otherwise, DISP_E_BADPARAMCOUNT for a wrong count), as a
// late-bound server that converts nothing would have them. Errors a real program raises (a
// missing file, a bad index, a failed save) come back as automation errors (DISP_E_EXCEPTION
// with the source "Presentation server"). UI thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/office/presentation_model.h"

namespace platform::office {

inline constexpr CLSID kPresentationServerClsid = platform::MakeGuid("{5B8E3C1A-92D4-4E07-A6F1-3D2C7B9E0A54}");

// The ProgIDs of a full installation: the unversioned one and versions 7 to 11.
std::vector<QString> DefaultPresentationProgIds();

// One application: its open presentations and the state the program's calls read or set.
struct Application {
  std::vector<std::shared_ptr<Presentation>> presentations;
  LONG windowState = 1;
  LONG visible = 0;
  QString version = QStringLiteral("11.0");
  bool quit = false;
};

// One call as the server received it: the role of the object called, the id, the kind
// (DISPATCH_METHOD, _PROPERTYGET, _PROPERTYPUT) and the arguments first to last as
// "<type> <value>" ("I4 7", "R4 600", "BSTR text", "R4[3][2]" for a point array).
struct RecordedCall {
  QString role;
  DISPID id = 0;
  WORD kind = 0;
  QStringList arguments;
};

class CPresentationServer {
 public:
  explicit CPresentationServer(IPresentationFileWriter* writer);
  ~CPresentationServer();
  CPresentationServer(const CPresentationServer&) = delete;
  CPresentationServer& operator=(const CPresentationServer&) = delete;

  // Writes (or removes) HKEY_CLASSES_ROOT\<ProgID>\CLSID for each ProgID; false when a key
  // cannot be written.
  static bool Install(const std::vector<QString>& progIds);
  static void Uninstall(const std::vector<QString>& progIds);

  // Makes the class known to CoCreateInstance in this process, until the server goes.
  HRESULT RegisterClass();
  void RevokeClass();
  // An application that runs already, as GetActiveObject finds it.
  HRESULT StartRunningApplication();

  // The applications made so far, in order.
  const std::vector<std::shared_ptr<Application>>& Applications() const { return m_applications; }
  const std::vector<RecordedCall>& Calls() const { return m_calls; }
  void ClearCalls() { m_calls.clear(); }
  // Every later call of that id on an object of that role raises an automation error.
  void FailCalls(const QString& role, DISPID id) { m_failing.insert({role, id}); }

  // For the server's objects.
  std::shared_ptr<Application> NewApplication();
  IPresentationFileWriter* Writer() const { return m_writer; }
  void Record(RecordedCall call) { m_calls.push_back(std::move(call)); }
  bool IsFailing(const QString& role, DISPID id) const { return m_failing.count({role, id}) > 0; }

 private:
  IPresentationFileWriter* m_writer;
  std::vector<std::shared_ptr<Application>> m_applications;
  std::vector<RecordedCall> m_calls;
  std::set<std::pair<QString, DISPID>> m_failing;
  DWORD m_classCookie = 0;
  DWORD m_runningCookie = 0;
};

// A new application object (one reference, the caller's) served by the server.
IDispatch* CreateApplicationObject(CPresentationServer& server, std::shared_ptr<Application> application);

}  // namespace platform::office
