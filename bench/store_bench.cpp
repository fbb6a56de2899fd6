// Cost of one write-through profile save: the record to JSON, then set and
// commit on a real file (WAL, synchronous NORMAL).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/Json.h"
#include "platform/KeyValueStore.h"

namespace {

struct Profile {
  int level = 12;
  int reward = 4350;
  int highscore = 98231;
  int count = 57;
  int crash = 31;
  int overtake = 1204;
  float time = 7321.25f;
  float distance = 481.73f;
  float speed = 212.4f;
  template <class V>
  void Visit(V& v) {
    v("level", level);
    v("reward", reward);
    v("highscore", highscore);
    v("count", count);
    v("crash", crash);
    v("overtake", overtake);
    v("time", time);
    v("distance", distance);
    v("speed", speed);
  }
};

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
  Profile profile;
  for (auto _ : state) {
    profile.count++;  // a real save writes changed data
    kestrio::StoreRecord(*store, "save", profile);
  }
}
BENCHMARK(BM_ProfileSave)->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_ProfileToJson(benchmark::State& state) {
  Profile profile;
  for (auto _ : state) {
    profile.count++;
    benchmark::DoNotOptimize(kestrio::ToJson(profile));
  }
}
BENCHMARK(BM_ProfileToJson)->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace
