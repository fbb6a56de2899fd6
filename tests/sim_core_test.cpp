// The race core on its own: a bike, scripted controls and traffic on a bare engine,
// with a stand-in for the flow. No scene, window, HUD, camera or sound is
// built; the core's view, events and GameOver calls are all there is to see.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Engine.h"
#include "platform/Physics.h"
#include "data/UserExperienceManager.h"
#include "sim/AIVehicle.h"
#include "sim/Autopilot.h"
#include "sim/BikeController.h"
#include "sim/RaceInput.h"
#include "sim/RaceState.h"

namespace kestrio {
namespace {

using GS = Enums::GameState;
using Kind = RaceEventKind;

// The flow's part, kept to what a test looks at.
struct StandInFlow : RaceState, RaceListener {
  StandInFlow() {
    Attach();
    events.Listen(this);
  }
  ~StandInFlow() { Detach(); }
  StandInFlow(const StandInFlow&) = delete;
  StandInFlow& operator=(const StandInFlow&) = delete;

  void GameOver(GS state) override {
    overs.push_back(state);
    gameState = state;
  }
  void OnRaceEvent(const RaceEvent& e) override { heard.push_back(e); }
  int Count(Kind k) const {
    int n = 0;
    for (const RaceEvent& e : heard) n += e.kind == k;
    return n;
  }

  std::vector<GS> overs;
  std::vector<RaceEvent> heard;
};

// Controls as values, frame by frame: what a replay would play.
struct ScriptedControls : RaceInputSource {
  RaceInput now;
  RaceInput Read() const override { return now; }
};

// A bike, its controls and the race on a bare engine, running from Start() on.
struct CoreRig {
  static constexpr float kFrame = 1.0f / 60.0f;

  CoreRig() {
    record.speed = 200;
    record.brake = 100;
    record.width = 1.5f;
    record.starfe = 100;
    record.handleRotationAngle = 15;
    record.gearData = {{0, 60, 0.02f}, {50, 120, 0.03f}, {110, 200, 0.05f}};
    mission.type = Enums::MissionType::Ride;
    mission.targetDistance = 0.3f;  // km
    mission.timeCounter = 60;
  }

  void Start() {
    flow.bikeData = &record;
    flow.missionData = &mission;
    GameObject& b = engine.CreateObject("Bike");
    b.SetTag("Player");
    bike = &b.AddComponent<BikeController>();
    bike->input = &controls;
    TriggerVolume& v = b.AddComponent<TriggerVolume>();
    v.detector = true;
    v.halfExtents = Vec3(0.75f, 0.7f, 1.0f);
    v.center = Vec3(0, 0.7f, 0);
    flow.bikeController = bike;
    engine.Step(0);  // first enables
    bike->startTimer = true;
    flow.gameState = GS::Running;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kFrame);
  }
  void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }
  void Hold(bool throttle, bool brake = false, float steer = 0) { controls.now = RaceInput{steer, throttle, brake}; }
  // At top speed in the middle of the road.
  void Cruise() {
    Hold(true);
    bike->curSpeed = bike->maxSpeed;
    Frames(1);
  }

  AIVehicle& AddCar(float x, float z, float kmh) {
    GameObject& o = engine.CreateObject("car");
    o.SetTag("AI");
    o.transform().SetPosition(Vec3(x, 0, z));
    AIVehicle& ai = o.AddComponent<AIVehicle>();
    ai.curSpeed = ai.topSpeed = kmh / flow.msToKmhFactor;
    ai.halfLength = 2;
    ai.halfWidth = 1;
    ai.isActive = true;
    TriggerVolume& v = o.AddComponent<TriggerVolume>();
    v.halfExtents = Vec3(1, 0.7f, 2);
    return ai;
  }

  BikeData record;
  MissionData mission;
  StandInFlow flow;
  ScriptedControls controls;
  BikeController* bike = nullptr;
  Engine engine{EngineConfig{}};  // last: its objects go before the race they point at
};

