// Timed routines: when waits end, stopping, resuming a held routine, and teardown.
#include <gtest/gtest.h>

#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace kestrio {
namespace {

struct Host : ComponentOf<Host> {
  std::vector<uint64_t> marks;  // frame numbers at which the routine went past a step
  int frameCalls = 0;
  void OnFrame() override { ++frameCalls; }
  void Mark() { marks.push_back(engine().time().frameCount); }
};

Routine WaitThenMark(Host* h, float seconds, int times) {
  for (int i = 0; i < times; ++i) {
    co_await WaitSeconds{seconds};
    h->Mark();
  }
}

class EngineRoutines : public ::testing::Test {
 protected:
  void SetUp() override {
    log::SetStderr(false);
    obj = &engine.CreateObject("host");
    host = &obj->AddComponent<Host>();
  }
  Engine engine;
  GameObject* obj = nullptr;
  Host* host = nullptr;
};

TEST_F(EngineRoutines, ScaledWaitResumesInFirstFrameWithEnoughTime) {
  struct Case {
    float wait, frame;
    std::vector<uint64_t> expected;  // frames at which each of three waits ends
  };
  const Case cases[] = {
      {0.5f, 1.0f / 60, {30, 60, 90}},
      {0.1f, 0.03f, {4, 8, 12}},  // 0.12 s >= 0.1: rounds up to whole frames
      {0.0f, 0.02f, {1, 2, 3}},   // a zero wait still yields to the next frame
  };
  for (const auto& c : cases) {
    Engine e;
    Host& h = e.CreateObject("h").AddComponent<Host>();
    h.StartRoutine(WaitThenMark(&h, c.wait, 3));
    for (int i = 0; i < 100; ++i) e.Step(c.frame);
    EXPECT_EQ(h.marks, c.expected) << "wait " << c.wait << " frame " << c.frame;
  }
}

TEST_F(EngineRoutines, RunsAtOnceUntilFirstWaitAndFrameWaitTakesOneFrame) {
  int step = 0;
  auto body = [](int* s) -> Routine {
    *s = 1;
    co_await WaitFrame{};
    *s = 2;
    co_await WaitFrame{};
    *s = 3;
  };
  host->StartRoutine(body(&step));
  EXPECT_EQ(step, 1);
  engine.Step(0.01f);
  EXPECT_EQ(step, 2);
  engine.Step(0.01f);
  EXPECT_EQ(step, 3);
}

TEST_F(EngineRoutines, TimeScaleZeroHoldsScaledWaitsButNotRealOnes) {
  int scaled = 0, real = 0;
  auto s = [](int* n) -> Routine { co_await WaitSeconds{0.1f}; ++*n; };
  auto r = [](int* n) -> Routine { co_await WaitRealSeconds{0.1f}; ++*n; };
  host->StartRoutine(s(&scaled));
  host->StartRoutine(r(&real));
  engine.SetTimeScale(0);
  for (int i = 0; i < 10; ++i) engine.Step(0.02f);
  EXPECT_EQ(scaled, 0);
  EXPECT_EQ(real, 1);
  EXPECT_EQ(engine.time().time, 0.0);
  EXPECT_NEAR(engine.time().unscaledTime, 0.2, 1e-6);
  engine.SetTimeScale(1);
  for (int i = 0; i < 5; ++i) engine.Step(0.02f);
  EXPECT_EQ(scaled, 1);
}

TEST_F(EngineRoutines, StoppedRoutineResumesPastItsWaitWhenStartedAgain) {
  int step = 0;
  auto body = [](int* s) -> Routine {
    *s = 1;
    co_await WaitSeconds{1.0f};
    *s = 2;
    co_await WaitSeconds{1.0f};
    *s = 3;
  };
  Routine held = body(&step);
  host->StartRoutine(held);
  EXPECT_TRUE(held.running());
  engine.Step(0.5f);
  host->StopRoutine(held);
  EXPECT_FALSE(held.running());
  for (int i = 0; i < 5; ++i) engine.Step(0.5f);
  EXPECT_EQ(step, 1);  // stopped: nothing happens
  host->StartRoutine(held);
  EXPECT_EQ(step, 2);  // straight past the interrupted wait
  host->StartRoutine(held);  // already running: no second copy
  engine.Step(0.5f);
  EXPECT_EQ(step, 2);
  engine.Step(0.5f);
  EXPECT_EQ(step, 3);
  EXPECT_TRUE(held.done());
}

TEST_F(EngineRoutines, DeactivationAndDestructionStopRoutines) {
  int ticks = 0;
  auto tick = [](int* n) -> Routine {
    for (;;) {
      co_await WaitFrame{};
      ++*n;
    }
  };
  host->StartRoutine(tick(&ticks));
  engine.Step(0.01f);
  EXPECT_EQ(ticks, 1);
  obj->SetActive(false);
  obj->SetActive(true);
  engine.Step(0.01f);
  EXPECT_EQ(ticks, 1);

  host->StartRoutine(tick(&ticks));
  engine.Step(0.01f);
  EXPECT_EQ(ticks, 2);
  engine.Destroy(*obj);
  engine.Step(0.01f);  // still its last frame
  engine.Step(0.01f);
  EXPECT_EQ(ticks, 3);
}

TEST_F(EngineRoutines, RoutineMayDeactivateItsOwnObject) {
  int after = 0;
  auto body = [](GameObject* o, int* n) -> Routine {
    co_await WaitFrame{};
    o->SetActive(false);  // stops this very routine while it runs
    ++*n;
    co_await WaitFrame{};
    ++*n;
  };
  host->StartRoutine(body(obj, &after));
  for (int i = 0; i < 4; ++i) engine.Step(0.01f);
  EXPECT_EQ(after, 1);
}

TEST_F(EngineRoutines, ManyShortRoutinesReuseArenaFrames) {
  // Far more routines over time than arena blocks: frames must be given back.
  log::CaptureForTests(true);
  int done = 0;
  auto body = [](int* n) -> Routine {
    co_await WaitFrame{};
    ++*n;
  };
  for (int round = 0; round < 50; ++round) {
    for (int i = 0; i < 20; ++i) host->StartRoutine(body(&done));
    engine.Step(0.01f);
  }
  EXPECT_EQ(done, 1000);
  std::string logged = log::TakeCaptured();
  log::CaptureForTests(false);
  EXPECT_EQ(logged.find("routine arena exhausted"), std::string::npos);
}

}  // namespace
}  // namespace kestrio

