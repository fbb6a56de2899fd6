// A steady race-like frame must not touch the heap: global operator new is
// counted here, so this test has a process of its own.
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "support/AllocationCounter.h"

namespace kestrio {
namespace {

struct Mover : ComponentOf<Mover> {
  float speed = 10;
  void OnFrame() override { transform().Translate({0, 0, speed * engine().time().deltaTime}); }
};

// Recycles itself like a pooled vehicle, fires short tweens and routines.
struct Recycler : ComponentOf<Recycler> {
  int frames = 0;
  float fade = 0;
  Routine Blink() {
    co_await WaitSeconds{0.05f};
    fade = 1;
    co_await WaitFrame{};
  }
  void OnPhysicsStep() override {
    if (transform().position().z > 100) transform().SetPosition({0, 0, -50});
  }
  void OnFrame() override {
    if (++frames % 30 == 0) {
      engine().tweens().Float(0, 1, 0.2f, [this](float v) { fade = v; }, this, &gameObject()).OnComplete([this] {
        fade = 0;
      });
      StartRoutine(Blink());
    }
    if (frames % 45 == 0) engine().tweens().KillTarget(this);
  }
};

struct Hit : ComponentOf<Hit> {
  int hits = 0;
  void OnTrigger(TriggerVolume&) override { ++hits; }
};

TEST(EngineAllocations, SteadyFramesDoNotAllocate) {
  log::SetStderr(false);
  Engine engine;
  GameObject& bike = engine.CreateObject("bike");
  bike.AddComponent<TriggerVolume>().detector = true;
  auto& hit = bike.AddComponent<Hit>();
  bike.AddComponent<Mover>().speed = 30;
  for (int i = 0; i < 200; ++i) {
    GameObject& o = engine.CreateObject("o");
    o.transform().SetPosition({0, 0, static_cast<float>(i % 100)});
    if (i < 40) {
      o.AddComponent<TriggerVolume>();
      o.AddComponent<Mover>();
      o.AddComponent<Recycler>().frames = i;
    } else if (i < 50) {
      o.AddComponent<RigidBody>().useGravity = (i % 2) == 0;
    } else {
      o.AddComponent<Hit>();  // idle
    }
  }
  engine.tweens().RotateLocalBy(bike.transform(), {0, 360, 0}, 1).SetLoops(-1).SetEase(Ease::Linear);
  for (int i = 0; i < 300; ++i) engine.Step(1.0f / 60);  // warm up: every buffer at its size
  test::StartCountingAllocations();
  for (int i = 0; i < 3000; ++i) engine.Step(1.0f / 60);
  EXPECT_EQ(test::StopCountingAllocations(), 0);
  EXPECT_GT(hit.hits, 0);
}

}  // namespace
}  // namespace kestrio
