#include "platform/Random.h"

namespace kestrio {

namespace {
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::Seed(uint64_t seed) {
  uint64_t x = seed;
  // Distinct SplitMix outputs cannot all be zero, a state the generator would never leave.
  for (auto& s : s_) s = SplitMix(x);
}

void Random::SetState(const std::array<uint64_t, 4>& s) {
  // All zero is the one state this generator never leaves; no seed makes it.
  if ((s[0] | s[1] | s[2] | s[3]) == 0) return Seed(0);
  for (std::size_t i = 0; i < 4; ++i) s_[i] = s[i];
}

uint64_t Random::NextU64() {
  // xoshiro256**
  uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

int Random::RangeInt(int a, int b) {
  if (b <= a) return a;
  // Widened first, as b - a can overflow an int.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - static_cast<int64_t>(a));
  // Reject the short top slice so every value is equally likely.
  uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
  uint64_t x;
  do x = NextU64(); while (x >= limit);
  return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(x % span));
}

float Random::Value() {
  // 24 random bits over 2^24 - 1 steps: both 0 and 1 can come out.
  return static_cast<float>(NextU64() >> 40) / 16777215.0f;
}

float Random::RangeFloat(float a, float b) {
  float r = a + (b - a) * Value();
  // Rounding can push r just past an end, so it is clamped.
  float lo = a < b ? a : b, hi = a < b ? b : a;
  return r < lo ? lo : (r > hi ? hi : r);
}

Vec3 Random::InsideUnitSphere() {
  // Draws points in the cube until one falls inside the ball.
  for (;;) {
    Vec3 p(RangeFloat(-1, 1), RangeFloat(-1, 1), RangeFloat(-1, 1));
    if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
  }
}

}  // namespace kestrio
