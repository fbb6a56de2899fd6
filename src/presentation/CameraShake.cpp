/*
 * Eases the shake levels toward their targets after each frame, derives an offset and a tilt from
 * the shared phase in timer, and writes both into the camera's view matrix. ApplyView reuses the
 * stored shake without advancing it, so it can run again once the camera has moved.
 */
#include "presentation/CameraShake.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/Camera.h"

namespace kestrio {

void CameraShake::OnFirstEnable() {
  race_.Listen(this);
  mainCamera = gameObject().GetComponent<Camera>();
  if (!mainCamera) mainCamera = Camera::Main(engine());
  cameraTrans = mainCamera ? &mainCamera->transform() : &transform();
  random_.Seed(engine().config().seed ^ 0xc2b2ae3d27d4eb4full);
}

Quat CameraShake::NormalizeQuaternion(const Quat& q) {
  const float n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  // A zero-length quaternion has no direction to keep, so it becomes no rotation instead of
  // dividing by zero.
  if (n <= 0) return QuatIdentity();
  return Quat(q.w / n, q.x / n, q.y / n, q.z / n);
}

void CameraShake::OnAfterFrame() {
  const float dt = engine().time().deltaTime;
  curShakeAmount = Lerp(curShakeAmount, targetShakeAmount, damping * dt);
  curRotationAmount = Lerp(curRotationAmount, targetRotationAmount, damping * dt);
  curShakeSpeed = Lerp(curShakeSpeed, targetShakeSpeed, damping * dt);
  timer += dt * curShakeSpeed;

  const float s = std::sin(timer), c = std::cos(timer);
  shakePosition = Vec3(xval * s, yval * c, zval * s) * curShakeAmount;
  shakeRotation = NormalizeQuaternion(QuatEuler(Vec3(xval * c, yval * s, zval * c) * curRotationAmount));
  ApplyView();

  // The axis signs are 0 until the first redraw, so there is no shake before it. At 20 radians per
  // second a 1/60 s frame adds 0.33, which redraws them every frame.
  if (timer > 0.3f) {
    timer = 0;
    randomPoint = random_.InsideUnitSphere();
    xval = randomPoint.x > 0.5f ? 1.0f : -1.0f;
    yval = randomPoint.y > 0.5f ? 1.0f : -1.0f;
    zval = randomPoint.z > 0.5f ? 1.0f : -1.0f;
  }
}

void CameraShake::ApplyView() {
  if (!mainCamera || !cameraTrans) return;
  const Mat4 translate = glm::translate(Mat4(1.0f), -shakePosition);
  const Mat4 rotate = glm::mat4_cast(shakeRotation);
  const Mat4 mirror = glm::scale(Mat4(1.0f), Vec3(1, 1, -1));
  // Applied right to left: world to camera space, z flipped, then tilt and offset, so the shake
  // acts along the view's axes.
  mainCamera->SetViewMatrix(translate * rotate * mirror * cameraTrans->worldToLocalMatrix());
}

}  // namespace kestrio
