// Traffic timing checks that wait on a change outside the road world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Physics.h"
#include "support/WorldFixture.h"
#include "sim/AIManager.h"
#include "sim/AIVehicle.h"

namespace kestrio {
namespace {

using test::WorldFixture;

const GameObject* AuditCarTemplate(Engine& e) {
  e.RegisterModel("test/audit_car", [](GameObject& root) {
    root.SetTag("AI");
    AIVehicle& v = root.AddComponent<AIVehicle>();
    v.halfLength = 2;
    v.halfWidth = 1;
    TriggerVolume& t = root.AddComponent<TriggerVolume>();
    t.halfExtents = Vec3(1, 0.75f, 2);
  });
  return e.LoadModel("test/audit_car");
}

TEST(TrafficTiming, AVehiclePlacedForTheFirstTimeDrivesInThatFrame) {
  WorldFixture w;
  w.Start([](Engine& e) {
    AIManager& m = e.CreateObject("AIManager").AddComponent<AIManager>();
    m.lanes = {1.5625f};
    m.templates.push_back(AuditCarTemplate(e));
  });
  AIManager& m = *AIManager::Instance();
  m.targetVehicles = 1;
  m.minDensity = m.maxDensity = 1;
  m.spawnTimer = m.spawnTime;  // the next step attempts a spawn
  AIVehicle& car = *m.vehicles[0];
  w.Step();
  ASSERT_TRUE(car.isActive);
  // Placed at 200 in this step's spawn, then moved by this frame like any vehicle already on the road.
  EXPECT_NEAR(car.transform().position().z, 200 + car.curSpeed * WorldFixture::kStep, 1e-3f);
}

}  // namespace
}  // namespace kestrio