TEST(Core, ThrottleClimbsThroughTheGearsAndTheViewFollows) {
  CoreRig r;
  r.Start();
  BikeController& bike = *r.bike;
  EXPECT_FLOAT_EQ(bike.CurrentSpeed(), 20.0f);
  r.Hold(true);
  r.Seconds(3);
  const float kmh = bike.CurrentSpeed();
  EXPECT_GT(kmh, 110.0f);
  EXPECT_LE(kmh, 200.0f);
  EXPECT_EQ(bike.curGear, 2);
  EXPECT_EQ(r.flow.Count(Kind::GearChange), 2);  // one shift up into each gear
  EXPECT_EQ(r.flow.view.speedKmh, static_cast<int>(kmh + 0.5f));
  EXPECT_EQ(r.flow.view.speedFrame, r.engine.time().frameCount);
  EXPECT_GT(bike.RoadZ(), 50.0);
  EXPECT_NEAR(r.flow.view.distanceKm, bike.RoadZ() / 1000, 0.006);

  // Letting go coasts down a little; the brake takes it down to the floor.
  r.Hold(false);
  r.Seconds(1);
  EXPECT_LT(bike.CurrentSpeed(), kmh);
  r.Hold(false, true);
  r.Seconds(5);
  EXPECT_FLOAT_EQ(bike.CurrentSpeed(), 20.0f);
  EXPECT_EQ(bike.curGear, 0);
}

TEST(Core, SteeringMovesTheBikeAcrossAndSlowOnTheRailItOnlyScrapes) {
  CoreRig r;
  r.Start();
  r.Hold(false, false, 1);
  r.Seconds(3);
  const float x = r.bike->transform().position().x;
  EXPECT_GT(x, 0.5f);
  EXPECT_LE(x, r.bike->rightBorder);
  int scraping = 0;
  for (const RaceEvent& e : r.flow.heard) scraping += e.kind == Kind::Rail && e.on && e.side > 0;
  EXPECT_GT(scraping, 0);
  EXPECT_FALSE(r.bike->isCrashed);

  r.Hold(false, false, -1);
  r.Seconds(4);
  EXPECT_LT(r.bike->transform().position().x, -0.5f);
}

TEST(Core, TheRailAboveHundredIsACrashAndTheBikeRidesAgainAfterIt) {
  CoreRig r;
  r.Start();
  r.Cruise();
  ASSERT_GT(r.bike->CurrentSpeed(), 100.0f);
  r.Hold(true, false, 1);
  for (int i = 0; i < 600 && !r.bike->isCrashed; ++i) r.Frames(1);
  ASSERT_TRUE(r.bike->isCrashed);
  EXPECT_EQ(r.bike->crash, 1);
  EXPECT_EQ(r.flow.Count(Kind::Crash), 1);
  EXPECT_EQ(r.flow.events[r.flow.events.count() - 1].kind, Kind::Crash);  // the last thing of its frame
  EXPECT_TRUE(r.flow.overs.empty());  // a career crash is no end by itself

  r.Hold(false);
  r.Seconds(4.2f);
  EXPECT_FALSE(r.bike->isCrashed);
  EXPECT_EQ(r.flow.Count(Kind::Ride), 1);
  EXPECT_FLOAT_EQ(r.bike->CurrentSpeed(), 20.0f);
}

