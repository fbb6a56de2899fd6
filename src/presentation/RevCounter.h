#pragma once
// What the rev counters on the dash share: a five-gear model of their own,
// cut from the bike's top speed and independent of the bike's real gears and
// revs, and the needle it drives. A counter derives from RevCounter<Self> and
// picks its needle's sweep.
#include <cmath>
#include <string>

#include "platform/Engine.h"
#include "platform/Math.h"

namespace kestrio {

class BikeController;

namespace revcounter {
inline float CurveFactor(float f) { return 1 - (1 - f) * (1 - f); }
inline float ULerp(float from, float to, float v) { return (1 - v) * from + v * to; }
// The bike's speed in km/h, 0 without a bike (the speedometer reads it too).
float SpeedKmh(const BikeController* bike);
// The bike's top speed in km/h, 0 without a bike.
float MaxSpeedKmh(const BikeController* bike);
BikeController* BikeOn(GameObject& object);
}  // namespace revcounter

template <class Self>
class RevCounter : public ComponentOf<Self> {
 public:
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
  float CurrentSpeed() const { return revcounter::SpeedKmh(bike); }  // km/h
  float MaxSpeed() const { return maxSpeed; }
  void SetRevs(float revs) { revs_ = revs; }

  // Runs after the bike's own creation step, which takes the top speed from the record.
  void OnCreate() override {
    if (!spikeName.empty()) spikeTrans = this->transform().Find(spikeName);
    bike = revcounter::BikeOn(this->gameObject());
    maxSpeed = revcounter::MaxSpeedKmh(bike);
  }

 protected:
  // One frame: needle first (it shows last frame's revs), then the revs, then
  // the gear change. sweep is the needle's degrees per unit of revs.
  void Step(float sweep, float dt) {
    targetRotation = Revs() * sweep;
    currentRotation = Lerp(currentRotation, targetRotation, 10 * dt);
    if (spikeTrans) spikeTrans->SetLocalRotation(QuatEuler(0, 0, -currentRotation));

    const float s = maxSpeed != 0 ? std::fabs(CurrentSpeed() / maxSpeed) : 0.0f;
    const float g = 1.0f / static_cast<float>(NoOfGears);
    const float gear = static_cast<float>(m_GearNum);
    const float target = InverseLerp(g * gear, g * (gear + 1), s);
    m_GearFactor = Lerp(m_GearFactor, target, 5 * dt);

    const float n = gear / static_cast<float>(NoOfGears);
    const float low = revcounter::ULerp(0, m_RevRangeBoundary, revcounter::CurveFactor(n));
    const float high = revcounter::ULerp(m_RevRangeBoundary, 1, n);
    SetRevs(revcounter::ULerp(low, high, m_GearFactor));

    const int old = m_GearNum;
    if (m_GearNum > 0 && s < g * static_cast<float>(m_GearNum)) --m_GearNum;
    if (s > g * static_cast<float>(old + 1) && m_GearNum < NoOfGears - 1) ++m_GearNum;
  }

 private:
  float revs_ = 0;
};

}  // namespace kestrio
