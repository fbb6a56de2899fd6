#include "scenes/BikeStand.h"

#include "data/GameData.h"

#include <cmath>
#include <string>

#include "data/BikeManager.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/MeshRenderer.h"
#include "scenes/BikeModels.h"

namespace kestrio {

namespace {

// The camera stands in front of the plinth, a little above the rider's head.
constexpr float kCameraDistance = 5.4f;
constexpr float kCameraHeight = 1.9f;
constexpr float kLookAtHeight = 0.6f;
constexpr float kDeckTop = 0.012f;  // models/garage/plinth
// The plinth starts turned so the first look is from the bike's front right.
constexpr float kStartAngle = 304;

// Model numbers wrap while object names do not: catalogue index 10 becomes "Bike10" but draws
// model 1 again.
GameObject& BuildBike(Engine& engine, GameObject& parent, int bikeIndex) {
  const int number = BikeModelNumber(bikeIndex);
  GameObject& bike = engine.CreateObject("Bike" + std::to_string(bikeIndex), &parent);
  bike.transform().SetLocalPosition(Vec3(0, kDeckTop, 0));
  bike.AddComponent<MeshRenderer>(BikeBodyModel(number));
  GameObject& bar = engine.CreateObject("Handlebar", &bike);
  bar.transform().SetLocalPosition(Vec3(kBikeBarPivot[0], kBikeBarPivot[1], kBikeBarPivot[2]));
  bar.AddComponent<MeshRenderer>(BikeBarModel(number));
  return bike;
}

}  // namespace

void BikeStand::Show(int bikeIndex) {
  // Everything outside the catalogue collapses to -1, for which BikeModel returns null: the old
  // bike is hidden and nothing replaces it.
  const int next = bikeIndex >= 0 && bikeIndex < bikeCount() ? bikeIndex : -1;
  if (next == shown_) return;
  if (GameObject* old = BikeModel(shown_)) old->SetActive(false);
  if (GameObject* bike = BikeModel(next)) bike->SetActive(true);
  shown_ = next;
}

GameObject* BikeStand::BikeModel(int bikeIndex) const {
  if (bikeIndex < 0 || bikeIndex >= bikeCount()) return nullptr;
  return bikes_[static_cast<std::size_t>(bikeIndex)];
}

void BikeStand::AimCamera(Transform& camera, float sideways) const {
  // The drop from 1.9 to 0.6 over 5.4 gives a downward pitch of about 13.5 degrees. The yaw of 180
  // is needed because the camera stands on the plinth's +Z side and looks back along -Z.
  const float pitch = std::atan2(kCameraHeight - kLookAtHeight, kCameraDistance) * kRad2Deg;
  const Quat rotation = QuatEuler(pitch, 180, 0);
  camera.SetRotation(rotation);
  // The sideways offset is rotated into the camera's own right, which the half turn makes world
  // -X. Only the stand's position is used, so turning the root does not carry the camera round.
  camera.SetPosition(transform().position() + Vec3(0, kCameraHeight, kCameraDistance) + rotation * Vec3(sideways, 0, 0));
}

void BikeStand::OnFrame() {
  if (!turntable_) return;
  angle_ = std::fmod(angle_ + degreesPerSecond * engine().time().deltaTime, 360.0f);
  // fmod keeps the sign of its input, so a negative turn speed can leave -5 here, which becomes
  // 355.
  if (angle_ < 0) angle_ += 360;
  turntable_->transform().SetLocalRotation(QuatEuler(0, angle_, 0));
}

GameObject& CreateBikeStand(Engine& engine) { return CreateBikeStand(engine, GameData::Current().bikes); }

GameObject& CreateBikeStand(Engine& engine, const BikeManager* bikes) {
  GameObject& root = engine.CreateObject("BikeStand");
  engine.CreateObject("Floor", &root).AddComponent<MeshRenderer>("models/garage/floor");
  GameObject& turntable = engine.CreateObject("Turntable", &root);
  turntable.AddComponent<MeshRenderer>("models/garage/plinth");

  BikeStand& stand = root.AddComponent<BikeStand>();
  stand.turntable_ = &turntable;
  stand.angle_ = kStartAngle;
  turntable.transform().SetLocalRotation(QuatEuler(0, kStartAngle, 0));

  const int count = bikes ? static_cast<int>(bikes->bikeUI.size()) : kBikeModelCount;
  stand.bikes_.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    GameObject& bike = BuildBike(engine, turntable, i);
    bike.SetActive(false);
    stand.bikes_.push_back(&bike);
  }
  stand.Show(bikes ? bikes->curBike : 0);

  // The scene's main camera frames the stand when there is one; else the stand brings its own.
  GameObject* cameraObject = engine.FindWithTag("MainCamera");
  Camera* camera = cameraObject ? cameraObject->GetComponent<Camera>() : nullptr;
  if (!camera) {
    cameraObject = &engine.CreateObject("BikeStandCamera", &root);
    cameraObject->SetTag("MainCamera");
    camera = &cameraObject->AddComponent<Camera>();
  }
  camera->fieldOfView = 38;
  camera->nearClip = 0.1f;
  camera->farClip = 400;
  // A dim garage backdrop rather than the open sky; the fog fades the floor
  // into it. The backdrop is the clear itself: the interface's header hides
  // where a sky would darken, and a dome would shade the whole upper screen.
  camera->skyTopColor = Color(0.07f, 0.08f, 0.11f, 1);
  camera->skyHorizonColor = Color(0.26f, 0.28f, 0.33f, 1);
  camera->clearColor = camera->skyHorizonColor;
  camera->drawSky = false;
  stand.camera_ = cameraObject;
  stand.AimCamera(cameraObject->transform());
  return root;
}

}  // namespace kestrio
