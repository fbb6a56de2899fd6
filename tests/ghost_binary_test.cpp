// The ghost through the game binary: a race's best run, kept by the game
// itself, rides along in the next race of the same mission or of Endless;
// its trace follows the best run, and the race comes out the same as
// without it (no ghost at all, or one turned off in the settings).
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "data/ReplayStore.h"
#include "data/SettingsManager.h"
#include "platform/KeyValueStore.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

namespace fs = std::filesystem;

struct Ride {
  std::vector<nlohmann::json> trace;
  std::string summary;  // without the wall-clock figure at its end
};

Ride RideIn(const test::TempDir& dir, const std::string& race) {
  std::string out;
  const std::string cmd =
      std::string(KESTRIO_BINARY) + " --headless --autopilot --trace " + race + " --data-dir " + dir.path() + " 2>/dev/null";
  EXPECT_EQ(test::RunCommand(cmd, &out), 0) << cmd;
  Ride r;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("{\"t\":", 0) == 0) r.trace.push_back(nlohmann::json::parse(line));
    else if (line.rfind("{\"outcome\"", 0) == 0) r.summary = line.substr(0, line.find(",\"run_seconds\""));
  }
  return r;
}

// The same data folder twice over: what the next ride starts from, one copy each.
void CopyFolder(const test::TempDir& from, const test::TempDir& to) {
  fs::copy(from.path(), to.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

void TurnGhostOff(const test::TempDir& dir) {
  auto store = KeyValueStore::Open(dir.File("kestrio.db"));
  ASSERT_NE(store, nullptr);
  nlohmann::json prefs = nlohmann::json::parse(store->GetString(SettingsManager::kKey, "{}"));
  prefs["ghost"] = false;
  store->SetString(SettingsManager::kKey, prefs.dump());
  ASSERT_TRUE(store->Save());
}

TEST(GhostBinary, TheNextRideRacesTheBestRunAndComesOutTheSame) {
  struct Case {
    const char* race;
    const char* best;  // the file the first ride leaves
  };
  for (const Case c : {Case{"--race 1", "mission-001-best.krpl"}, Case{"--endless", "endless-best.krpl"}}) {
    SCOPED_TRACE(c.race);
    test::TempDir dir, off, none;
    const Ride first = RideIn(dir, c.race);
    ASSERT_FALSE(first.trace.empty());
    for (const auto& line : first.trace) ASSERT_FALSE(line.contains("ghost_z")) << "no best run yet: " << line;
    ASSERT_TRUE(fs::exists(ReplayStore(dir.path()).folder() + "/" + c.best));

    // Three copies of the profile after it: as it is, the ghost turned off, the best run gone.
    CopyFolder(dir, off);
    CopyFolder(dir, none);
    TurnGhostOff(off);
    fs::remove(ReplayStore(none.path()).folder() + "/" + c.best);
    const Ride ghost = RideIn(dir, c.race), switchedOff = RideIn(off, c.race), alone = RideIn(none, c.race);

    // The ghost is where the best run was at the same second of the race
    // (while both ride: a crash's offer stops this race's clock, and the ghost with it).
    int compared = 0;
    for (std::size_t i = 0; i < ghost.trace.size() && i < first.trace.size(); ++i) {
      ASSERT_TRUE(ghost.trace[i].contains("ghost_z")) << ghost.trace[i];
      if (first.trace[i].at("state") != "Running" || ghost.trace[i].at("state") != "Running") break;
      EXPECT_NEAR(ghost.trace[i].at("ghost_z").get<double>(), first.trace[i].at("z").get<double>(), 0.05)
          << "second " << ghost.trace[i].at("t");
      ++compared;
    }
    EXPECT_GT(compared, 10);
    for (const auto& line : switchedOff.trace) EXPECT_FALSE(line.contains("ghost_z")) << "turned off: " << line;
    for (const auto& line : alone.trace) EXPECT_FALSE(line.contains("ghost_z")) << line;
    EXPECT_EQ(ghost.summary, alone.summary);
    EXPECT_EQ(switchedOff.summary, alone.summary);
  }
}

}  // namespace
}  // namespace kestrio
