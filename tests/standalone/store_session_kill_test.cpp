// A whole play session (career races, the free upgrade, a bike bought with
// the coins earned) killed with SIGKILL around the writes of its save and at
// random moments. After every kill the save opens as it is (nothing moved
// aside), passes SQLite's integrity check, holds a career that matches the
// profile, and the next start shows that profile; and a kill later in the
// session never leaves less progress than one earlier.
//
// CI samples the writes; every write, before and after, and more random
// kills are a run by hand:
//   KESTRIO_KILL_STRIDE=1 KESTRIO_KILL_RANDOM=1000 build/tests/store_session_kill_test
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "data/BikeCollection.h"
#include "data/MissionCollection.h"
#include "data/UserStats.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "support/TestSupport.h"

extern char** environ;

namespace kestrio {
namespace {

const std::string kSession = std::string(KESTRIO_PLAY_DIR) + "/menu_purchase.jsonl";

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// The session in a child, with the write killer preloaded and these settings.
pid_t StartSession(const std::string& dir, const std::vector<std::string>& settings) {
  std::vector<std::string> args = {KESTRIO_BINARY, "--headless", "--autopilot", "--seed", "1",
                                   "--input",      kSession,     "--data-dir", dir};
  std::vector<std::string> env = {std::string("LD_PRELOAD=") + KESTRIO_WRITE_KILLER};
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("KESTRIO_", 0) != 0 && std::string(*e).rfind("LD_PRELOAD=", 0) != 0) env.push_back(*e);
  env.insert(env.end(), settings.begin(), settings.end());
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  for (auto& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, KESTRIO_BINARY, &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// Missions completed, races started, bikes owned: what a session only adds to.
using Progress = std::tuple<int, int, int>;

// The save as the next start finds it.
::testing::AssertionResult Check(const std::string& dir, Progress& out) {
  const std::string path = dir + "/kestrio.db";
  UserStats stats;
  MissionCollection career;
  BikeCollection bikes;
  {
    auto store = KeyValueStore::Open(path);
    if (store->mode() != KeyValueStore::Mode::ReadWrite) return ::testing::AssertionFailure() << store->problem();
    if (!store->movedAsidePath().empty())
      return ::testing::AssertionFailure() << "moved aside: " << store->movedAsidePath();
    for (const auto& [key, read] : {std::pair<const char*, bool>{"save", !store->HasKey("save") || LoadRecord(*store, "save", stats)},
                                   {"mission", !store->HasKey("mission") || LoadRecord(*store, "mission", career)},
                                   {"bike", !store->HasKey("bike") || LoadRecord(*store, "bike", bikes)}})
      if (!read) return ::testing::AssertionFailure() << key << " does not read";
  }
  int completed = 0, owned = 0;
  for (const auto& m : career.mdata) completed += m.state == Enums::MissionState::Completed;
  for (const auto& b : bikes.bdata) owned += b.beenOwned;
  if (completed != stats.level)
    return ::testing::AssertionFailure() << "torn: level " << stats.level << " with " << completed << " missions completed";
  if (stats.reward < 0) return ::testing::AssertionFailure() << "coins below zero: " << stats.reward;
  std::string summary;
  const int status = test::RunCommand("'" + std::string(KESTRIO_BINARY) + "' --headless --data-dir '" + dir + "' 2>&1", &summary);
  const std::string shown = "level " + std::to_string(stats.level) + ", coins " + std::to_string(stats.reward);
  if (status != 0 || summary.find(shown) == std::string::npos)
    return ::testing::AssertionFailure() << "the next start (" << status << ") does not show " << shown << ":\n" << summary;
  out = {stats.level, stats.count, owned};
  return ::testing::AssertionSuccess();
}

TEST(StoreSessionKill, KilledAroundEachWriteTheSaveIsWholeAndNeverGoesBack) {
  log::SetStderr(false);
  int writes = 0;
  {
    test::TempDir dir;
    const std::string countFile = dir.File("writes.txt");
    ASSERT_EQ(Wait(StartSession(dir.path(), {"KESTRIO_COUNT_TO=" + countFile})), 0);
    std::ifstream(countFile) >> writes;
    Progress full;
    ASSERT_TRUE(Check(dir.path(), full));
    EXPECT_EQ(std::get<0>(full), 3) << "the session plays three races";
    EXPECT_EQ(std::get<2>(full), 2) << "and buys the second bike";
  }
  ASSERT_GT(writes, 10);
  const int stride = std::max(1, EnvInt("KESTRIO_KILL_STRIDE", writes / 24));
  Progress last{0, 0, 0};
  std::string lastAt = "the start";
  for (int at = 1; at <= writes; at += stride) {
    for (bool before : {true, false}) {
      test::TempDir dir;
      std::vector<std::string> settings = {"KESTRIO_KILL_AT=" + std::to_string(at)};
      if (before) settings.push_back("KESTRIO_KILL_BEFORE=1");
      const int status = Wait(StartSession(dir.path(), settings));
      const std::string where = std::string(before ? "before" : "after") + " write " + std::to_string(at);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << where << ": not killed";
      Progress now;
      auto checked = Check(dir.path(), now);
      ASSERT_TRUE(checked) << where << ": " << checked.message();
      EXPECT_GE(now, last) << "progress went back from " << lastAt << " to " << where;
      last = now;
      lastAt = where;
    }
  }
}

TEST(StoreSessionKill, KilledAtRandomTheSaveIsWhole) {
  log::SetStderr(false);
  const int kills = EnvInt("KESTRIO_KILL_RANDOM", 24);
  std::mt19937 rng(2027);
  std::uniform_int_distribution<int> delayUs(0, 600000);
  for (int k = 0; k < kills; ++k) {
    test::TempDir dir;
    const pid_t pid = StartSession(dir.path(), {});
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    kill(pid, SIGKILL);
    Wait(pid);
    Progress now;
    auto checked = Check(dir.path(), now);
    ASSERT_TRUE(checked) << "kill " << k << ": " << checked.message();
  }
}

}  // namespace
}  // namespace kestrio
