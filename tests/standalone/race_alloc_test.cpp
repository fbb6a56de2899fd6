// A race allocates nothing per frame: an autopilot Endless race with crashes
// and accepted continues, with a ghost riding along, counted over 10,000
// frames after the start.
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "sim/Autopilot.h"
#include "sim/BikeController.h"
#include "flow/GameManager.h"
#include "app/CommandLine.h"
#include "app/HeadlessRace.h"
#include "scenes/GhostContent.h"
#include "sim/GhostRider.h"
#include "support/AllocationCounter.h"

namespace kestrio {
namespace {

TEST(RaceAllocations, AnEndlessRaceWithCrashesAllocatesNothingPerFrame) {
  log::SetStderr(false);
  auto store = KeyValueStore::Open(":memory:");
  EngineConfig config;
  config.seed = 7;
  Engine engine(config);
  engine.SetStore(store.get());

  Options opts;
  opts.endless = true;
  opts.autopilot = true;
  opts.continueAnswer = ContinueAnswer::Accept;
  ASSERT_EQ(StartHeadlessRace(opts, engine), 0);
  // A best run of 5 minutes, its bike placed as a window would (it draws nothing here).
  Replay best;
  best.mode = ReplayMode::Endless;
  for (int i = 0; i <= 3000; ++i) best.poses.push_back({1.5f * static_cast<float>(i % 7) - 4.5f, 4.0f * static_cast<float>(i)});
  const GhostRider& ghost = AddGhost(engine, best, true);
  for (int i = 0; i < 60 * 15; ++i) engine.Step(1.0f / 60.0f);  // past the banner and the first spawns

  GameManager* gm = GameManager::Instance();
  ASSERT_NE(gm, nullptr);
  ASSERT_NE(gm->bikeController, nullptr);
  // Slips more often than a good rider, so the counted stretch has crashes and continues.
  Autopilot* pilot = gm->gameObject().GetComponent<Autopilot>();
  ASSERT_NE(pilot, nullptr);
  pilot->mistakeChance = 0.01f;
  const int crashesBefore = gm->bikeController->crash;

  test::StartCountingAllocations();
  for (int i = 0; i < 10000; ++i) engine.Step(1.0f / 60.0f);
  EXPECT_EQ(test::StopCountingAllocations(), 0);
  // The run must have gone through the crash and continue paths to mean anything.
  EXPECT_GE(gm->bikeController->crash, crashesBefore + 2);
  EXPECT_GT(gm->bikeController->RoadZ(), 1000.0);
  EXPECT_GT(ghost.RoadZ(), 1000.0) << "the ghost rode along";
  engine.Quit();
}

}  // namespace
}  // namespace kestrio