TEST(Core, PassingCloseAboveHundredIsANearMissOnItsSide) {
  struct Case {
    float dx;  // the vehicle's x from the bike's
    float kmh;  // the bike's speed
    bool counts;
  };
  const Case cases[] = {{1.8f, 150, true}, {-1.8f, 150, true}, {4.5f, 150, false}, {1.8f, 90, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dx " << c.dx << ", " << c.kmh << " km/h");
    CoreRig r;
    r.record.speed = c.kmh;
    r.Start();
    r.Cruise();
    ASSERT_NEAR(r.bike->CurrentSpeed(), c.kmh, 0.5f);
    // A slow vehicle just ahead, beside the bike's line: the bike passes it.
    const Vec3 p = r.bike->transform().position();
    r.AddCar(p.x + c.dx, p.z + 4, 20);
    r.Seconds(1);
    EXPECT_EQ(r.flow.Count(Kind::NearMiss), c.counts ? 1 : 0);
    EXPECT_EQ(r.bike->overtakeCount, c.counts ? 1 : 0);
    for (const RaceEvent& e : r.flow.heard) {
      if (e.kind == Kind::NearMiss) {
        EXPECT_EQ(e.side > 0, c.dx > 0);
      }
    }
    EXPECT_EQ(r.flow.Count(Kind::Combo), c.counts ? 1 : 0);
    EXPECT_EQ(r.bike->combo, c.counts ? 1 : 0);
    if (!c.counts) continue;
    // The combo runs out three seconds later.
    r.Seconds(3.2f);
    EXPECT_EQ(r.bike->combo, 0);
    EXPECT_EQ(r.flow.Count(Kind::ComboEnded), 1);
  }
}

TEST(Core, RidingTheDistanceFinishesTheRaceAndRunningOutOfTimeOffersAContinue) {
  {
    CoreRig r;
    r.Start();
    r.Hold(true);
    for (int i = 0; i < 60 * 30 && r.flow.overs.empty(); ++i) r.Frames(1);
    ASSERT_EQ(r.flow.overs.size(), 1u);
    EXPECT_EQ(r.flow.overs[0], GS::Completed);
    EXPECT_GT(r.bike->RoadZ(), 300.0);
    EXPECT_GT(r.flow.view.clock, 0);
  }
  {
    CoreRig r;
    r.mission.timeCounter = 2;
    r.Start();  // no throttle: the clock runs out well before the distance
    r.Seconds(2.5f);
    ASSERT_EQ(r.flow.overs.size(), 1u);
    EXPECT_EQ(r.flow.overs[0], GS::Continue);
    EXPECT_EQ(r.flow.view.clock, 0);
  }
}

TEST(Core, CheckpointsAddTheirTimeAndTheLastOneFinishes) {
  CoreRig r;
  r.mission.type = Enums::MissionType::Checkpoint;
  r.mission.timeCounter = 20;
  r.mission.targetCheckpoint = {{5, 0.1f}, {5, 0.1f}};  // 5 s more at each 100 m
  r.Start();
  r.Hold(true);
  for (int i = 0; i < 60 * 30 && r.flow.overs.empty(); ++i) r.Frames(1);
  EXPECT_EQ(r.flow.Count(Kind::Checkpoint), 2);
  ASSERT_EQ(r.flow.overs.size(), 1u);
  EXPECT_EQ(r.flow.overs[0], GS::Completed);
}

// The autopilot is a source of controls by itself: no player's controller, no
// scene. It eases its own steering (made alone, it adds that part itself).
TEST(Core, TheAutopilotAloneRidesTheBikeBackToALaneAndUpToSpeed) {
  CoreRig r;
  UserExperienceManager& ux = r.engine.CreateObject("ux").AddComponent<UserExperienceManager>();
  ux.ux.accrt = true;  // steering unlocked, as after the first race's tutorial
  Autopilot& pilot = r.engine.CreateObject("pilot").AddComponent<Autopilot>();
  pilot.mistakeChance = 0;
  r.Start();
  r.bike->input = &pilot;
  ASSERT_NE(pilot.gameObject().GetComponent<AutopilotSteering>(), nullptr);
  const Vec3 p = r.bike->transform().position();
  r.bike->transform().SetPosition(Vec3(2, p.y, p.z));  // off the only lane, at the centre

  float widest = 0;
  for (int i = 0; i < 60 * 5; ++i) {
    r.Frames(1);
    const RaceInput in = pilot.Read();
    widest = std::max(widest, std::fabs(in.steer));
    EXPECT_FALSE(in.throttle && in.brake);
  }
  EXPECT_GT(widest, 0.2f);
  EXPECT_LE(widest, 1.0f);
  EXPECT_NEAR(r.bike->transform().position().x, 0.0f, 0.3f);
  EXPECT_GT(r.bike->CurrentSpeed(), 150.0f);
  EXPECT_FALSE(r.bike->isCrashed);

  // Steering stays locked until the tutorial has begun, for the autopilot as for a player.
  ux.ux.accrt = false;
  r.Frames(2);
  EXPECT_EQ(pilot.Read().steer, 0.0f);
}

}  // namespace
}  // namespace kestrio
