/*
 * Gives trigger volumes their world boxes and overlap test, and moves rigid bodies by one fixed
 * step. A box follows its object's position and scale but not its rotation, so it stays
 * axis-aligned. A body's step first changes velocity by gravity and drag, then moves and lands it,
 * and turns it last.
 */
#include "platform/Physics.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/Engine.h"

namespace kestrio {

Vec3 TriggerVolume::WorldMin() const {
  const Transform& t = gameObject().transform();
  // The absolute value keeps min below max when an axis is mirrored by a negative scale.
  Vec3 s = glm::abs(t.lossyScale());
  return t.position() + center - halfExtents * s;
}

Vec3 TriggerVolume::WorldMax() const {
  const Transform& t = gameObject().transform();
  Vec3 s = glm::abs(t.lossyScale());
  return t.position() + center + halfExtents * s;
}

void TriggerVolume::WorldBox(Vec3& min, Vec3& max) const {
  const Transform& t = gameObject().transform();
  Vec3 c = t.position() + center;
  Vec3 h = halfExtents * glm::abs(t.lossyScale());
  min = c - h;
  max = c + h;
}

bool TriggerVolume::Overlaps(const TriggerVolume& other) const {
  Vec3 a0, a1, b0, b1;
  WorldBox(a0, a1);
  other.WorldBox(b0, b1);
  // Boxes that merely touch count as overlapping.
  return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

void RigidBody::OnPhysicsStep() {
  if (kinematic) return;
  const float dt = engine().time().fixedDeltaTime;
  constexpr float kGravity = -9.81f;
  if (useGravity) velocity.y += kGravity * dt;
  // Clamped at zero so a large drag stops the body instead of reversing it.
  velocity *= std::max(0.0f, 1.0f - drag * dt);
  angularVelocity *= std::max(0.0f, 1.0f - angularDrag * dt);

  Transform& t = transform();
  Vec3 pos = t.position() + velocity * dt;
  bool grounded = false;
  if (hasFloor && pos.y < floorY) {
    pos.y = floorY;
    if (velocity.y < 0) velocity.y = 0;
    grounded = true;
  }
  if (grounded) {
    // Sliding on the floor: friction takes out speed and spin.
    constexpr float kFloorDamping = 3.0f;
    float k = std::max(0.0f, 1.0f - kFloorDamping * dt);
    velocity.x *= k;
    velocity.z *= k;
    angularVelocity *= k;
  }
  t.SetPosition(pos);

  float speed = glm::length(angularVelocity);
  // Also keeps the division for the axis away from zero.
  if (speed > 1e-6f) {
    Quat spin = QuatAngleAxis(speed * dt, angularVelocity / speed);  // world axes: applied on the left
    t.SetRotation(glm::normalize(spin * t.rotation()));
  }
}

}  // namespace kestrio
