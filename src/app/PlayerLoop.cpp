#include "app/PlayerLoop.h"

#include <cstdio>
#include <string>

#include "data/Enums.h"
#include "data/SettingsManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "sim/InputController.h"
#include "sim/RaceState.h"
#include "app/CommandLine.h"

namespace kestrio {

namespace {

bool Final(const RaceState* gm) {
  return gm && (gm->gameState == Enums::GameState::Completed || gm->gameState == Enums::GameState::Failed);
}

void Say(bool chatty, const std::string& line) {
  log::Info(line);
  if (!chatty) return;
  std::printf("kestrio: %s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

bool PlayerLoop::BeforeStep(Engine& engine, Input& in) {
  DeviceState& device = engine.device();
  if (device.quitRequested) return false;
  keys_.Frame(in);

  RaceState* gm = RaceState::Current();
  if (gm && gm->raceNumber != configured_) {
    configured_ = gm->raceNumber;
    controls_.Reset();
    ended_ = false;
    if (device.hasAccelerometer) {
      gm->steering = Enums::SteeringType::Tilt;
      log::Info("steering by tilt: the device has an accelerometer");
    }
  }
  if (Final(gm) && !ended_) {
    ended_ = true;
    Say(chatty_, std::string("race over (") + GameStateName(gm->gameState) + ")");
  }
  if (gm && gm->inputController && !opts_.autopilot) {
    static const KeyBindings kDefaultKeys;
    const SettingsManager* settings = SettingsManager::Instance();
    controls_.Apply(ReadControls(in, settings ? settings->prefs.keys : kDefaultKeys), *gm->inputController);
  }
  return true;
}

}  // namespace kestrio
