// Traffic manager and traffic vehicles on a small scene with a still bike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Physics.h"
#include "support/WorldFixture.h"
#include "sim/AIManager.h"
#include "sim/AIVehicle.h"

namespace kestrio {
namespace {

using test::WorldFixture;
constexpr float kF = WorldFixture::kFactor;
const std::vector<float> kLanes{-4.6875f, -1.5625f, 1.5625f, 4.6875f};

// A vehicle template: km/h speeds as the scene sets them.
const GameObject* CarTemplate(Engine& e, float halfLength = 2, float halfWidth = 1, float baseKmh = 20) {
  const std::string path = "test/car_" + std::to_string(halfLength) + "_" + std::to_string(halfWidth);
  e.RegisterModel(path, [=](GameObject& root) {
    root.SetTag("AI");
    AIVehicle& v = root.AddComponent<AIVehicle>();
    v.halfLength = halfLength;
    v.halfWidth = halfWidth;
    v.baseSpeed = baseKmh;
    TriggerVolume& t = root.AddComponent<TriggerVolume>();
    t.halfExtents = Vec3(halfWidth, 0.75f, halfLength);
  });
  return e.LoadModel(path);
}

// Builds a traffic manager with `pool` templates; density fixed unless the test changes the mission.
struct Traffic {
  WorldFixture w;
  AIManager* m = nullptr;

