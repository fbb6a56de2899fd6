#include "sim/Collectable.h"

#include "platform/Math.h"
#include "platform/MeshRenderer.h"
#include "platform/Physics.h"
#include "sim/BikeController.h"
#include "sim/CollectableSpawn.h"
#include "sim/RaceState.h"

namespace kestrio {

void Collectable::OnFirstEnable() {
  GameObject* player = engine().FindWithTag("Player");
  bike = player ? player->GetComponent<BikeController>() : nullptr;
  mesh_ = gameObject().GetComponent<MeshRenderer>();
  Fade();
}

// The tint's alpha blends the coin into the fog colour: 0 is all fog.
void Collectable::Fade() {
  if (!mesh_) mesh_ = gameObject().GetComponent<MeshRenderer>();
  if (!mesh_ || !bike) return;
  const float ahead = transform().position().z - bike->transform().position().z;
  mesh_->tint.a = fadeMetres > 0 ? Clamp01((shownAhead - ahead) / fadeMetres) : 1.0f;
}

void Collectable::OnFrame() {
  if (isActive) Fade();
}

// The endless half-turn loop runs only while the coin is out: a parked coin
// is not drawn, and most of the pool is parked, so it holds no tween at all.
// The trigger box ignores rotation, so a run nobody sees does without it.
void Collectable::OnEnabled() {
  if (!spin_.IsActive() && !engine().config().unseen) spin_ = engine().tweens().RotateLocal(transform(), Vec3(0, 180, 0), 1).SetLoops(-1);
}
void Collectable::OnDisabled() { spin_.Kill(); }

void Collectable::OnPhysicsStep() {
  if (!isActive || !bike) return;
  const float b = bike->transform().position().z;
  const float z = transform().position().z;
  if (z + 20 < b || z - 200 > b) HideCollectable(true);
}

void Collectable::OnTrigger(TriggerVolume& other) {
  if (!isActive || other.gameObject().tag() != "Player") return;
  if (RaceState* race = RaceState::Current()) race->events.Push(RaceEvent{RaceEventKind::Coin}, engine().time().frameCount);
  BikeController* b = bike ? bike : other.gameObject().GetComponent<BikeController>();
  if (b) b->CoinCollected();
  HideCollectable(true);
}

void Collectable::ShowCollectable(int lane, const Vec3& position) {
  curLane = lane;
  transform().SetPosition(position);
  // A pooled coin's first showing comes before its first enable.
  if (!bike)
    if (const CollectableSpawn* s = CollectableSpawn::Instance()) bike = s->bike;
  shownAhead = bike ? position.z - bike->transform().position().z : 0.0f;
  Fade();
  transform().SetLocalRotation(QuatIdentity());
  gameObject().SetActive(true);
  isActive = true;
  if (CollectableSpawn* s = CollectableSpawn::Instance()) ++s->curCount;
}

void Collectable::HideCollectable(bool self) {
  transform().SetPosition(Vec3(0, 0, -300));
  const bool wasCounted = isActive;  // a coin off the road is never counted twice
  isActive = false;
  if (self && wasCounted)
    if (CollectableSpawn* s = CollectableSpawn::Instance()) --s->curCount;
  gameObject().SetActive(false);
}

}  // namespace kestrio
