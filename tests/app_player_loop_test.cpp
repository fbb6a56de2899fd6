// The player's loop over races one after another: each new race gets its
// controls set up afresh and its end said, also when its manager is made
// where the last race's was freed.
#include <gtest/gtest.h>

#include <string>

#include "data/SettingsManager.h"
#include "app/CommandLine.h"
#include "app/PlayerLoop.h"
#include "flow/GameManager.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/ui/UiEventSystem.h"

namespace kestrio {
namespace {

TEST(PlayerLoop, EveryRaceIsSetUpAndItsEndSaidEvenWhereTheLastOneLay) {
  log::SetStderr(false);
  Engine engine(EngineConfig{});
  engine.device().hasAccelerometer = true;
  UiEventSystem events{engine};
  Options opts;
  PlayerLoop loop(opts, true, engine, events, nullptr, SettingsManager::Instance());
  Input in;

  testing::internal::CaptureStdout();
  for (int race = 0; race < 3; ++race) {
    SCOPED_TRACE(race);
    GameObject& object = engine.CreateObject("GameManager");
    GameManager& gm = object.AddComponent<GameManager>();
    gm.steering = Enums::SteeringType::Button;
    loop.BeforeStep(engine, in);
    EXPECT_EQ(gm.steering, Enums::SteeringType::Tilt);  // the device tilts: set up for this race
    gm.gameState = Enums::GameState::Completed;
    loop.BeforeStep(engine, in);
    engine.Destroy(object);
    engine.Step(0);
    ASSERT_EQ(GameManager::Instance(), nullptr);
  }
  const std::string out = testing::internal::GetCapturedStdout();
  int said = 0;
  for (std::size_t at = out.find("race over (Completed)"); at != std::string::npos;
       at = out.find("race over (Completed)", at + 1))
    ++said;
  EXPECT_EQ(said, 3) << out;
}

}  // namespace
}  // namespace kestrio
