// Camera projection conventions, the view override and finding the main camera.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/Camera.h"
#include "platform/Engine.h"

namespace kestrio {
namespace {

TEST(Camera, ProjectsTheLeftHandedWorldWithoutMirroring) {
  Engine engine;
  auto& cam = engine.CreateObject("cam").AddComponent<Camera>();
  cam.transform().SetPosition({0, 0, 0});
  Vec3 centre = cam.WorldToViewport({0, 0, 10}, 16.0f / 9);
  EXPECT_NEAR(centre.x, 0.5f, 1e-5);
  EXPECT_NEAR(centre.y, 0.5f, 1e-5);
  EXPECT_NEAR(centre.z, 10, 1e-4);
  EXPECT_GT(cam.WorldToViewport({1, 0, 10}, 16.0f / 9).x, 0.5f);  // right stays right
  EXPECT_GT(cam.WorldToViewport({0, 1, 10}, 16.0f / 9).y, 0.5f);  // up stays up
  EXPECT_LT(cam.WorldToViewport({0, 0, -10}, 16.0f / 9).z, 0);    // behind the camera

  // Turned a quarter to the right (yaw 90), it looks along +x.
  cam.transform().SetEulerAngles({0, 90, 0});
  Vec3 ahead = cam.WorldToViewport({10, 0, 0}, 1);
  EXPECT_NEAR(ahead.x, 0.5f, 1e-4);
  EXPECT_NEAR(ahead.z, 10, 1e-3);
  EXPECT_GT(cam.WorldToViewport({10, 0, -3}, 1).x, 0.5f);  // -z is then on its right

  // The vertical field of view: a point at the top edge of a 60 degree view.
  cam.transform().SetEulerAngles({0, 0, 0});
  cam.fieldOfView = 60;
  EXPECT_NEAR(cam.WorldToViewport({0, 10 * std::tan(30 * kDeg2Rad), 10}, 1).y, 1.0f, 1e-4);
}

TEST(Camera, ViewOverrideReplacesTheTransformUntilReset) {
  Engine engine;
  auto& cam = engine.CreateObject("cam").AddComponent<Camera>();
  cam.transform().SetPosition({0, 2, -5});
  Mat4 fromTransform = cam.viewMatrix();
  // What the shake does: a view-space offset laid over the transform's view.
  Mat4 shaken = glm::translate(Mat4(1), Vec3(-0.1f, 0, 0)) * glm::scale(Mat4(1), Vec3(1, 1, -1)) *
                cam.transform().worldToLocalMatrix();
  cam.SetViewMatrix(shaken);
  EXPECT_EQ(cam.viewMatrix(), shaken);
  cam.transform().SetPosition({50, 50, 50});  // the transform no longer matters
  EXPECT_EQ(cam.viewMatrix(), shaken);
  cam.ResetViewMatrix();
  cam.transform().SetPosition({0, 2, -5});
  EXPECT_EQ(cam.viewMatrix(), fromTransform);
}

TEST(Camera, MainPrefersTheTaggedEnabledCamera) {
  Engine engine;
  EXPECT_EQ(Camera::Main(engine), nullptr);
  auto& first = engine.CreateObject("a").AddComponent<Camera>();
  auto& tagged = engine.CreateObject("b").AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(engine), &first);
  tagged.gameObject().SetTag("MainCamera");
  EXPECT_EQ(Camera::Main(engine), &tagged);
  EXPECT_EQ(Camera::Main(), &tagged);  // through the current engine
  tagged.SetEnabled(false);
  EXPECT_EQ(Camera::Main(engine), &first);
  first.gameObject().SetActive(false);
  EXPECT_EQ(Camera::Main(engine), nullptr);
}

}  // namespace
}  // namespace kestrio
