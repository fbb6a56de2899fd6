// The race in its window at 1280x720 on an off-screen X server (Mesa's
// software rasteriser): the frame time of a whole autopilot Endless race with
// its HUD next to a bare clear-and-swap of the same window in the same run,
// the draw calls and triangles per frame, the slowest frame, and the time from
// starting the game process to its first race frame.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "BenchDisplay.h"
#include "data/PPSaveData.h"
#include "data/SettingsManager.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Renderer.h"
#include "platform/Window.h"
#include "platform/ui/UiOverlay.h"
#include "flow/GameManager.h"
#include "scenes/PersistentObjects.h"
#include "app/CommandLine.h"
#include "app/GameFlow.h"
#include "app/HeadlessRace.h"
#include "app/StartScreen.h"

extern char** environ;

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

// The whole process's processor time (the rasteriser's threads included).
double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Mesa's software rasteriser counts the fragments it shades when GALLIUM_HUD
// names ps-invocations; with a dump folder it writes them out per period.
// Must be set before the window opens.
struct ShadedFragments {
  std::filesystem::path dir;
  ShadedFragments() {
    dir = std::filesystem::temp_directory_path() / ("kestrio-hud-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    setenv("GALLIUM_HUD", "simple,ps-invocations", 1);
    setenv("GALLIUM_HUD_VISIBLE", "false", 1);
    setenv("GALLIUM_HUD_PERIOD", "0", 1);
    setenv("GALLIUM_HUD_DUMP_DIR", dir.c_str(), 1);
  }
  ~ShadedFragments() {
    // KESTRIO_SHADED_SERIES=FILE keeps every frame's figure, to see which frames shade most.
    if (const char* keep = std::getenv("KESTRIO_SHADED_SERIES")) {
      std::error_code ec;
      std::filesystem::copy_file(dir / "ps_invocations", keep, std::filesystem::copy_options::overwrite_existing, ec);
    }
    unsetenv("GALLIUM_HUD");
    unsetenv("GALLIUM_HUD_DUMP_DIR");
    std::filesystem::remove_all(dir);
  }
  // Every frame's figure as dumped, in order (empty when the driver wrote none).
  std::vector<double> Read() const {
    std::vector<double> v;
    if (FILE* f = std::fopen((dir / "ps_invocations").c_str(), "r")) {
      double x = 0;
      while (std::fscanf(f, "%lf", &x) == 1) v.push_back(x);
      std::fclose(f);
    }
    return v;
  }
};

// A drawn frame next to a bare clear-and-swap of the same window, frame by
// frame: wall and processor time of each.
struct FramePairs {
  std::vector<double> wall, bareWall, cpu, bareCpu;
  explicit FramePairs(std::size_t n) {
    wall.reserve(n);
    bareWall.reserve(n);
    cpu.reserve(n);
    bareCpu.reserve(n);
  }
  template <class Frame>
  void Run(Window& window, Frame&& frame) {
    const Color clear{0.5f, 0.6f, 0.7f, 1};
    const auto t0 = Clock::now();
    const double c0 = CpuSeconds();
    frame();
    window.Present();
    glFinish();
    const auto t1 = Clock::now();
    const double c1 = CpuSeconds();
    window.renderer().Clear(window.width(), window.height(), clear);
    window.Present();
    glFinish();
    const auto t2 = Clock::now();
    const double c2 = CpuSeconds();
    wall.push_back(std::chrono::duration<double>(t1 - t0).count());
    bareWall.push_back(std::chrono::duration<double>(t2 - t1).count());
    cpu.push_back(c1 - c0);
    bareCpu.push_back(c2 - c1);
  }
  void Report(benchmark::State& state, const char* name) const {
    const double ms = Median(wall) * 1000, bareMs = Median(bareWall) * 1000;
    const double cpuMs = Median(cpu) * 1000, bareCpuMs = Median(bareCpu) * 1000;
    state.counters["frames"] = static_cast<double>(wall.size());
    state.counters[std::string(name) + "_ms"] = ms;
    state.counters["bare_ms"] = bareMs;
    state.counters["ratio"] = bareMs > 0 ? ms / bareMs : 0;
    state.counters["cpu_ratio"] = bareCpuMs > 0 ? cpuMs / bareCpuMs : 0;
    std::vector<double> sorted = wall;
    std::sort(sorted.begin(), sorted.end());
    state.counters[std::string(name) + "_p95_ms"] = sorted.empty() ? 0 : sorted[sorted.size() * 95 / 100] * 1000;
    state.counters[std::string(name) + "_max_ms"] = sorted.empty() ? 0 : sorted.back() * 1000;
  }
};

// Shaded fragments a drawn frame, in screens of the window: the dump holds
// drawn and bare frames in turn, the bare one shading nothing.
void ReportShaded(benchmark::State& state, const ShadedFragments& hud, const Window& window) {
  const std::vector<double> v = hud.Read();
  std::vector<double> frames;
  double sum = 0;
  for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
    frames.push_back(v[i] + v[i + 1]);
    sum += frames.back();
  }
  if (frames.empty()) return;
  const double screen = static_cast<double>(window.width()) * window.height();
  const double perFrame = sum / static_cast<double>(frames.size());
  state.counters["shaded_frags"] = perFrame;
  state.counters["shaded_screens"] = perFrame / screen;
  // The race's own frames, without the few heavy ones of the crash and result screens.
  state.counters["shaded_screens_median"] = Median(frames) / screen;
}

