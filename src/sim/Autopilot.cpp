/*
 * Rides the bike by choosing a place across the road and pressing the same kind of controls a
 * player has. At intervals Plan takes a snapshot of the traffic, scores lanes and close passes,
 * and leaves its choice in targetX and targetVehicle. Drive runs on every riding frame and turns
 * that choice into accelerate, brake and a held direction. AutopilotSteering eases the held
 * direction into a steer value, and Read hands the result out. Plan has to come before Drive,
 * which uses its target, its slip flag and its speeds per slot.
 */
#include "sim/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "platform/Random.h"
#include "sim/BikeController.h"
#include "sim/RaceState.h"
#include "sim/SteerEasing.h"
#include "sim/Tuning.h"
#include "sim/AIManager.h"
#include "sim/AIVehicle.h"

namespace kestrio {

using namespace tuning;

void AutopilotSteering::OnFirstEnable() {
  steer = 0;
  old_ = 0;
}

void AutopilotSteering::OnFrame() {
  const RaceState* gm = RaceState::Current();
  if (!gm || gm->gameState != Enums::GameState::Running) return;
  const float dt = engine().time().deltaTime;
  // held is the direction left by Drive: below 0 is left, above 0 right, 0 neither. The result is
  // also the starting point for the next frame's easing.
  steer = SmoothSteer(old_, ButtonSteer(steer, held < 0, held > 0, dt), damping, dt);
  old_ = steer;
}

void Autopilot::OnFirstEnable() {
  // Made without the race scene: then it eases after deciding, a frame sooner than a player's buttons.
  steering_ = gameObject().GetComponent<AutopilotSteering>();
  if (!steering_) steering_ = &gameObject().AddComponent<AutopilotSteering>();
}

RaceInput Autopilot::Read() const { return {steering_ ? steering_->steer : 0.0f, accel_, brake_}; }

void Autopilot::Snapshot() {
  carCount_ = 0;
  AIManager* traffic = AIManager::Instance();
  if (!traffic) return;
  int slot = 0;
  for (AIVehicle* v : traffic->vehicles) {
    // The slot counts skipped entries too, so it stays the vehicle's place in the pool and still
    // names the same vehicle in the next plan.
    const int s = slot++;
    if (!v || !v->isActive || carCount_ >= kMaxCars) continue;
    const Vec3 p = v->gameObject().transform().position();
    const float lane = v->curLane >= 0 && v->curLane < static_cast<int>(traffic->lanes.size())
                           ? traffic->lanes[static_cast<std::size_t>(v->curLane)]
                           : p.x;
    cars_[carCount_++] = Car{p.x, p.z - v->halfLength, p.z + v->halfLength, v->curSpeed, v->halfWidth, s, lane};
  }
  // A car closing on a slower one in its lane will soon have to slow down, so it is planned with
  // that lower speed. A car doing 25 with one doing 15 some 20 units ahead counts as 15.
  for (int i = 0; i < carCount_; ++i) {
    Car& c = cars_[i];
    float heading = c.speed;
    for (int j = 0; j < carCount_; ++j) {
      const Car& d = cars_[j];
      if (j == i || d.lane != c.lane) continue;
      const float gap = d.back - c.front;
      if (gap > -0.5f && gap < 45 && d.speed < heading) heading = d.speed;
    }
    c.speed = heading;
    // Kept by slot for Drive, which looks at the pool directly in the frames between plans.
    if (c.slot < kMaxCars) slotSpeed_[c.slot] = heading;
  }
}

Autopilot::Ahead Autopilot::FirstAhead(float cx, float bikeFront, float bikeBack, float bhw, int skipSlot) const {
  Ahead a;
  for (int i = 0; i < carCount_; ++i) {
    const Car& c = cars_[i];
    // The car being passed is left out, or its own corridor would look blocked by it.
    if (c.slot == skipSlot) continue;
    // Cars that would not overlap the bike sideways at cx, margin included, do not matter for this
    // corridor.
    if (std::fabs(c.x - cx) >= c.halfWidth + bhw + kPilotLaneMargin) continue;
    if (c.front < bikeBack - kPilotBehindSlack) continue;  // behind
    const float gap = c.back - bikeFront;
    if (gap < a.gap) {  // negative: alongside, the spot is taken
      a.gap = gap;
      a.speed = c.speed;
    }
  }
  return a;
}

bool Autopilot::SweepClear(float fromX, float toX, float bikeFront, float bikeLength, float speed, float bhw) const {
  if (std::fabs(toX - fromX) < kPilotSweepMinMove) return true;
  const float lo = std::min(fromX, toX) - bhw - kPilotSweepMargin;
  const float hi = std::max(fromX, toX) + bhw + kPilotSweepMargin;
  // Estimated time for the sideways move, plus a lead before it gets going.
  const float t = std::fabs(toX - fromX) / kPilotCrossSpeed + kPilotSweepLead;
  for (int i = 0; i < carCount_; ++i) {
    const Car& c = cars_[i];
    if (c.x + c.halfWidth < lo || c.x - c.halfWidth > hi) continue;
    const float g0 = c.back - bikeFront;
    // The gap at the end of the move if both hold their speed: 20 units at 30 against 20 units/s
    // leaves 10 after one second.
    const float gT = g0 - (speed - c.speed) * t;
    const float len = (c.front - c.back) + bikeLength;
    // A vehicle ahead in the bike's own path is left behind sideways unless it is reached first.
    if (std::fabs(c.x - fromX) < c.halfWidth + bhw && g0 > 0) {
      if (gT < kPilotSweepGap) return false;
      continue;
    }
    // Between -len and 0 the two are side by side. The test takes the whole range from g0 to gT,
    // so a car that is ahead at the start and behind at the end is caught as well.
    if (std::max(g0, gT) > -len - kPilotSweepClear && std::min(g0, gT) < kPilotSweepClear) return false;
  }
  return true;
}

void Autopilot::Plan(const BikeController& bike) {
  Snapshot();
  const Vec3 pos = bike.trans->position();
  const float bhw = bike.halfWidth, bhl = bike.halfLength;
  const float bikeFront = pos.z + bhl, bikeBack = pos.z - bhl;
  const float speed = bike.curSpeed;
  // The nearer rail sets one limit for both sides. With borders at -8 and 8 and a half width of
  // 0.5 it is 7.75 less the margin.
  const float limit = std::min(bike.rightBorder - bhw * 0.5f, -(bike.leftBorder + bhw * 0.5f)) - kPilotRailMargin;
  const float fastEnough = kOvertakeKmh / bike.msToKmhFactor;

  // Keep passing the chosen vehicle until it is well behind.
  if (targetVehicle >= 0) {
    // A vehicle that is no longer in the snapshot also leaves keep false, so the target is dropped
    // when it leaves the road.
    bool keep = false;
    for (int i = 0; i < carCount_; ++i)
      if (cars_[i].slot == targetVehicle) keep = (cars_[i].back + cars_[i].front) * 0.5f > pos.z - kPilotPassedBehind;
    if (!keep) targetVehicle = -1;
  }

  const float cruise = std::min(cruiseKmh / bike.msToKmhFactor, bike.maxSpeed);
  // The floor keeps a small brake value from blowing up the stopping distance, which is divided by
  // it.
  const float decel = std::max(bike.brakeMagnitude, kPilotMinDecel);
  // If no candidate lies within the limit, the old target position stands.
  float bestScore = -1e9f, bestX = targetX;
  int bestCar = -1;
  // Score: how fast the corridor lets the bike ride (0..8), a bonus for a close pass,
  // a small cost for moving across; unsafe spots and blocked paths are ruled out.
  auto consider = [&](float cx, int car, float bonus) {
    if (cx > limit || cx < -limit) return;
    const Ahead a = FirstAhead(cx, bikeFront, bikeBack, bhw, car);
    const float reach = Clamp(a.gap / kPilotLookAhead, 0, 1);
    // A distant slow car costs little: with a cruise of 40 and a car doing 20 at half the
    // look-ahead distance, the corridor is worth 30.
    const float laneSpeed = a.gap > 1e8f ? cruise : std::min(cruise, a.speed + (cruise - a.speed) * reach);
    float score = kPilotLaneScore * laneSpeed / std::max(cruise, 1.0f) - kPilotMoveCost * std::fabs(cx - pos.x) + bonus;
    // Never cut across or beside a vehicle; braking for one ahead is fine, unless even
    // full braking would not stop the bike before a contact more than 40 km/h faster.
    const float closing = speed - a.speed;
    if (a.gap < 0) {
      // A penalty rather than a return, so when all the choices are bad the least bad one still
      // wins.
      score -= kPilotBlocked;
    } else if (closing > 0) {
      const float travel = std::fabs(cx - pos.x) / kPilotCrossSpeed;  // time to get there
      // Distance needed to shed the closing speed: 20 units/s at a deceleration of 10 takes 20
      // units. The check below adds the way covered while reacting and moving across.
      const float stop = closing * closing / (2 * decel);
      if (a.gap < stop + closing * (kPilotReaction + travel) + kPilotStopMargin)
        score -= closing > kPilotCrashCloseKmh / bike.msToKmhFactor ? kPilotCrashRisk : kPilotBumpRisk;
    }
    if (!SweepClear(pos.x, cx, bikeFront, 2 * bhl, speed, bhw)) score -= kPilotBlocked;
    if (car >= 0 && car == targetVehicle) score += kPilotKeepTarget;
    if (car < 0 && std::fabs(cx - targetX) < 0.1f) score += kPilotKeepLane;  // no dithering between lanes
    // Ties go to the earlier candidate, and the lanes are offered before the passes.
    if (score > bestScore) {
      bestScore = score;
      bestX = cx;
      bestCar = car;
    }
  };

  const AIManager* traffic = AIManager::Instance();
  if (traffic)
    for (float lane : traffic->lanes) consider(lane, -1, 0);
  else
    consider(0, -1, 0);

  // Close passes score only above 100 km/h.
  if (speed > fastEnough * kPilotPassFastFactor || bike.maxSpeed > fastEnough * kPilotPassTopFactor)
    for (int i = 0; i < carCount_; ++i) {
      const Car& c = cars_[i];
      const float ahead = c.back - bikeFront;
      // Only cars within reach that the bike is gaining on fast enough are worth a pass.
      if (ahead < -kPilotPassBehind || ahead > kPilotPassRange || speed - c.speed < kPilotPassMinClosing) continue;
      const float bonus = kPilotPassBonus - ahead / kPilotPassRange;
      // Distance between centres that leaves passClearance between the sides: half widths of 1 and
      // 0.5 with 0.6 to spare give 2.1.
      const float off = c.halfWidth + bhw + passClearance;
      consider(c.x - off, c.slot, bonus);
      consider(c.x + off, c.slot, bonus);
    }

  targetX = bestX;
  targetVehicle = bestCar;

  // A slip: now and then it stops minding the traffic for a moment.
  if (slipTimer_ <= 0 && engine().random().Value() < mistakeChance) slipTimer_ = mistakeTime;
  slipping = slipTimer_ > 0;
  // During a slip the bike heads for the nearest car ahead, whatever its lane, and Drive leaves
  // the brake alone. The flag changes only when a plan is made, so the slip ends with the first
  // plan after its timer runs out.
  if (slipping) {
    float nearest = 1e9f;
    for (int i = 0; i < carCount_; ++i) {
      const float ahead = cars_[i].back - bikeFront;
      if (ahead > 0 && ahead < nearest) {
        nearest = ahead;
        targetX = cars_[i].x;
      }
    }
    targetVehicle = -1;
  }
}

void Autopilot::Drive(const BikeController& bike, float dt) {
  const Vec3 pos = bike.trans->position();
  const float bhw = bike.halfWidth, bhl = bike.halfLength;
  const float speed = bike.curSpeed;
  const float f = bike.msToKmhFactor;

  // Speed: brake when the car ahead in the bike's own path is closer than the stopping distance.
  float gap = 1e9f, closing = 0;
  AIManager* traffic = AIManager::Instance();
  if (traffic) {
    int slot = 0;
    for (AIVehicle* v : traffic->vehicles) {
      const int s = slot++;
      if (!v || !v->isActive) continue;
      // Positions are read afresh here, because the snapshot can be a whole plan interval old.
      const Vec3 p = v->gameObject().transform().position();
      if (std::fabs(p.x - pos.x) >= v->halfWidth + bhw + kPilotPathMargin) continue;
      const float g = (p.z - v->halfLength) - (pos.z + bhl);
      if (g < -kPilotPathBehind || g > gap) continue;
      gap = g;
      // Takes the lower of the planned and the present speed, so braking starts early for a car
      // that is about to slow down itself.
      const float heading = s < kMaxCars && slotSpeed_[s] > 0 ? std::min(slotSpeed_[s], v->curSpeed) : v->curSpeed;
      closing = speed - heading;
    }
  }
  const float decel = std::max(bike.brakeMagnitude, kPilotMinDecel);
  const bool wouldCrash = closing > kPilotCrashCloseKmh / f;
  const float stop =
      closing > 0 ? closing * closing / (2 * decel) + closing * kPilotBrakeLead + (wouldCrash ? kPilotCrashStop : kPilotBumpStop) : 0;
  const bool brake = !slipping && closing > 0 && gap < stop;
  // Compared in km/h here, while Plan converts its cruise speed to units/s.
  const float cruise = std::min(cruiseKmh, bike.MaxSpeed());
  brake_ = brake;
  accel_ = !brake && bike.CurrentSpeed() < cruise;

  // Steering: a speed across the road proportional to the distance to the target.
  if (dt > 0 && havePrev_) vx_ = (pos.x - prevX_) / dt;
  prevX_ = pos.x;
  havePrev_ = true;
  const float wanted = Clamp(kPilotSteerGain * (targetX - pos.x), -kPilotSteerMax, kPilotSteerMax);
  // Steering corrects the speed, not the position. If 3 is wanted and the bike already drifts
  // right at 5, it steers left before reaching the target, which limits overshoot.
  const float err = wanted - vx_;
  int dir = 0;
  if (err > kPilotSteerDeadband) dir = 1;
  else if (err < -kPilotSteerDeadband) dir = -1;
  // Never lean on the rail above the speed at which touching it is a crash.
  const float rightLimit = bike.rightBorder - bhw * 0.5f, leftLimit = bike.leftBorder + bhw * 0.5f;
  // The rail check comes last so that it overrides the target. Once the bike drifts inward fast
  // enough, the normal choice applies again.
  if (pos.x > rightLimit - kPilotRailKeep && vx_ > -kPilotRailDrift) dir = -1;
  if (pos.x < leftLimit + kPilotRailKeep && vx_ < kPilotRailDrift) dir = 1;
  steering_->held = dir;
}

void Autopilot::OnFrame() {
  const RaceState* gm = RaceState::Current();
  if (!gm || !steering_ || !gm->bikeController) return;
  const BikeController& bike = *gm->bikeController;
  if (gm->gameState != Enums::GameState::Running || bike.isCrashed) {
    // Forgetting the last position keeps a pause or a crash from showing up as a sudden sideways
    // speed afterwards.
    havePrev_ = false;
    return;
  }
  const float dt = engine().time().deltaTime;
  if (slipTimer_ > 0) slipTimer_ -= dt;
  planTimer_ -= dt;
  if (planTimer_ <= 0) {
    // Adding the interval carries the overrun forward: at 0.1 s, a timer of -0.02 becomes 0.08.
    // After a long frame, say -0.25, it restarts at 0.1 instead of planning several frames in a
    // row.
    planTimer_ += planInterval;
    if (planTimer_ < 0) planTimer_ = planInterval;
    Plan(bike);
  }
  Drive(bike, dt);
}

}  // namespace kestrio
