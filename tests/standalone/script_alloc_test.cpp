// Input scripts cost nothing per frame: the recorder keeps each frame's
// changes in the buffer it made at the start, and a script played into a race
// (keys, a widget waited for every frame) adds no allocation to it.
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/ui/UiOverlay.h"
#include "flow/GameManager.h"
#include "scenes/PersistentObjects.h"
#include "data/SettingsManager.h"
#include "app/CommandLine.h"
#include "app/GameFlow.h"
#include "app/InputRecorder.h"
#include "app/InputScript.h"
#include "app/PlayerLoop.h"
#include "app/ScriptedInput.h"
#include "support/AllocationCounter.h"

namespace kestrio {
namespace {

TEST(ScriptAllocations, RecordingAllocatesNothingPerFrame) {
  InputRecorder recorder;
  Input in;
  test::StartCountingAllocations();
  for (int f = 0; f < 10000; ++f) {
    in.BeginFrame();
    in.SetKey(Key::Up, f % 90 < 60);
    in.SetKey(Key::Left, f % 7 == 0);
    in.MoveMouse({static_cast<float>(f % 1280), static_cast<float>(f % 720)});
    in.SetMouseButton(f % 50 < 25);
    if (f % 40 == 0) in.TouchDown(3, {100, 100});
    if (f % 40 == 20) in.TouchUp(3, {100, 100});
    recorder.Frame(in, 1280, 720);
  }
  const long allocations = test::StopCountingAllocations();
  EXPECT_EQ(allocations, 0);
  EXPECT_GT(recorder.changes(), 5000u);
}

TEST(ScriptAllocations, AScriptPlayedIntoARaceAllocatesNothingPerFrame) {
  log::SetStderr(false);
  auto store = KeyValueStore::Open(":memory:");
  EngineConfig config;
  config.scripted = true;
  config.seed = 2;  // a race the autopilot rides through the measured 40 s without a crash
  Engine engine(config);
  engine.SetStore(store.get());
  CreateBaseManager(engine);
  engine.Step(1.0f / 60.0f);
  Options opts;
  opts.endless = true;
  opts.autopilot = true;  // it rides on; the script's keys still go through the input and the player loop
  ASSERT_EQ(StartGameFlow(engine, opts), 0);

  InputScript script;
  std::string error;
  // The throttle held, steering taps, and a text waited for on every frame.
  ASSERT_TRUE(ParseInputScript("{\"key\": \"Up\", \"hold\": 100, \"overlap\": true}\n"
                               "{\"key\": \"Left\", \"hold\": 0.5}\n{\"wait\": 10}\n"
                               "{\"expect\": \"_currentscore\", \"text\": \"never\"}\n",
                               script, error))
      << error;
  ScriptedInput player(std::move(script));
  UiOverlay overlay(engine);
  Input& in = Input::Global();
  DirectInputSink sink(in, engine.device());
  PlayerLoop loop(opts, false, engine, overlay.events(), nullptr, SettingsManager::Instance());
  auto frame = [&] {
    in.BeginFrame();
    ASSERT_NE(player.BeforeFrame(engine, sink, 1280, 720), ScriptedInput::Status::Failed) << player.failure();
    overlay.Feed(in, 1280, 720);
    ASSERT_TRUE(loop.BeforeStep(engine, in));
    engine.Step(1.0f / 60.0f);
  };
  for (int i = 0; i < 60 * 15; ++i) frame();  // the loading screen, the banner, the first spawns
  ASSERT_NE(GameManager::Instance(), nullptr);

  test::StartCountingAllocations();
  for (int i = 0; i < 60 * 40; ++i) frame();
  const long allocations = test::StopCountingAllocations();
  EXPECT_EQ(allocations, 0);
  ASSERT_NE(GameManager::Instance(), nullptr);
  EXPECT_EQ(GameManager::Instance()->gameState, Enums::GameState::Running) << "a race that ended measures its result screen";
  in.ReleaseAll();
  engine.Quit();
}

}  // namespace
}  // namespace kestrio
