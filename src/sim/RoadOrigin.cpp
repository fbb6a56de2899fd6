#include "sim/RoadOrigin.h"

#include <cmath>

#include "platform/ui/UiCanvas.h"
#include "sim/BikeController.h"
#include "sim/LevelManager.h"

namespace kestrio {

void RoadOrigin::OnCreate() { duplicate_ = !ClaimInstance(this); }

void RoadOrigin::OnFirstEnable() {
  if (duplicate_) return;
  GameObject* player = engine().FindWithTag("Player");
  bike = player ? player->GetComponent<BikeController>() : nullptr;
  level = gameObject().GetComponent<LevelManager>();
  if (!level) level = engine().FindComponent<LevelManager>();
  hook_ = engine().AddBetweenFrames([this](Engine&) {
    if (const float dz = DueShift(); dz > 0) Shift(dz);
  });
}

void RoadOrigin::OnDestroyed() {
  if (hook_) engine().RemoveBetweenFrames(hook_);
  hook_ = 0;
  ReleaseInstance(this);
}

float RoadOrigin::DueShift() const {
  if (!bike) return 0;
  const float z = bike->transform().position().z;
  if (!(z > threshold)) return 0;
  const float segment = level && level->componentLength > 0 ? level->componentLength : 1.0f;
  // Whole segments keep every piece of scenery on its own grid, and since the
  // shift is less than z, each moved position is exact in float.
  return std::floor(z / segment) * segment;
}

void RoadOrigin::Shift(float dz) {
  // Only what is out on the road: parked objects get a fresh place when they
  // come back. The persistent managers and the screens' canvases stay put.
  for (const auto& o : engine().objects()) {
    GameObject& obj = *o;
    if (obj.isTemplate() || obj.isDestroyed() || obj.keepsAcrossScenes() || !obj.activeInHierarchy()) continue;
    Transform& t = obj.transform();
    if (t.parent() || obj.GetComponent<UiCanvas>()) continue;
    Vec3 p = t.localPosition();
    p.z -= dz;
    t.SetLocalPosition(p);
  }
  if (level) {
    level->componentSpawnZ -= dz;
    level->conditionLength -= dz;
  }
  if (bike) bike->originZ += dz;
  shifted += dz;
  ++shifts;
}

}  // namespace kestrio
