// Replays through the game binary: a race of every kind, recorded as it is
// ridden, rides again with --replay to the same summary line; a file that
// may not be ridden is refused with its reason, and the profile stays as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/MissionCollection.h"
#include "data/MissionManager.h"
#include "data/PPSaveData.h"
#include "data/ReplayStore.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

std::string RaceOf(const std::string& summary) { return summary.substr(0, summary.find(",\"run_seconds\"")); }

std::string Game(const test::TempDir& dir) { return std::string(KESTRIO_BINARY) + " --headless --data-dir " + dir.path(); }

// Every mission of the career open, as a player far into it has them.
void OpenEveryMission(const test::TempDir& dir) {
  ASSERT_EQ(test::RunCommand(Game(dir) + " >/dev/null 2>&1"), 0);  // the defaults
  auto store = KeyValueStore::Open(dir.File("kestrio.db"));
  ASSERT_NE(store, nullptr);
  PPSaveData::setPrivacyPolicyStatus(*store, true);
  MissionCollection missions;
  ASSERT_TRUE(LoadRecord(*store, MissionManager::kKey, missions));
  for (MissionData& m : missions.mdata)
    if (m.state == Enums::MissionState::Locked) m.state = Enums::MissionState::Unlocked;
  StoreRecord(*store, MissionManager::kKey, missions);
  ASSERT_TRUE(store->Save());
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ReplayBinary, EveryKindOfRaceRidesAgainToTheSameSummaryLine) {
  test::TempDir dir;
  OpenEveryMission(dir);
  using Kind = ReplayDecisionKind;
  struct Case {
    const char* name;
    const char* options;
    std::vector<std::pair<Kind, int>> taken;  // decisions the race must have taken (kind, value)
  };
  // Missions 10 to 15 are the six kinds (ride, combo, distance and near
  // misses, checkpoints, ride, near misses); the autopilot crashes now and
  // then and runs out of time in some, so continue offers come up.
  const std::vector<Case> cases = {
      {"ride, continue turned down", "--race 10", {{Kind::Continue, 0}}},
      {"combo, continue taken and paid", "--race 11 --continue accept", {{Kind::Continue, 1}, {Kind::Advert, 1}}},
      {"distance and near misses", "--race 12", {{Kind::Continue, 0}}},
      {"checkpoints, continue taken and paid", "--race 13 --continue accept", {{Kind::Continue, 1}, {Kind::Advert, 1}}},
      {"near misses, continue taken and paid", "--race 15 --continue accept", {{Kind::Continue, 1}, {Kind::Advert, 1}}},
      {"endless, continue turned down", "--endless --seed 5", {{Kind::Continue, 0}}},
      {"endless, continue taken but the advert fails", "--endless --seed 9 --continue accept --ads nofill",
       {{Kind::Continue, 1}, {Kind::Advert, 0}}},
      {"endless on a bike not owned (a free ride)", "--endless --seed 3 --bike 2", {}},
      {"daily road", "--daily --date 2027-01-03", {}},
  };
  const std::string last = dir.path() + "/replays/last.krpl";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string rode, again;
    ASSERT_EQ(test::RunCommand(Game(dir) + " --autopilot " + c.options + " 2>/dev/null", &rode), 0);
    ASSERT_TRUE(std::filesystem::exists(last)) << rode;
    const ReplayRead kept = ReadReplayFile(last);
    ASSERT_TRUE(kept.replay) << kept.message;
    for (const auto& [kind, value] : c.taken)
      EXPECT_TRUE(std::any_of(kept.replay->decisions.begin(), kept.replay->decisions.end(), [&](const ReplayDecision& d) {
        return d.kind == kind && d.value == value;
      })) << "decision " << static_cast<int>(kind) << " = " << value;
    const std::string profile = Bytes(dir.File("kestrio.db"));
    const std::string file = dir.path() + "/replay.krpl";
    std::filesystem::copy_file(last, file, std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(test::RunCommand(Game(dir) + " --replay " + file + " 2>/dev/null", &again), 0) << again;
    EXPECT_EQ(RaceOf(again), RaceOf(rode));
    EXPECT_EQ(Bytes(dir.File("kestrio.db")), profile) << "watching changes nothing of the profile";
    EXPECT_EQ(Bytes(last), Bytes(file)) << "and keeps no replay of its own";
  }
}

TEST(ReplayBinary, AFileThatMayNotBeRiddenIsRefusedWithItsReason) {
  test::TempDir dir, fresh;
  OpenEveryMission(dir);
  ASSERT_EQ(test::RunCommand(Game(dir) + " --autopilot --race 12 >/dev/null 2>&1"), 0);
  const std::string good = Bytes(dir.path() + "/replays/last.krpl");
  ASSERT_GT(good.size(), 100u);
  auto write = [&](const std::string& name, std::string bytes) {
    const std::string path = dir.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  };
  std::string damaged = good, newer = good;
  damaged[damaged.size() / 2] ^= 0x20;
  newer[4] = 9;
  struct Case {
    const char* name;
    std::string path;
    const test::TempDir* profile;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"damaged", write("damaged.krpl", damaged), &dir, "damaged"},
      {"cut short", write("short.krpl", good.substr(0, 60)), &dir, "cut short"},
      {"another format", write("newer.krpl", newer), &dir, "newer version"},
      {"not a replay", write("foreign.krpl", "PK\x03\x04 an archive"), &dir, "not a replay"},
      {"missing", dir.path() + "/none.krpl", &dir, "none.krpl"},
      {"a mission still locked on this profile", dir.path() + "/replays/last.krpl", &fresh, "still locked"},
  };
  ASSERT_EQ(test::RunCommand(Game(fresh) + " >/dev/null 2>&1"), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = Bytes(c.profile->File("kestrio.db"));
    std::string out;
    EXPECT_EQ(test::RunCommand(Game(*c.profile) + " --replay " + c.path + " 2>&1", &out), 2) << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    // The file is named once, however the refusal came about.
    const std::size_t named = out.find(c.path);
    EXPECT_NE(named, std::string::npos) << out;
    EXPECT_EQ(out.find(c.path, named + 1), std::string::npos) << out;
    EXPECT_EQ(out.find("\"outcome\""), std::string::npos) << "nothing rides";
    EXPECT_EQ(Bytes(c.profile->File("kestrio.db")), before);
  }
}

}  // namespace
}  // namespace kestrio