namespace kestrio {
namespace {

TEST(RoutineNesting, RoutinesMayStartAndStopOthers) {
  log::SetStderr(false);
  Engine engine;
  Host& h = engine.CreateObject("h").AddComponent<Host>();
  std::vector<int> order;
  Routine child;
  auto inner = [](std::vector<int>* o) -> Routine {
    o->push_back(2);
    co_await WaitFrame{};
    o->push_back(4);
  };
  auto outer = [&](std::vector<int>* o) -> Routine {
    o->push_back(1);
    child = inner(o);
    h.StartRoutine(child);
    o->push_back(3);
    co_await WaitFrame{};
    h.StopAllRoutines();  // includes itself
    o->push_back(5);
  };
  h.StartRoutine(outer(&order));
  for (int i = 0; i < 3; ++i) engine.Step(0.01f);
  // Frame 1: outer resumes first, stops everything (inner too), then finishes its body.
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 5}));
  EXPECT_FALSE(child.done());
  EXPECT_FALSE(child.running());
}

}  // namespace
}  // namespace kestrio

namespace kestrio {
namespace {

TEST(RoutineNesting, WaitsUseTheClockOfTheEngineRunningThem) {
  Engine older;
  Host& h = older.CreateObject("h").AddComponent<Host>();
  for (int i = 0; i < 50; ++i) older.Step(0.1f);  // older is 5 s ahead
  Engine newer;                                    // now the current engine
  h.StartRoutine(WaitThenMark(&h, 0.3f, 1));
  for (int i = 0; i < 3; ++i) older.Step(0.1f);
  EXPECT_EQ(h.marks, (std::vector<uint64_t>{53}));
}

}  // namespace
}  // namespace kestrio
