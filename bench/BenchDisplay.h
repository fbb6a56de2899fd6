#pragma once
// An off-screen X server for the benchmarks that open a window.
#include <benchmark/benchmark.h>

#include "platform/VirtualDisplay.h"

namespace kestrio {

// Starts `display`; when there is none to start, marks the benchmark skipped
// with the reason and returns false.
inline bool StartBenchDisplay(benchmark::State& state, VirtualDisplay& display) {
  if (!VirtualDisplay::Available()) {
    state.SkipWithError("Xvfb is not installed");
    return false;
  }
  if (!display.Start(1280, 720)) {
    state.SkipWithError(display.error().c_str());
    return false;
  }
  return true;
}

}  // namespace kestrio
