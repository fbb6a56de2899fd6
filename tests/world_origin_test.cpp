// The floating road origin: the world moves back under a far-travelled bike
// without the race noticing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/UiCanvas.h"
#include "support/RaceFixture.h"
#include "sim/LevelManager.h"
#include "sim/RoadOrigin.h"

namespace kestrio {
namespace {

using test::RaceFixture;

GameLevelOptions Autopiloted() {
  GameLevelOptions o;
  o.autopilot = true;
  o.acceptContinue = true;
  return o;
}

struct Summary {
  int state = 0, frames = 0, nearMisses = 0, bestCombo = 0, crashes = 0, coins = 0, score = 0;
  float km = 0, topSpeed = 0;
  int shifts = 0;
  float farthestZ = 0;  // the bike's largest world z seen after a frame
};

// A race with nothing that steers: full throttle down the lane it starts in,
// so the traffic decides what happens. threshold < 0 keeps the origin put.
Summary Ride(int mission, bool endless, double seconds, float threshold) {
  RaceFixture race(8, 6, 7);
  GameLevelOptions o;
  o.acceptContinue = true;
  race.StartRace(mission, endless, o);
  RoadOrigin* origin = RoadOrigin::Instance();
  EXPECT_NE(origin, nullptr);
  if (origin && threshold < 0) origin->threshold = 1e30f;
  race.input().OnAccelerationPressed();
  Summary s;
  for (; s.frames < seconds * 60; ++s.frames) {
    race.Frame();
    s.farthestZ = std::max(s.farthestZ, race.bike().transform().position().z);
    const auto state = race.gm().gameState;
    if (state == Enums::GameState::Completed || state == Enums::GameState::Failed) break;
  }
  const BikeController& b = race.bike();
  s.state = static_cast<int>(race.gm().gameState);
  s.nearMisses = b.overtakeCount;
  s.bestCombo = b.bestCombo;
  s.crashes = b.crash;
  s.coins = b.collectable;
  s.score = static_cast<int>(std::lround(b.highscore));
  s.km = b.distanceTravelled;
  s.topSpeed = b.highspeed;
  s.shifts = origin ? origin->shifts : 0;
  return s;
}

TEST(RoadOrigin, AFixedRaceEndsTheSameWithTheOriginMovingAndStaysNearZero) {
  struct Case {
    int mission;
    bool endless;
    double seconds;
    int minShifts;
  };
  for (const Case c : {Case{1, false, 200, 1}, Case{4, false, 300, 2}, Case{0, true, 150, 2}}) {
    SCOPED_TRACE(c.endless ? "endless" : "mission " + std::to_string(c.mission + 1));
    const Summary fixed = Ride(c.mission, c.endless, c.seconds, -1);
    const Summary moving = Ride(c.mission, c.endless, c.seconds, 1000);
    EXPECT_EQ(fixed.shifts, 0);
    EXPECT_GE(moving.shifts, c.minShifts);
    EXPECT_LT(moving.farthestZ, 1000 + 60 + 2) << "the bike never rides far from the origin";
    EXPECT_EQ(moving.state, fixed.state);
    // Positions are rounded at a smaller size once the origin moves, so the
    // finish line may be crossed one frame apart; what the race counts is the same.
    EXPECT_NEAR(moving.frames, fixed.frames, 1);
    EXPECT_EQ(moving.nearMisses, fixed.nearMisses);
    EXPECT_EQ(moving.bestCombo, fixed.bestCombo);
    EXPECT_EQ(moving.crashes, fixed.crashes);
    EXPECT_EQ(moving.coins, fixed.coins);
    EXPECT_NEAR(moving.score, fixed.score, 1);
    EXPECT_NEAR(moving.km, fixed.km, 0.0101f);
    EXPECT_FLOAT_EQ(moving.topSpeed, fixed.topSpeed);
    EXPECT_GT(fixed.nearMisses + fixed.crashes, 0) << "the race met the traffic";
  }
}

// Every object out on the road, relative to the bike, and the road's counters relative to it.
std::vector<std::pair<const GameObject*, Vec3>> Placement(Engine& e, const BikeController& bike) {
  std::vector<std::pair<const GameObject*, Vec3>> out;
  const Vec3 b = bike.transform().position();
  for (const auto& o : e.objects()) {
    const Transform* root = &o->transform();
    while (root->parent()) root = root->parent();
    const GameObject& r = root->gameObject();
    if (!o->isTemplate() && !o->isDestroyed() && !r.keepsAcrossScenes() && o->activeInHierarchy() &&
        !r.GetComponent<UiCanvas>())
      out.emplace_back(o.get(), o->transform().position() - b);
  }
  return out;
}

TEST(RoadOrigin, AShiftMovesEverythingOnTheRoadByWholeSegmentsBetweenFrames) {
  RaceFixture race(8, 6, 5);
  race.StartRace(0, true, Autopiloted());
  RoadOrigin& origin = *RoadOrigin::Instance();
  LevelManager& level = *race.engine().FindComponent<LevelManager>();
  origin.threshold = 1e30f;
  race.Seconds(50);
  BikeController& bike = race.bike();
  const float z = bike.transform().position().z;
  ASSERT_GT(z, 1200.0f);

  const auto before = Placement(race.engine(), bike);
  const double roadZ = bike.RoadZ();
  const float spawn = level.componentSpawnZ - z, condition = level.conditionLength - z;
  ASSERT_GT(before.size(), 30u) << "the road, its scenery, the traffic, the coins and the camera";

  origin.threshold = 1000;
  const float dz = origin.DueShift();
  EXPECT_EQ(dz, std::floor(z / 60) * 60);
  origin.Shift(dz);

  EXPECT_EQ(bike.transform().position().z, z - dz);
  EXPECT_DOUBLE_EQ(bike.RoadZ(), roadZ);
  EXPECT_EQ(level.componentSpawnZ - bike.transform().position().z, spawn);
  EXPECT_EQ(level.conditionLength - bike.transform().position().z, condition);
  const auto after = Placement(race.engine(), bike);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].first, before[i].first);
    // Roots exactly: whole segments subtracted from positions within a factor
    // of two of the shift lose nothing. A child's world place is a product
    // rounded at the new size, so it agrees to the rounding of the old one.
    if (!after[i].first->transform().parent()) {
      EXPECT_EQ(after[i].second, before[i].second) << after[i].first->name();
    }
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(after[i].second[k], before[i].second[k], 2e-4f) << after[i].first->name();
  }
  EXPECT_EQ(origin.DueShift(), 0.0f);

  // The engine does the same by itself at the end of a frame.
  race.Seconds(30);
  EXPECT_GT(origin.shifts, 1);
  EXPECT_LT(bike.transform().position().z, 1000 + 60 + 2);
  EXPECT_GT(bike.RoadZ(), roadZ + 1000);
}

}  // namespace
}  // namespace kestrio
