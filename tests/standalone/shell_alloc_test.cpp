// The scene flow allocates nothing per frame once a race runs: "Persistent"
// with its loading screen and ad service, then an autopilot Endless race whose
// continues are paid by rewarded adverts, counted over 10,000 frames; the
// same race with the frame counter shown; and the menu, its popups and pages
// in use.
#include <gtest/gtest.h>

#include "data/BaseManager.h"
#include "data/MissionManager.h"
#include "data/UserExperienceManager.h"
#include "menu/MenuManager.h"
#include "platform/Engine.h"
#include "platform/ui/UiButton.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "sim/Autopilot.h"
#include "sim/BikeController.h"
#include "flow/GameManager.h"
#include "app/CommandLine.h"
#include "services/AdsManager.h"
#include "diagnostics/DiagnosticsOverlay.h"
#include "app/GameFlow.h"
#include "services/PopupManager.h"
#include "scenes/PersistentObjects.h"
#include "support/AllocationCounter.h"

namespace kestrio {
namespace {

TEST(ShellAllocations, AdvertsAndTheLoadingScreenAllocateNothingPerFrame) {
  log::SetStderr(false);
  auto store = KeyValueStore::Open(":memory:");
  EngineConfig config;
  config.seed = 1;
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

// The menu, once up: idle frames, popups slid in and out, the two pages
// switched, bikes and missions selected, the back key, all without the heap.
TEST(ShellAllocations, TheMenuAllocatesNothingPerFrame) {
  log::SetStderr(false);
  auto store = KeyValueStore::Open(":memory:");
  EngineConfig config;
  Engine engine(config);
  engine.SetStore(store.get());
  CreateBaseManager(engine);
  engine.Step(1.0f / 60.0f);
  UX& ux = UserExperienceManager::Instance()->ux;
  ux.nxt = ux.upgd = ux.tut = ux.rtn = true;
  BaseManager::Instance()->stats.level = 4;

  ASSERT_EQ(StartGameFlow(engine, Options{}), 0);
  for (int i = 0; i < 60 * 2; ++i) engine.Step(1.0f / 60.0f);
  MenuManager* menu = MenuManager::Instance();
  ASSERT_NE(menu, nullptr);

  // One round of everything the loop does; the first round grows texts and lists.
  int frame = 0;
  auto round = [&](int frames) {
    for (int i = 0; i < frames; ++i, ++frame) {
      switch (frame % 240) {
        case 0: menu->popups.Stats(true); break;
        case 40: menu->popups.Settings(true); break;
        case 60: engine.device().backPressedThisFrame = true; break;  // stats down
        case 70: menu->popups.Settings(false); break;
        case 100: menu->home.missionPanelButton->Click(); break;
        case 110: menu->missions.SetMission(1); break;
        case 120: menu->missions.SetMission(0); break;
        case 140: menu->home.homeButton->Click(); break;
        case 160: menu->home.nextButton->Click(); break;
        case 180: menu->home.prevButton->Click(); break;
        case 200: menu->popups.Reward(true); break;
        case 220: menu->popups.Reward(false); break;
        default: break;
      }
      engine.Step(1.0f / 60.0f);
    }
  };
  round(240 * 2);
  const int missions = MissionManager::Instance()->curMission;

  test::StartCountingAllocations();
  round(240 * 20);
  const long allocations = test::StopCountingAllocations();

  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(MenuManager::Instance(), menu) << "still the same menu";
  EXPECT_TRUE(menu->HomeShown());
  EXPECT_EQ(MissionManager::Instance()->curMission, missions);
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
