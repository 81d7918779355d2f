// IScriptService: the broker component that runs the click scripts of page objects, and the
// interface GUID it is registered under. The page engine posts the script text of an object that
// was clicked; the Flash integration implements the service.
//
// Rules: scripts come from documents, which anyone may have written, so the service offers them
// the page functions only: what a script can reach acts on the open document's pages and their
// objects, and nothing else. It gives scripts no access to files, no way to start or talk to
// processes and no network; such a request fails as an unknown function would. An unregistered
// service is simply absent: the click does nothing. UI thread only.
#pragma once

#include <QString>

#include "flash/interfaces/component_model.h"

namespace flash {
inline const QString kScriptServiceGuid = QStringLiteral("{58147EE2-25F3-447c-9435-5CF820F97A37}");
}  // namespace flash

class IScriptService : public virtual IGenericBase {
 public:
  // Hands the script to the connected listeners to run, with the page functions only.
  virtual void PostScript(const QString& script) = 0;
};
