/*
 * Moves one pooled vehicle along its lane and sets its speed from the traffic ahead. SetVisible
 * and SetInvisible switch it between road and pool and keep the manager's count and lane lists in
 * step. While it is active, the physics step retires it when it is out of range, reports close
 * passes and picks curSpeed; the frame step moves it by that speed and then holds it behind its
 * leader.
 */
#include "sim/AIVehicle.h"

#include <algorithm>
#include <cmath>

#include "platform/Math.h"
#include "sim/AIManager.h"
#include "sim/BikeController.h"
#include "sim/RaceState.h"

namespace kestrio {

namespace {
const Vec3 kParked{0, 0, -300};
}  // namespace

void AIVehicle::OnCreate() {
  game_ = RaceState::Current();
  if (game_) msToKmhFactor = game_->msToKmhFactor;
  const float f = msToKmhFactor;
  baseSpeed = baseSpeed / f;
  // This must come before topSpeed is converted, or the factor would be applied twice. With 3.6,
  // 40 km/h becomes about 11.1 units/s.
  curSpeed = topSpeed / f;
  topSpeed = topSpeed / f;
  trans = &transform();
  player = engine().FindWithTag("Player");
  bike = player ? player->GetComponent<BikeController>() : nullptr;
}

void AIVehicle::SetVisible(int lane, const Vec3& position) {
  // The same object is placed again and again, so the marks of its last trip are cleared;
  // otherwise it could not score another pass.
  hitVehicle = false;
  overtakeGiven = false;
  sound = false;
  acceleration = 0;
  braking = 0;
  curLane = lane;
  trans->SetPosition(position);
  trans->SetRotation(QuatIdentity());
  const float maxSpeed = bike ? bike->maxSpeed : 0.0f;
  // The range follows the bike's top speed: a maxSpeed of 60 gives bounds of 15 and 45.
  const int lo = static_cast<int>(std::trunc(0.25f * maxSpeed));
  const int hi = static_cast<int>(std::trunc(0.75f * maxSpeed));
  topSpeed = static_cast<float>(engine().random().RangeInt(lo, hi));
  // It enters the road at 25 km/h or more, even when a lower top speed was drawn.
  curSpeed = std::max(25 / msToKmhFactor, topSpeed);
  gameObject().SetActive(true);
  isActive = true;
  if (AIManager* m = AIManager::Instance()) {
    ++m->curVehicles;
    m->TrafficChanged();
  }
}

void AIVehicle::SetInvisible(bool self) {
  trans->SetPosition(kParked);
  // Only a vehicle that was on the road was counted; a second call must not
  // push the live count below the number of vehicles on the road.
  const bool wasCounted = isActive;
  isActive = false;
  if (AIManager* m = AIManager::Instance()) {
    if (self && wasCounted) --m->curVehicles;
    m->TrafficChanged();
  }
  gameObject().SetActive(false);
}

void AIVehicle::OnFrame() {
  if (game_) {
    const Enums::GameState s = game_->gameState;
    // In these two states the vehicle stands still and its bump timer stops as well.
    if (s == Enums::GameState::Paused || s == Enums::GameState::Continue) return;
  }
  const float dt = engine().time().deltaTime;
  if (hitVehicle) {
    hitTimer += dt;
    if (hitTimer > 1) {
      hitTimer = 0;
      hitVehicle = false;
    }
  }
  // Move first, then hold: the check has to see the position reached in this frame.
  trans->Translate(Vec3(0, 0, 1) * (curSpeed * dt));
  if (isActive) HoldBehind();
}

void AIVehicle::HoldBehind() {
  const AIManager* m = AIManager::Instance();
  if (!m) return;
  Vec3 p = trans->position();
  const AIVehicle* ahead = m->Leader(index, curLane, p.z);
  if (!ahead) return;
  // The leader only ever moves forward within a frame, so holding against
  // where it stands now keeps the pair apart at the end of the frame too.
  const float limit = ahead->trans->position().z - ahead->halfLength - kHoldGap - halfLength;
  if (p.z <= limit) return;
  p.z = limit;
  trans->SetPosition(p);
  // Without this cap it would run into the limit again in the next frame at its old speed.
  curSpeed = std::min(curSpeed, ahead->curSpeed);
}

void AIVehicle::OnPhysicsStep() {
  if (!isActive) return;
  const float f = msToKmhFactor;
  const float step = engine().time().fixedDeltaTime;
  const Vec3 pos = trans->position();
  const Vec3 bikePos = bike ? bike->transform().position() : Vec3(0, 0, 0);
  const float b = bikePos.z;
  const float z = pos.z;

  // For a bike at 1000 the vehicle stays between 980 and 1400. The return matters, because the
  // position read above is stale once it is parked.
  if (z + 20 < b || z - 400 > b) {
    SetInvisible(true);
    return;
  }

  const float rel = z - b;
  const bool running = !game_ || game_->gameState == Enums::GameState::Running;
  const float bikeHalfWidth = bike ? bike->halfWidth : 0.0f;
  const float bikeKmh = bike ? bike->curSpeed * f : 0.0f;
  const float side = pos.x - bikePos.x;
  // True when less than 1 unit of room is left between the two sides.
  const bool close = std::fabs(side) < halfWidth + bikeHalfWidth + 1;

  if (rel < -2 && !overtakeGiven && running && bikeKmh > 100) {
    // With half length 2, the pass counts while the vehicle's centre is more than 2 and less than
    // 5.5 units behind the bike's. The flag limits it to one per placement.
    if (close && rel + halfLength > -3.5f) {
      overtakeGiven = true;
      if (bike) bike->OverTaken();
      if (game_) game_->events.Push(RaceEvent{RaceEventKind::NearMiss, 0, side}, engine().time().frameCount);
    }
  }

  if (rel < 1 && !sound && running) {
    if (close && rel + halfLength > 0) {
      // The strength follows the bike's speed: 50 km/h gives 0.5, and from 100 km/h up it stays at
      // 1.
      if (game_)
        game_->events.Push(RaceEvent{RaceEventKind::PassBy, Clamp(bikeKmh / 100, 0.1f, 1), side > 0 ? 0.7f : -0.7f},
                           engine().time().frameCount);
      sound = true;
    }
  }

  float gap = 999999, frontSpeed = 999999;
  bool inbound = false;
  if (AIManager* m = AIManager::Instance()) m->FrontVehicle(index, curLane, z + halfLength, gap, frontSpeed, inbound);

  acceleration = 0;
  braking = 0;
  if (hitVehicle) {
    braking = 1;
    curSpeed = std::max(baseSpeed, curSpeed - (30 / f) * step);
  }

  if (inbound) {
    // Overlapping the vehicle ahead: drop to 3 km/h below its speed so that the two draw apart.
    curSpeed = std::max(0.0f, frontSpeed - 3 / f);
  } else if (gap < 40) {
    // Braking grows as the gap closes: 0 at 40 units, 0.65 at 20, and full from about 9 units
    // down.
    braking = Clamp(1.3f - 0.0325f * gap, 0, 1);
    // Braking ends at 3 km/h below the speed of the vehicle ahead, so following does not turn into
    // a stop behind moving traffic.
    curSpeed = std::max(0.0f, std::max(frontSpeed - 3 / f, curSpeed - 40 * braking * step));
  } else {
    acceleration = std::min(1.0f, acceleration + 10 * step);
    curSpeed = std::min(topSpeed, curSpeed + 15 * acceleration * step);
  }
}

}  // namespace kestrio
