#pragma once
// Rides the race as a player would: it holds the accelerator, the brake and a
// steering side, and the bike reads them from it as it would read the
// player's controls. It looks at the traffic, the lanes and the bike's
// position and speed to hold speed, pick a lane, pass vehicles closely above
// 100 km/h for near misses and stay off the rails.
#include "platform/Engine.h"
#include "sim/RaceInput.h"

namespace kestrio {

class BikeController;

// The autopilot's held side eased into a steering value exactly as the
// player's held buttons are, at the same point of the frame: the race scene
// adds it beside the player's controller, ahead of the flow manager.
class AutopilotSteering : public ComponentOf<AutopilotSteering> {
 public:
  int held = 0;  // -1 left, 0 none, 1 right (set by the autopilot)
  float steer = 0;
  float damping = 30;

  void OnFirstEnable() override;
  void OnFrame() override;

 private:
  float old_ = 0;
};

class Autopilot : public ComponentOf<Autopilot>, public RaceInputSource {
 public:
  float cruiseKmh = 400;         // capped by the bike's top speed
  float passClearance = 0.5f;    // side gap it aims for when passing close
  float mistakeChance = 0.001f;  // per plan (every planInterval): a slip now and then
  float mistakeTime = 1.5f;      // how long a slip lasts
  float planInterval = 0.1f;

  // Read by tests and the trace.
  float targetX = 0;
  int targetVehicle = -1;  // pool slot of the vehicle it means to pass close, or -1
  bool slipping = false;

  void OnFirstEnable() override;
  void OnFrame() override;
  RaceInput Read() const override;

  static constexpr int kMaxCars = 64;

 private:
  struct Car {
    float x, back, front, speed, halfWidth;
    int slot;
    float lane;  // the vehicle's lane centre
  };
  void Snapshot();
  void Plan(const BikeController& bike);
  // The nearest vehicle ahead in the corridor around cx (skipping one pool slot): its gap and
  // the speed it is heading for.
  struct Ahead {
    float gap = 1e9f;
    float speed = 0;
  };
  Ahead FirstAhead(float cx, float bikeFront, float bikeBack, float bhw, int skipSlot) const;
  bool SweepClear(float fromX, float toX, float bikeFront, float bikeLength, float speed, float bhw) const;
  void Drive(const BikeController& bike, float dt);

  AutopilotSteering* steering_ = nullptr;
  Car cars_[kMaxCars];
  int carCount_ = 0;
  // Per pool slot: the speed a vehicle is heading for (its own, or that of a slower
  // vehicle close ahead of it in its lane, which it is about to brake for).
  float slotSpeed_[kMaxCars] = {};
  bool accel_ = false, brake_ = false;
  float planTimer_ = 0;
  float slipTimer_ = 0;
  float prevX_ = 0;
  bool havePrev_ = false;
  float vx_ = 0;
};

}  // namespace kestrio
