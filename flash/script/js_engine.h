// CJSEngine: the one JavaScript engine context of the program, its global objects (one per
// document scope) and the evaluation of script texts within the time budget.
//
// Rules: made, used and destroyed on the UI thread, after the engine was started for the process
// (CScriptHost) and only one at a time. Every operation but Init does nothing (false, 0) until Init
// succeeds. Each global gets the standard classes and the given functions, read-only and
// permanent. A script that runs past the budget is interrupted and fails; deep recursion and
// exhausted memory fail with the engine's error. Scripts run to completion, with the promise jobs
// they queued, inside Evaluate; an Evaluate inside a script's function call runs in the same budget.
#pragma once

#include <QString>
#include <chrono>
#include <map>
#include <memory>

#include "flash/script/script_watchdog.h"

struct JSContext;
struct JSFunctionSpec;
class CJSGlobal;

// What the engine last reported about a failing script.
struct CScriptError {
  unsigned line = 0;
  QString message;
};

class CJSEngine {
 public:
  explicit CJSEngine(std::chrono::milliseconds budget);
  virtual ~CJSEngine();
  CJSEngine(const CJSEngine&) = delete;
  CJSEngine& operator=(const CJSEngine&) = delete;

  // The context with its limits; the functions (ended by an empty entry) are defined on every
  // global made afterwards. False, with nothing kept, when the engine cannot start.
  bool Init(const JSFunctionSpec* functions);
  bool IsReady() const { return m_context != nullptr; }

  // A new global object's id (from 1, never reused); 0 when it cannot be made.
  int NewGlobal();
  bool HasGlobal(int id) const { return m_globals.count(id) != 0; }
  // Dropped at once, or when the script running in it has ended.
  void DropGlobal(int id);

  // Runs the text in the global; false when it failed. An error the engine reports is written
  // to *error; a script that is stopped (budget, a function failing) leaves *error as it was.
  bool Evaluate(int global, const QString& text, CScriptError* error);

 private:
  static bool OnInterrupt(JSContext* context);
  bool RunInGlobal(CJSGlobal& global, const QString& text, CScriptError* error);
  void TakeReportedError(CScriptError* error);

  std::chrono::milliseconds m_budget;
  JSContext* m_context = nullptr;
  const JSFunctionSpec* m_functions = nullptr;
  std::map<int, std::unique_ptr<CJSGlobal>> m_globals;
  int m_nextGlobal = 1;
  int m_depth = 0;
  std::unique_ptr<CScriptWatchdog> m_watchdog;
};
