/*
 * Lays four segments in list order from a random start, then swaps the rearmost for a randomly
 * drawn one as the bike advances. componentSpawnZ is where the next segment goes and
 * conditionLength the bike z that triggers it; both grow by one segment length per swap and must
 * be shifted together if the world is moved.
 */
#include "sim/LevelManager.h"

#include <algorithm>

#include "data/MissionManager.h"
#include "sim/BikeController.h"

namespace kestrio {

void LevelManager::OnCreate() {
  componentSpawnZ = -60;  // fixed, whatever the segment length
  // With length 60 this is 30: the first four segments start at -60, 0, 60 and 120, and passing 30
  // lays the next at 180.
  conditionLength = componentLength - 60 + 0.5f * componentLength;
  // Four live segments plus the one laid before the rearmost goes.
  activeComponent.reserve(5);
  activeIndex.reserve(5);
  for (GameObject* s : _levelSequences)
    if (s) s->SetActive(false);
}

bool LevelManager::endless() const {
  const MissionManager* mm = MissionManager::Instance();
  return mm && mm->_isEndless;
}

void LevelManager::OnFirstEnable() {
  GameObject* player = engine().FindWithTag("Player");
  bike = player ? player->GetComponent<BikeController>() : nullptr;

  const int n = static_cast<int>(_levelSequences.size());
  if (n == 0) return;
  currentIndex = engine().random().RangeInt(0, n);
  for (int k = 0; k < 4; ++k) {
    activeComponent.push_back(_levelSequences[static_cast<std::size_t>(currentIndex)]);
    activeIndex.push_back(currentIndex);
    currentIndex = (currentIndex + 1) % n;
  }
  for (GameObject* s : activeComponent) {
    s->transform().SetPosition(Vec3(0, 0, componentSpawnZ));
    s->SetActive(true);
    componentSpawnZ += componentLength;
  }
}

int LevelManager::RandomIndex() {
  const int n = static_cast<int>(_levelSequences.size());
  const int s = engine().random().RangeInt(0, n);
  // Scans on from the random start: with six segments, 1 to 4 on the road and a start of 2, it
  // returns 5. Only five or more segments guarantee a free one.
  for (int i = 0; i < n; ++i) {
    const int j = (s + i) % n;
    if (std::find(activeIndex.begin(), activeIndex.end(), j) == activeIndex.end()) return j;
  }
  return s;
}

void LevelManager::OnPhysicsStep() {
  if (_levelSequences.empty() || activeComponent.empty()) return;
  if (bike && bike->isCrashed && endless()) return;
  const float z = bike ? bike->transform().position().z : 0.0f;
  if (!(z > conditionLength)) return;

  // Drawn while the rearmost is still listed, so a free segment is never the one about to leave.
  const int i = RandomIndex();
  currentIndex = i;
  GameObject* next = _levelSequences[static_cast<std::size_t>(i)];
  activeComponent.push_back(next);
  activeIndex.push_back(i);

  next->transform().SetPosition(Vec3(0, 0, componentSpawnZ));
  componentSpawnZ += componentLength;
  next->SetActive(true);

  GameObject* rear = activeComponent.front();
  rear->transform().SetPosition(Vec3(0, 0, -300));
  rear->SetActive(false);
  activeComponent.erase(activeComponent.begin());
  activeIndex.erase(activeIndex.begin());

  conditionLength += componentLength;
}

}  // namespace kestrio
