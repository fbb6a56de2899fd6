// Headless races killed at a spread of moments: after every kill the save
// opens without being moved aside, passes SQLite's integrity check and holds
// the last committed state (what a race end committed never goes back, and
// the profile never advances without the career).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "data/MissionCollection.h"
#include "data/UserStats.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "support/TestSupport.h"

// Four threads each play a chain of races on a save of their own: start the game as a child
// process, kill it after a random delay, reopen the save and compare it with what the previous
// round read. The level read back picks the next mission. Failures are gathered as text per lane
// and reported by the main thread after the joins.
extern char** environ;

namespace kestrio {
namespace {

// A save with no records yet reads as zeros. level comes from the profile record and completed
// from the career record, so a mismatch shows that one was kept without the other.
struct Saved {
  int level = 0;
  int races = 0;
  int completed = 0;  // career missions marked completed
};

std::string IntegrityCheck(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    // SQLite answers with the single row "ok" when it finds nothing wrong, otherwise with problem
    // rows, of which the first is kept. The text is copied before finalize frees it.
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return result;
}

// Opens the save as the game's next start would and reads what it holds.
::testing::AssertionResult ReadSave(const std::string& path, Saved& out) {
  auto store = KeyValueStore::Open(path);
  if (store->mode() != KeyValueStore::Mode::ReadWrite) return ::testing::AssertionFailure() << store->problem();
  if (!store->movedAsidePath().empty()) return ::testing::AssertionFailure() << "moved aside: " << store->movedAsidePath();
  UserStats stats;
  MissionCollection career;
  // A missing key passes: the kill may have come before the first commit.
  if (store->HasKey("save") && !LoadRecord(*store, "save", stats)) return ::testing::AssertionFailure() << "save unreadable";
  if (store->HasKey("mission") && !LoadRecord(*store, "mission", career))
    return ::testing::AssertionFailure() << "career unreadable";
  out.level = stats.level;
  out.races = stats.count;
  out.completed = 0;
  for (const auto& m : career.mdata) out.completed += m.state == Enums::MissionState::Completed;
  // The store lets go of the file before the check opens it through its own connection.
  store.reset();
  const std::string check = IntegrityCheck(path);
  if (check != "ok") return ::testing::AssertionFailure() << "integrity: " << check;
  return ::testing::AssertionSuccess();
}

pid_t StartRace(const std::string& dir, int mission, int seed) {
  std::vector<std::string> args = {KESTRIO_BINARY, "--headless", "--autopilot", "--race", std::to_string(mission),
                                   "--seed", std::to_string(seed), "--data-dir", dir};
  // argv points into the strings of args, so args must not change until the spawn returns.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // posix_spawn returns an error number and may leave pid unset, so failure is turned into -1
  // here.
  if (posix_spawn(&pid, KESTRIO_BINARY, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// One lane: its own save, races one after another, each killed at a random
// moment (some finish first).
void RunLane(int lane, int kills, std::vector<std::string>& failures) {
  test::TempDir dir;
  const std::string path = dir.File("kestrio.db");
  std::mt19937 rng(static_cast<unsigned>(1234 + lane));
  std::uniform_int_distribution<int> delayUs(0, 260000);
  Saved last;
  for (int k = 0; k < kills; ++k) {
    // Level 0 plays mission 1, level 1 mission 2, and from level 2 on it stays mission 3.
    const int mission = std::min(last.level + 1, 3);
    const pid_t pid = StartRace(dir.path(), mission, k);
    if (pid < 0) {
      failures.push_back("cannot start the game");
      return;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    // A game that has already finished stays a zombie until waitpid, so its pid cannot belong to
    // another process and the signal does nothing.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    Saved now;
    auto read = ReadSave(path, now);
    const std::string at = "lane " + std::to_string(lane) + " kill " + std::to_string(k) + ": ";
    if (!read) {
      failures.push_back(at + read.message());
      return;
    }
    if (now.level < last.level || now.races < last.races)
      failures.push_back(at + "committed progress went back (level " + std::to_string(last.level) + " -> " +
                         std::to_string(now.level) + ", races " + std::to_string(last.races) + " -> " +
                         std::to_string(now.races) + ")");
    if (now.completed != now.level)
      failures.push_back(at + "torn save: level " + std::to_string(now.level) + " with " + std::to_string(now.completed) +
                         " missions completed");
    // Taken over even after a failure, so one loss is reported once.
    last = now;
  }
}

TEST(StoreKill, RacesKilledAtRandomKeepAWholeSave) {
  log::SetStderr(false);
  constexpr int kLanes = 4, kKillsPerLane = 50;
  // Sized before the threads start; each lane appends only to its own vector, so no lock is
  // needed.
  std::vector<std::vector<std::string>> failures(kLanes);
  std::vector<std::thread> lanes;
  for (int lane = 0; lane < kLanes; ++lane)
    lanes.emplace_back([lane, &failures] { RunLane(lane, kKillsPerLane, failures[static_cast<std::size_t>(lane)]); });
  for (auto& t : lanes) t.join();
  for (const auto& lane : failures)
    for (const auto& f : lane) ADD_FAILURE() << f;
}

}  // namespace
}  // namespace kestrio
