// Race simulation speed: an autopilot Endless race at full traffic and coins
// in 1/60 s frames. The "game_s_per_s" counter is game seconds simulated per
// wall-clock second (60 frames = one game second). The whole game process
// racing headless, start and shutdown included, is timed beside it.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "BenchRace.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "app/HeadlessRace.h"

extern char** environ;

namespace {

void BM_EndlessRace(benchmark::State& state) {
  kestrio::log::SetStderr(false);
  kestrio::BenchRace race(11);
  auto& engine = race.engine;
  kestrio::Options& opts = race.opts;
  if (kestrio::StartHeadlessRace(opts, *engine) != 0) {
    state.SkipWithError("the race did not start");
    return;
  }
  // Past the start: the density clock reaches its top within half a minute.
  for (int i = 0; i < 60 * 30; ++i) engine->Step(1.0f / 60.0f);

  int64_t frames = 0;
  for (auto _ : state) {
    engine->Step(1.0f / 60.0f);
    ++frames;
  }
  state.SetItemsProcessed(frames);
  state.counters["game_s_per_s"] = benchmark::Counter(static_cast<double>(frames) / 60.0, benchmark::Counter::kIsRate);
  engine->Quit();
}
BENCHMARK(BM_EndlessRace)->MinTime(2.0);

// `kestrio --headless --endless --autopilot --continue=accept --seconds 1800`
// on a fresh data folder, spawn to exit: wall time, and the child's own
// processor time as the system accounts it.
void BM_HeadlessEndlessProcess(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / ("kestrio-headless-bench-" + std::to_string(getpid()));
  const std::string binary = KESTRIO_BINARY;
  double cpuSum = 0;
  int runs = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    std::vector<std::string> args{binary, "--headless", "--endless", "--autopilot", "--continue=accept",
                                  "--seconds", "1800", "--seed", "1", "--data-dir", dir.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const auto t0 = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      state.SkipWithError("cannot start the game");
      break;
    }
    int status = 0;
    rusage use{};
    while (wait4(pid, &status, 0, &use) < 0 && errno == EINTR) {
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the game did not end cleanly");
      break;
    }
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    cpuSum += seconds(use.ru_utime) + seconds(use.ru_stime);
    ++runs;
  }
  std::filesystem::remove_all(dir);
  if (runs > 0) state.counters["cpu_ms"] = cpuSum / runs * 1000;
}
BENCHMARK(BM_HeadlessEndlessProcess)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
