#pragma once
// Keeps the race near the world's origin: once the bike is past the threshold,
// between two frames, every object on the road is moved back by the same whole
// number of road segments. Floats keep millimetres at a few kilometres but not
// at hundreds; the distance ridden is kept apart, on the bike, in double.
#include "platform/Engine.h"

namespace kestrio {

class BikeController;
class LevelManager;

class RoadOrigin : public ComponentOf<RoadOrigin>, public SingleInstance<RoadOrigin> {
 public:
  float threshold = 1000;  // bike z (units) past which the world moves back
  double shifted = 0;      // units moved back so far
  int shifts = 0;
  BikeController* bike = nullptr;
  LevelManager* level = nullptr;

  // Moves every active object of the race (and the road's own counters) back
  // by dz along z. Call only between frames.
  void Shift(float dz);
  // The shift due now (a whole number of segments), or 0.
  float DueShift() const;

  void OnCreate() override;
  void OnFirstEnable() override;
  void OnDestroyed() override;

 private:
  int hook_ = 0;
  bool duplicate_ = false;
};

}  // namespace kestrio
