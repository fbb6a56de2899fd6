#pragma once
// Drives the race as a player would: presses and releases the input's buttons
// (accelerator, brake, left, right) and nothing else. It reads the traffic,
// the lanes and the bike's position and speed to hold speed, pick a lane,
// pass vehicles closely above 100 km/h and stay off the rails.
#include <cstdint>

#include "platform/Engine.h"

namespace kestrio {

class InputController;
class BikeController;

class Autopilot : public ComponentOf<Autopilot> {
 public:
  float cruiseKmh = 150;        // speed it holds on a clear road
  float nearMissGap = 0.45f;    // lateral clearance it aims for when passing
  float mistakeChance = 0.002f; // per decision: drifts into trouble now and then
  int targetLane = -1;

  void OnFirstEnable() override;
  void OnFrame() override;

 private:
  void SetAccelerate(bool on);
  void SetBrake(bool on);
  void SetSteer(int dir);  // -1 left, 0 none, 1 right

  InputController* input_ = nullptr;
  bool accel_ = false, brake_ = false;
  int steer_ = 0;
  float decisionTimer_ = 0;
  float mistakeTimer_ = 0;
  int passLane_ = -1;
};

}  // namespace kestrio
