// Cost of one write-through profile save: the record to JSON, then set and
// commit on a real file (WAL, synchronous NORMAL).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
  // The store a benchmark saves into; null, with the run skipped, when there is no folder.
  std::unique_ptr<kestrio::KeyValueStore> OpenStore(benchmark::State& state) const {
    if (path_.empty()) {
      state.SkipWithError("no temp dir");
      return nullptr;
    }
    return kestrio::KeyValueStore::Open(path_ + "/store.db");
  }

 private:
  std::string path_;
};

void BM_ProfileSave(benchmark::State& state) {
  TempStoreDir dir;
  auto store = dir.OpenStore(state);
  if (!store) return;
  kestrio::UserStats profile = MidCareerStats();
  for (auto _ : state) {
    profile.count++;  // a real save writes changed data
    kestrio::StoreRecord(*store, "save", profile);
  }
}
BENCHMARK(BM_ProfileSave)->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// Context switches of this thread so far: voluntary ones (it waited: a sync,
// a lock, a page of the disk) and involuntary ones (the scheduler took it).
struct Switches {
  long waited = 0, taken = 0;
  static Switches Now() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return {u.ru_nvcsw, u.ru_nivcsw};
  }
};

// One save as the end of a race makes it: a career-sized record beside the
// profile, in one commit. Returns microseconds; `commitUs` is the commit's part.
double TimedRaceEndSave(kestrio::KeyValueStore& store, kestrio::UserStats& profile, const std::string& career,
                        double& commitUs) {
  using Clock = std::chrono::steady_clock;
  profile.count++;  // a real save writes changed data
  const auto start = Clock::now();
  Clock::time_point set;
  {
    kestrio::KeyValueStore::Batch end(&store);
    store.SetString("mission", career);
    kestrio::StoreRecord(store, "save", profile);
    set = Clock::now();
  }
  const auto done = Clock::now();
  commitUs = std::chrono::duration<double, std::micro>(done - set).count();
  return std::chrono::duration<double, std::micro>(done - start).count();
}

// What the slow saves of a run were: the counters every save benchmark reports.
class SaveTimes {
 public:
  void Add(double us, double commitUs, const Switches& before, const Switches& after, int at) {
    all_.push_back(us);
    const bool waited = after.waited != before.waited, taken = after.taken != before.taken;
    if (us > 1000) {
      ++over_;
      waitedOver_ += waited;
      takenOver_ += taken && !waited;
    }
    if (!waited && !taken) maxUntouched_ = std::max(maxUntouched_, us);
    if (us > max_) {
      max_ = us;
      maxCommit_ = commitUs;
      maxAt_ = at;
      maxWaited_ = waited;
      maxTaken_ = taken;
    }
  }
  double Max() const { return max_; }
  double Median() {
    std::sort(all_.begin(), all_.end());
    return all_.empty() ? 0.0 : all_[all_.size() / 2];
  }
  void Report(benchmark::State& state) {
    std::sort(all_.begin(), all_.end());
    auto q = [this](double f) {
      return all_.empty() ? 0.0 : all_[static_cast<std::size_t>(f * static_cast<double>(all_.size() - 1))];
    };
    const double per1000 = 1000 / std::max(static_cast<double>(all_.size()), 1.0);
    state.counters["saves"] = static_cast<double>(all_.size());
    state.counters["p50_us"] = q(0.5);
    state.counters["p99_us"] = q(0.99);
    state.counters["p999_us"] = q(0.999);
    state.counters["max_us"] = max_;
    state.counters["max_commit_us"] = maxCommit_;
    state.counters["max_at"] = maxAt_;
    state.counters["max_waited"] = maxWaited_;
    state.counters["max_taken"] = maxTaken_;
    state.counters["max_untouched_us"] = maxUntouched_;  // the slowest save no switch interrupted
    state.counters["over_1ms_per_1000"] = over_ * per1000;
    state.counters["over_1ms_waited_per_1000"] = waitedOver_ * per1000;
    state.counters["over_1ms_taken_per_1000"] = takenOver_ * per1000;
  }

 private:
  std::vector<double> all_;
  double max_ = 0, maxCommit_ = 0, maxAt_ = 0, maxWaited_ = 0, maxTaken_ = 0, maxUntouched_ = 0;
  double over_ = 0, waitedOver_ = 0, takenOver_ = 0;
};

// The slowest of many saves in a row, as a long session makes them: SQLite's
// own checkpoint is off, so no save folds a grown log into the file. The
// counter max_us is the figure to keep under a millisecond. max_at is the
// slowest save's place in its round (a growing log would put it late);
// max_waited / max_taken say whether it blocked or the scheduler took the
// thread away, and max_untouched_us is the slowest that neither happened to.
void BM_ProfileSaveWorst(benchmark::State& state) {
  TempStoreDir dir;
  auto store = dir.OpenStore(state);
  if (!store) return;
  kestrio::UserStats profile = MidCareerStats();
  const std::string career(14000, 'c');
  SaveTimes times;
  for (auto _ : state) {
    for (int i = 0; i < 2000; ++i) {
      double commit = 0;
      const Switches before = Switches::Now();
      const double us = TimedRaceEndSave(*store, profile, career, commit);
      times.Add(us, commit, before, Switches::Now(), i);
    }
    state.PauseTiming();
    store->Checkpoint();  // after a race, off the frame path
    state.ResumeTiming();
  }
  times.Report(state);
}
BENCHMARK(BM_ProfileSaveWorst)->Iterations(5)->Unit(benchmark::kMillisecond);

// The pattern of play: a checkpoint after each race, then the next race's
// few saves (its start, a flag or two, its end). max_at 0 is the first save
// after a checkpoint, the one that finds the log emptied.
void BM_ProfileSaveAfterCheckpoint(benchmark::State& state) {
  TempStoreDir dir;
  auto store = dir.OpenStore(state);
  if (!store) return;
  kestrio::UserStats profile = MidCareerStats();
  const std::string career(14000, 'c');
  SaveTimes times, first, checkpoints;
  for (auto _ : state) {
    for (int i = 0; i < 4; ++i) {
      double commit = 0;
      const Switches before = Switches::Now();
      const double us = TimedRaceEndSave(*store, profile, career, commit);
      const Switches after = Switches::Now();
      times.Add(us, commit, before, after, i);
      if (i == 0) first.Add(us, commit, before, after, i);
    }
    state.PauseTiming();
    double commit = 0;
    const Switches before = Switches::Now();
    const auto start = std::chrono::steady_clock::now();
    store->Checkpoint();
    checkpoints.Add(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count(), commit,
                    before, Switches::Now(), 0);
    state.ResumeTiming();
  }
  times.Report(state);
  state.counters["first_p50_us"] = first.Median();
  state.counters["first_max_us"] = first.Max();
  // The checkpoint itself (opening the pause menu makes one in a frame).
  state.counters["checkpoint_p50_us"] = checkpoints.Median();
  state.counters["checkpoint_max_us"] = checkpoints.Max();
}
BENCHMARK(BM_ProfileSaveAfterCheckpoint)->Iterations(2500)->Unit(benchmark::kMicrosecond);

void BM_ProfileToJson(benchmark::State& state) {
  kestrio::UserStats profile = MidCareerStats();
  for (auto _ : state) {
    profile.count++;
    benchmark::DoNotOptimize(kestrio::ToJson(profile));
  }
}
BENCHMARK(BM_ProfileToJson)->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace
