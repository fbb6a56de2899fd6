// Fixed physics steps, trigger begin-contacts and the small rigid body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Physics.h"

namespace kestrio {
namespace {

// Drives a real Engine frame by frame and checks how many fixed 0.02 s physics steps run, which
// trigger contacts they report and how a rigid body moves. Small components record what the engine
// calls on them: this one counts steps, others log or react to contacts. Contact handlers append
// to the global gContacts, which the Triggers fixture clears before each of its tests. Objects are
// placed first and the engine is stepped afterwards, because contacts are found during the step
// and not when an object moves.
struct StepCounter : ComponentOf<StepCounter> {
  int steps = 0;
  float stepDelta = 0;
  void OnPhysicsStep() override {
    ++steps;
    stepDelta = engine().time().deltaTime;
  }
};

TEST(EnginePhysics, StepsFollowScaledTimeAndAreCapped) {
  struct Case {
    float frame;
    int frames;
    float timeScale;
    int expectedSteps;
  };
  // Steps are scaled time divided by 0.02: 60 frames of 1/60 s at scale 0.5 make 0.5 s, hence 25.
  // Three frames of 1 s would need 150 steps, but the cap leaves 3 * 8 = 24.
  const Case cases[] = {
      {1.0f / 60, 60, 1, 50},   // one second of 60 fps frames: exactly 50 steps
      {1.0f / 60, 6, 1, 5},
      {0.02f, 10, 1, 10},
      {1.0f / 60, 60, 0.5f, 25},
      {1.0f / 60, 60, 0, 0},    // time scale 0 stops physics
      {1.0f, 3, 1, 24},         // a slow frame runs at most 8 steps; the rest is dropped
  };
  for (const auto& c : cases) {
    // A new engine for each case, so time left over from one case cannot add a step to the next.
    Engine engine;
    engine.SetTimeScale(c.timeScale);
    auto& counter = engine.CreateObject("o").AddComponent<StepCounter>();
    for (int i = 0; i < c.frames; ++i) engine.Step(c.frame);
    EXPECT_EQ(counter.steps, c.expectedSteps) << c.frame << " x" << c.frames << " scale " << c.timeScale;
    // With no step run, stepDelta still holds its initial 0 and says nothing about the step
    // length.
    if (c.expectedSteps) {
      EXPECT_FLOAT_EQ(counter.stepDelta, 0.02f);
    }
    // Frames are counted even when the time scale is 0 and no physics runs.
    EXPECT_EQ(engine.time().frameCount, static_cast<uint64_t>(c.frames));
    EXPECT_FALSE(engine.time().inPhysicsStep);
  }
}

TEST(EnginePhysics, TimeScaleZeroStopsScaledTimeOnly) {
  Engine engine;
  engine.SetTimeScale(0);
  engine.Step(0.1f);
  EXPECT_EQ(engine.time().deltaTime, 0.0f);
  EXPECT_FLOAT_EQ(engine.time().unscaledDeltaTime, 0.1f);
  EXPECT_EQ(engine.time().time, 0.0);
  // The tolerance is needed because 0.1f widened to double is not exactly 0.1.
  EXPECT_NEAR(engine.time().unscaledTime, 0.1, 1e-7);
}

// Entries read receiver<other, in the order the handlers were called.
std::vector<std::string> gContacts;

struct ContactLog : ComponentOf<ContactLog> {
  void OnTrigger(TriggerVolume& other) override {
    gContacts.push_back(gameObject().name() + "<" + other.gameObject().name());
  }
};

// Sets up a detector at the origin and a car whose box covers z 8 to 12, then runs one step while
// they are apart, so tests start with an empty log. The bike is made before the car, which fixes
// the order of their contacts.
class Triggers : public ::testing::Test {
 protected:
  void SetUp() override {
    gContacts.clear();
    bike = &engine.CreateObject("bike");
    bike->AddComponent<TriggerVolume>().detector = true;
    bike->AddComponent<ContactLog>();
    car = &engine.CreateObject("car");
    auto& v = car->AddComponent<TriggerVolume>();
    v.halfExtents = {1, 1, 2};
    car->AddComponent<ContactLog>();
    car->transform().SetPosition({0, 0, 10});
    engine.Step(0.02f);
  }
  // A frame of 0.02 s runs one physics step, so one call is one contact check at the new position.
  void At(float z) {
    bike->transform().SetPosition({0, 0, z});
    engine.Step(0.02f);
  }
  Engine engine;
  GameObject* bike = nullptr;
  GameObject* car = nullptr;
};

TEST_F(Triggers, BeginContactIsReportedOnceToBothSides) {
  At(5);
  EXPECT_TRUE(gContacts.empty());
  At(8);  // 8 + 0.5 reaches 10 - 2
  EXPECT_EQ(gContacts, (std::vector<std::string>{"bike<car", "car<bike"}));
  At(10);
  At(11);
  EXPECT_EQ(gContacts.size(), 2u);  // still overlapping: no new contact
  // Moving clear ends the contact without a log entry; that is what lets the next overlap count as
  // new.
  At(20);
  At(10);  // a second pass is a new contact
  EXPECT_EQ(gContacts.size(), 4u);
}

TEST_F(Triggers, InactiveVolumesDropTheirContacts) {
  At(10);
  ASSERT_EQ(gContacts.size(), 2u);
  car->SetActive(false);
  At(10);
  // Going inactive forgets the pair silently: no entry is added now, and the overlap is reported
  // afresh once the car is back.
  EXPECT_EQ(gContacts.size(), 2u);
  car->SetActive(true);  // reappears overlapping: begins again
  At(10);
  EXPECT_EQ(gContacts.size(), 4u);
  auto* carVolume = car->GetComponent<TriggerVolume>();
  carVolume->SetEnabled(false);  // a disabled volume counts as gone too
  At(10);
  EXPECT_EQ(gContacts.size(), 4u);
  carVolume->SetEnabled(true);
  At(10);
  EXPECT_EQ(gContacts.size(), 6u);
  // Two plain volumes never meet; only detectors look for contacts.
  GameObject& other = engine.CreateObject("other");
  other.AddComponent<TriggerVolume>();
  other.AddComponent<ContactLog>();
  // Same place as the car, so these two boxes overlap, while the bike is moved far away. Any new
  // entry could only come from a pair without a detector.
  other.transform().SetPosition({0, 0, 10});
  bike->transform().SetPosition({50, 0, 0});
  engine.Step(0.02f);
  engine.Step(0.02f);
  EXPECT_EQ(gContacts.size(), 6u);
}

TEST_F(Triggers, ContactsComeInTheOrderTheVolumesWereMade) {
  // Reactivating a volume does not move it to the back: the replay of a race depends on this order.
  GameObject& van = engine.CreateObject("van");
  van.AddComponent<TriggerVolume>().halfExtents = {1, 1, 2};
  van.AddComponent<ContactLog>();
  van.transform().SetPosition({0, 0, 10});
  car->SetActive(false);
  // Steps once with the car inactive and the bike clear of the van, so that both pairs begin in
  // the same later step.
  At(30);
  car->SetActive(true);
  gContacts.clear();
  At(10);
  // If order followed activation, the van would come first here, since the car was switched on
  // last.
  EXPECT_EQ(gContacts, (std::vector<std::string>{"bike<car", "car<bike", "bike<van", "van<bike"}));
}

TEST_F(Triggers, VolumeBoxFollowsPositionOffsetAndScale) {
  auto* v = car->GetComponent<TriggerVolume>();
  v->center = {0, 1, 0};
  car->transform().SetLocalScale({2, 1, 1});
  // Scale doubles the x half extent to 2, and the offset of 1 moves y to 0..2. No step runs in
  // between, so the box has to reflect the current transform.
  EXPECT_EQ(v->WorldMin(), Vec3(-2, 0, 8));
  EXPECT_EQ(v->WorldMax(), Vec3(2, 2, 12));
}

TEST(EnginePhysics, RigidBodyFallsSpinsAndLandsOnItsFloor) {
  Engine engine;
  GameObject& o = engine.CreateObject("body");
  o.transform().SetPosition({0, 1, 0});
  auto& rb = o.AddComponent<RigidBody>();
  rb.velocity = {0, 0, 10};
  rb.angularDrag = 0;
  rb.AddAngularVelocityChange({0, 90, 0});
  for (int i = 0; i < 10; ++i) engine.Step(0.02f);
  // Semi-implicit Euler: v += g dt, then x += v dt.
  float expectedY = 1.0f - 9.81f * 0.02f * 0.02f * (10 * 11 / 2.0f);
  EXPECT_NEAR(o.transform().position().y, expectedY, 1e-4f);
  EXPECT_NEAR(o.transform().position().z, 2.0f, 1e-4f);
  // 90 degrees per second for 0.2 s, with angular drag set to 0 so that the rate stays constant.
  EXPECT_NEAR(o.transform().eulerAngles().y, 18.0f, 1e-3f);
  for (int i = 0; i < 200; ++i) engine.Step(0.02f);
  EXPECT_FLOAT_EQ(o.transform().position().y, 0.0f);
  EXPECT_EQ(rb.velocity.y, 0.0f);
  EXPECT_LT(glm::length(rb.velocity), 0.01f);  // friction on the floor

  rb.kinematic = true;
  rb.velocity = {0, 5, 0};
  engine.Step(0.02f);
  // A kinematic body ignores its velocity; otherwise 5 * 0.02 would have lifted it by about 0.1.
  EXPECT_FLOAT_EQ(o.transform().position().y, 0.0f);
}

}  // namespace
}  // namespace kestrio

