#pragma once
// Trigger volumes (axis-aligned boxes in world space) and a tiny rigid body.
#include "platform/GameObject.h"

namespace kestrio {

// A box around the object's world position. Contacts are looked for between
// each volume marked `detector` and every other active volume; when a pair
// begins to overlap in a physics step, both sides' components get OnTrigger.
class TriggerVolume : public ComponentOf<TriggerVolume> {
 public:
  Vec3 center{0, 0, 0};       // offset from the object's position
  Vec3 halfExtents{0.5f, 0.5f, 0.5f};
  bool detector = false;      // moving things that look for contacts (the bike)

  Vec3 WorldMin() const;
  Vec3 WorldMax() const;
  void WorldBox(Vec3& min, Vec3& max) const;
  bool Overlaps(const TriggerVolume& other) const;
};

// Moved by the physics step: velocity (units/s), gravity, spin (degrees/s about each axis).
class RigidBody : public ComponentOf<RigidBody> {
 public:
  Vec3 velocity{0, 0, 0};
  Vec3 angularVelocity{0, 0, 0};  // degrees per second, world axes
  bool useGravity = true;
  bool kinematic = false;         // not moved by the step
  float drag = 0;
  float angularDrag = 0.05f;
  float floorY = 0;               // lands on this height instead of falling forever
  bool hasFloor = true;

  void AddVelocityChange(const Vec3& dv) { velocity += dv; }
  void AddAngularVelocityChange(const Vec3& dw) { angularVelocity += dw; }
  void OnPhysicsStep() override;
};

}  // namespace kestrio
