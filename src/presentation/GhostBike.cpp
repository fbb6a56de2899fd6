/*
 * Builds a see-through bike from a body and a handlebar model and poses it after each frame from
 * the rider's GhostPose. The bar is a child of the body, so it follows the body and adds only its
 * own steering turn.
 */
#include "presentation/GhostBike.h"

#include "platform/Engine.h"
#include "platform/MeshRenderer.h"
#include "sim/BikeController.h"
#include "sim/GhostRider.h"
#include "sim/RaceState.h"

namespace kestrio {

MeshRenderer* GhostBike::AddPart(GameObject& object, const std::string& model) {
  MeshRenderer& part = object.AddComponent<MeshRenderer>(model, kTint);
  part.tintAll = true;
  part.translucent = true;
  return &part;
}

// Up to 1 m behind, or anywhere ahead, this gives 1; at 3 m it gives 0.5, and from 5 m on 0.
float GhostBike::Fade(float behind) { return 1.0f - Clamp01((behind - kFadeFrom) / kFadeOver); }

void GhostBike::OnFirstEnable() {
  if (!rider) rider = gameObject().GetComponent<GhostRider>();
  race_ = RaceState::Current();
  GameObject& model = engine().CreateObject("GhostModel", &gameObject());
  body_ = AddPart(model, bodyModel_);
  GameObject& bar = engine().CreateObject("GhostHandlebar", &model);
  bar.transform().SetLocalPosition(barPivot_);
  bar_ = AddPart(bar, barModel_);
  barTurn_ = &bar.transform();
  // Poses the new parts at once, so they do not wait at their default placement for the next
  // update.
  OnAfterFrame();
}

void GhostBike::OnAfterFrame() {
  if (!rider) return;
  const GhostPose& pose = rider->pose();
  // The road is kept near the world's origin by moving it back under the
  // player's bike: the ghost's world z is its road distance less that shift.
  const BikeController* bike = race_ ? race_->bikeController : nullptr;
  const double origin = bike ? bike->originZ : 0.0;
  // The subtraction is done in double and only the difference is narrowed, which keeps precision
  // far down the road.
  transform().SetPosition(Vec3(pose.x, 0, static_cast<float>(pose.z - origin)));
  transform().SetRotation(QuatEuler(0, pose.heading, pose.roll));
  if (barTurn_) barTurn_->SetLocalRotation(QuatEuler(0, 0, -pose.steer * kBarTurn));
  const float fade = bike ? Fade(static_cast<float>(bike->RoadZ() - pose.z)) : 1.0f;
  for (MeshRenderer* part : {body_, bar_}) {
    if (!part) continue;
    part->tint.a = kTint.a * fade;
    part->visible = fade > 0;
  }
}

}  // namespace kestrio
