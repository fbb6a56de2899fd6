/*
 * Supplies the rev counters' speeds in km/h and their bike lookup, kept out of the header because
 * they need the full BikeController type.
 */
#include "presentation/RevCounter.h"

#include "sim/BikeController.h"
#include "sim/RaceState.h"

namespace kestrio::revcounter {

namespace {
float KmhFactor(const BikeController* bike) {
  // The current race's factor takes precedence over the bike's own.
  if (const RaceState* race = RaceState::Current()) return race->msToKmhFactor;
  return bike ? bike->msToKmhFactor : 2.6f;
}
}  // namespace

float SpeedKmh(const BikeController* bike) { return bike ? bike->curSpeed * KmhFactor(bike) : 0.0f; }
float MaxSpeedKmh(const BikeController* bike) { return bike ? bike->maxSpeed * KmhFactor(bike) : 0.0f; }
BikeController* BikeOn(GameObject& object) { return object.GetComponent<BikeController>(); }

}  // namespace kestrio::revcounter
