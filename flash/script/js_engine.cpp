// The JavaScript engine context: globals, the time budget and error records.
#include "flash/script/js_engine.h"

#include <js/CompilationAndEvaluation.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/GlobalObject.h>
#include <js/Initialization.h>
#include <js/Interrupt.h>
#include <js/SourceText.h>
#include <js/Stack.h>
#include <jsapi.h>
#include <jsfriendapi.h>

namespace {

// The engine's own limit on its heap; beyond it allocation fails with an error, not a crash.
constexpr uint32_t kHeapMaxBytes = 64u * 1024u * 1024u;
// Native stack a script may use; deeper recursion fails with "too much recursion". Far below the
// UI thread's stack, so the frames of the view's own work around a script still fit.
constexpr size_t kStackQuotaBytes = 1024u * 1024u;

const JSClass kGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr, nullptr};

}  // namespace

// One global object, rooted for as long as its document scope lives.
class CJSGlobal {
 public:
  CJSGlobal(JSContext* context, JSObject* global) : m_root(context, global) {}
  JSObject* Get() const { return m_root; }
  int running = 0;
  bool dropped = false;

 private:
  JS::PersistentRootedObject m_root;
};

CJSEngine::CJSEngine(std::chrono::milliseconds budget) : m_budget(budget) {}

CJSEngine::~CJSEngine() {
  m_watchdog.reset();
  m_globals.clear();
  if (m_context) JS_DestroyContext(m_context);
}

bool CJSEngine::Init(const JSFunctionSpec* functions) {
  if (m_context) return false;
  JSContext* context = JS_NewContext(kHeapMaxBytes);
  if (!context) return false;
  JS_SetNativeStackQuota(context, kStackQuotaBytes);
  // Promise reactions need a job queue; without one the engine has nowhere to put them.
  if (!js::UseInternalJobQueues(context) || !JS::InitSelfHostedCode(context) ||
      !JS_AddInterruptCallback(context, &CJSEngine::OnInterrupt)) {
    JS_DestroyContext(context);
    return false;
  }
  JS_SetContextPrivate(context, this);
  m_context = context;
  m_functions = functions;
  m_watchdog = std::make_unique<CScriptWatchdog>([context] { JS_RequestInterruptCallback(context); });
  return true;
}

bool CJSEngine::OnInterrupt(JSContext* context) {
  auto* engine = static_cast<CJSEngine*>(JS_GetContextPrivate(context));
  if (!engine || !engine->m_watchdog || !engine->m_watchdog->Expired()) return true;
  // Asked again at once, so every promise job still queued stops as soon as it starts, and a
  // chain of jobs that queue each other ends with the script.
  JS_RequestInterruptCallback(context);
  return false;
}

int CJSEngine::NewGlobal() {
  if (!m_context) return 0;
  JS::RealmOptions options;
  JS::RootedObject global(m_context,
                          JS_NewGlobalObject(m_context, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
  if (!global) return 0;
  JSAutoRealm realm(m_context, global);
  if (!JS::InitRealmStandardClasses(m_context) ||
      (m_functions && !JS_DefineFunctions(m_context, global, m_functions))) {
    JS_ClearPendingException(m_context);
    return 0;
  }
  const int id = m_nextGlobal++;
  m_globals.emplace(id, std::make_unique<CJSGlobal>(m_context, global));
  return id;
}

void CJSEngine::DropGlobal(int id) {
  const auto found = m_globals.find(id);
  if (found == m_globals.end()) return;
  if (found->second->running > 0) {
    found->second->dropped = true;
    return;
  }
  m_globals.erase(found);
}

bool CJSEngine::Evaluate(int id, const QString& text, CScriptError* error) {
  const auto found = m_globals.find(id);
  if (!m_context || found == m_globals.end() || found->second->dropped) return false;
  CJSGlobal& global = *found->second;
  // The budget covers the outermost script; a script started from inside it shares that budget.
  if (m_depth++ == 0) m_watchdog->Arm(m_budget);
  ++global.running;
  const bool ok = RunInGlobal(global, text, error);
  --global.running;
  if (--m_depth == 0) m_watchdog->Disarm();
  if (global.running == 0 && global.dropped) m_globals.erase(id);
  return ok;
}

bool CJSEngine::RunInGlobal(CJSGlobal& global, const QString& text, CScriptError* error) {
  JSAutoRealm realm(m_context, global.Get());
  JS::CompileOptions options(m_context);
  options.setFileAndLine("script", 1);
  JS::SourceText<char16_t> source;
  if (!source.init(m_context, reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()),
                   JS::SourceOwnership::Borrowed)) {
    TakeReportedError(error);
    return false;
  }
  JS::RootedValue result(m_context);
  bool ok = JS::Evaluate(m_context, options, source, &result);
  if (!ok) TakeReportedError(error);
  // The promise jobs the script queued belong to it: they run now, in the same budget, and not
  // at the end of some later script.
  if (m_depth == 1) {
    js::RunJobs(m_context);
    if (JS_IsExceptionPending(m_context)) {
      ok = false;
      TakeReportedError(error);
    }
  }
  return ok && !m_watchdog->Expired();
}

void CJSEngine::TakeReportedError(CScriptError* error) {
  if (!JS_IsExceptionPending(m_context)) return;
  JS::ExceptionStack exception(m_context);
  if (!JS::StealPendingExceptionStack(m_context, &exception)) {
    JS_ClearPendingException(m_context);
    return;
  }
  JS::ErrorReportBuilder report(m_context);
  if (!report.init(m_context, exception, JS::ErrorReportBuilder::NoSideEffects)) {
    JS_ClearPendingException(m_context);
    return;
  }
  CScriptError taken;
  if (const JSErrorReport* details = report.report()) taken.line = details->lineno;
  const char* message = report.toStringResult().c_str();
  if (!message && report.report()) message = report.report()->message().c_str();
  taken.message = QString::fromUtf8(message ? message : "");
  if (error) *error = taken;
}
