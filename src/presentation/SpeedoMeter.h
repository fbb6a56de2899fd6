#pragma once
// The speedometer on the bike's dash: a needle over a 345 degree dial marked
// 0-300 km/h (1.15 degrees per km/h), or a digital read-out of the whole
// km/h. Only a bike whose top speed would lap the needle gets a wider scale.
#include <array>
#include <string>

#include "platform/Engine.h"

namespace kestrio {

class BikeController;
class SegmentDisplay;

class SpeedoMeter : public ComponentOf<SpeedoMeter> {
 public:
  bool isDigital = false;
  SegmentDisplay* displaySpeed = nullptr;  // found by displayName at creation
  std::string displayName;                 // a path below this object
  Transform* spikeTrans = nullptr;         // found by spikeName at creation
  std::string spikeName;
  static constexpr float kSweep = 345;  // degrees from the rest mark to the last one (15 tick steps)
  static constexpr float kWrittenScaleKmh = 300;  // the dial's own full scale
  float scaleKmh = kWrittenScaleKmh;              // km/h at the last mark
  float targetRotation = 0;
  float currentRotation = 20;
  BikeController* bike = nullptr;

  // The dial's full scale for a top speed: 300 km/h, or for a faster bike the
  // top speed rounded up to a whole multiple of 30 km/h (each of the 15 tick
  // steps a whole 2 km/h).
  static float ScaleFor(float topKmh);
  float DegreesPerKmh() const { return kSweep / scaleKmh; }

  const char* shownText() const { return text_.data(); }

  void OnCreate() override;
  void OnFrame() override;

 private:
  std::array<char, 16> text_{};
};

}  // namespace kestrio
