#include "presentation/FollowCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/Camera.h"
#include "platform/Physics.h"
#include "presentation/CameraShake.h"
#include "sim/BikeController.h"
#include "sim/InputController.h"

namespace kestrio {

void FollowCamera::OnRaceEvent(const RaceEvent& e) {
  if (e.kind == RaceEventKind::Crash) Crash();
  else if (e.kind == RaceEventKind::Ride) Respawn();
}

void FollowCamera::OnCreate() {
  // A copied template still points at the template's anchor: look it up again.
  if (!anchorName.empty())
    if (Transform* anchor = transform().Find(anchorName)) parentTrans = anchor;
}

void FollowCamera::OnFirstEnable() {
  race_.Listen(this);
  Engine& e = engine();
  camera_ = Camera::Main(e);
  if (camera_) cameraTrans = &camera_->transform();
  else if (GameObject* cam = e.FindWithTag("MainCamera")) cameraTrans = &cam->transform();
  shake_ = cameraTrans ? cameraTrans->gameObject().GetComponent<CameraShake>() : nullptr;
  bike = gameObject().GetComponent<BikeController>();
  if (const RaceState* race = RaceState::Current())
    controls = race->controls ? race->controls : static_cast<const RaceInputSource*>(race->inputController);
  head = e.FindWithTag("Head");
  headTrans = head ? &head->transform() : nullptr;
  headRB = head ? head->GetComponent<RigidBody>() : nullptr;
  // Hang the camera on the head once now, so the head's child list has room
  // and the first crash of the race allocates nothing.
  if (headTrans && cameraTrans) {
    cameraTrans->SetParent(headTrans, true);
    cameraTrans->SetParent(nullptr, true);
  }
  random_.Seed(e.config().seed ^ 0x9e3779b97f4a7c15ull);
  torqueDir = random_.RangeInt(0, 100);
}

void FollowCamera::OnAfterFrame() {
  if (!bike || !cameraTrans || !parentTrans || bike->isCrashed) return;
  const float v = bike->CurrentSpeed();
  const float dt = engine().time().deltaTime;

  // Braking creep.
  const float limit = std::min(braking * v * 0.00001f, 0.15f);
  if (controls && controls->Read().brake)
    forwardDistance = Lerp(forwardDistance, limit, 4.5f * dt);
  else
    forwardDistance = Lerp(forwardDistance, 0, 0.5f * dt);

  // Field of view, and the forward shift read back from the camera.
  const float fov = Clamp(v * 0.0333f + 55, 55, 65);
  float shownFov = fov;
  if (camera_) {
    camera_->fieldOfView = fov;
    shownFov = camera_->fieldOfView;
  }
  const float z = forwardDistance + (shownFov - 55) / 100;

  // Sideways.
  const float aim = Clamp(bike->curStrafe, -0.18f, 0.18f) + currentLookAngle * 0.004f;
  const float x = Lerp(oldStrafeX, aim, strafeDamping * dt);

  // Pitch and roll follow the anchor with a lag; the heading holds the look angle.
  const Quat q = QuatLerp(cameraTrans->rotation(), parentTrans->rotation(), Clamp01(strafeDamping * dt));
  const Vec3 euler = EulerAngles(q);
  currentLookAngle = Lerp(currentLookAngle, targetLookAngle, 4 * dt);
  cameraTrans->SetRotation(QuatEuler(euler.x, currentLookAngle, euler.z));

  const Vec3 anchor = parentTrans->position();
  cameraTrans->SetPosition(Vec3(anchor.x + x, anchor.y + offset.y, anchor.z + z));
  oldStrafeX = x;

  // The shake may have run earlier in this frame: lay it over the new placement.
  if (shake_) shake_->ApplyView();
}

Vec3 FollowCamera::CalculateCrash(const Vec3& target, const Vec3& origin, float /*time*/) { return target - origin; }

void FollowCamera::Crash() {
  crashView = true;
  if (!headTrans || !cameraTrans) return;
  headTrans->SetPosition(cameraTrans->position());
  headTrans->SetRotation(cameraTrans->rotation());
  cameraTrans->SetParent(headTrans, true);

  const float speed = bike ? bike->curSpeed : 0.0f;
  const float tilt = controls ? controls->Read().steer : 0.0f;
  const Vec3 target = headTrans->position();
  const Vec3 origin = target - Vec3(tilt * 0.2f, 0.25f, 1) * speed;
  if (headRB) headRB->velocity = CalculateCrash(target, origin, 0);

  const Vec3 r = random_.InsideUnitSphere();
  const int k = torqueDir % 3;
  ++torqueDir;
  const Vec3 torque = headTrans->right() * 10.0f + Vec3(r.x, r.y, static_cast<float>(k - 1) * 5);
  // The torque is in radians per second; the body spins in degrees per second.
  if (headRB) headRB->AddAngularVelocityChange(torque * kRad2Deg);
}

void FollowCamera::Respawn() {
  crashView = false;
  if (cameraTrans) {
    cameraTrans->SetParent(nullptr, true);
    if (parentTrans) {
      cameraTrans->SetPosition(parentTrans->position());
      cameraTrans->SetRotation(parentTrans->rotation());
    }
  }
  if (headRB) headRB->velocity = Vec3(0, 0, 0);
  if (headTrans) {
    headTrans->SetPosition(Vec3(0, 10, -300));
    headTrans->SetRotation(QuatIdentity());
  }
}

}  // namespace kestrio
