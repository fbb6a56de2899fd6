/*
 * Places its object on a sphere around a point 0.8 above the bike's position and turns it to face
 * that point. Turn edits the stored view, which OnAfterFrame reads while active is set.
 */
#include "presentation/OrbitCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/Math.h"
#include "sim/BikeController.h"
#include "sim/RaceState.h"

namespace kestrio {

void OrbitView::Turn(float yawDegrees, float pitchDegrees, float closer) {
  // Adding 360 first keeps small backward turns positive: 10 turned by -30 gives 340.
  yaw = std::fmod(yaw + yawDegrees + 360.0f, 360.0f);
  pitch = std::clamp(pitch + pitchDegrees, 3.0f, 80.0f);
  distance = std::clamp(distance - closer, 3.0f, 40.0f);
}

void OrbitCamera::OnAfterFrame() {
  if (!active) return;
  const RaceState* race = RaceState::Current();
  const BikeController* bike = race ? race->bikeController : nullptr;
  if (!bike || !bike->trans) return;
  const Vec3 target = bike->trans->position() + Vec3(0, 0.8f, 0);
  const float y = view.yaw * 3.14159265f / 180.0f, p = view.pitch * 3.14159265f / 180.0f;
  const float d = view.distance;
  const Vec3 offset(std::sin(y) * std::cos(p) * d, std::sin(p) * d, std::cos(y) * std::cos(p) * d);
  transform().SetPosition(target + offset);
  transform().SetRotation(LookRotation(-offset));
}

}  // namespace kestrio
