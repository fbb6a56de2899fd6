/*
 * Fills a fixed pool of coins once, then lays a row from it each time the fixed-step timer runs
 * past spawnTime. OnPhysicsStep picks the lanes and distances, and SpawnCollectable takes an idle
 * coin and looks for a lane free at that distance. Coins are reused through their isActive flag,
 * and curCount is only read here, as the cap on a row.
 */
#include "sim/CollectableSpawn.h"

#include "data/MissionManager.h"
#include "sim/BikeController.h"
#include "sim/AIManager.h"
#include "sim/Collectable.h"

namespace kestrio {

void CollectableSpawn::OnCreate() { duplicate_ = !ClaimInstance(this); }

void CollectableSpawn::OnDestroyed() { ReleaseInstance(this); }

void CollectableSpawn::OnFirstEnable() {
  if (duplicate_) return;
  GameObject* player = engine().FindWithTag("Player");
  bike = player ? player->GetComponent<BikeController>() : nullptr;

  const MissionManager* mm = MissionManager::Instance();
  if (!mm || !mm->_isEndless) {
    // Keeps OnPhysicsStep idle should a step still come before the object is gone.
    removed_ = true;
    engine().Destroy(gameObject());
    return;
  }

  spawnDistance = 100;
  spawnTime = 5;
  targetCount = 15;
  poolCount = 100;
  AIManager* traffic = AIManager::Instance();
  lanes = traffic ? &traffic->lanes : nullptr;

  coins.clear();
  coins.reserve(static_cast<std::size_t>(poolCount));
  if (coinTemplate)
    for (int i = 0; i < poolCount; ++i) {
      GameObject& copy = engine().Instantiate(*coinTemplate);
      if (Collectable* c = copy.GetComponent<Collectable>()) {
        coins.push_back(c);
      } else {
        // A copy without the component means the template lacks it, so further copies would be no
        // use.
        engine().Destroy(copy);
        break;
      }
    }
  Startup();
}

void CollectableSpawn::Startup() {
  for (Collectable* c : coins) c->HideCollectable(false);
}

void CollectableSpawn::OnPhysicsStep() {
  if (duplicate_ || removed_) return;
  // A crash holds the timer where it is; it does not restart it.
  if (bike && bike->isCrashed) return;
  spawnTimer += engine().time().fixedDeltaTime;
  if (!(spawnTimer > spawnTime)) return;

  const int n = laneCount();
  // Without lanes there is nowhere to lay a row (and no lane to step to).
  if (n > 0) {
    Random& rng = engine().random();
    const int count = rng.RangeInt(6, 12);
    int lane = rng.RangeInt(0, n);
    float z = (bike ? bike->transform().position().z : 0.0f) + spawnDistance;
    for (int i = 0; i < count; ++i) {
      SpawnCollectable(lane, z);
      // Steps after coins 0, 3, 6 and 9, so the first coin lies alone and the rest in threes. With
      // 3 lanes, a start in lane 0 and steps 1, 2, 1, eight coins lie in 0, 1 1 1, 0 0 0, 1.
      if (i % 3 == 0) lane = (lane + rng.RangeInt(1, 3)) % n;
      z += 5;
    }
  }
  spawnTimer = 0;
}

void CollectableSpawn::SpawnCollectable(int lane, float dist) {
  if (curCount >= targetCount) return;
  Collectable* c = GetCollectable();
  if (!c) return;
  const int n = laneCount();
  for (int i = 0; i < n; ++i) {
    lane = (lane + i) % n;  // accumulates: L, L+1, L+3, L+6, ...
    if (AvailableLane(lane, dist)) {
      // The traffic is not consulted: a coin laid over a vehicle is clear of
      // it (and faded in) long before the bike arrives.
      c->ShowCollectable(lane, Vec3((*lanes)[static_cast<std::size_t>(lane)], 1, dist));
      return;
    }
  }
}

Collectable* CollectableSpawn::GetCollectable() {
  const int n = static_cast<int>(coins.size());
  const int s = engine().random().RangeInt(0, n);
  for (int i = 0; i < n; ++i) {
    Collectable* c = coins[static_cast<std::size_t>((s + i) % n)];
    if (!c->isActive) return c;
  }
  return nullptr;
}

bool CollectableSpawn::AvailableLane(int lane, float dist) const {
  for (const Collectable* c : coins) {
    if (!c->isActive || c->curLane != lane) continue;
    const float z = c->transform().position().z;
    // A coin at z 100 blocks 98 to 102, both ends excluded, so coins 5 apart in a row never block
    // each other.
    if (z - 2 < dist && dist < z + 2) return false;
  }
  return true;
}

}  // namespace kestrio
