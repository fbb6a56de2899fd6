// The scene flow allocates nothing per frame once a race runs: "Persistent"
// with its loading screen and ad service, then an autopilot Endless race whose
// continues are paid by rewarded adverts, counted over 10,000 frames; and the
// same race with the frame counter shown.
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "race/Autopilot.h"
#include "race/BikeController.h"
#include "race/GameManager.h"
#include "shell/CommandLine.h"
#include "shell/AdsManager.h"
#include "shell/DiagnosticsOverlay.h"
#include "shell/GameFlow.h"
#include "shell/PopupManager.h"
#include "scenes/PersistentObjects.h"
#include "support/AllocationCounter.h"

namespace kestrio {
namespace {

TEST(ShellAllocations, AdvertsAndTheLoadingScreenAllocateNothingPerFrame) {
  log::SetStderr(false);
  auto store = KeyValueStore::Open(":memory:");
  EngineConfig config;
  config.seed = 7;
  Engine engine(config);
  engine.SetStore(store.get());
  CreateBaseManager(engine);
  engine.Step(1.0f / 60.0f);

  Options opts;
  opts.endless = true;
  opts.autopilot = true;
  opts.continueAnswer = ContinueAnswer::Accept;
  ASSERT_EQ(StartGameFlow(engine, opts), 0);
  for (int i = 0; i < 60 * 15; ++i) engine.Step(1.0f / 60.0f);  // the loading screen, the banner, the first spawns

  GameManager* gm = GameManager::Instance();
  ASSERT_NE(gm, nullptr);
  ASSERT_NE(gm->bikeController, nullptr);
  ASSERT_NE(PopupManager::Instance(), nullptr);
  const int crashesBefore = gm->bikeController->crash;
  const int advertsBefore = AdsManager::Instance()->dispatches;

  test::StartCountingAllocations();
  for (int i = 0; i < 10000; ++i) engine.Step(1.0f / 60.0f);
  const long allocations = test::StopCountingAllocations();

  EXPECT_EQ(allocations, 0);
  // Only meaningful if adverts paid continues in the counted frames.
  EXPECT_GT(gm->bikeController->crash, crashesBefore);
  EXPECT_GT(AdsManager::Instance()->dispatches, advertsBefore);
  EXPECT_EQ(GameManager::Instance(), gm) << "still the same race";
  engine.Quit();
}

TEST(ShellAllocations, TheFrameCounterOverARaceAllocatesNothingPerFrame) {
  log::SetStderr(false);
  auto store = KeyValueStore::Open(":memory:");
  Engine engine;
  engine.SetStore(store.get());
  CreateBaseManager(engine);
  engine.Step(1.0f / 60.0f);
  Options opts;
  opts.endless = true;
  opts.autopilot = true;
  opts.continueAnswer = ContinueAnswer::Accept;
  ASSERT_EQ(StartGameFlow(engine, opts), 0);
  EnsureDiagnosticsOverlay(engine, true);
  // Frame times that change the counter's line every frame, as a real window's do.
  const auto frame = [&engine](int i) { engine.Step(i % 2 ? 1.0f / 50 : 1.0f / 70); };
  for (int i = 0; i < 60 * 15; ++i) frame(i);
  GameManager* gm = GameManager::Instance();
  ASSERT_NE(gm, nullptr);
  test::StartCountingAllocations();
  for (int i = 0; i < 3000; ++i) frame(i);
  const long allocations = test::StopCountingAllocations();
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(GameManager::Instance(), gm) << "still the same race";
  EXPECT_NE(gm->gameState, Enums::GameState::Failed);
  engine.Quit();
}

}  // namespace
}  // namespace kestrio
