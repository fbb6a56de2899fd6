/*
 * Runs the player's side of one frame before the engine steps. The interface keys act first, then
 * the race state is read, so a pause or resume they cause can already show in it. After that come
 * the per-race setup, the log lines about the race, and last the race buttons. State kept between
 * frames is tied to the race number, so a new race starts it afresh.
 */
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
    // Must come before Apply below: with the old state kept, a key held across the restart would
    // look unchanged and the new race's input would never get its press.
    controls_.Reset();
    ended_ = false;
    steeredLeft_ = steeredRight_ = 0;
    if (device.hasAccelerometer) {
      gm->steering = Enums::SteeringType::Tilt;
      log::Info("steering by tilt: the device has an accelerometer");
    }
  }
  // Which way the player's controls steered the bike (keys, pad, arrows or
  // tilt alike), said whenever the race stops running: paused, offered a
  // continue or over.
  const bool running = gm && gm->gameState == Enums::GameState::Running;
  if (running && gm->inputController) {
    // Each running frame counts for at most one side; a lean of exactly 0.25 or less either way
    // counts for neither.
    const float steer = gm->inputController->curTilt;
    steeredLeft_ += steer < -0.25f;
    steeredRight_ += steer > 0.25f;
  }
  if (running && !wasRunning_)
    log::Info(gm->steering == Enums::SteeringType::Tilt ? "race running, steered by tilt" : "race running, steered by buttons");
  // The totals run on through a pause: 40 left frames before it and 10 after are reported as 40,
  // then 50.
  if (wasRunning_ && !running) {
    char line[80];
    std::snprintf(line, sizeof line, "race steering: %d frames left, %d right", steeredLeft_, steeredRight_);
    log::Info(line);
  }
  wasRunning_ = running;
  // ended_ holds the message to one per race, since the final state lasts many frames.
  if (Final(gm) && !ended_) {
    ended_ = true;
    Say(chatty_, std::string("race over (") + GameStateName(gm->gameState) + ")");
  }
  // Under autopilot the player's controls are never applied to the race input.
  if (gm && gm->inputController && !opts_.autopilot) {
    static const KeyBindings kDefaultKeys;
    const SettingsManager* settings = settings_;
    controls_.Apply(ReadControls(in, settings ? settings->prefs.keys : kDefaultKeys), *gm->inputController);
  }
  return true;
}

}  // namespace kestrio