// One Endless race from the start to a second after it ends (at most two
// minutes of game time), 1/60 s frames, each frame followed by a bare one.
void BM_WindowedEndlessRace(benchmark::State& state) {
  log::SetStderr(false);
  VirtualDisplay display;
  if (!StartBenchDisplay(state, display)) return;
  ShadedFragments hud;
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
  const bool hud3 = state.range(2) != 0;
  if (hud3) window.SetOverlay([&overlay](Engine& e, int w, int h) { overlay.Draw(e, w, h); });
  Options opts;
  opts.endless = true;
  opts.autopilot = true;
  if (StartHeadlessRace(opts, engine) != 0) {
    state.SkipWithError("the race did not start");
    return;
  }

  FramePairs pairs(8000);
  std::vector<int> draws;
  std::vector<long> triangles;
  triangles.reserve(8000);
  draws.reserve(8000);
  double total = 0;
  for (auto _ : state) {
    int after = -1;
    while (pairs.wall.size() < 7200 && after != 0) {
      pairs.Run(window, [&] {
        window.PumpEvents();
        engine.Step(1.0f / 60);
      });
      const UiDrawStats& ui = overlay.renderer().stats();
      draws.push_back(window.renderer().stats().drawCalls + (hud3 ? ui.drawCalls : 0));
      triangles.push_back(window.renderer().stats().triangles + (hud3 ? ui.vertices / 2 : 0));
      total += pairs.wall.back();
      if (after < 0 && Final(GameManager::Instance())) after = 60;
      else if (after > 0) --after;
    }
    state.SetIterationTime(total);
  }
  pairs.Report(state, "race");
  ReportShaded(state, hud, window);
  double drawSum = 0;
  for (int d : draws) drawSum += d;
  GLint samples = 0;  // what the driver gave: it may round the asked count up
  glGetIntegerv(GL_SAMPLES, &samples);
  state.counters["samples"] = samples;
  state.counters["draws_mean"] = draws.empty() ? 0 : drawSum / static_cast<double>(draws.size());
  state.counters["draws_max"] = draws.empty() ? 0 : *std::max_element(draws.begin(), draws.end());
  double triSum = 0;
  for (long t : triangles) triSum += static_cast<double>(t);
  state.counters["triangles_mean"] = triangles.empty() ? 0 : triSum / static_cast<double>(triangles.size());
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

// The main menu with its turning bike, plinth and interface, ten seconds of
// 1/60 s frames after it has settled, each followed by a bare frame. The
// argument is the quality level.
void BM_WindowedMenu(benchmark::State& state) {
  log::SetStderr(false);
  VirtualDisplay display;
  if (!StartBenchDisplay(state, display)) return;
  ShadedFragments hud;
  auto store = KeyValueStore::Open(":memory:");
  EngineConfig config;
  config.headless = false;
  Engine engine(config);
  engine.SetStore(store.get());
  WindowConfig wc;
  wc.vsync = false;
  wc.msaaSamples = SettingsManager::MsaaSamples(static_cast<int>(state.range(0)));
  wc.resolutionScale = SettingsManager::ResolutionScale(static_cast<int>(state.range(0)));
  Window window(engine, wc);
  if (!window.ok()) {
    state.SkipWithError(window.error().c_str());
    return;
  }
  UiOverlay overlay(engine);
  window.SetOverlay([&overlay](Engine& e, int w, int h) { overlay.Draw(e, w, h); });
  if (LoadGameData(engine) != 0 || StartGameFlow(engine, Options{}) != 0) {
    state.SkipWithError("the menu did not open");
    return;
  }
  engine.device().targetFrameRate = 0;
  engine.device().qualityLevel = static_cast<int>(state.range(0));
  const auto frame = [&] {
    window.PumpEvents();
    overlay.Feed(window.input(), window.width(), window.height());
    engine.Step(1.0f / 60);
  };
  for (int i = 0; i < 120; ++i) {  // the loading screen goes, the menu comes in
    frame();
    window.Present();
  }
  glFinish();
  const std::vector<double> before = hud.Read();
  FramePairs pairs(600);
  double total = 0;
  for (auto _ : state) {
    while (pairs.wall.size() < 600) {
      pairs.Run(window, frame);
      total += pairs.wall.back();
    }
    state.SetIterationTime(total);
  }
  pairs.Report(state, "menu");
  // Only the measured frames: the settling ones were dumped first.
  std::vector<double> v = hud.Read();
  if (v.size() > before.size()) {
    double sum = 0;
    for (std::size_t i = before.size(); i < v.size(); ++i) sum += v[i];
    const double perFrame = sum / static_cast<double>(pairs.wall.size());
    state.counters["shaded_frags"] = perFrame;
    state.counters["shaded_screens"] = perFrame / (static_cast<double>(window.width()) * window.height());
  }
  window.SetOverlay(nullptr);
  overlay.Shutdown();
  engine.Quit();
}
BENCHMARK(BM_WindowedMenu)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// A returning player's start: `kestrio --endless` on a data folder that a
// first run has left behind with the consent given (every frame drawn and
// presented, the real frame clock; not the screenshot path, which draws only
// the frame it keeps), from the spawn until the game prints its first race
// frame (read from its output as it comes). The game's own figure from its
// process start is kept next to it, with and without the start screen's
// fixed wait. A game that does not get there within kStartLimit is killed
// and the benchmark fails.
constexpr double kStartLimit = 30;

// The data folder of a returning player: the defaults a first run writes,
// then the consent, stored as the start screen stores it.
bool SeedReturningPlayer(const std::string& dir, std::string& error) {
  std::filesystem::remove_all(dir);
  const std::string command = std::string(KESTRIO_BINARY) + " --headless --data-dir " + dir + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) {
    error = "the first (headless) run failed";
    return false;
  }
  auto store = KeyValueStore::Open(dir + "/kestrio.db");
  if (!store || !store->problem().empty()) {
    error = "the first run left no usable save";
    return false;
  }
  PPSaveData::setPrivacyPolicyStatus(*store, true);
  if (!store->Save()) {
    error = "the consent could not be stored";
    return false;
  }
  return true;
}

