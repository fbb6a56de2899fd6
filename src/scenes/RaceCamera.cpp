#include "scenes/RaceCamera.h"

#include "platform/Camera.h"
#include "platform/ParticleEffect.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "presentation/CameraShake.h"
#include "flow/GameManager.h"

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

  // The speed lines seen from this camera: short, faint streaks around the
  // view's edges (at 300 km/h the race sets a start speed of 450, so a long
  // streak would cross half the sky).
  if (const GameManager* gm = engine.FindComponent<GameManager>(); gm && gm->speed) {
    ParticleEffect& lines = *gm->speed;
    lines.streakSeconds = 0.008f;
    lines.lifetime = 0.35f;
    lines.area = Vec3(6, 3, 4);
    lines.areaCentre = Vec3(0, 2, 30);
    lines.holeRadius = 2.2f;
    lines.color = Color(1, 1, 1, 0.35f);
  }
  return cameraObject;
}

}  // namespace kestrio
