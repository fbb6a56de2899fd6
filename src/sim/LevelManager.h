#pragma once
// Streams the road: keeps four segments laid end to end around the bike and,
// each time the bike crosses the trigger distance, lays one more ahead and
// takes the rearmost away.
#include <vector>

#include "platform/Engine.h"

namespace kestrio {

class BikeController;

class LevelManager : public ComponentOf<LevelManager> {
 public:
  float componentLength = 60;
  int currentIndex = 0;
  float componentSpawnZ = -60;
  std::vector<GameObject*> activeComponent;  // on the road, rearmost first
  std::vector<int> activeIndex;              // their indices in _levelSequences
  float conditionLength = 30;
  std::vector<GameObject*> _levelSequences;  // every segment of the scene
  BikeController* bike = nullptr;

  void OnCreate() override;
  void OnFirstEnable() override;
  void OnPhysicsStep() override;

 private:
  int RandomIndex();
  bool endless() const;
};

}  // namespace kestrio
