/*
 * Keeps a pool of traffic vehicles and feeds them onto the road ahead of the bike. OnFirstEnable
 * copies the templates into the pool, and OnPhysicsStep then runs the density clock and the spawn
 * clock. The vehicles themselves change curVehicles as they go on and off the road, and they come
 * back with questions: FrontVehicle in their physics step, Leader in their frame step. Both can
 * answer from a per-lane list that is rebuilt on demand after TrafficChanged.
 */
#include "sim/AIManager.h"

#include <algorithm>

#include "data/MissionManager.h"
#include "platform/Log.h"
#include "sim/BikeController.h"
#include "sim/AIVehicle.h"

namespace kestrio {

void AIManager::OnCreate() { duplicate_ = !ClaimInstance(this); }

void AIManager::OnDestroyed() { ReleaseInstance(this); }

void AIManager::OnFirstEnable() {
  // An instance that failed to claim the single slot builds no pool and, in OnPhysicsStep, spawns
  // nothing.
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
  // The mission's limits must be read before this, because the cycle starts from its minimum.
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
    // The index is taken from the pool size, not the template number, so skipped templates leave
    // no hole. If the second of three templates has no vehicle, the third gets index 1.
    v->index = static_cast<int>(vehicles.size());
    vehicles.push_back(v);
  }
  laneIndex_.assign(lanes.size(), {});
  // Room for the whole pool in each lane means that filling the lists later needs no new memory.
  for (auto& l : laneIndex_) l.reserve(vehicles.size());
  laneIndexValid_ = false;
  Startup();
}

void AIManager::Startup() {
  // Passing false parks the vehicles without lowering curVehicles, since none has been counted
  // yet.
  for (AIVehicle* v : vehicles) v->SetInvisible(false);
}

void AIManager::OnPhysicsStep() {
  if (duplicate_) return;
  // The target is updated before the spawn check, so a raised target already counts in the same
  // step.
  TargetVehicle();

  spawnTimer += engine().time().fixedDeltaTime;
  if (spawnTimer > spawnTime) {
    SpawnVehicle();
    // At 0.4 s or less the timer is left running: an attempt every step from then on.
    if (spawnTime > 0.4f) {
      spawnTimer = 0;
      // With the default values the interval shrinks 3, 2.6, 2.2 and so on to about 0.2 after
      // seven attempts. It shrinks whether or not the attempt placed a vehicle.
      spawnTime = std::max(minSpawnTime, spawnTime - 0.4f);
    }
  }
}

void AIManager::TargetVehicle() {
  densityTimer += engine().time().fixedDeltaTime;
  if (densityTimer > densityTime) {
    ++targetVehicles;
    // With 7 and 12 the target climbs one at a time to 12, then drops back to 7. Vehicles above
    // the new target stay on the road; spawning just waits until enough have left.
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
  const float z = (bike ? bike->transform().position().z : 0.0f) + spawnDistance;
  for (int i = 0; i < n; ++i) {
    // A random first lane with wrap-around tries each lane once: with 4 lanes and s = 2 the order
    // is 2, 3, 0, 1. If none is free, the vehicle stays in the pool for a later attempt.
    const int lane = (s + i) % n;
    if (AvailableLane(lane, z)) {
      v->SetVisible(lane, Vec3(lanes[static_cast<std::size_t>(lane)], 0, z));
      return;
    }
  }
}

AIVehicle* AIManager::GetVehicle() {
  const int n = static_cast<int>(vehicles.size());
  const int s = engine().random().RangeInt(0, n);
  // The same wrap-around search, so the choice varies but a free vehicle is found if there is one.
  for (int i = 0; i < n; ++i) {
    AIVehicle* v = vehicles[static_cast<std::size_t>((s + i) % n)];
    if (!v->isActive) return v;
  }
  return nullptr;
}

bool AIManager::AvailableLane(int lane, float dist) const {
  for (const AIVehicle* v : vehicles) {
    if (!v->isActive || v->curLane != lane) continue;
    const float front = v->transform().position().z + v->halfLength;
    // A vehicle centred at 200 with half length 2 has its front at 202 and blocks spawn points
    // between 172 and 232.
    if (front - 30 < dist && dist < front + 30) return false;
  }
  return true;
}

void AIManager::IndexLanes() const {
  // Lane membership changes only in SetVisible/SetInvisible, which drop the
  // index, or when a vehicle joins the pool.
  if (laneIndexValid_ && indexedCount_ == vehicles.size() && laneIndex_.size() == lanes.size()) return;
  if (laneIndex_.size() != lanes.size()) laneIndex_.resize(lanes.size());
  for (auto& l : laneIndex_) l.clear();
  for (AIVehicle* v : vehicles)
    if (v->isActive && v->curLane >= 0 && static_cast<std::size_t>(v->curLane) < laneIndex_.size())
      laneIndex_[static_cast<std::size_t>(v->curLane)].push_back(v);
  laneIndexValid_ = true;
  indexedCount_ = vehicles.size();
}

void AIManager::FrontVehicle(int index, int lane, float distZ, float& dist, float& speed, bool& inbound) const {
  // A vehicle joins or leaves a lane only through SetVisible/SetInvisible,
  // which drop the index, so inside a step the lane's listed vehicles are the
  // only candidates; each is still checked as it stands now, in pool order.
  const std::vector<AIVehicle*>* candidates = &vehicles;
  if (engine().time().inPhysicsStep && lane >= 0 && static_cast<std::size_t>(lane) < lanes.size()) {
    IndexLanes();
    candidates = &laneIndex_[static_cast<std::size_t>(lane)];
  }
  // 999999 stands for an empty lane ahead; callers that test for a short gap then see open road.
  float best = 999999, bestSpeed = 999999;
  for (const AIVehicle* v : *candidates) {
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
    // The gap runs from distZ to the other vehicle's rear, so callers pass their own front end to
    // get the room between the two.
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

const AIVehicle* AIManager::Leader(int index, int lane, float z) const {
  // Asked by every vehicle each frame: the lane's listed vehicles, as above.
  const std::vector<AIVehicle*>* candidates = &vehicles;
  if (lane >= 0 && static_cast<std::size_t>(lane) < lanes.size()) {
    IndexLanes();
    candidates = &laneIndex_[static_cast<std::size_t>(lane)];
  }
  const AIVehicle* best = nullptr;
  float bestZ = 0;
  for (const AIVehicle* v : *candidates) {
    if (!v->isActive || v->curLane != lane || v->index == index) continue;
    const float vz = v->transform().position().z;
    // Equal centres: the later in the pool counts as ahead, so the two hold each other one way only.
    if (vz < z || (vz == z && v->index < index)) continue;
    // Candidates come in pool order, not road order, so the whole list is searched for the
    // smallest z.
    if (!best || vz < bestZ) {
      best = v;
      bestZ = vz;
    }
  }
  return best;
}

AIManager::FrontInfo AIManager::FrontVehicle(int index, int lane, float distZ) const {
  FrontInfo r;
  FrontVehicle(index, lane, distZ, r.dist, r.speed, r.inbound);
  return r;
}

}  // namespace kestrio
