// Whole Endless races over the real road world, looking for what a player
// would see go wrong: vehicles inside each other, coins popping up out of
// nowhere.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/MeshRenderer.h"
#include "platform/Physics.h"
#include "support/RaceFixture.h"
#include "sim/AIManager.h"
#include "sim/AIVehicle.h"
#include "sim/Collectable.h"
#include "sim/CollectableSpawn.h"

namespace kestrio {
namespace {

using test::RaceFixture;

// An Endless race on the fastest bike of the catalogue, upgraded, ridden by the autopilot.
struct FastRace {
  RaceFixture race{test::ShippedCatalogue().bikeUI.size(), 6, 9};
  explicit FastRace(uint64_t = 0) {
    int fastest = 0;
    for (int i = 0; i < race.bikes().bikeCount(); ++i)
      if (race.bikeRecord(i).speedUpgrade > race.bikeRecord(fastest).speedUpgrade) fastest = i;
    BikeData& b = race.bikeRecord(fastest);
    b.speed = b.speedUpgrade;
    race.bikes().curBike = fastest;
    GameLevelOptions o;
    o.autopilot = true;
    o.acceptContinue = true;
    race.StartRace(0, true, o);
  }
};

// Depth by which two vehicles of one lane run into each other (0 if they do not).
float Overlap(const AIVehicle& a, const AIVehicle& b) {
  const float az = a.transform().position().z, bz = b.transform().position().z;
  return std::min(az + a.halfLength, bz + b.halfLength) - std::max(az - a.halfLength, bz - b.halfLength);
}

TEST(RaceFaults, NoTwoVehiclesOverlapOverFiveMinutesOnTheFastestBike) {
  FastRace f;
  const AIManager& traffic = *AIManager::Instance();
  ASSERT_GE(f.race.bike().MaxSpeed(), 300.0f);
  int overlaps = 0, closeFollows = 0;
  float deepest = 0;
  for (int frame = 0; frame < 300 * 60; ++frame) {
    f.race.Frame();
    for (const AIVehicle* a : traffic.vehicles) {
      if (!a->isActive) continue;
      for (const AIVehicle* b : traffic.vehicles) {
        if (b <= a || !b->isActive || b->curLane != a->curLane) continue;
        const float d = Overlap(*a, *b);
        if (d > 0) {
          ++overlaps;
          deepest = std::max(deepest, d);
        } else if (d > -1) {
          ++closeFollows;  // held right behind: the rule is at work
        }
      }
    }
  }
  EXPECT_EQ(overlaps, 0) << "deepest " << deepest;
  EXPECT_GT(closeFollows, 0) << "the race must have made vehicles catch up with each other";
  EXPECT_GT(f.race.bike().RoadZ(), 15000.0);
}

// Coins ignore the traffic, so some are laid where a vehicle drives; each
// fades in far ahead, whatever lies there.
TEST(RaceFaults, CoinsAreLaidOverTheTrafficAndEachFadesInOverItsFirstMetres) {
  FastRace f;
  const AIManager& traffic = *AIManager::Instance();
  const CollectableSpawn& spawn = *CollectableSpawn::Instance();
  std::vector<bool> wasOut(spawn.coins.size(), false);
  int laid = 0, laidInside = 0, fadedIn = 0;
  const float frameTravel = f.race.bike().maxSpeed * 0.75f / 60;  // the fastest traffic in one frame
  auto inside = [&](const Collectable& c) {
    Vec3 cmin, cmax;
    c.gameObject().GetComponent<TriggerVolume>()->WorldBox(cmin, cmax);
    for (const AIVehicle* v : traffic.vehicles) {
      if (!v->isActive) continue;
      Vec3 vmin, vmax;
      v->gameObject().GetComponent<TriggerVolume>()->WorldBox(vmin, vmax);
      // The traffic has moved on by up to one frame since the coin was laid.
      if (cmin.x < vmax.x && cmax.x > vmin.x && cmin.z < vmax.z - frameTravel && cmax.z > vmin.z + frameTravel)
        return true;
    }
    return false;
  };
  for (int frame = 0; frame < 240 * 60; ++frame) {
    f.race.Frame();
    const float bikeZ = f.race.bike().transform().position().z;
    for (std::size_t i = 0; i < spawn.coins.size(); ++i) {
      const Collectable& c = *spawn.coins[i];
      const MeshRenderer* mesh = c.gameObject().GetComponent<MeshRenderer>();
      ASSERT_NE(mesh, nullptr);
      if (c.isActive && !wasOut[i]) {
        ++laid;
        // Just laid: far ahead and nearly invisible.
        const float ahead = c.transform().position().z - bikeZ;
        EXPECT_LT(mesh->tint.a, 0.35f) << ahead;
        if (inside(c)) ++laidInside;
      }
      if (c.isActive && c.transform().position().z - bikeZ < 60) {
        EXPECT_FLOAT_EQ(mesh->tint.a, 1.0f);
        ++fadedIn;
      }
      wasOut[i] = c.isActive;
    }
  }
  EXPECT_GT(laid, 200);
  EXPECT_GT(fadedIn, 0);
  EXPECT_GT(laidInside, 0) << "of " << laid << " coins";
}

}  // namespace
}  // namespace kestrio
