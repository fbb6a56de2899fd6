// The race in its window at 1280x720 on an off-screen X server (Mesa's
// software rasteriser): the frame time of a whole autopilot Endless race with
// its HUD next to a bare clear-and-swap of the same window in the same run,
// the draw calls and triangles per frame, the slowest frame, and the time from
// starting the game process to its first race frame.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchDisplay.h"
#include "data/SettingsManager.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Renderer.h"
#include "platform/Window.h"
#include "platform/ui/UiOverlay.h"
#include "race/GameManager.h"
#include "scenes/PersistentObjects.h"
#include "shell/CommandLine.h"
#include "shell/HeadlessRace.h"

namespace kestrio {
namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

bool Final(const GameManager* gm) {
  return gm && (gm->gameState == Enums::GameState::Completed || gm->gameState == Enums::GameState::Failed);
}

// One Endless race from the start to a second after it ends (at most two
// minutes of game time), 1/60 s frames, each frame followed by a bare one.
void BM_WindowedEndlessRace(benchmark::State& state) {
  log::SetStderr(false);
  VirtualDisplay display;
  if (!StartBenchDisplay(state, display)) return;
  auto store = KeyValueStore::Open(":memory:");
  EngineConfig config;
  config.headless = false;
  config.seed = static_cast<uint64_t>(state.range(0));
  Engine engine(config);
  engine.SetStore(store.get());
  CreateBaseManager(engine);
  engine.Step(1.0f / 60);
  WindowConfig wc;
  wc.vsync = false;
  // The second argument is the quality level (multisampling, resolution scale and scenery as the game sets them).
  wc.msaaSamples = SettingsManager::MsaaSamples(static_cast<int>(state.range(1)));
  wc.resolutionScale = SettingsManager::ResolutionScale(static_cast<int>(state.range(1)));
  Window window(engine, wc);
  if (!window.ok()) {
    state.SkipWithError(window.error().c_str());
    return;
  }
  engine.device().targetFrameRate = 0;  // no cap: measure the work
  engine.device().qualityLevel = static_cast<int>(state.range(1));  // and the scenery it lays
  // The HUD as the game draws it, over the 3D scene (the third argument 0 leaves it out, to see what it costs).
  UiOverlay overlay(engine);
  const bool hud = state.range(2) != 0;
  if (hud) window.SetOverlay([&overlay](Engine& e, int w, int h) { overlay.Draw(e, w, h); });
  Options opts;
  opts.endless = true;
  opts.autopilot = true;
  if (StartHeadlessRace(opts, engine) != 0) {
    state.SkipWithError("the race did not start");
    return;
  }

  std::vector<double> race, bare;
  std::vector<int> draws;
  std::vector<long> triangles;
  triangles.reserve(8000);
  race.reserve(8000);
  bare.reserve(8000);
  draws.reserve(8000);
  const Color clear{0.5f, 0.6f, 0.7f, 1};
  double total = 0;
  for (auto _ : state) {
    int after = -1;
    while (race.size() < 7200 && after != 0) {
      const auto t0 = Clock::now();
      window.PumpEvents();
      engine.Step(1.0f / 60);
      window.Present();
      glFinish();
      const auto t1 = Clock::now();
      window.renderer().Clear(window.width(), window.height(), clear);
      window.Present();
      glFinish();
      const auto t2 = Clock::now();
      race.push_back(std::chrono::duration<double>(t1 - t0).count());
      bare.push_back(std::chrono::duration<double>(t2 - t1).count());
      const UiDrawStats& ui = overlay.renderer().stats();
      draws.push_back(window.renderer().stats().drawCalls + (hud ? ui.drawCalls : 0));
      triangles.push_back(window.renderer().stats().triangles + (hud ? ui.vertices / 2 : 0));
      total += race.back();
      if (after < 0 && Final(GameManager::Instance())) after = 60;
      else if (after > 0) --after;
    }
    state.SetIterationTime(total);
  }
  const double raceMs = Median(race) * 1000, bareMs = Median(bare) * 1000;
  double drawSum = 0;
  for (int d : draws) drawSum += d;
  GLint samples = 0;  // what the driver gave: it may round the asked count up
  glGetIntegerv(GL_SAMPLES, &samples);
  state.counters["samples"] = samples;
  state.counters["frames"] = static_cast<double>(race.size());
  state.counters["race_ms"] = raceMs;
  state.counters["bare_ms"] = bareMs;
  state.counters["ratio"] = bareMs > 0 ? raceMs / bareMs : 0;
  state.counters["draws_mean"] = draws.empty() ? 0 : drawSum / static_cast<double>(draws.size());
  state.counters["draws_max"] = draws.empty() ? 0 : *std::max_element(draws.begin(), draws.end());
  double triSum = 0;
  for (long t : triangles) triSum += static_cast<double>(t);
  state.counters["triangles_mean"] = triangles.empty() ? 0 : triSum / static_cast<double>(triangles.size());
  std::vector<double> sorted = race;
  std::sort(sorted.begin(), sorted.end());
  state.counters["race_p95_ms"] = sorted.empty() ? 0 : sorted[sorted.size() * 95 / 100] * 1000;
  state.counters["race_max_ms"] = sorted.empty() ? 0 : sorted.back() * 1000;
  window.SetOverlay(nullptr);
  overlay.Shutdown();
}
// The arguments are the seed, the quality level (0 low, 1 medium, 2 high) and the HUD (1 drawn, 0 not).
BENCHMARK(BM_WindowedEndlessRace)
    ->Args({1, 1, 1})
    ->Args({1, 0, 1})
    ->Args({1, 2, 1})
    ->Args({1, 2, 0})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// `kestrio --endless` on a fresh data folder started as a player starts it
// (every frame drawn and presented, the real frame clock; not the screenshot
// path, which draws only the frame it keeps), from the spawn until the game
// prints its first race frame (read from its output as it comes); the game's
// own figure from its process start is kept next to it.
void BM_StartToFirstRaceFrame(benchmark::State& state) {
  log::SetStderr(false);
  VirtualDisplay display;
  if (!StartBenchDisplay(state, display)) return;
  const std::string dir = (std::filesystem::temp_directory_path() / "kestrio-window-bench").string();
  std::vector<double> own;
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    const std::string command = std::string(KESTRIO_BINARY) + " --data-dir " + dir +
                                " --endless --autopilot --seconds 0.5 2>/dev/null";
    const auto t0 = Clock::now();
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
      state.SkipWithError("cannot start the game");
      return;
    }
    char line[256];
    double seen = -1, reported = -1;
    while (std::fgets(line, sizeof line, p)) {
      if (seen < 0 && std::sscanf(line, "kestrio: first race frame %lf ms", &reported) == 1)
        seen = std::chrono::duration<double>(Clock::now() - t0).count();
    }
    const int status = pclose(p);
    if (seen < 0 || status != 0) {
      state.SkipWithError("the game did not report its first race frame");
      return;
    }
    state.SetIterationTime(seen);
    own.push_back(reported);
  }
  std::filesystem::remove_all(dir);
  state.counters["own_ms"] = Median(own);
}
BENCHMARK(BM_StartToFirstRaceFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrio
