/*
 * Turns the rider's input into speed, gears, lean and position, and keeps the race clock, score
 * and mission goal. Setup picks a bike record and converts its km/h figures to world units per
 * second, the unit used for all motion here. Each running frame then settles the clock and combo,
 * the road borders, speed, lean and movement, and tests the goal last. Traffic contacts arrive
 * separately through the trigger callback and end in a bump or a crash. The crash flag is what the
 * frame, the score and the contacts check to stand still until the crash routine clears it.
 */
#include "sim/BikeController.h"

#include <algorithm>

#include "data/BikeManager.h"
#include "data/MissionManager.h"
#include "platform/Log.h"
#include "platform/Math.h"
#include "platform/Physics.h"
#include "platform/Text.h"
#include "sim/AIVehicle.h"
#include "sim/InputController.h"
#include "sim/RaceState.h"
#include "sim/Tuning.h"

namespace kestrio {

using namespace tuning;

namespace {
// Stands in for a bike record without gears, so the speed model never indexes past the end.
const GearData kNoGear{0, 0, 1};
}  // namespace

float BikeController::ToDistanceUnit(float d) { return Round2(d / 1000.0f); }

bool BikeController::endless() const {
  const MissionManager* mm = MissionManager::Instance();
  return mm && mm->_isEndless;
}

void BikeController::OnCreate() {
  trans = &transform();
  game_ = RaceState::Current();
  if (game_) {
    msToKmhFactor = game_->msToKmhFactor;
    // An input source set on the race, such as the autopilot, takes precedence over the player's
    // controller.
    input = game_->raceInput ? game_->raceInput : game_->inputController;
    mission = game_->missionData;
  }
  BikeManager* bikes = BikeManager::Instance();
  if (bikes && bikes->curBike >= 0 && bikes->curBike < bikes->bikeCount())
    data = &bikes->collection.bdata[static_cast<std::size_t>(bikes->curBike)];
  else if (game_)
    data = game_->bikeData;

  if (transform().childCount() > 0) {
    model = &transform().GetChild(0)->gameObject();
    handleBar = model->transform().Find("Handlebar");
  }

  if (!data) {
    log::Error("bike has no record");
    return;
  }
  // Dividing by the factor turns km/h into world units per second: with 2.6, 260 km/h becomes 100.
  baseSpeed = curSpeed = kBaseSpeedKmh / msToKmhFactor;
  maxSpeed = data->speed / msToKmhFactor;
  halfWidth = data->width * 0.5f;
  brakeMagnitude = data->brake * kBrakeShare / msToKmhFactor;
  starfeMagnitude = data->starfe;
  handleRotationAngle = data->handleRotationAngle;
  handleRotation = 0;
  // The record is the saved one: the top gear's limit is saved with the next bike save.
  if (!data->gearData.empty()) data->gearData.back().maxSpeed = data->speed;
  // An empty gear list gives -1 here, so the floor of 0 keeps the index valid.
  lastGear = std::max(0, static_cast<int>(data->gearData.size()) - 1);
}

void BikeController::OnFirstEnable() {
  startTimer = false;
  if (endless() || !mission) return;
  if (mission->type == Enums::MissionType::Checkpoint) {
    checkpoint = 0;
    // Only the first leg is set here; MissionChecks adds each later leg when its checkpoint is
    // passed.
    targetDistance = mission->targetCheckpoint.empty() ? 0 : mission->targetCheckpoint[0].targetDistance * kmTomFactor;
  } else {
    targetDistance = mission->targetDistance * kmTomFactor;
  }
  // timeCounter keeps the full amount while countDownTimer falls, so their ratio fills the clock
  // display.
  timeCounter = countDownTimer = mission->timeCounter;
}

// The guard lets the methods called from here use game_ and data without checking them again. In
// states other than running, completed or failed the bike holds its place.
void BikeController::OnFrame() {
  if (!game_ || !data) return;
  const float dt = engine().time().deltaTime;
  switch (game_->gameState) {
    case Enums::GameState::Running:
      // The clock reads 0 in the race's first running frame, as the track's first pose.
      if (clockStarted_) game_->raceSeconds += dt;
      clockStarted_ = true;
      RunningFrame(dt);
      break;
    case Enums::GameState::Completed:
    case Enums::GameState::Failed: RollOut(dt); break;
    default: break;
  }
}

void BikeController::RunningFrame(float dt) {
  const RaceInput in = input ? input->Read() : RaceInput{};
  const float tilt = in.steer;
  highspeed = std::max(highspeed, CurrentSpeed());

  // Objective display and the race clock.
  const Enums::MissionType type = mission ? mission->type : Enums::MissionType::Endless;
  if (type == Enums::MissionType::DistanceOvertake) {
    RaceView& v = game_->view;
    // With a target of 2000 and the bike at 500, 1500 is left and the fill is 0.75. Past the
    // target it stays at 0.
    v.distanceLeft = static_cast<float>(std::max(0.0, targetDistance - RoadZ()));
    v.distanceLeftKm = ToDistanceUnit(v.distanceLeft);
    v.distanceLeftFill = targetDistance != 0 ? v.distanceLeft / targetDistance : 0;
    v.distanceLeftFrame = engine().time().frameCount;
  } else {
    if (startTimer) countDownTimer -= dt;
    RaceView& v = game_->view;
    v.clock = RoundToInt(countDownTimer);
    v.clockFill = timeCounter != 0 ? countDownTimer / timeCounter : 0;
    v.clockFrame = engine().time().frameCount;
  }

  // The frame that brings the timer to 0 still keeps the combo; the next one clears it.
  // comboShown_ makes the end event go out once instead of on every idle frame.
  if (comboTimer > 0) {
    comboTimer = std::max(comboTimer - dt, 0.0f);
  } else {
    combo = 0;
    if (comboShown_) {
      comboShown_ = false;
      Emit(RaceEventKind::ComboEnded);
    }
  }

  // The clock has already run for this frame, so a crash costs time. Holding it at 0 or above, and
  // returning before MissionChecks, means time cannot end the mission until the bike is riding
  // again.
  if (isCrashed) {
    countDownTimer = std::max(0.0f, countDownTimer);
    return;
  }

  if (CurrentSpeed() > overtakeSpeed) highspeedTime += dt;
  statTime += dt;

  // Road borders, right side first.
  const float rightLimit = rightBorder - halfWidth * 0.5f;
  const float leftLimit = leftBorder + halfWidth * 0.5f;
  Vec3 pos = trans->position();
  // The limits lie inside the borders that Move clamps to, so the bike can cross them and be
  // caught on the next frame. With a border of 6 and a half width of 0.75 the right limit is
  // 5.625.
  if (pos.x > rightLimit || pos.x < leftLimit) {
    // Above the overtake speed a rail is a crash; at or below it the bike is set back on the limit
    // and slowed.
    if (CurrentSpeed() > overtakeSpeed) {
      StartCrash();
      return;
    }
    const bool right = pos.x > rightLimit;
    pos.x = right ? rightLimit : leftLimit;
    trans->SetPosition(pos);
    curSpeed = std::max(curSpeed - brakeMagnitude * dt, baseSpeed);
    Emit(RaceEventKind::Shake, CurrentSpeed());
    const bool pushing = right ? tilt > 0 : tilt < 0;
    Emit(RaceEventKind::Rail, 0, pushing ? (right ? kRailPan : -kRailPan) : 0.0f, pushing);
  } else {
    Emit(RaceEventKind::Rail, 0, 0, false);
  }

  accelerationTimer += dt;
  ManageSpeed(dt, in);

  if (hitVehicle) {
    hitTimer += dt;
    if (hitTimer > kHitHold) {
      hitVehicle = false;
      hitTimer = 0;
    }
  }

  // Lean: the bike cannot lean into a vehicle it has just touched.
  const float gain = (curSpeed - kLeanSpeedOffset) * kLeanPerSpeed + kLeanBase + starfeMagnitude * kLeanPerStrafe;
  // This closes a share of the remaining lean each frame: with a damping of 10 and a frame of 0.02
  // s, a fifth. Positive lean is to the right.
  curRotation = Lerp(curRotation, gain * tilt, rotationDamping * dt);
  if (hitVehicle) {
    if (hitDirection == Enums::Direction::Right) curRotation = std::min(0.0f, curRotation);
    else if (hitDirection == Enums::Direction::Left) curRotation = std::max(0.0f, curRotation);
  }

  Move(dt);

  handleRotation = Lerp(handleRotation, tilt * handleRotationAngle, dt * kHandleFollow);
  if (handleBar) handleBar->SetLocalRotation(QuatEuler(0, 0, -handleRotation));

  // The extra shake builds up gradually while the brake is held but drops to 0 as soon as it is
  // released.
  if (in.brake) curShake = Lerp(curShake, (CurrentSpeed() - kBrakeShakeFromKmh) * kBrakeShakePerKmh, dt);
  else curShake = 0;
  Emit(RaceEventKind::Shake, CurrentSpeed() + curShake);

  // Runs after Move so that the goal is tested against this frame's position.
  MissionChecks();
}

// Applies one of brake, throttle or coasting, in that order, then shifts by at most one gear per
// frame. It must run before Move, which uses the resulting speed.
void BikeController::ManageSpeed(float dt, const RaceInput& in) {
  const std::size_t gears = data->gearData.size();
  const GearData& gear = gears ? data->gearData[static_cast<std::size_t>(curGear)] : kNoGear;
  const float gearMax = gear.maxSpeed / msToKmhFactor;
  revs_ = Clamp01(Lerp(revs_, gearMax != 0 ? curSpeed / gearMax : 1.0f, dt * kRevsFollow));

  const bool brake = in.brake;
  const bool accel = in.throttle;
  // Braking wins over the throttle only above base speed; at base speed a held throttle still
  // accelerates.
  if (brake && curSpeed > baseSpeed) {
    curSpeed = std::max(curSpeed - brakeMagnitude * dt, baseSpeed);
  } else if (accel) {
    // A gear without a positive acceleration time reaches top speed at once.
    const float gainKmh = gear.accelerationTime > 0 ? 1 / gear.accelerationTime : 1e9f;
    // The acceleration time acts as seconds per km/h: 0.05 gives 20 km/h each second.
    curSpeed = std::min(curSpeed + gainKmh / msToKmhFactor * dt, maxSpeed);
  } else if (accelerationTimer > kCoastInterval) {
    // Coasting loses speed in steps. The timer also runs under throttle and brake and restarts
    // only here, so the first step can come right after the throttle is released.
    accelerationTimer = 0;
    curSpeed = std::max(curSpeed - kCoastStepKmh / msToKmhFactor, baseSpeed);
  }
  // A bump can leave the speed below base, even at 0; this lifts it back on the next riding frame.
  curSpeed = Clamp(curSpeed, baseSpeed, maxSpeed);
  game_->view.speedKmh = RoundToInt(CurrentSpeed());
  game_->view.speedFrame = engine().time().frameCount;

  if (!gears) return;
  const float minW = gear.minSpeed / msToKmhFactor;
  if (curSpeed > minW && curSpeed < gearMax) return;
  const int was = curGear;
  if (curSpeed < minW) curGear = std::max(curGear - 1, 0);
  else if (curSpeed > gearMax && curGear != lastGear) curGear = std::min(curGear + 1, static_cast<int>(gears) - 1);
  if (curGear != was) Emit(RaceEventKind::GearChange, static_cast<float>(curGear));
}

// Lean becomes a sideways step, so steering acts only through curRotation. The body rolls with the
// opposite sign to the lean.
void BikeController::Move(float dt) {
  curStrafe = curRotation * kStrafePerLean * dt;
  Vec3 pos = trans->position() + Vec3(curStrafe, 0, curSpeed * dt);
  pos.x = Clamp(pos.x, leftBorder, rightBorder);
  pos.y = 0;
  trans->SetPosition(pos);
  trans->SetRotation(QuatEuler(0, 0, curRotation * -kBodyRollPerLean));
}

// After the race the bike straightens and slows to base speed, not to a stop, and keeps moving
// along the road.
void BikeController::RollOut(float dt) {
  curRotation = Lerp(curRotation, 0, rotationDamping * dt);
  curSpeed = std::max(curSpeed - brakeMagnitude * dt, baseSpeed);
  Move(dt);
  handleRotation = Lerp(handleRotation, 0, kHandleRollOut * dt);
  if (handleBar) handleBar->SetLocalRotation(QuatEuler(0, 0, -handleRotation));
}

// Uses RoadZ because the world position shifts whenever the road origin moves.
void BikeController::MissionChecks() {
  const double z = RoadZ();
  if (!endless() && mission) {
    const Enums::MissionType type = mission->type;
    // Time is tested before the goals, so a goal met on the frame the clock drops below 0 does not
    // count. A clock at exactly 0 still plays on.
    if (countDownTimer < 0 && type != Enums::MissionType::DistanceOvertake) {
      game_->GameOver(Enums::GameState::Continue);
      return;
    }
    switch (type) {
      case Enums::MissionType::Ride:
        if (z > targetDistance) game_->GameOver(Enums::GameState::Completed);
        break;
      case Enums::MissionType::Checkpoint: {
        const int count = static_cast<int>(mission->targetCheckpoint.size());
        if (count == 0) break;
        // With legs of 2 and 3 km the target starts at 2000. Passing it adds the first bonus,
        // makes checkpoint 1 and moves the target to 5000. Resetting timeCounter shows the clock
        // as full again.
        if (z > targetDistance) {
          countDownTimer += mission->targetCheckpoint[static_cast<std::size_t>(checkpoint)].bonusTime;
          timeCounter = countDownTimer;
          ++checkpoint;
          Emit(RaceEventKind::Checkpoint, static_cast<float>(checkpoint));
          if (checkpoint >= count) game_->GameOver(Enums::GameState::Completed);
          else targetDistance += mission->targetCheckpoint[static_cast<std::size_t>(checkpoint)].targetDistance * kmTomFactor;
        }
        // After the last checkpoint the index goes back to the last entry, so it stays valid for
        // the list.
        checkpoint = std::min(checkpoint, count - 1);
        break;
      }
      case Enums::MissionType::Overtake:
        if (overtakeCount >= mission->targetOvertake) game_->GameOver(Enums::GameState::Completed);
        break;
      case Enums::MissionType::DistanceOvertake:
        // The overtakes must be reached before the distance is used up; riding past it offers a
        // continue instead.
        if (z <= targetDistance) {
          if (overtakeCount >= mission->targetOvertake) game_->GameOver(Enums::GameState::Completed);
        } else {
          game_->GameOver(Enums::GameState::Continue);
        }
        break;
      case Enums::MissionType::Combo:
        if (combo >= mission->targetCombo) game_->GameOver(Enums::GameState::Completed);
        break;
      default: break;
    }
  }
  distanceTravelled = ToDistanceUnit(static_cast<float>(z));
  game_->view.distanceKm = distanceTravelled;
  game_->view.distanceFrame = engine().time().frameCount;
}

// Scoring on the fixed step makes the points for riding independent of the frame rate.
void BikeController::OnPhysicsStep() {
  if (!game_ || game_->gameState != Enums::GameState::Running || isCrashed) return;
  const float step = engine().time().fixedDeltaTime;
  highscore += step * (CurrentSpeed() > overtakeSpeed ? kScorePerSecondFast : kScorePerSecond);
}

void BikeController::OverTaken() {
  comboShown_ = true;
  // The event and the points use combo + 1 because the count rises only below: the third pass in a
  // row earns three times the near miss points.
  Emit(RaceEventKind::Combo, static_cast<float>(combo + 1));
  comboTimer = kComboWindow;
  highscore += kNearMissPoints * static_cast<float>(combo + 1);
  ++overtakeCount;
  ++combo;
  bestCombo = std::max(bestCombo, combo);
}

void BikeController::Emit(RaceEventKind kind, float value, float side, bool on) {
  if (game_) game_->events.Push(RaceEvent{kind, value, side, on}, engine().time().frameCount);
}

// Extends the goal and the clock only; the game state and the crash flag stay as they are.
void BikeController::Revive(float dist, float time) {
  targetDistance += dist;
  countDownTimer += time;
}

void BikeController::OnTrigger(TriggerVolume& other) {
  GameObject& obj = other.gameObject();
  if (obj.tag() != "AI") return;
  // Contacts count only while riding: a crashed bike or a finished race takes no second crash.
  if (!game_ || game_->gameState != Enums::GameState::Running || isCrashed) return;
  AIVehicle* ai = obj.GetComponent<AIVehicle>();
  if (!ai) return;
  const Vec3 aiPos = obj.transform().position();
  const float z = trans->position().z;
  const float aiFront = aiPos.z + ai->halfLength;
  // The bike's centre is already past the vehicle's nose, so the vehicle ran into it from behind
  // and the rider is not punished.
  if (z > aiFront) {
    ai->SetInvisible(true);
    return;
  }
  // The limit is on the speed difference, so a fast bike touching an almost equally fast vehicle
  // is only bumped.
  if (curSpeed > ai->curSpeed + kCrashKmhOverVehicle / msToKmhFactor) {
    StartCrash();
    return;
  }
  // The nose test tells how far along the bike is: with the bike at 100 and a half length of 1, a
  // nose at 100.5 takes the rear value and one at 103 the side value.
  AICollision(*ai, aiFront < z + halfLength ? kRearBumpKmh : kSideBumpKmh);
}

void BikeController::AICollision(AIVehicle& ai, float decrease) {
  Vec3 pos = trans->position();
  // A second touch while the vehicle is still marked moves the bike to a fixed lane position,
  // blinking, rather than pushing it again. Clearing the mark makes the next touch an ordinary
  // bump.
  if (ai.hitVehicle) {
    StartBlinking();
    trans->SetPosition(Vec3(kRepeatBumpLane, 0, pos.z));
    ai.hitVehicle = false;
    return;
  }
  Emit(RaceEventKind::Shake, CurrentSpeed());
  hitVehicle = true;
  curSpeed = std::max(0.0f, ai.curSpeed - decrease / msToKmhFactor);
  // Each bump marks the vehicle for a whole second: a repeat touch or a recycle can leave its clock part-run.
  ai.hitVehicle = true;
  ai.hitTimer = 0;

  const Vec3 aiPos = ai.gameObject().transform().position();
  // It counts as a hit from behind while the point halfway from the bike's centre to its front is
  // short of the vehicle's tail. Otherwise the bike is set flush beside the vehicle, and
  // hitDirection names the side the vehicle is on, which limits the lean.
  if (pos.z + halfLength * 0.5f < aiPos.z - ai.halfLength) {
    hitDirection = Enums::Direction::Front;
    pos.z = aiPos.z - ai.halfLength - halfLength - kBumpGap;
  } else if (pos.x > aiPos.x) {
    hitDirection = Enums::Direction::Left;
    pos.x = aiPos.x + ai.halfWidth + halfWidth;
  } else {
    hitDirection = Enums::Direction::Right;
    pos.x = aiPos.x - ai.halfWidth - halfWidth;
  }
  pos.y = 0;
  trans->SetPosition(pos);
}

void BikeController::StartCrash() {
  isCrashed = true;
  combo = 0;
  ++crash;
  comboTimer = 0;
  // Clearing this along with the combo means no combo end event follows a crash.
  comboShown_ = false;
  // A blink still running would show the model again during the crash.
  if (blinkRoutine_.running()) StopRoutine(blinkRoutine_);
  if (model) model->SetActive(false);
  Emit(RaceEventKind::Crash, CurrentSpeed());
  if (crashRoutine_.running()) StopRoutine(crashRoutine_);
  crashRoutine_ = CrashRoutine();
  StartRoutine(crashRoutine_);
}

Routine BikeController::CrashRoutine() {
  co_await WaitSeconds{kCrashSeconds};
  // An endless run stops at the continue state, with isCrashed still set and the model still
  // hidden.
  if (endless()) {
    if (game_) game_->GameOver(Enums::GameState::Continue);
    curSpeed = baseSpeed;
    co_return;
  }
  Emit(RaceEventKind::Ride);
  co_await WaitSeconds{kRespawnSeconds};
  // Blinking is only visual: contacts count again as soon as isCrashed is cleared below.
  StartBlinking();
  curSpeed = baseSpeed;
  isCrashed = false;
}

void BikeController::StartBlinking() {
  if (blinkRoutine_.running()) StopRoutine(blinkRoutine_);
  blinkRoutine_ = BlinkRoutine();
  StartRoutine(blinkRoutine_);
}

Routine BikeController::BlinkRoutine() {
  for (int i = 0; i < kBlinks; ++i) {
    co_await WaitSeconds{kBlinkSeconds};
    // Even steps hide the model and odd ones show it; the last line of the routine shows it
    // whatever the number of blinks.
    if (model) model->SetActive(i % 2 == 1);
  }
  co_await WaitSeconds{kBlinkSeconds};
  if (model) model->SetActive(true);
}

}  // namespace kestrio
