/*
 * Shows the bike's speed each frame as digits or as a needle angle. The bike and the named parts
 * are looked up once at creation; each frame refits the dial's scale before converting, because
 * the angle is divided by it.
 */
#include "presentation/SpeedoMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Text.h"
#include "presentation/RevCounter.h"
#include "presentation/SegmentDisplay.h"
#include "sim/BikeController.h"

namespace kestrio {

void SpeedoMeter::OnCreate() {
  bike = gameObject().GetComponent<BikeController>();
  if (!spikeName.empty()) spikeTrans = transform().Find(spikeName);
  if (!displayName.empty())
    if (Transform* t = transform().Find(displayName)) displaySpeed = t->gameObject().GetComponent<SegmentDisplay>();
}

float SpeedoMeter::ScaleFor(float topKmh) {
  // The 1e-4 stops rounding noise from adding a step: 300.001 / 30 is just over 10 yet still gives
  // 300, while 310 gives 330.
  return std::max(kWrittenScaleKmh, std::ceil(topKmh / 30.0f - 1e-4f) * 30.0f);
}

void SpeedoMeter::OnFrame() {
  if (!bike) return;
  const float v = revcounter::SpeedKmh(bike);
  const float dt = engine().time().deltaTime;
  // An upgrade changes the top speed between races; read it every frame.
  scaleKmh = ScaleFor(bike->MaxSpeed());
  if (isDigital) {
    std::snprintf(text_.data(), text_.size(), "%d", RoundToInt(v));
    if (displaySpeed) displaySpeed->SetText(text_.data());
    return;
  }
  targetRotation = std::min(v, scaleKmh) * DegreesPerKmh();
  currentRotation = Lerp(currentRotation, targetRotation, 10 * dt);
  if (spikeTrans) spikeTrans->SetLocalRotation(QuatEuler(0, 0, -currentRotation));
}

}  // namespace kestrio
