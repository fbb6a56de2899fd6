#pragma once
// The player's bike: speed, gears, lean and drift, road borders, the race
// clock and goal, overtakes and combos, contacts with traffic, crash and revive.
#include "data/BikeData.h"
#include "data/Enums.h"
#include "data/MissionData.h"
#include "platform/Engine.h"
#include "platform/Routine.h"
#include "sim/RaceEvents.h"
#include "sim/RaceInput.h"
#include "sim/Tuning.h"

namespace kestrio {

class InputController;
class AIVehicle;
class RaceState;

class BikeController : public ComponentOf<BikeController> {
 public:
  // Motion.
  float curSpeed = 0;       // world units per second
  float maxSpeed = 0;
  float baseSpeed = 0;
  int curGear = 0;
  int lastGear = 0;
  float curRotation = 0;
  float rotationDamping = 10;
  float curStrafe = 0;      // sideways step of this frame
  float starfeMagnitude = 0;
  float brakeMagnitude = 0; // world units per second squared
  float handleRotation = 0; // degrees
  float handleRotationAngle = 15;
  float curShake = 0;
  float leftBorder = -6.0f, rightBorder = 6.0f;  // set on the bike model
  float overtakeSpeed = tuning::kOvertakeKmh;    // km/h
  float msToKmhFactor = 2.6f;
  float kmTomFactor = 1000;  // world units per km
  float halfWidth = 0.75f;
  float halfLength = 1;
  bool hitVehicle = false;
  float hitTimer = 0;
  Enums::Direction hitDirection = Enums::Direction::Front;
  float accelerationTimer = 0;
  Transform* trans = nullptr;
  Transform* handleBar = nullptr;  // the "Handlebar" child of the model
  GameObject* model = nullptr;     // the first child, hidden in a crash
  BikeData* data = nullptr;
  const RaceInputSource* input = nullptr;  // the race's input controller unless set otherwise

  // Scoring.
  bool isCrashed = false;
  int collectable = 0;
  int overtakeCount = 0;
  int combo = 0;
  int bestCombo = 0;  // highest combo of the race (a crash can end one before a frame sees it)
  int crash = 0;
  float comboTimer = 0;
  float highscore = 0;
  float maxDist = 0;
  float statTime = 0;
  float highspeed = 0;
  float highspeedTime = 0;
  int checkpoint = 0;
  float countDownTimer = 0;
  float timeCounter = 0;
  float distanceTravelled = 0;
  float targetDistance = 0;  // metres
  MissionData* mission = nullptr;
  bool startTimer = false;

  // The road moves back under the bike now and then (RoadOrigin): originZ is
  // what it has moved so far, so RoadZ is the distance along the road.
  double originZ = 0;
  double RoadZ() const { return originZ + static_cast<double>(trans ? trans->position().z : transform().position().z); }

  float CurrentSpeed() const { return curSpeed * msToKmhFactor; }  // km/h
  float MaxSpeed() const { return maxSpeed * msToKmhFactor; }      // km/h
  float Revs() const { return revs_; }
  // Metres to km for display, 2 decimals, halves to even.
  static float ToDistanceUnit(float d);

  // A traffic vehicle scored a close pass above 100 km/h.
  void OverTaken();
  void CoinCollected() { ++collectable; }
  void Revive(float dist, float time);
  void AICollision(AIVehicle& ai, float decrease);
  void StartCrash();     // the crash routine
  void StartBlinking();  // the blinking routine
  // An event of this frame, to the race's list and its listeners.
  void Emit(RaceEventKind kind, float value = 0, float side = 0, bool on = false);

  void OnCreate() override;
  void OnFirstEnable() override;
  void OnFrame() override;
  void OnPhysicsStep() override;
  void OnTrigger(TriggerVolume& other) override;

 private:
  void RunningFrame(float dt);
  void RollOut(float dt);
  void ManageSpeed(float dt, const RaceInput& in);
  void Move(float dt);
  void MissionChecks();
  bool endless() const;
  Routine CrashRoutine();
  Routine BlinkRoutine();

  RaceState* game_ = nullptr;
  bool clockStarted_ = false;  // the race clock has had its first running frame
  bool comboShown_ = false;  // the last combo state told: shown after a near miss, until it runs out
  float revs_ = 0;
  Routine crashRoutine_;
  Routine blinkRoutine_;
};

}  // namespace kestrio
