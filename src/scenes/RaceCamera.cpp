#include "scenes/RaceCamera.h"

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "presentation/CameraShake.h"

namespace kestrio {

GameObject& BuildRaceCamera(Engine& engine) {
  GameObject& cameraObject = engine.CreateObject("Main Camera");
  cameraObject.SetTag("MainCamera");
  cameraObject.transform().SetPosition(Vec3(0, 2.5f, -6));
  Camera& camera = cameraObject.AddComponent<Camera>();
  camera.fieldOfView = 55;
  camera.nearClip = 0.1f;
  camera.farClip = 600;
  cameraObject.AddComponent<CameraShake>();

  // Thrown at the bike's speed in a crash: drag keeps the tumble near the
  // streamed road and the floor lands it on the tarmac.
  GameObject& head = engine.CreateObject("Head");
  head.SetTag("Head");
  head.transform().SetPosition(Vec3(0, 10, -300));
  RigidBody& body = head.AddComponent<RigidBody>();
  body.useGravity = true;
  body.drag = 0.9f;
  body.angularDrag = 0.35f;
  body.floorY = 0.3f;
  return cameraObject;
}

}  // namespace kestrio
