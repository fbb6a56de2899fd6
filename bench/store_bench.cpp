// Cost of one write-through profile save: the record to JSON, then set and
// commit on a real file (WAL, synchronous NORMAL).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "data/UserStats.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"

namespace {

// A mid-career profile: the figures a real save writes, not zeros.
kestrio::UserStats MidCareerStats() {
  kestrio::UserStats stats;
  stats.level = 12;
  stats.reward = 4350;
  stats.highscore = 98231;
  stats.count = 57;
  stats.crash = 31;
  stats.overtake = 1204;
  stats.time = 7321.25f;
  stats.distance = 481.73f;
  stats.speed = 212.4f;
  return stats;
}

class TempStoreDir {
 public:
  TempStoreDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrio-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempStoreDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  std::string File(const char* name) const { return path_ + "/" + name; }
  bool ok() const { return !path_.empty(); }

 private:
  std::string path_;
};

void BM_ProfileSave(benchmark::State& state) {
  TempStoreDir dir;
  if (!dir.ok()) {
    state.SkipWithError("no temp dir");
    return;
  }
  auto store = kestrio::KeyValueStore::Open(dir.File("store.db"));
  kestrio::UserStats profile = MidCareerStats();
  for (auto _ : state) {
    profile.count++;  // a real save writes changed data
    kestrio::StoreRecord(*store, "save", profile);
  }
}
BENCHMARK(BM_ProfileSave)->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// The slowest of many saves in a row, as a long session makes them: SQLite's
// own checkpoint is off, so no save folds a grown log into the file. The
// counter max_us is the figure to keep under a millisecond.
void BM_ProfileSaveWorst(benchmark::State& state) {
  TempStoreDir dir;
  if (!dir.ok()) {
    state.SkipWithError("no temp dir");
    return;
  }
  auto store = kestrio::KeyValueStore::Open(dir.File("store.db"));
  kestrio::UserStats profile = MidCareerStats();
  // A career-sized record beside the profile, as the end of a race writes.
  const std::string career(14000, 'c');
  double worst = 0, over = 0, saves = 0;
  for (auto _ : state) {
    for (int i = 0; i < 2000; ++i) {
      profile.count++;
      const auto start = std::chrono::steady_clock::now();
      {
        kestrio::KeyValueStore::Batch end(store.get());
        store->SetString("mission", career);
        kestrio::StoreRecord(*store, "save", profile);
      }
      const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
      worst = std::max(worst, us);
      over += us > 1000;
      ++saves;
    }
    state.PauseTiming();
    store->Checkpoint();  // after a race, off the frame path
    state.ResumeTiming();
  }
  state.counters["max_us"] = worst;
  state.counters["over_1ms_per_1000"] = 1000 * over / std::max(saves, 1.0);
}
BENCHMARK(BM_ProfileSaveWorst)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ProfileToJson(benchmark::State& state) {
  kestrio::UserStats profile = MidCareerStats();
  for (auto _ : state) {
    profile.count++;
    benchmark::DoNotOptimize(kestrio::ToJson(profile));
  }
}
BENCHMARK(BM_ProfileToJson)->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace
