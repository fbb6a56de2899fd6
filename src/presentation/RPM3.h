#pragma once
// A rev counter on the bike's dash: its needle sweeps 175 degrees per unit
// of revs, which come from the counter's own five-gear model on the bike's speed.
#include <string>

#include "platform/Engine.h"

namespace kestrio {

class BikeController;

class RPM3 : public ComponentOf<RPM3> {
 public:
  static constexpr float kSweep = 175;  // degrees per unit of revs
  static constexpr int NoOfGears = 5;

  Transform* spikeTrans = nullptr;  // the needle; found by spikeName at creation
  std::string spikeName;            // a path below this object ("Model/Dash/RevNeedle")
  float targetRotation = 0;
  float currentRotation = 0;
  float maxSpeed = 0;  // km/h
  BikeController* bike = nullptr;
  float m_RevRangeBoundary = 1;
  int m_GearNum = 0;
  float m_GearFactor = 0;

  float Revs() const { return revs_; }
  float CurrentSpeed() const;  // km/h
  float MaxSpeed() const { return maxSpeed; }
  void SetRevs(float revs) { revs_ = revs; }

  void OnCreate() override;
  void OnFrame() override;

 private:
  float revs_ = 0;
};

}  // namespace kestrio
