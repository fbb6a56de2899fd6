#pragma once
// The five-gear model shared by the rev counters: their own gears cut from
// the bike's top speed, independent of the bike's real gears and revs. Each
// counter keeps the fields; these steps work on them.
#include <cmath>

#include "platform/Math.h"

namespace kestrio::revcounter {

inline float CurveFactor(float f) { return 1 - (1 - f) * (1 - f); }
inline float ULerp(float from, float to, float v) { return (1 - v) * from + v * to; }

// One frame of a counter R (RPM1, RPM3): needle first (it shows last frame's
// revs), then the revs, then the gear change.
template <class R>
void Frame(R& r, float sweep, float dt) {
  r.targetRotation = r.Revs() * sweep;
  r.currentRotation = Lerp(r.currentRotation, r.targetRotation, 10 * dt);
  if (r.spikeTrans) r.spikeTrans->SetLocalRotation(QuatEuler(0, 0, -r.currentRotation));

  const float s = r.maxSpeed != 0 ? std::fabs(r.CurrentSpeed() / r.maxSpeed) : 0.0f;
  const float g = 1.0f / static_cast<float>(R::NoOfGears);
  const float gear = static_cast<float>(r.m_GearNum);
  const float target = InverseLerp(g * gear, g * (gear + 1), s);
  r.m_GearFactor = Lerp(r.m_GearFactor, target, 5 * dt);

  const float n = gear / static_cast<float>(R::NoOfGears);
  const float low = ULerp(0, r.m_RevRangeBoundary, CurveFactor(n));
  const float high = ULerp(r.m_RevRangeBoundary, 1, n);
  r.SetRevs(ULerp(low, high, r.m_GearFactor));

  const int old = r.m_GearNum;
  if (r.m_GearNum > 0 && s < g * static_cast<float>(r.m_GearNum)) --r.m_GearNum;
  if (s > g * static_cast<float>(old + 1) && r.m_GearNum < R::NoOfGears - 1) ++r.m_GearNum;
}

}  // namespace kestrio::revcounter
