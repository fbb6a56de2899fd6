#pragma once
// The speedometer on the bike's dash: a needle at 1.15 degrees per km/h, or
// a digital read-out of the whole km/h.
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
  float targetRotation = 0;
  float currentRotation = 20;
  BikeController* bike = nullptr;

  const char* shownText() const { return text_.data(); }

  void OnCreate() override;
  void OnFrame() override;

 private:
  std::array<char, 16> text_{};
};

}  // namespace kestrio
