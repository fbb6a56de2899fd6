#pragma once
// Seedable random numbers; one generator per engine so a seeded race replays exactly.
#include <array>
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
  // The whole generator, to start a replay exactly where the race began.
  std::array<uint64_t, 4> State() const { return {s_[0], s_[1], s_[2], s_[3]}; }
  void SetState(const std::array<uint64_t, 4>& s);

 private:
  uint64_t s_[4]{};
};

}  // namespace kestrio