  explicit Traffic(int pool, uint64_t seed = 1, std::vector<float> lanes = kLanes, float halfLength = 2) : w(seed) {
    w.Start([&, pool, lanes, halfLength](Engine& e) {
      AIManager& mgr = e.CreateObject("AIManager").AddComponent<AIManager>();
      mgr.lanes = lanes;
      for (int i = 0; i < pool; ++i) mgr.templates.push_back(CarTemplate(e, halfLength));
    });
    m = AIManager::Instance();
  }
  AIVehicle& v(int i) { return *m->vehicles[static_cast<std::size_t>(i)]; }
  float z(int i) { return v(i).transform().position().z; }
  // Puts pooled vehicle i on the road with a chosen cruising speed (km/h).
  AIVehicle& Place(int i, int lane, float z, float kmh) {
    AIVehicle& car = v(i);
    car.SetVisible(lane, Vec3(m->lanes[static_cast<std::size_t>(lane)], 0, z));
    car.topSpeed = car.curSpeed = kmh / kF;
    return car;
  }
  // Keeps the clocks from placing anything.
  void Quiet() {
    m->targetVehicles = 0;
    m->minDensity = m->maxDensity = 0;
    m->densityTime = 1e9f;
  }
};

TEST(TrafficPool, BuiltAtStartParkedAndCountedByVisibility) {
  Traffic t(5);
  ASSERT_EQ(t.m->vehicles.size(), 5u);
  EXPECT_EQ(t.m->curVehicles, 0);
  for (int i = 0; i < 5; ++i) {
    AIVehicle& car = t.v(i);
    EXPECT_EQ(car.index, i);
    EXPECT_FALSE(car.isActive);
    EXPECT_FALSE(car.gameObject().activeSelf());
    EXPECT_FLOAT_EQ(car.transform().position().z, -300);
    EXPECT_FALSE(car.gameObject().isTemplate());
    // Speeds set in km/h on the template are units/s on the copy, divided once.
    EXPECT_NEAR(car.baseSpeed, 20 / kF, 1e-5);
    EXPECT_FLOAT_EQ(car.msToKmhFactor, kF);
  }
  // The mission's figures replace the defaults; the target starts at the minimum.
  EXPECT_EQ(t.m->minDensity, 7);
  EXPECT_EQ(t.m->maxDensity, 15);
  EXPECT_FLOAT_EQ(t.m->densityTime, 3);
  EXPECT_EQ(t.m->targetVehicles, 7);
  EXPECT_FLOAT_EQ(t.m->spawnTime, 3);
  EXPECT_FLOAT_EQ(t.m->spawnDistance, 200);

  AIVehicle& car = t.v(2);
  car.transform().SetRotation(QuatEuler(0, 30, 0));
  car.SetVisible(1, Vec3(-1.5625f, 0, 200));
  EXPECT_TRUE(car.isActive);
  EXPECT_TRUE(car.gameObject().activeSelf());
  EXPECT_EQ(car.curLane, 1);
  EXPECT_EQ(car.transform().position(), Vec3(-1.5625f, 0, 200));
  EXPECT_NEAR(std::fabs(glm::dot(car.transform().rotation(), QuatIdentity())), 1, 1e-6);
  EXPECT_EQ(t.m->curVehicles, 1);

  car.SetInvisible(true);
  EXPECT_FALSE(car.isActive);
  EXPECT_FALSE(car.gameObject().activeSelf());
  EXPECT_FLOAT_EQ(car.transform().position().z, -300);
  EXPECT_EQ(t.m->curVehicles, 0);
  // A second removal of a parked vehicle does not push the count below the road's.
  car.SetInvisible(true);
  EXPECT_EQ(t.m->curVehicles, 0);
  // Parking a vehicle that was never counted leaves the count alone.
  t.v(0).SetVisible(0, Vec3(kLanes[0], 0, 50));
  t.v(1).SetInvisible(false);
  EXPECT_EQ(t.m->curVehicles, 1);
}

TEST(TrafficPool, PlacementDrawsTopSpeedFromBikeAndEntersAtLeast25Kmh) {
  Traffic t(1);
  struct Case {
    float bikeMax;  // units/s
    int lo, hi;     // expected integer range of topSpeed, hi excluded (lo == hi: exactly lo)
  };
  // Below 4/3 units/s both bounds cut to 0, and 0 is the top speed.
  for (const Case c : {Case{200 / kF, 19, 57}, Case{9.5f, 2, 7}, Case{1.2f, 0, 0}}) {
    t.w.bike().maxSpeed = c.bikeMax;
    for (int k = 0; k < 40; ++k) {
      AIVehicle& car = t.v(0);
      car.SetVisible(0, Vec3(kLanes[0], 0, 100));
      EXPECT_EQ(car.topSpeed, std::floor(car.topSpeed));
      EXPECT_GE(car.topSpeed, c.lo);
      EXPECT_LE(car.topSpeed, std::max(c.lo, c.hi - 1));
      EXPECT_FLOAT_EQ(car.curSpeed, std::max(25 / kF, car.topSpeed));
      car.SetInvisible(true);
    }
  }
  // Below 25 km/h it enters at 25 and drops to its top speed on the next step.
  t.Quiet();
  t.w.bike().maxSpeed = 4.0f;  // topSpeed 1 or 2 units/s, under 6 km/h
  AIVehicle& car = t.v(0);
  car.SetVisible(0, Vec3(kLanes[0], 0, 100));
  ASSERT_LT(car.topSpeed * kF, 25);
  EXPECT_FLOAT_EQ(car.curSpeed, 25 / kF);
  t.w.Step();
  EXPECT_FLOAT_EQ(car.curSpeed, car.topSpeed);
}

TEST(TrafficDensity, SawToothBetweenMissionMinimumAndMaximum) {
  // No pool: the clocks run but nothing is placed.
  Traffic t(0);
  struct Sample {
    float at;
    int target;
  };
  // One raise per 3 s from 7 up to 15, back to 7 at 27 s; sampled mid-interval.
  std::vector<Sample> samples;
  for (int k = 0; k <= 11; ++k) samples.push_back({1.5f + 3.0f * static_cast<float>(k), 7 + k % 9});
  float now = 0;
  for (const Sample& s : samples) {
    t.w.Seconds(s.at - now);
    now = s.at;
    EXPECT_EQ(t.m->targetVehicles, s.target) << "at " << s.at << " s";
  }
}

TEST(TrafficDensity, MinimumAboveMaximumHoldsTheMinimum) {
  WorldFixture w;
  w.mission.minDensity = 9;
  w.mission.maxDensity = 4;
  w.mission.densityTime = 1;
  w.Start([](Engine& e) { e.CreateObject("AIManager").AddComponent<AIManager>(); });
  AIManager& m = *AIManager::Instance();
  for (int s = 0; s < 5; ++s) {
    w.Seconds(1.1f);
    EXPECT_EQ(m.targetVehicles, 9);
  }
}

TEST(TrafficSpawn, IntervalShrinksAtEveryAttemptDownToItsFloor) {
  struct Case {
    float floor;
    std::vector<float> intervals;  // spawnTime after each attempt
  };
  const std::vector<Case> cases{
      {0.2f, {2.6f, 2.2f, 1.8f, 1.4f, 1.0f, 0.6f, 0.2f}},
      {1.0f, {2.6f, 2.2f, 1.8f, 1.4f, 1.0f, 1.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    WorldFixture w;
    w.mission.minSpawnTime = c.floor;
    w.mission.minDensity = w.mission.maxDensity = 0;  // attempts place nothing
    w.Start([](Engine& e) { e.CreateObject("AIManager").AddComponent<AIManager>().lanes = kLanes; });
    AIManager& m = *AIManager::Instance();
    float sinceLast = 0;
    std::size_t seen = 0;
    float expectedWait = 3;
    for (int step = 0; step < 1500 && seen < c.intervals.size(); ++step) {
      const float before = m.spawnTimer;
      w.Step();
      sinceLast += WorldFixture::kStep;
      const bool attempted = m.spawnTimer == 0 && before > 0;
      if (!attempted) continue;
      // The attempt comes in the first step at which the timer passes the interval.
      EXPECT_NEAR(sinceLast, expectedWait + WorldFixture::kStep, 0.021f) << "floor " << c.floor << " attempt " << seen;
      EXPECT_NEAR(m.spawnTime, c.intervals[seen], 1e-4) << "floor " << c.floor;
      expectedWait = m.spawnTime;
      sinceLast = 0;
      ++seen;
    }
    EXPECT_EQ(seen, c.intervals.size()) << "floor " << c.floor;
  }
}

TEST(TrafficSpawn, AtTheLowestIntervalEveryStepAttemptsUpToTheTarget) {
  Traffic t(6);
  t.Quiet();
  // Run the interval down to 0.2 s without placing anything.
  t.w.Seconds(20);
  ASSERT_NEAR(t.m->spawnTime, 0.2f, 1e-4);
  ASSERT_EQ(t.m->curVehicles, 0);
  ASSERT_GT(t.m->spawnTimer, 0.2f);  // no longer reset
  t.m->targetVehicles = 4;
  // One vehicle per step, one per lane (each spawn point blocks its own lane), then the target holds.
  for (int k = 1; k <= 4; ++k) {
    t.w.Step();
    EXPECT_EQ(t.m->curVehicles, k);
  }
  t.w.Step(5);
  EXPECT_EQ(t.m->curVehicles, 4);
  std::vector<int> lanes;
  for (int i = 0; i < 6; ++i)
    if (t.v(i).isActive) lanes.push_back(t.v(i).curLane);
  std::sort(lanes.begin(), lanes.end());
  EXPECT_EQ(lanes, (std::vector<int>{0, 1, 2, 3}));
}

TEST(TrafficSpawn, DensityClockRunsBeforeSpawnClockInOneStep) {
  // Both clocks fire in the same step; the raised target lets that step's attempt place a vehicle.
  WorldFixture w;
  w.mission.minDensity = 0;
  w.mission.maxDensity = 5;
  w.mission.densityTime = 3;
  w.Start([](Engine& e) {
    AIManager& m = e.CreateObject("AIManager").AddComponent<AIManager>();
    m.lanes = kLanes;
    m.templates.push_back(CarTemplate(e));
  });
  AIManager& m = *AIManager::Instance();
  int steps = 0;
  while (m.targetVehicles == 0 && steps < 400) {
    w.Step();
    ++steps;
  }
  EXPECT_FLOAT_EQ(m.spawnTime, 2.6f);  // the attempt happened in this same step
  EXPECT_EQ(m.curVehicles, 1);
}

TEST(TrafficSpawn, PlacesAheadOfBikeInAFreeLaneOrNotAtAll) {
  Traffic t(6);
  t.Quiet();
  t.w.PlaceBike(0, 500);
  // Three lanes blocked near the spawn point (fronts within 30 of bike z + 200).
  t.Place(0, 0, 700 + 20, 50);
  t.Place(1, 1, 700 - 25, 50);
  t.Place(2, 3, 700, 50);
  t.m->targetVehicles = 4;
  t.m->spawnTimer = 10;  // attempt in the next step
  t.w.Step();
  ASSERT_EQ(t.m->curVehicles, 4);
  int placed = -1;
  for (int i = 3; i < 6; ++i)
    if (t.v(i).isActive) placed = i;
  ASSERT_GE(placed, 0);
  EXPECT_EQ(t.v(placed).curLane, 2);
  EXPECT_FLOAT_EQ(t.v(placed).transform().position().x, 1.5625f);
  // Placed at bike z + 200, then one frame of driving.
  EXPECT_NEAR(t.z(placed), 700 + t.v(placed).curSpeed * test::WorldFixture::kStep, 1e-3f);

  // Every lane blocked: the attempt is dropped but the interval still shrinks.
  t.m->targetVehicles = 6;
  const float before = t.m->spawnTime;
  t.m->spawnTimer = 10;
  t.w.Step();
  EXPECT_EQ(t.m->curVehicles, 4);
  EXPECT_NEAR(t.m->spawnTime, before - 0.4f, 1e-5);
}

TEST(TrafficSpawn, NothingWithoutLanesOrFreeVehicles) {
  {
    Traffic t(3, 1, {});
    t.w.Seconds(30);
    EXPECT_EQ(t.m->curVehicles, 0);
  }
  {
    // A pool smaller than the target caps the traffic at the pool size.
    Traffic t(3);
    t.w.Seconds(30);
    EXPECT_GT(t.m->targetVehicles, 3);
    EXPECT_LE(t.m->curVehicles, 3);
  }
}

TEST(TrafficLanes, AvailableLaneKeepsThirtyClearOfEachFrontExclusive) {
  Traffic t(3);
  t.Quiet();
  t.Place(0, 1, 100, 50);  // front at 102
  struct Case {
    int lane;
    float dist;
    bool free;
  };
  for (const Case c : {Case{1, 72, true}, Case{1, 72.5f, false}, Case{1, 102, false}, Case{1, 131.5f, false},
                       Case{1, 132, true}, Case{0, 102, true}, Case{2, 102, true}}) {
    EXPECT_EQ(t.m->AvailableLane(c.lane, c.dist), c.free) << "lane " << c.lane << " dist " << c.dist;
  }
  // Parked vehicles do not block, whatever lane they last had.
  t.v(0).SetInvisible(true);
  EXPECT_TRUE(t.m->AvailableLane(1, 102));
}

TEST(TrafficLanes, FrontVehicleCornerCases) {
  Traffic t(5);
  t.Quiet();
  // Lane 2: vehicles 1 (back 98, front 102) and 2 (back 118, front 122); lane 3: vehicle 3.
  t.Place(1, 2, 100, 30);
  t.Place(2, 2, 120, 40);
  t.Place(3, 3, 105, 60);
  struct Case {
    const char* what;
    int index, lane;
    float distZ;
    float dist, speedKmh;
    bool inbound;
  };
  const float none = 999999;
  const std::vector<Case> cases{
      {"nearest ahead", 0, 2, 90, 8, 30, false},
      {"skips itself", 1, 2, 90, 28, 40, false},
      {"inside a vehicle", 0, 2, 100, 0, 30, true},
      {"front end exactly on the point: ahead, negative gap", 0, 2, 102, -4, 30, false},
      {"back end exactly on the point: gap 0", 0, 2, 118, 0, 40, false},
      {"behind are skipped", 0, 2, 125, none, none, false},
      {"empty lane", 0, 0, 50, none, none, false},
      {"other lane only", 3, 3, 50, none, none, false},
  };
  for (const Case& c : cases) {
    float dist = -1, speed = -1;
    bool inbound = !c.inbound;
    t.m->FrontVehicle(c.index, c.lane, c.distZ, dist, speed, inbound);
    EXPECT_FLOAT_EQ(dist, c.dist) << c.what;
    const float wantSpeed = c.speedKmh == none ? none : c.speedKmh / kF;
    EXPECT_NEAR(speed, wantSpeed, 1e-4) << c.what;
    EXPECT_EQ(inbound, c.inbound) << c.what;
  }
  // Equal gaps keep the earlier vehicle of the pool.
  t.Place(4, 0, 200, 70);
  t.Place(0, 0, 200, 20);
  const AIManager::FrontInfo tie = t.m->FrontVehicle(-1, 0, 150);
  EXPECT_NEAR(tie.speed, 20 / kF, 1e-4);
}

// Runs a test's code from inside a physics step, once.
struct StepProbe : ComponentOf<StepProbe> {
  std::function<void()> run;
  void OnPhysicsStep() override {
    if (run) std::exchange(run, nullptr)();
  }
};

TEST(TrafficLanes, FrontVehicleInsideAPhysicsStepSeesTheRoadAsItStandsThen) {
  // Every vehicle asks once per step; vehicles leaving or joining the road earlier in that step must count.
  Traffic t(6);
  t.Quiet();
  for (int i = 0; i < 6; ++i) t.v(i).SetEnabled(false);  // they hold still: only the probe acts
  t.Place(1, 2, 100, 30);  // back 98, front 102
  t.Place(2, 2, 120, 40);  // back 118
  t.Place(3, 3, 105, 60);
  t.Place(5, 0, 200, 70);
  t.Place(0, 0, 200, 20);  // the same spot as 5, earlier in the pool
  struct Answer {
    float dist, kmh;
    bool inbound;
    bool operator==(const Answer&) const = default;
  };
  std::vector<Answer> got;
  bool inStep = false;
  auto ask = [&](int index, int lane, float z) {
    const AIManager::FrontInfo r = t.m->FrontVehicle(index, lane, z);
    got.push_back({r.dist, r.speed == 999999 ? r.speed : std::round(r.speed * kF), r.inbound});
  };
  t.w.engine().CreateObject("probe").AddComponent<StepProbe>().run = [&] {
    inStep = t.w.engine().time().inPhysicsStep;
    ask(0, 2, 90);
    ask(1, 2, 90);
    ask(0, 2, 100);
    ask(-1, 0, 150);
    ask(3, 3, 50);
    ask(0, 9, 50);
    t.v(1).SetInvisible(true);
    ask(0, 2, 90);
    t.Place(4, 2, 95, 50);  // back 93
    ask(0, 2, 90);
  };
  t.w.Step();
  ASSERT_TRUE(inStep);
  const float none = 999999;
  const std::vector<Answer> want{{8, 30, false},    {28, 40, false},    {0, 30, true},  {48, 20, false},
                                 {none, none, false}, {none, none, false}, {28, 40, false}, {3, 50, false}};
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i], want[i]) << "question " << i << ": " << got[i].dist << " " << got[i].kmh << " " << got[i].inbound;
  }
}

TEST(TrafficVehicle, RearVehicleFollowsAtLeaderSpeedLessThreeKmh) {
  Traffic t(2);
  t.Quiet();
  AIVehicle& lead = t.Place(1, 2, 150, 30);
  AIVehicle& rear = t.Place(0, 2, 100, 70);
  bool braked = false;
  float slowest = 1e9f, closest = 1e9f;
  for (int s = 0; s < 1000; ++s) {
    const float gap = (t.z(1) - lead.halfLength) - (t.z(0) + rear.halfLength);
    closest = std::min(closest, gap);
    t.w.Step();
    if (gap >= 40) {
      EXPECT_EQ(rear.braking, 0) << "step " << s;
    }
    if (rear.braking > 0) braked = true;
    slowest = std::min(slowest, rear.curSpeed * kF);
  }
  EXPECT_TRUE(braked);
  // It drops to 3 km/h under the leader and never lower, and keeps clear of it.
  EXPECT_NEAR(slowest, 27, 1e-3);
  EXPECT_GT(closest, 5);
  EXPECT_NEAR(lead.curSpeed * kF, 30, 1e-3);
}

TEST(TrafficVehicle, FrontInsideTheLeaderTakesLeaderSpeedLessThreeKmh) {
  Traffic t(2);
  t.Quiet();
  t.Place(1, 1, 100, 30);                        // back 98, front 102
  AIVehicle& rear = t.Place(0, 1, 97, 90);       // front 99, inside the leader
  rear.hitVehicle = true;                        // the overlap rule replaces the bump braking
  t.w.Step();
  EXPECT_NEAR(rear.curSpeed * kF, 27, 1e-3);
}

TEST(TrafficVehicle, BumpBrakesForOneSecondDownToBaseSpeed) {
  Traffic t(1);
  t.Quiet();
  AIVehicle& car = t.Place(0, 0, 100, 80);
  car.hitVehicle = true;
  t.w.Step();
  EXPECT_EQ(car.braking, 1);
  EXPECT_NEAR(car.curSpeed * kF, 80 - 30 * 0.02f + 15 * 0.2f * 0.02f * kF, 1e-3);
  t.w.Seconds(0.9f);
  EXPECT_TRUE(car.hitVehicle);
  t.w.Seconds(0.2f);
  EXPECT_FALSE(car.hitVehicle);
  EXPECT_FLOAT_EQ(car.hitTimer, 0);
}

TEST(TrafficVehicle, RecyclesMoreThanTwentyBehindOrFourHundredAhead) {
  struct Case {
    float rel;
    bool recycled;
  };
  for (const Case c : {Case{-20.5f, true}, Case{-19.5f, false}, Case{399.5f, false}, Case{400.5f, true}}) {
    Traffic t(1);
    t.Quiet();
    t.w.PlaceBike(0, 1000);
    t.Place(0, 0, 1000 + c.rel, 0.001f);
    t.w.Step();
    EXPECT_EQ(!t.v(0).isActive, c.recycled) << "rel " << c.rel;
    EXPECT_EQ(t.m->curVehicles, c.recycled ? 0 : 1) << "rel " << c.rel;
    if (c.recycled) {
      EXPECT_FLOAT_EQ(t.z(0), -300);
      EXPECT_FALSE(t.v(0).gameObject().activeSelf());
    }
  }
}

TEST(TrafficVehicle, StandsStillOnlyWhilePausedOrAtTheContinueOffer) {
  using S = Enums::GameState;
  struct Case {
    S state;
    bool moves;
  };
  for (const Case c : {Case{S::Paused, false}, Case{S::Continue, false}, Case{S::Running, true},
                       Case{S::Completed, true}, Case{S::Failed, true}}) {
    Traffic t(2);
    t.Quiet();
    t.w.gm().gameState = c.state;
    t.Place(0, 0, 100, 50);
    t.Place(1, 1, -30, 50);  // already behind the bike
    t.w.Seconds(1);
    EXPECT_EQ(t.z(0) > 100, c.moves) << static_cast<int>(c.state);
    // Recycling and speeds still run while standing.
    EXPECT_FALSE(t.v(1).isActive) << static_cast<int>(c.state);
    EXPECT_NEAR(t.v(0).curSpeed * kF, 50, 1e-3);
  }
}

// The bike passes vehicle 0 with its centre `rel` from the bike (negative: behind) and `side` across.
struct Pass {
  const char* what;
  Enums::GameState state;
  float kmh;
  float rel;
  float side;
  bool scores;
};

TEST(TrafficVehicle, ClosePassScoresOncePerTripAbove100KmhWhileRunning) {
  using S = Enums::GameState;
  // Vehicle half width 1, bike half width 0.75: close while |side| < 2.75; half length 2.
  const std::vector<Pass> cases{
      {"close and fast", S::Running, 120, -2.5f, 2.0f, true},
      {"exactly 100 km/h", S::Running, 100, -2.5f, 2.0f, false},
      {"just above 100", S::Running, 100.5f, -2.5f, -2.0f, true},
      {"paused", S::Paused, 120, -2.5f, 2.0f, false},
      {"finished", S::Completed, 120, -2.5f, 2.0f, false},
      {"side gap of a unit", S::Running, 120, -2.5f, 2.75f, false},
      {"centre not yet 2 behind", S::Running, 120, -1.9f, 2.0f, false},
      {"front 3.5 behind", S::Running, 120, -5.5f, 2.0f, false},
      {"front just under 3.5 behind", S::Running, 120, -5.4f, 2.0f, true},
  };
  for (const Pass& c : cases) {
    Traffic t(1);
    t.Quiet();
    t.w.gm().gameState = c.state;
    t.w.SetBikeKmh(c.kmh);
    t.w.PlaceBike(kLanes[2] - c.side, 500);
    AIVehicle& car = t.Place(0, 2, 500 + c.rel, 0.0001f);
    t.w.Step();
    EXPECT_EQ(t.w.bike().overtakeCount, c.scores ? 1 : 0) << c.what;
    EXPECT_EQ(t.w.hud().popups.overtakePopups, c.scores ? 1 : 0) << c.what;
    EXPECT_EQ(car.overtakeGiven, c.scores) << c.what;
    if (!c.scores) continue;
    // Once per trip: further steps close by add nothing; a new placement may score again.
    t.w.Step(3);
    EXPECT_EQ(t.w.bike().overtakeCount, 1) << c.what;
    car.SetVisible(2, Vec3(kLanes[2], 0, 500 + c.rel));
    car.curSpeed = car.topSpeed = 0.0001f;
    t.w.Step();
    EXPECT_EQ(t.w.bike().overtakeCount, 2) << c.what;
  }
}

TEST(TrafficVehicle, NearPassSoundOncePerTripWithoutSpeedThreshold) {
  using S = Enums::GameState;
  struct Case {
    const char* what;
    S state;
    float kmh, rel, side;
    bool sounds;
    float volume, pan;
  };
  // Half length 2: heard while the centre is under 1 ahead and the front still ahead of the bike.
  const std::vector<Case> cases{
      {"slow, vehicle to the right", S::Running, 50, 0.5f, 2.0f, true, 0.5f, 0.7f},
      {"crawling, to the left", S::Running, 5, -1.5f, -2.0f, true, 0.1f, -0.7f},
      {"very fast", S::Running, 180, 0.0f, 1.0f, true, 1.0f, 0.7f},
      {"straight behind the centre", S::Running, 50, 0.0f, 0.0f, true, 0.5f, -0.7f},
      {"still a unit ahead", S::Running, 50, 1.0f, 2.0f, false, 0, 0},
      {"front already behind", S::Running, 50, -2.0f, 2.0f, false, 0, 0},
      {"far to the side", S::Running, 50, 0.5f, 2.75f, false, 0, 0},
      {"paused", S::Paused, 50, 0.5f, 2.0f, false, 0, 0},
  };
  for (const Case& c : cases) {
    Traffic t(1);
    t.Quiet();
    t.w.gm().gameState = c.state;
    t.w.SetBikeKmh(c.kmh);
    t.w.PlaceBike(kLanes[1] - c.side, 300);
    AIVehicle& car = t.Place(0, 1, 300 + c.rel, 0.0001f);
    t.w.Step();
    EXPECT_EQ(t.w.audio().overtakeCount, c.sounds ? 1 : 0) << c.what;
    EXPECT_EQ(car.sound, c.sounds) << c.what;
    if (!c.sounds) continue;
    EXPECT_NEAR(t.w.audio().lastOvertakeVolume, c.volume, 1e-5) << c.what;
    EXPECT_FLOAT_EQ(t.w.audio().lastOvertakePan, c.pan) << c.what;
    t.w.Step(2);
    EXPECT_EQ(t.w.audio().overtakeCount, 1) << c.what;
  }
}

}  // namespace
}  // namespace kestrio
