// Endless coins: the spawner's rows and lane search, and each coin's pickup and recycling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Physics.h"
#include "support/WorldFixture.h"
#include "sim/AIManager.h"
#include "sim/AIVehicle.h"
#include "sim/Collectable.h"
#include "sim/CollectableSpawn.h"

namespace kestrio {
namespace {

using test::WorldFixture;
const std::vector<float> kLanes{-4.6875f, -1.5625f, 1.5625f, 4.6875f};

const GameObject* CoinTemplate(Engine& e) {
  e.RegisterModel("test/coin", [](GameObject& root) {
    root.AddComponent<Collectable>();
    TriggerVolume& t = root.AddComponent<TriggerVolume>();
    t.halfExtents = Vec3(0.5f, 0.5f, 0.5f);
  });
  return e.LoadModel("test/coin");
}

float TurnDegrees(const Quat& q) { return 2 * std::acos(std::min(1.0f, std::fabs(q.w))) * kRad2Deg; }

struct Coins {
  WorldFixture w;
  CollectableSpawn* spawn = nullptr;

  explicit Coins(bool endless = true, uint64_t seed = 1, std::vector<float> lanes = kLanes) : w(seed) {
    w.endless = endless;
    w.Start([lanes](Engine& e) {
      AIManager& traffic = e.CreateObject("AIManager").AddComponent<AIManager>();
      traffic.lanes = lanes;
      CollectableSpawn& s = e.CreateObject("CollectableSpawn").AddComponent<CollectableSpawn>();
      s.coinTemplate = CoinTemplate(e);
      s.spawnTime = 1;  // overwritten at start
    });
    spawn = CollectableSpawn::Instance();
  }
  std::vector<Collectable*> Out() const {
    std::vector<Collectable*> out;
    for (Collectable* c : spawn->coins)
      if (c->isActive) out.push_back(c);
    std::sort(out.begin(), out.end(), [](Collectable* a, Collectable* b) {
      return a->transform().position().z < b->transform().position().z;
    });
    return out;
  }
  int Active() const { return static_cast<int>(Out().size()); }
  // Puts a pooled coin on the road by hand (a blocker for the lane search).
  Collectable& Show(int i, int lane, float z) {
    Collectable& c = *spawn->coins[static_cast<std::size_t>(i)];
    c.ShowCollectable(lane, Vec3(spawn->lanes->at(static_cast<std::size_t>(lane)), 1, z));
    return c;
  }
};

TEST(CoinSpawner, OutsideEndlessRemovesItselfAndPlacesNothing) {
  Coins c(false);
  c.w.Step();
  EXPECT_EQ(CollectableSpawn::Instance(), nullptr);
  EXPECT_EQ(c.w.engine().Find("CollectableSpawn"), nullptr);
  c.w.Seconds(12);
  for (const auto& o : c.w.engine().objects())
    if (!o->isTemplate()) {
      EXPECT_EQ(o->GetComponent<Collectable>(), nullptr);
    }
}

TEST(CoinSpawner, StartBuildsAParkedPoolWithFixedFigures) {
  Coins c;
  CollectableSpawn& s = *c.spawn;
  EXPECT_EQ(s.poolCount, 100);
  EXPECT_FLOAT_EQ(s.spawnTime, 5);
  EXPECT_FLOAT_EQ(s.spawnDistance, 100);
  EXPECT_EQ(s.targetCount, 15);
  ASSERT_EQ(s.coins.size(), 100u);
  EXPECT_EQ(s.lanes, &AIManager::Instance()->lanes);  // shared, not copied
  EXPECT_EQ(s.curCount, 0);
  for (Collectable* coin : s.coins) {
    EXPECT_FALSE(coin->isActive);
    EXPECT_FALSE(coin->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(coin->transform().position().z, -300);
  }
}

TEST(CoinSpawner, RowsStepOneOrTwoLanesAfterCoinsZeroThreeSixNine) {
  for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    Coins c(true, seed);
    c.w.PlaceBike(0, 40);
    c.w.Seconds(4.9f);
    EXPECT_EQ(c.Active(), 0) << "seed " << seed;
    c.w.Seconds(0.2f);
    const std::vector<Collectable*> row = c.Out();
    ASSERT_GE(row.size(), 6u) << "seed " << seed;
    ASSERT_LE(row.size(), 11u) << "seed " << seed;
    EXPECT_EQ(c.spawn->curCount, static_cast<int>(row.size()));
    for (std::size_t i = 0; i < row.size(); ++i) {
      const Vec3 p = row[i]->transform().position();
      EXPECT_FLOAT_EQ(p.z, 140 + 5.0f * static_cast<float>(i)) << "seed " << seed;
      EXPECT_FLOAT_EQ(p.y, 1);
      EXPECT_FLOAT_EQ(p.x, kLanes[static_cast<std::size_t>(row[i]->curLane)]);
      if (i == 0) continue;
      const int step = (row[i]->curLane - row[i - 1]->curLane + 4) % 4;
      // Coins 1, 4, 7, 10 start a new run one or two lanes over; runs are three coins long.
      const bool newRun = i % 3 == 1;
      EXPECT_TRUE(newRun ? (step == 1 || step == 2) : step == 0) << "seed " << seed << " coin " << i << " step " << step;
    }
  }
}

TEST(CoinSpawner, NeverMoreThanFifteenOutAndRowsResumeWhenCoinsLeave) {
  Coins c;
  for (int row = 0; row < 4; ++row) {
    c.w.Seconds(5.1f);
    EXPECT_LE(c.spawn->curCount, 15);
    EXPECT_EQ(c.spawn->curCount, c.Active());
  }
  ASSERT_EQ(c.spawn->curCount, 15);
  // Ride past them all: every coin falls behind and goes back to the pool.
  c.w.PlaceBike(0, 400);
  c.w.Step();
  EXPECT_EQ(c.spawn->curCount, 0);
  EXPECT_EQ(c.Active(), 0);
  c.w.Seconds(5.1f);
  EXPECT_GE(c.spawn->curCount, 6);
}

TEST(CoinSpawner, NoNewRowAfterACrashButCoinsStay) {
  Coins c;
  c.w.Seconds(5.1f);
  const int out = c.spawn->curCount;
  ASSERT_GT(out, 0);
  c.w.bike().isCrashed = true;
  const float timer = c.spawn->spawnTimer;
  c.w.Seconds(12);
  EXPECT_EQ(c.spawn->curCount, out);
  EXPECT_FLOAT_EQ(c.spawn->spawnTimer, timer);  // the clock does not run
}

TEST(CoinSpawner, AvailableLaneKeepsTwoClearExclusive) {
  Coins c;
  c.Show(0, 2, 50);
  struct Case {
    int lane;
    float dist;
    bool free;
  };
  for (const Case k : {Case{2, 48, true}, Case{2, 48.5f, false}, Case{2, 51.5f, false}, Case{2, 52, true},
                       Case{1, 50, true}}) {
    EXPECT_EQ(c.spawn->AvailableLane(k.lane, k.dist), k.free) << k.lane << " " << k.dist;
  }
}

// The first coin of a row lies at bike z + 100 = 100; all lanes but lane 0 are blocked there.
// The accumulating search tries L, L+1, L+3, L+6 ...: with four lanes it reaches every lane,
// with three it tries L, L+1, L and misses L+2, so the coin is skipped when it starts in lane 1.
TEST(CoinSpawner, AccumulatingLaneSearchReachesAllOfFourLanesButNotOfThree) {
  struct Case {
    std::vector<float> lanes;
    bool sometimesSkipped;
  };
  const std::vector<Case> cases{{kLanes, false}, {{-3.125f, 0, 3.125f}, true}};
  for (const Case& k : cases) {
    int skipped = 0;
    for (uint64_t seed = 1; seed <= 24; ++seed) {
      Coins c(true, seed, k.lanes);
      const int n = static_cast<int>(k.lanes.size());
      for (int lane = 1; lane < n; ++lane) c.Show(lane - 1, lane, 100);
      c.w.Seconds(5.1f);
      int atFirst = 0;
      for (Collectable* coin : c.Out()) {
        if (std::fabs(coin->transform().position().z - 100) > 0.01f) continue;
        if (coin->curLane != 0) continue;  // the blockers
        ++atFirst;
      }
      EXPECT_LE(atFirst, 1);
      if (atFirst == 0) ++skipped;
      // The rest of the row goes on in its planned lanes.
      EXPECT_GE(c.spawn->curCount, n - 1 + 4) << "seed " << seed;
    }
    EXPECT_EQ(skipped > 0, k.sometimesSkipped) << k.lanes.size() << " lanes, skipped " << skipped;
  }
}

// Coins do not look at the traffic: a row is laid in full over vehicles
// standing on every lane.
TEST(CoinSpawner, ARowIsLaidOverTheTraffic) {
  Coins c;
  AIManager& traffic = *AIManager::Instance();
  c.w.Seconds(4.9f);
  for (const float x : kLanes) {
    AIVehicle& v = c.w.engine().CreateObject("car").AddComponent<AIVehicle>();
    v.transform().SetPosition(Vec3(x, 0, 125));
    v.curSpeed = v.topSpeed = 0;
    v.halfLength = 40;
    v.isActive = true;
    traffic.vehicles.push_back(&v);
  }
  c.w.Seconds(0.2f);
  EXPECT_GE(c.Active(), 6);
  for (const Collectable* coin : c.Out()) EXPECT_FLOAT_EQ(coin->transform().position().x, kLanes[coin->curLane]);
}

TEST(CoinSpawner, NoLanesNoRow) {
  Coins c(true, 1, {});
  c.w.Seconds(12);
  EXPECT_EQ(c.spawn->curCount, 0);
}

TEST(Coin, PickedUpByThePlayerOnly) {
  Coins c;
  Collectable& coin = c.Show(0, 1, 60);
  // Something else that looks for contacts drives through the coin: nothing happens.
  GameObject& other = c.w.engine().CreateObject("Other");
  other.SetTag("AI");
  TriggerVolume& v = other.AddComponent<TriggerVolume>();
  v.detector = true;
  other.transform().SetPosition(Vec3(-1.5625f, 1, 60));
  c.w.Step(2);
  EXPECT_TRUE(coin.isActive);
  EXPECT_EQ(c.w.bike().collectable, 0);
  EXPECT_EQ(c.w.audio().collectCount, 0);

  c.w.PlaceBike(-1.5625f, 60);
  c.w.Step();
  EXPECT_FALSE(coin.isActive);
  EXPECT_FALSE(coin.gameObject().activeSelf());
  EXPECT_FLOAT_EQ(coin.transform().position().z, -300);
  EXPECT_EQ(c.w.bike().collectable, 1);
  EXPECT_EQ(c.w.audio().collectCount, 1);
  EXPECT_EQ(c.spawn->curCount, 0);
}

TEST(Coin, LeavesTheRoadMoreThanTwentyBehindOrTwoHundredAhead) {
  struct Case {
    float rel;
    bool hidden;
  };
  for (const Case k : {Case{-20.5f, true}, Case{-19.5f, false}, Case{199.5f, false}, Case{200.5f, true}}) {
    Coins c;
    c.w.PlaceBike(0, 1000);
    Collectable& coin = c.Show(0, 0, 1000 + k.rel);
    c.w.Step(2);
    EXPECT_EQ(!coin.isActive, k.hidden) << k.rel;
    EXPECT_EQ(c.spawn->curCount, k.hidden ? 0 : 1) << k.rel;
  }
}

TEST(Coin, SpinsAboutTheVerticalAxisAndShowsFromIdentity) {
  Coins c;
  Collectable& coin = c.Show(0, 0, 50);
  c.w.Seconds(0.5f);
  const Quat q = coin.transform().localRotation();
  EXPECT_NEAR(q.x, 0, 1e-4);  // about the vertical axis only
  EXPECT_NEAR(q.z, 0, 1e-4);
  EXPECT_GT(TurnDegrees(q), 20);
  EXPECT_LT(TurnDegrees(q), 180);
  // Shown again, it starts from no rotation; the spin carries on from there.
  coin.HideCollectable(true);
  coin.ShowCollectable(1, Vec3(-1.5625f, 1, 60));
  EXPECT_NEAR(std::fabs(glm::dot(coin.transform().localRotation(), QuatIdentity())), 1, 1e-6);
  c.w.Seconds(0.3f);
  EXPECT_GT(TurnDegrees(coin.transform().localRotation()), 1);
  EXPECT_EQ(c.w.engine().tweens().ActiveCount(), 1u);  // only coins on the road spin
  // Parked, it holds still and costs nothing.
  coin.HideCollectable(true);
  const Quat parked = coin.transform().localRotation();
  c.w.Seconds(0.4f);
  EXPECT_EQ(coin.transform().localRotation(), parked);
  EXPECT_EQ(c.w.engine().tweens().ActiveCount(), 0u);
}

}  // namespace
}  // namespace kestrio
