/*
 * Keeps one process-wide, unowned pointer to the timer source, null at first.
 */
#include "annotations/media/frame_timer.h"

namespace {
IFrameTimerSource* g_source = nullptr;
}

void SetFrameTimerSource(IFrameTimerSource* source) { g_source = source; }
IFrameTimerSource* FrameTimerSource() { return g_source; }
