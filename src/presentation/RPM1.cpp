#include "presentation/RPM1.h"

#include "presentation/RevCounterModel.h"
#include "race/BikeController.h"
#include "race/GameManager.h"

namespace kestrio {

namespace {
float KmhFactor(const BikeController* bike) {
  if (const GameManager* gm = GameManager::Instance()) return gm->msToKmhFactor;
  return bike ? bike->msToKmhFactor : 2.6f;
}
}  // namespace

// Runs after the bike's own creation step, which takes the top speed from the record.
void RPM1::OnCreate() {
  if (!spikeName.empty()) spikeTrans = transform().Find(spikeName);
  bike = gameObject().GetComponent<BikeController>();
  maxSpeed = bike ? bike->maxSpeed * KmhFactor(bike) : 0.0f;
}

float RPM1::CurrentSpeed() const { return bike ? bike->curSpeed * KmhFactor(bike) : 0.0f; }

void RPM1::OnFrame() { revcounter::Frame(*this, kSweep, engine().time().deltaTime); }

}  // namespace kestrio
