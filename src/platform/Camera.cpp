/*
 * Turns an object's transform and lens settings into matrices and a view record, and finds the
 * main camera by scanning the engine's objects. WorldToViewport goes through the same two matrix
 * methods, so it follows a view override too.
 */
#include "platform/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/Engine.h"
#include "platform/Renderer.h"

namespace kestrio {

Mat4 Camera::viewMatrix() const {
  if (viewMatrixOverride) return *viewMatrixOverride;
  // A point at local z 5, ahead of the camera, gets view z −5.
  return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * transform().worldToLocalMatrix();
}

Mat4 Camera::Projection(float fieldOfView, float aspect, float nearClip, float farClip) {
  // A nearClip of 0 becomes 0.001, and a farClip not beyond it becomes near + 1, so the depth
  // range is never empty.
  float nearZ = nearClip > 0.001f ? nearClip : 0.001f;
  float farZ = farClip > nearZ ? farClip : nearZ + 1;
  float fov = Clamp(fieldOfView, 1.0f, 179.0f);
  return glm::perspective(fov * kDeg2Rad, aspect > 0 ? aspect : 1.0f, nearZ, farZ);
}

Mat4 Camera::projectionMatrix(float aspect) const { return Projection(fieldOfView, aspect, nearClip, farClip); }

Vec3 Camera::WorldToViewport(const Vec3& world, float aspect) const {
  Vec4 view = viewMatrix() * Vec4(world, 1);
  Vec4 clip = projectionMatrix(aspect) * view;
  if (clip.w == 0) return {0, 0, -view.z};
  // Maps −1..1 to 0..1. A negative z means the point lies behind the camera, where x and y come
  // out mirrored.
  return {clip.x / clip.w * 0.5f + 0.5f, clip.y / clip.w * 0.5f + 0.5f, -view.z};
}

CameraView Camera::view() const {
  CameraView v;
  v.view = viewMatrix();
  v.fieldOfView = fieldOfView;
  v.nearClip = nearClip;
  v.farClip = farClip;
  v.skyTop = skyTopColor;
  v.skyHorizon = skyHorizonColor;
  v.clear = clearColor;
  v.drawSky = drawSky;
  return v;
}

Camera* Camera::Main(const Engine& engine) {
  Camera* first = nullptr;
  for (auto& o : engine.objects()) {
    if (o->isTemplate() || o->isDestroyed() || !o->activeInHierarchy()) continue;
    auto* cam = o->GetComponent<Camera>();
    if (!cam || !cam->enabled()) continue;
    if (o->tag() == "MainCamera") return cam;
    // Kept as the fallback while the scan goes on, since a tagged camera may come later.
    if (!first) first = cam;
  }
  return first;
}

Camera* Camera::Main() {
  Engine* e = Engine::Current();
  return e ? Main(*e) : nullptr;
}

}  // namespace kestrio
