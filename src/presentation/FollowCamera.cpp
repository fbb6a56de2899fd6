#include "presentation/FollowCamera.h"

#include "platform/Physics.h"

namespace kestrio {

void FollowCamera::Crash() {
  crashView = true;
  ++crashCalls;
}

void FollowCamera::Respawn() {
  crashView = false;
  ++respawnCalls;
  // The head body is parked off the road until the next crash.
  if (GameObject* head = engine().FindWithTag("Head")) {
    head->transform().SetPosition(Vec3(0, 10, -300));
    head->transform().SetRotation(QuatIdentity());
    if (RigidBody* rb = head->GetComponent<RigidBody>()) rb->velocity = Vec3(0, 0, 0);
  }
}

}  // namespace kestrio
