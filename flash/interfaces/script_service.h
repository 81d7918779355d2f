// IScriptService: the broker component that runs the scripts of lessons and movies on the
// JavaScript engine, and the interface GUID it is registered under. The page engine requests the
// event scripts of clicked objects, the view the page-moving link scripts; whoever connects to the
// request (the view) runs them through RunScript when its script lock allows.
//
// Rules: scripts come from documents and movies, which anyone may have written, so a script sees
// the standard classes and the twelve page functions only: no files, no processes, no network.
// The twelve cannot be replaced or deleted by a script. Each document has a scope of its own (its
// own global object): what one lesson's scripts define stays for its later scripts and is never
// seen by another lesson's. A script runs within a time budget; one that runs longer is stopped
// and fails. An unregistered service is simply absent: the click does nothing. UI thread only.
#pragma once

#include <QString>
#include <functional>

#include "flash/interfaces/component_model.h"

namespace flash {
inline const QString kScriptServiceGuid = QStringLiteral("{58147EE2-25F3-447c-9435-5CF820F97A37}");
}  // namespace flash

class IScriptService : public virtual IGenericBase {
 public:
  // Hands the script to every connected handler, which runs it (or holds it until it may).
  virtual void RequestScript(QString script) = 0;
  // The index is the number of connections made before this one.
  virtual int ConnectScriptRequest(std::function<void(QString script)> handler) = 0;
  // Ends a connection (a view that goes away); an unknown index does nothing.
  virtual void DisconnectScriptRequest(int index) = 0;
  // Evaluates the script at once in the selected document scope; false when it failed. On a
  // failure the outputs given receive the line and message of the last error the engine reported,
  // in this run or an earlier one: a script stopped without a report (a page function that
  // fails, the time budget) leaves the previous values.
  virtual bool RunScript(const QString& script, unsigned* errorLine = nullptr, QString* errorMessage = nullptr) = 0;

  // A fresh scope (global object) for a document that has been opened, selected at once; 0 when
  // the engine has none to give.
  virtual int OpenDocumentScope() = 0;
  // Scripts run in this scope from now on; an unknown id selects the scope of no document.
  virtual void SelectDocumentScope(int scope) = 0;
  // The document has gone: its scope and everything its scripts defined go too.
  virtual void CloseDocumentScope(int scope) = 0;
};
