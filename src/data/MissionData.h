#pragma once
// One career mission (or the Endless record built in code). All fields but
// state come from the catalogue; state is saved progress.
#include <vector>

#include "data/Enums.h"

namespace kestrio {

struct TargetCheckpoint {
  float bonusTime = 0;       // seconds added when reached
  float targetDistance = 0;  // km from the previous checkpoint (or the start)

  template <class V>
  void Visit(V& v) {
    v("bonusTime", bonusTime);
    v("targetDistance", targetDistance);
  }
};

struct MissionData {
  Enums::MissionType type = Enums::MissionType::Ride;
  Enums::MissionState state = Enums::MissionState::Locked;
  float timeCounter = 0;     // seconds on the clock at the start
  float targetDistance = 0;  // km
  int targetCombo = 0;
  int targetOvertake = 0;
  std::vector<TargetCheckpoint> targetCheckpoint;
  int minDensity = 0;
  int maxDensity = 0;
  float densityTime = 0;
  float minSpawnTime = 0;
  int missionReward = 0;
  float neededPower = 0;
  float recommendedPower = 0;

  template <class V>
  void Visit(V& v) {
    v("type", type);
    v("state", state);
    v("timeCounter", timeCounter);
    v("targetDistance", targetDistance);
    v("targetCombo", targetCombo);
    v("targetOvertake", targetOvertake);
    v("targetCheckpoint", targetCheckpoint);
    v("minDensity", minDensity);
    v("maxDensity", maxDensity);
    v("densityTime", densityTime);
    v("minSpawnTime", minSpawnTime);
    v("missionReward", missionReward);
    v("neededPower", neededPower);
    v("recommendedPower", recommendedPower);
  }
};

}  // namespace kestrio
