#pragma once
// The camera the renderer draws from. It looks along its object's +z; its
// view matrix maps world to a right-handed view space looking down -z.
#include <optional>

#include "platform/GameObject.h"

namespace kestrio {

struct CameraView;

class Camera : public ComponentOf<Camera> {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000;
  // Sky gradient: zenith above, horizon at eye level (also the fog colour).
  Color skyTopColor{0.24f, 0.47f, 0.82f, 1};
  Color skyHorizonColor{0.78f, 0.86f, 0.93f, 1};
  Color clearColor{0.78f, 0.86f, 0.93f, 1};  // behind everything when the sky is off
  bool drawSky = true;

  // Replaces the view matrix derived from the transform until reset.
  std::optional<Mat4> viewMatrixOverride;
  void SetViewMatrix(const Mat4& view) { viewMatrixOverride = view; }
  void ResetViewMatrix() { viewMatrixOverride.reset(); }

  Mat4 viewMatrix() const;                        // the override, else Scale(1,1,-1) * world-to-local
  Mat4 projectionMatrix(float aspect) const;      // right-handed, clip z in [-1, 1]
  // The same projection for any camera settings; unusable values are pulled into range.
  static Mat4 Projection(float fieldOfView, float aspect, float nearClip, float farClip);
  Vec3 WorldToViewport(const Vec3& world, float aspect) const;  // x, y in 0..1 (y up), z = view depth

  // The enabled camera tagged "MainCamera", else the first enabled camera
  // of the current engine, else null.
  static Camera* Main();
  static Camera* Main(const Engine& engine);

  // The renderer's view of this camera.
  CameraView view() const;
};

}  // namespace kestrio
