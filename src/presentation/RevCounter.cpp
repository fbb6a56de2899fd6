#include "presentation/RevCounter.h"

#include "sim/BikeController.h"
#include "flow/GameManager.h"

namespace kestrio::revcounter {

namespace {
float KmhFactor(const BikeController* bike) {
  if (const GameManager* gm = GameManager::Instance()) return gm->msToKmhFactor;
  return bike ? bike->msToKmhFactor : 2.6f;
}
}  // namespace

float SpeedKmh(const BikeController* bike) { return bike ? bike->curSpeed * KmhFactor(bike) : 0.0f; }
float MaxSpeedKmh(const BikeController* bike) { return bike ? bike->maxSpeed * KmhFactor(bike) : 0.0f; }
BikeController* BikeOn(GameObject& object) { return object.GetComponent<BikeController>(); }

}  // namespace kestrio::revcounter
