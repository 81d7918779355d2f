// The table of the window layer's calls (core/win/window_layer_calls.h).
#include "core/win/window_layer_calls.h"

namespace {

CWindowLayerCalls& Table() {
  // Never destroyed: the crash handler may read it while the program ends.
  static auto* table = new CWindowLayerCalls();
  return *table;
}

// Made before main, so that the crash handler never makes it inside a signal handler.
[[maybe_unused]] const CWindowLayerCalls& g_made = Table();

}  // namespace

void SetWindowLayerCalls(CWindowLayerCalls calls) { Table() = std::move(calls); }

const CWindowLayerCalls& WindowLayerCalls() { return Table(); }
