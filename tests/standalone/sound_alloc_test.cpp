// A race heard through the offline file output allocates nothing per frame:
// the engine layers, shifts, whooshes, crashes and the rendering itself.
#include <gtest/gtest.h>

#include "platform/AudioSystem.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "presentation/AudioManager.h"
#include "presentation/BikeEngineSound.h"
#include "sim/Autopilot.h"
#include "sim/BikeController.h"
#include "flow/GameManager.h"
#include "app/AudioOut.h"
#include "app/CommandLine.h"
#include "app/HeadlessRace.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

namespace kestrio {
namespace {

TEST(SoundAllocations, AnEndlessRaceRenderedToAFileAllocatesNothingPerFrame) {
  log::SetStderr(false);
  test::TempDir dir;
  auto store = KeyValueStore::Open(":memory:");
  EngineConfig config;
  config.seed = 7;
  Engine engine(config);
  engine.SetStore(store.get());

  Options opts;
  opts.endless = true;
  opts.autopilot = true;
  opts.continueAnswer = ContinueAnswer::Accept;
  opts.audioOut = dir.File("race.wav");
  ASSERT_EQ(StartHeadlessRace(opts, engine), 0);
  std::string error;
  if (!AudioOut::Begin(opts, AudioOut::Mode::Headless, &error)) GTEST_SKIP() << error;
  auto frame = [&] {
    engine.Step(1.0f / 60.0f);
    AudioOut::Frame(engine.time().unscaledDeltaTime);
  };
  for (int i = 0; i < 60 * 15; ++i) frame();  // past the banner and the first spawns

  GameManager* gm = GameManager::Instance();
  ASSERT_NE(gm, nullptr);
  ASSERT_NE(gm->bikeController, nullptr);
  const BikeEngineSound* es = gm->bikeController->gameObject().GetComponent<BikeEngineSound>();
  ASSERT_NE(es, nullptr);
  const AudioManager* am = AudioManager::Instance();
  ASSERT_NE(am, nullptr);
  // Slips more often than a good rider, so the counted stretch surely has crashes.
  Autopilot* pilot = gm->gameObject().GetComponent<Autopilot>();
  ASSERT_NE(pilot, nullptr);
  pilot->mistakeChance = 0.01f;
  const int crashes = am->crashCount, whooshes = am->overtakeCount, shifts = es->shiftSoundsPlayed();

  test::StartCountingAllocations();
  for (int i = 0; i < 6000; ++i) frame();
  const long allocations = test::StopCountingAllocations();
  EXPECT_EQ(allocations, 0);
  // The stretch must have played the sounds that change during a race.
  EXPECT_GT(am->crashCount, crashes);
  EXPECT_GT(am->overtakeCount, whooshes);
  EXPECT_GT(es->shiftSoundsPlayed(), shifts);
  EXPECT_GT(AudioSystem::Current().framesRendered(), 6000u * 735);
  AudioOut::End();
  engine.Quit();
}

}  // namespace
}  // namespace kestrio
