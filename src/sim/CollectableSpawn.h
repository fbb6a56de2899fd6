#pragma once
// Endless only: keeps a pool of coins and every few seconds lays a row of them
// ahead of the bike, stepping sideways from lane to lane. In any other race it
// removes itself at start.
#include <vector>

#include "platform/Engine.h"

namespace kestrio {

class BikeController;
class Collectable;

class CollectableSpawn : public ComponentOf<CollectableSpawn>, public SingleInstance<CollectableSpawn> {
 public:
  const GameObject* coinTemplate = nullptr;  // set in the scene (a model template)
  std::vector<Collectable*> coins;           // the pool
  const std::vector<float>* lanes = nullptr; // the traffic manager's own list
  int curCount = 0;
  int poolCount = 100;
  float spawnTime = 5;
  float spawnDistance = 100;
  float spawnTimer = 0;
  int targetCount = 15;
  BikeController* bike = nullptr;

  // No coin on the road in lane lies within 2 units of dist.
  bool AvailableLane(int lane, float dist) const;

  void OnCreate() override;
  void OnFirstEnable() override;
  void OnPhysicsStep() override;
  void OnDestroyed() override;

 private:
  void SpawnCollectable(int lane, float dist);
  Collectable* GetCollectable();
  void Startup();
  int laneCount() const { return lanes ? static_cast<int>(lanes->size()) : 0; }

  bool duplicate_ = false;
  bool removed_ = false;
};

}  // namespace kestrio
