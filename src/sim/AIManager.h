#pragma once
// Fills the highway ahead of the bike with pooled traffic: a density clock
// cycles the wanted vehicle count, a spawn clock places vehicles at a fixed
// distance ahead in a free lane. Holds the road's one lane table.
#include <vector>

#include "platform/Engine.h"

namespace kestrio {

class AIVehicle;
class BikeController;

class AIManager : public ComponentOf<AIManager>, public SingleInstance<AIManager> {
 public:
  // Vehicle templates set in the scene (model templates, which get no
  // callbacks); one pooled copy is made of each, in this order, at start.
  std::vector<const GameObject*> templates;
  std::vector<AIVehicle*> vehicles;  // the pool; vehicles[i]->index == i
  std::vector<float> lanes;          // x of each lane centre; the lane number indexes it
  int curVehicles = 0;               // pooled vehicles on the road
  int minDensity = 7;
  int maxDensity = 12;
  float spawnTime = 3;
  float minSpawnTime = 0.2f;
  float spawnDistance = 200;
  float densityTime = 20;
  float spawnTimer = 0;
  float densityTimer = 0;
  int targetVehicles = 0;
  BikeController* bike = nullptr;

  struct FrontInfo {
    float dist = 999999;
    float speed = 999999;
    bool inbound = false;
  };

  // No vehicle on the road in lane has its front end within 30 units of dist.
  bool AvailableLane(int lane, float dist) const;
  // The nearest vehicle ahead of distZ in lane (skipping the one with this
  // index), or the one distZ lies inside.
  void FrontVehicle(int index, int lane, float distZ, float& dist, float& speed, bool& inbound) const;
  FrontInfo FrontVehicle(int index, int lane, float distZ) const;
  // The nearest vehicle on the road in lane whose centre is ahead of z
  // (skipping the one with this index), or null.
  const AIVehicle* Leader(int index, int lane, float z) const;
  // Vehicles call this when they go on or off the road.
  void TrafficChanged() { laneIndexValid_ = false; }

  void OnCreate() override;
  void OnFirstEnable() override;
  void OnPhysicsStep() override;
  void OnDestroyed() override;

 private:
  void TargetVehicle();
  void SpawnVehicle();
  AIVehicle* GetVehicle();
  void Startup();

  void IndexLanes() const;

  bool duplicate_ = false;
  // Every vehicle asks for the one ahead of it: the vehicles on the road in
  // each lane, in pool order, listed again when the traffic changes.
  mutable std::vector<std::vector<AIVehicle*>> laneIndex_;
  mutable bool laneIndexValid_ = false;
  mutable std::size_t indexedCount_ = 0;
};

}  // namespace kestrio
