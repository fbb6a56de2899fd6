// The daily road and the personal records through the game binary: what a
// player's headless rides leave in the save and the analytics log.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>

#include "data/CivilDate.h"
#include "data/PPSaveData.h"
#include "data/Rivals.h"
#include "platform/AnalyticsService.h"
#include "platform/KeyValueStore.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

// The summary without the wall-clock figure at its end.
std::string RaceOf(const std::string& summary) { return summary.substr(0, summary.find(",\"run_seconds\"")); }

// Both parse and at throw on output that is not JSON or has no score, so a ride that printed
// something else fails its test instead of comparing a default number.
int ScoreOf(const std::string& summary) { return nlohmann::json::parse(summary).at("score").get<int>(); }

// Must run before the game opens the same profile: the setting is saved here and the local store
// goes away on return. The ASSERT leaves just this helper, not the calling test.
void Consent(const test::TempDir& dir) {
  auto store = KeyValueStore::Open(dir.File("kestrio.db"));
  ASSERT_NE(store, nullptr);
  PPSaveData::setPrivacyPolicyStatus(*store, true);
  store->Save();
}

TEST(RivalsBinary, TheDailyRoadIsTheSameForEveryoneAndKeepsTheDaysBest) {
  test::TempDir dir, twin, other;
  Consent(dir);
  // Today's road, the default, so the result is within the days kept.
  const std::string today = LocalDate(std::time(nullptr)).ToString();
  // No date is given here, so the rides on dir take the game's own default day. The twin ride
  // names today explicitly, so its match also shows that the default is today.
  const std::string game = std::string(KESTRIO_BINARY) + " --headless --autopilot --daily --seconds 120";
  std::string first, second, twins, elsewhere;
  ASSERT_EQ(test::RunCommand(game + " --data-dir " + dir.path() + " 2>/dev/null", &first), 0);
  ASSERT_NE(first.find("\"type\":\"Endless\""), std::string::npos) << first;
  ASSERT_EQ(test::RunCommand(game + " --date " + today + " --data-dir " + twin.path() + " 2>/dev/null", &twins), 0);
  EXPECT_EQ(RaceOf(first), RaceOf(twins)) << "another player's first ride of the day is the same ride";
  ASSERT_EQ(test::RunCommand(game + " --date 2026-06-01 --data-dir " + other.path() + " 2>/dev/null", &elsewhere), 0);
  EXPECT_NE(RaceOf(first), RaceOf(elsewhere)) << "another date is another road";
  // A second ride on a profile one race older (the first race's hints are gone).
  ASSERT_EQ(test::RunCommand(game + " --data-dir " + dir.path() + " 2>/dev/null", &second), 0);

  // Opened after both rides have exited, so it reads what they left on disk.
  auto store = KeyValueStore::Open(dir.File("kestrio.db"));
  const DailyResults daily = Rivals::LoadDaily(*store);
  ASSERT_EQ(daily.days.size(), 1u);
  EXPECT_EQ(daily.days[0].date, today);
  // Both rides fold into one entry for the day: scores of 900 and then 700 would leave runs at 2
  // and score at 900.
  EXPECT_EQ(daily.days[0].runs, 2);
  EXPECT_EQ(daily.days[0].score, std::max(ScoreOf(first), ScoreOf(second)));

  const auto rows = ReadAnalyticsLog(dir.File(AnalyticsService::kFileName));
  std::vector<std::string> results;
  // The log holds other events too, so the rides are picked out by name, in the order they were
  // written.
  for (const auto& r : rows)
    if (r.name == "daily_result") results.push_back(r.parameters);
  ASSERT_EQ(results.size(), 2u) << "one event a ride";
  const auto one = nlohmann::json::parse(results[0]), two = nlohmann::json::parse(results[1]);
  EXPECT_EQ(one.at("date"), today);
  EXPECT_EQ(one.at("score"), ScoreOf(first));
  EXPECT_EQ(one.at("best"), 1);
  EXPECT_EQ(two.at("score"), ScoreOf(second));
  // The first ride has nothing to beat and counts as best. The second must score strictly more:
  // 900 after 900 gives 0.
  EXPECT_EQ(two.at("best"), ScoreOf(second) > ScoreOf(first) ? 1 : 0);

  std::string bad;
  // The shape of this date is right but February has no 30th, so a check of digits and dashes
  // alone would let it through. Stderr is merged in here so that the message can be read, while
  // the rides above drop it to keep their JSON parseable.
  EXPECT_EQ(test::RunCommand(game + " --date 2027-02-30 --data-dir " + other.path() + " 2>&1", &bad), 2);
  EXPECT_NE(bad.find("real date"), std::string::npos) << bad;
}

TEST(RivalsBinary, AFinishedMissionLeavesItsRecordWithTheRaceEnd) {
  test::TempDir dir;
  std::string out;
  ASSERT_EQ(test::RunCommand(std::string(KESTRIO_BINARY) + " --headless --autopilot --race 1 --data-dir " + dir.path() +
                                 " 2>/dev/null",
                             &out),
            0);
  ASSERT_NE(out.find("\"outcome\":\"Completed\""), std::string::npos) << out;
  auto store = KeyValueStore::Open(dir.File("kestrio.db"));
  const PersonalRecords records = Rivals::LoadRecords(*store);
  ASSERT_EQ(records.missions.size(), 1u);
  const MissionRecord& m = records.missions[0];
  // The command line counts races from 1 and the records count missions from 0, so race 1 is
  // mission 0.
  EXPECT_EQ(m.mission, 0);
  EXPECT_EQ(m.bestScore, ScoreOf(out));
  const double seconds = nlohmann::json::parse(out).at("seconds").get<double>();
  // The record has to be a plausible part of the race: for a race of 80 s, anything above 40 and
  // up to 80.05 passes.
  EXPECT_GT(m.bestTime, 0.5 * seconds);
  EXPECT_LE(m.bestTime, seconds + 0.05) << "the time ridden, not more than the race";
  EXPECT_EQ(m.timeDate, LocalDate(std::time(nullptr)).ToString());
  EXPECT_EQ(m.scoreDate, m.timeDate);
  EXPECT_TRUE(Rivals::LoadDaily(*store).days.empty()) << "a mission is not a daily ride";
}

}  // namespace
}  // namespace kestrio
