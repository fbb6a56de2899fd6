#pragma once
// Keyframed curves: cubic Hermite segments through keys with in and out
// tangents; outside its keys a curve holds the end values.
#include <initializer_list>
#include <vector>

namespace kestrio {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at the key
  float outTangent = 0;  // slope leaving the key
};

class Curve {
 public:
  Curve() = default;
  Curve(std::initializer_list<Keyframe> keys);  // sorted by time on construction
  static Curve Linear(float t0, float v0, float t1, float v1);
  static Curve EaseInOut(float t0, float v0, float t1, float v1);  // flat tangents at both ends
  static Curve Constant(float value);

  float Evaluate(float t) const;  // no allocation
  void AddKey(const Keyframe& key);
  const std::vector<Keyframe>& keys() const { return keys_; }
  bool empty() const { return keys_.empty(); }

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace kestrio
