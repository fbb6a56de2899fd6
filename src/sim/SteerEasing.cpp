#include "sim/SteerEasing.h"

#include <algorithm>
#include <cmath>

#include "data/UserExperienceManager.h"
#include "platform/Math.h"

namespace kestrio {

float ButtonSteer(float steer, bool left, bool right, float dt) {
  const float step = 6 * dt;
  if (left && !right) return std::max(-1.0f, steer - step);
  if (right && !left) return std::min(1.0f, steer + step);
  if (steer > 0) return std::max(0.0f, steer - step);
  if (steer < 0) return std::min(0.0f, steer + step);
  return steer;
}

float SmoothSteer(float old, float steer, float damping, float dt) {
  float s = Lerp(old, steer, damping * dt);
  // The smoothing halves what is left each frame and would stall on a denormal; settle it.
  if (std::fabs(s) < 1e-6f) s = 0;
  // Steering stays locked until the first race's control tutorial has begun.
  const UserExperienceManager* ux = UserExperienceManager::Instance();
  if (!ux || !ux->ux.accrt) s = 0;
  return s;
}

}  // namespace kestrio
