// A headless race that writes no sound file builds nothing that is only seen
// or heard; with a sound file the camera (which carries the listener) and the
// sound are there. Either way the race itself runs.
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/HeadlessRace.h"
#include "flow/GameManager.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "presentation/AudioManager.h"
#include "presentation/BikeEngineSound.h"
#include "presentation/CameraShake.h"
#include "presentation/FollowCamera.h"
#include "presentation/SpeedoMeter.h"
#include "sim/BikeController.h"

namespace kestrio {
namespace {

TEST(HeadlessRaceScene, OnlyARaceWithASoundFileBuildsCameraGaugesAndSound) {
  for (const bool sound : {false, true}) {
    SCOPED_TRACE(sound ? "with a sound file" : "without");
    log::SetStderr(false);
    auto store = KeyValueStore::Open(":memory:");
    Engine engine(EngineConfig{});
    engine.SetStore(store.get());
    Options opts;
    opts.headless = true;
    opts.autopilot = true;
    opts.race = 1;
    if (sound) opts.audioOut = "unused.wav";  // only named: the scene is built, the file never opened
    ASSERT_EQ(StartHeadlessRace(opts, engine), 0);
    engine.Step(1.0f / 60);  // the bike is spawned

    EXPECT_EQ(engine.FindComponent<CameraShake>() != nullptr, sound);
    EXPECT_EQ(engine.FindComponent<FollowCamera>() != nullptr, sound);
    EXPECT_EQ(engine.FindComponent<SpeedoMeter>() != nullptr, sound);
    EXPECT_EQ(engine.FindComponent<BikeEngineSound>() != nullptr, sound);
    EXPECT_EQ(engine.FindComponent<AudioManager>() != nullptr, sound);

    const BikeController* bike = GameManager::Instance()->bikeController;
    ASSERT_NE(bike, nullptr);
    for (int i = 0; i < 5 * 60; ++i) engine.Step(1.0f / 60);
    EXPECT_GT(bike->RoadZ(), 50.0);
    engine.Quit();
  }
}

}  // namespace
}  // namespace kestrio
