// The scripting family's event: a movie's script handed to the script service.
#include "flash/components/scripting_event.h"

#include "flash/interfaces/script_service.h"

namespace {

// The script service when the root holds a script; null otherwise or without the service.
IScriptService* ServiceForScript(const TiXmlElement& root, QString& script) {
  if (!flash::ReadFlashTextChild(&root, script) || script.isEmpty()) return nullptr;
  CComponentRef<IScriptService> service;
  return service.Bind(flash::kScriptServiceGuid) ? service.Get() : nullptr;
}

}  // namespace

void CScriptingEvent::ReadMessage(flash::FlashMessageTag<flash::scripting::kExecute>, const TiXmlElement& root,
                                  IScriptingComponent&) {
  QString script;
  if (IScriptService* service = ServiceForScript(root, script)) service->RequestScript(script);
}

void CScriptingEvent::ReadMessage(flash::FlashMessageTag<flash::scripting::kLoadScript>, const TiXmlElement& root,
                                  IScriptingComponent&) {
  QString script;
  if (IScriptService* service = ServiceForScript(root, script)) service->RunScript(script);
}
