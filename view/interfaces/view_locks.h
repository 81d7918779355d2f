// The two deferral locks of the whiteboard view: while one is held, page rebuilds
// (IWhiteboardChangePageLock) or script runs (IScriptExecutionLock) wait for the last Unlock.
//
// Rules: plain counters on the UI thread, not thread locks; every Lock is paired with one Unlock.
#pragma once

struct IWhiteboardChangePageLock {
  virtual void Lock() = 0;
  virtual void Unlock() = 0;

 protected:
  ~IWhiteboardChangePageLock() = default;
};

struct IScriptExecutionLock {
  virtual void Lock() = 0;
  virtual void Unlock() = 0;

 protected:
  ~IScriptExecutionLock() = default;
};
