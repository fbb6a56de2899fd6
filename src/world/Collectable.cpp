/*
 * Moves a pooled coin between the road and its parking place. ShowCollectable places it and adds
 * it to CollectableSpawn's curCount; after that the physics step or the player's touch sends it
 * back through HideCollectable, which takes it off the count. Both ways back test isActive first,
 * so a parked coin is ignored.
 */
#include "world/Collectable.h"

#include "platform/Physics.h"
#include "presentation/AudioManager.h"
#include "race/BikeController.h"
#include "world/CollectableSpawn.h"

namespace kestrio {

void Collectable::OnFirstEnable() {
  // One endless half-turn loop per coin, started once; it keeps its pooled slot all race.
  spin_ = engine().tweens().RotateLocal(transform(), Vec3(0, 180, 0), 1).SetLoops(-1);
  GameObject* player = engine().FindWithTag("Player");
  bike = player ? player->GetComponent<BikeController>() : nullptr;
}

void Collectable::OnPhysicsStep() {
  if (!isActive || !bike) return;
  const float b = bike->transform().position().z;
  const float z = transform().position().z;
  // With the bike at z 500 the coin stays while its z is between 480 and 700.
  if (z + 20 < b || z - 200 > b) HideCollectable(true);
}

void Collectable::OnTrigger(TriggerVolume& other) {
  if (!isActive || other.gameObject().tag() != "Player") return;
  if (AudioManager* audio = AudioManager::Instance()) audio->Collect();
  // Falls back on the object that touched the coin when the first enable found no bike.
  BikeController* b = bike ? bike : other.gameObject().GetComponent<BikeController>();
  if (b) b->CoinCollected();
  HideCollectable(true);
}

void Collectable::ShowCollectable(int lane, const Vec3& position) {
  curLane = lane;
  transform().SetPosition(position);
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
