// The timer seam of picture animations. The annotation library stays free of the window layer, so
// the window layer installs its thread timers here at start-up (one-shot use: a picture kills each
// timer when it fires and sets the next). Without an installed source (the converter, the
// thumbnail extension, tests that do not animate) no timer starts and pictures stay on their
// current frame.
#pragma once

#include "platform/win/types.h"

using FrameTimerProc = void (*)(UINT_PTR timerId);

struct IFrameTimerSource {
  // A new timer that calls the procedure after the delay, with an id that is never 0; 0 when no
  // timer can be set.
  virtual UINT_PTR SetFrameTimer(UINT milliseconds, FrameTimerProc proc) = 0;
  virtual void KillFrameTimer(UINT_PTR timerId) = 0;

 protected:
  ~IFrameTimerSource() = default;
};

// The source in use (not owned); null removes it.
void SetFrameTimerSource(IFrameTimerSource* source);
IFrameTimerSource* FrameTimerSource();
