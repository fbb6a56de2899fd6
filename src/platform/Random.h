#pragma once
// Seedable random numbers; one generator per engine so a seeded race replays exactly.
#include <cstdint>
#include "platform/Math.h"

namespace kestrio {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  int RangeInt(int a, int b);          // [a, b); returns a when b <= a
  float RangeFloat(float a, float b);  // [a, b], both ends included
  float Value();                       // [0, 1]
  Vec3 InsideUnitSphere();             // uniform in the ball
  uint64_t NextU64();

 private:
  uint64_t s_[4]{};
};

}  // namespace kestrio