namespace kestrio {
namespace {

// A coin that hides itself when touched, as pooled pickups do.
struct Pickup : ComponentOf<Pickup> {
  int taken = 0;
  void OnTrigger(TriggerVolume&) override {
    ++taken;
    // Runs while the engine is still handing out contacts, so that loop must cope with volumes
    // vanishing under it.
    gameObject().SetActive(false);
  }
};

// The objects are all left at their starting position, so the bike meets three coins and the wall
// in one step. The coins hide themselves and the wall destroys the bike, yet every coin must still
// be taken exactly once.
TEST(EnginePhysics, ContactHandlersMayDeactivateOrDestroy) {
  Engine engine;
  GameObject& bike = engine.CreateObject("bike");
  bike.AddComponent<TriggerVolume>().detector = true;
  auto& bikeHits = bike.AddComponent<StepCounter>();  // not a contact listener: just present
  (void)bikeHits;
  std::vector<Pickup*> coins;
  for (int i = 0; i < 3; ++i) {
    GameObject& c = engine.CreateObject("coin");
    c.AddComponent<TriggerVolume>();
    coins.push_back(&c.AddComponent<Pickup>());
  }
  struct Wrecker : ComponentOf<Wrecker> {
    void OnTrigger(TriggerVolume& other) override { engine().Destroy(other.gameObject()); }
  };
  // Made last, so its contact comes after those of the coins, in creation order.
  GameObject& wall = engine.CreateObject("wall");
  wall.AddComponent<TriggerVolume>();
  wall.AddComponent<Wrecker>();
  engine.Step(0.02f);
  for (auto* c : coins) {
    EXPECT_EQ(c->taken, 1);
    EXPECT_FALSE(c->gameObject().activeSelf());
  }
  EXPECT_EQ(engine.Find("bike"), nullptr);
  engine.Step(0.02f);
  // The three hidden coins and the wall remain: inactive objects still count, the destroyed bike
  // does not.
  EXPECT_EQ(engine.objects().size(), 4u);
}

}  // namespace
}  // namespace kestrio