struct StartRun {
  double spawnToLine = -1;  // s
  double reported = -1;     // ms, the game's own figure
  std::string error;
};

// Runs the game once with stdout read through a pipe, at most kStartLimit.
StartRun TimeOneStart(const std::string& dir) {
  StartRun run;
  int out[2];
  if (pipe(out) != 0) {
    run.error = "no pipe";
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string binary = KESTRIO_BINARY;
  std::vector<std::string> args{binary, "--data-dir", dir, "--endless", "--autopilot", "--seconds", "0.5"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const auto t0 = Clock::now();
  const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    run.error = "cannot start the game";
    return run;
  }
  std::string pending;
  bool timedOut = false;
  char buf[512];
  while (true) {
    const double left = kStartLimit - std::chrono::duration<double>(Clock::now() - t0).count();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    pollfd pfd{out[0], POLLIN, 0};
    const int ready = poll(&pfd, 1, static_cast<int>(left * 1000) + 1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the game closed its output: it is ending
    pending.append(buf, static_cast<std::size_t>(n));
    for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
      double ms = -1;
      if (run.spawnToLine < 0 && std::sscanf(pending.c_str(), "kestrio: first race frame %lf ms", &ms) == 1) {
        run.spawnToLine = std::chrono::duration<double>(Clock::now() - t0).count();
        run.reported = ms;
      }
    }
  }
  close(out[0]);
  if (timedOut) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  const std::string limit = std::to_string(static_cast<int>(kStartLimit)) + " s (killed)";
  if (timedOut)
    run.error = run.spawnToLine < 0 ? "the game did not reach its first race frame within " + limit
                                    : "the game did not end within " + limit;
  else if (run.spawnToLine < 0)
    run.error = "the game did not report its first race frame";
  else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    run.error = "the game did not end cleanly";
  return run;
}

void BM_StartToFirstRaceFrame(benchmark::State& state) {
  log::SetStderr(false);
  VirtualDisplay display;
  if (!StartBenchDisplay(state, display)) return;
  const auto base = std::filesystem::temp_directory_path() / ("kestrio-start-bench-" + std::to_string(getpid()));
  const std::string seed = (base / "seed").string(), dir = (base / "run").string();
  std::string error;
  if (!SeedReturningPlayer(seed, error)) {
    std::filesystem::remove_all(base);
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<double> own, spawn;
  for (auto _ : state) {
    // Every start finds the folder as the first run left it.
    std::filesystem::remove_all(dir);
    std::filesystem::copy(seed, dir, std::filesystem::copy_options::recursive);
    const StartRun run = TimeOneStart(dir);
    if (!run.error.empty()) {
      std::filesystem::remove_all(base);
      state.SkipWithError(run.error.c_str());
      return;
    }
    state.SetIterationTime(run.spawnToLine);
    own.push_back(run.reported);
    spawn.push_back(run.spawnToLine * 1000);
  }
  std::filesystem::remove_all(base);
  state.counters["own_ms"] = Median(own);
  state.counters["own_less_wait_ms"] = Median(own) - StartScreen::kFirstWait * 1000;
  state.counters["spawn_to_line_ms"] = Median(spawn);
}
BENCHMARK(BM_StartToFirstRaceFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrio
