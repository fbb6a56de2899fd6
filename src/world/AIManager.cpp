/*
 * Keeps traffic on the road out of a pool of vehicles. The first enable takes the mission's limits
 * where there is a mission, makes one copy of each template and parks the copies. Each physics
 * step then moves the target count on and, once the spawn timer has run out, puts an idle vehicle
 * into a lane with room at spawnDistance from the bike. AvailableLane and FrontVehicle answer from
 * the same pool. A duplicate manager does neither the set-up nor the stepping.
 */
#include "world/AIManager.h"

#include <algorithm>

#include "data/MissionManager.h"
#include "platform/Log.h"
#include "race/BikeController.h"
#include "world/AIVehicle.h"

namespace kestrio {

void AIManager::OnCreate() { duplicate_ = !ClaimInstance(this); }

void AIManager::OnDestroyed() { ReleaseInstance(this); }

void AIManager::OnFirstEnable() {
  if (duplicate_) return;
  GameObject* player = engine().FindWithTag("Player");
  bike = player ? player->GetComponent<BikeController>() : nullptr;

  if (const MissionManager* mm = MissionManager::Instance(); mm && mm->data) {
    const MissionData& m = *mm->data;
    minDensity = m.minDensity;
    maxDensity = m.maxDensity;
    densityTime = m.densityTime;
    minSpawnTime = m.minSpawnTime;
  }
  targetVehicles = minDensity;
  spawnTimer = 0;
  densityTimer = 0;

  vehicles.clear();
  vehicles.reserve(templates.size());
  for (const GameObject* t : templates) {
    if (!t) continue;
    GameObject& copy = engine().Instantiate(*t);
    AIVehicle* v = copy.GetComponent<AIVehicle>();
    if (!v) {
      log::Warn("traffic template without a vehicle: " + t->name());
      engine().Destroy(copy);
      continue;
    }
    // The index is the slot in vehicles, not in templates, because a skipped template leaves no
    // gap. FrontVehicle uses it to leave out the vehicle that asks.
    v->index = static_cast<int>(vehicles.size());
    v->SetInvisible(false);
    vehicles.push_back(v);
  }
  Startup();
}

void AIManager::Startup() {
  for (AIVehicle* v : vehicles) {
    v->transform().SetPosition(Vec3(0, 0, -300));
    v->SetInvisible(false);
    v->gameObject().SetActive(false);
  }
}

void AIManager::OnPhysicsStep() {
  if (duplicate_) return;
  TargetVehicle();

  spawnTimer += engine().time().fixedDeltaTime;
  if (spawnTimer > spawnTime) {
    SpawnVehicle();
    // At 0.4 s or less the timer is left running: an attempt every step from then on.
    if (spawnTime > 0.4f) {
      // With spawnTime 2 and minSpawnTime 1 the waits are 2, 1.6, 1.2 and then 1. They shorten
      // whether or not a vehicle could be placed.
      spawnTimer = 0;
      spawnTime = std::max(minSpawnTime, spawnTime - 0.4f);
    }
  }
}

void AIManager::TargetVehicle() {
  densityTimer += engine().time().fixedDeltaTime;
  if (densityTimer > densityTime) {
    ++targetVehicles;
    // The target goes round: limits of 3 and 5 give 3, 4, 5 and then 3 again.
    if (targetVehicles > maxDensity) targetVehicles = minDensity;
    densityTimer = 0;
  }
}

void AIManager::SpawnVehicle() {
  if (curVehicles >= targetVehicles) return;
  AIVehicle* v = GetVehicle();
  if (!v) return;
  const int n = static_cast<int>(lanes.size());
  const int s = engine().random().RangeInt(0, n);
  for (int i = 0; i < n; ++i) {
    // Wrapping round from a random start tries each lane once: 4 lanes and s = 3 give 3, 0, 1, 2.
    const int lane = (s + i) % n;
    const float z = (bike ? bike->transform().position().z : 0.0f) + spawnDistance;
    if (AvailableLane(lane, z)) {
      v->SetVisible(lane, Vec3(lanes[static_cast<std::size_t>(lane)], 0, z));
      return;
    }
  }
}

AIVehicle* AIManager::GetVehicle() {
  const int n = static_cast<int>(vehicles.size());
  const int s = engine().random().RangeInt(0, n);
  for (int i = 0; i < n; ++i) {
    AIVehicle* v = vehicles[static_cast<std::size_t>((s + i) % n)];
    if (!v->isActive) return v;
  }
  return nullptr;
}

bool AIManager::AvailableLane(int lane, float dist) const {
  for (const AIVehicle* v : vehicles) {
    if (!v->isActive || v->curLane != lane) continue;
    // A vehicle at z 100 with halfLength 2 has its front at 102 and blocks its lane between 72 and
    // 132, the ends excluded.
    const float front = v->transform().position().z + v->halfLength;
    if (front - 30 < dist && dist < front + 30) return false;
  }
  return true;
}

// Finds the nearest rear end ahead of distZ in the lane: a vehicle at z 50 with halfLength 2 is 18
// away from distZ 30. If distZ lies within a vehicle, that one wins at once with dist 0 and
// inbound set. An empty lane gives 999999 for both distance and speed.
void AIManager::FrontVehicle(int index, int lane, float distZ, float& dist, float& speed, bool& inbound) const {
  float best = 999999, bestSpeed = 999999;
  for (const AIVehicle* v : vehicles) {
    if (!v->isActive || v->curLane != lane || v->index == index) continue;
    const float back = v->transform().position().z - v->halfLength;
    const float front = back + 2 * v->halfLength;
    if (back < distZ && distZ < front) {
      inbound = true;
      speed = v->curSpeed;
      dist = 0;
      return;
    }
    if (back < distZ && front < distZ) continue;  // behind
    const float gap = back - distZ;
    if (gap < best) {
      best = gap;
      bestSpeed = v->curSpeed;
    }
  }
  dist = best;
  speed = bestSpeed;
  inbound = false;
}

AIManager::FrontInfo AIManager::FrontVehicle(int index, int lane, float distZ) const {
  FrontInfo r;
  FrontVehicle(index, lane, distZ, r.dist, r.speed, r.inbound);
  return r;
}

}  // namespace kestrio
